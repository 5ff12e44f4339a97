#pragma once
// Helpers shared by the dialogs of the library: controls built in code with the form as owner.
#include "Controls.h"

#include <QRect>
#include <QWidget>

inline TButton* NewButton(QWidget* form, const QString& name, const QString& caption, const QRect& bounds,
                          int modalResult = mrNone, QWidget* parent = nullptr)
{
    auto* b = NewCtrl<TButton>(form, name, bounds, parent);
    b->setText(caption);
    b->ModalResult = modalResult;
    return b;
}
