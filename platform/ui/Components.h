#pragma once
// The component model (ComponentModel.h) with what widgets add to it: alignment, visibility and fonts as the control
// model has them, the adaptors that publish Left, Top, Width, Height, Visible, Enabled, Hint, Tag, Align and Font.* for
// every widget, and the data module, a container of components without a window.
#include "ComponentModel.h"
#include "platform_ui_global.h"

#include <QFont>
#include <QWidget>

// ---- widget helpers of the control model ----------------------------------------------------------------------------
FX_ENUM(TAlign, alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom)
// Visible as the component model means it: the control's own flag, whatever its parent's state.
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
// The font height of the component model: negative for the character height in pixels.
UI_EXPORT int FontHeight(const QFont& font);
UI_EXPORT void SetFontHeight(QFont& font, int height);
UI_EXPORT QString DefFontName();  // the default font name of the class library

// ---- data module ----------------------------------------------------------------------------------------------------
// A container of components without a window: queries, data sources and other non-visual components are declared in
// its resource like those of a form. CreateForm-style creation reads the resources of its classes and fires OnCreate;
// RegisterFormClass registers a descendant by name.
class UI_EXPORT TDataModule : public QObject, public TComponentHooks {
    Q_OBJECT
    Q_PROPERTY(bool OldCreateOrder MEMBER OldCreateOrder)
    // Where the module stood at design time: read from resources, kept, never used.
    Q_PROPERTY(int Left MEMBER designLeft_ STORED false)
    Q_PROPERTY(int Top MEMBER designTop_ STORED false)
    Q_PROPERTY(int Height MEMBER designHeight_ STORED false)
    Q_PROPERTY(int Width MEMBER designWidth_ STORED false)
    Q_PROPERTY(TNotifyEvent OnCreate MEMBER OnCreate)
    Q_PROPERTY(TNotifyEvent OnDestroy MEMBER OnDestroy)
public:
    // The plain construction: no resource is read.
    explicit TDataModule(QObject* AOwner = nullptr);
    ~TDataModule() override;
    // Reads the resources of the module's classes and fires OnCreate.
    virtual void CreateFromResource();
    // Fires OnDestroy while the module's class is whole.
    void BeforeDestruction() override;

    bool OldCreateOrder = false;
    TNotifyEvent OnCreate, OnDestroy;

private:
    int designLeft_ = 0;
    int designTop_ = 0;
    int designHeight_ = 0;
    int designWidth_ = 0;
    bool destroyed_ = false;
};
