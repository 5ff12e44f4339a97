#pragma once
// Controls of the host's code-built forms: made with the form as owner and parent, named, placed.
#include "ComponentModel.h"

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
