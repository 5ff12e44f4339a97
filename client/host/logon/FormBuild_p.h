#pragma once
// Controls of the host's code-built forms: made with the form as owner and parent, named, placed.
#include "Controls.h"

#include <QRect>
#include <QWidget>

// "OK" (default, modal result OK) and the cancelling button (modal result Cancel) side by side from the point, named
// as the form's Ctrl+Enter and Escape expect them.
inline void NewOkCancel(QWidget* form, const QPoint& at, const QString& cancelCaption, TButton*& ok, TButton*& cancel)
{
    ok = NewCtrl<TButton>(form, QStringLiteral("btnOk"), QRect(at.x(), at.y(), 80, 25));
    ok->setText(QStringLiteral("OK"));
    ok->SetDefault(true);
    ok->ModalResult = mrOk;
    cancel = NewCtrl<TButton>(form, QStringLiteral("btnCancel"), QRect(at.x() + 86, at.y(), 80, 25));
    cancel->setText(cancelCaption);
    cancel->Cancel = true;
    cancel->ModalResult = mrCancel;
}
