#pragma once
// Helpers shared by the dialogs of the library: controls built in code with the form as owner.
#include "ComponentModel.h"
#include "Controls.h"

#include <QRect>
#include <QWidget>

template <class T>
T* NewCtrl(QWidget* form, const QString& name, const QRect& bounds, QWidget* parent = nullptr)
{
    auto* control = new T(form);
    if (parent)
        control->setParent(parent);
    SetComponentName(control, name);
    control->setGeometry(bounds);
    return control;
}

inline TButton* NewButton(QWidget* form, const QString& name, const QString& caption, const QRect& bounds,
                          int modalResult = mrNone, QWidget* parent = nullptr)
{
    auto* b = NewCtrl<TButton>(form, name, bounds, parent);
    b->setText(caption);
    b->ModalResult = modalResult;
    return b;
}
