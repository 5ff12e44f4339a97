#pragma once
// The component model (ComponentModel.h) with what widgets add to it: alignment, visibility and fonts as the control
// model has them, the adaptors that publish Left, Top, Width, Height, Visible, Enabled, Hint, Tag, Align and Font.* for
// every widget, and the data module, a container of components without a window.
#include "ComponentModel.h"
#include "platform_ui_global.h"

#include <QFont>
#include <QWidget>

// ---- widget helpers of the original control model -------------------------------------------------------------------
FX_ENUM(TAlign, alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom)
// Visible as the original means it: the control's own flag, whatever its parent's state.
UI_EXPORT bool ControlVisible(const QWidget* w);
UI_EXPORT void SetControlVisible(QWidget* w, bool visible);
UI_EXPORT bool ControlEnabled(const QWidget* w);
UI_EXPORT TAlign ControlAlign(const QWidget* w);
UI_EXPORT void SetControlAlign(QWidget* w, TAlign align);
// Places the aligned children of the parent in its client rectangle (top, bottom, left, right, then client).
UI_EXPORT void AlignControls(QWidget* parent, QRect clientRect);
UI_EXPORT void AlignControls(QWidget* parent);
// The client rectangle a container lays its aligned children in (the whole widget, less what the container reserves).
UI_EXPORT QRect ControlClientRect(const QWidget* w);
// The font height in the original's sense: negative for the character height in pixels.
UI_EXPORT int FontHeight(const QFont& font);
UI_EXPORT void SetFontHeight(QFont& font, int height);
UI_EXPORT QString DefFontName();  // the default font name of the class library
