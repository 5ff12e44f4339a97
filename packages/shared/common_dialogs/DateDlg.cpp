#include "DateDlg.h"

#include "CommonDlgs_p.h"
#include "LcLib.h"

#include <QApplication>
#include <QDate>

TfmDateDlg::TfmDateDlg(QObject* AOwner) : TfxForm(AOwner)
{
    SetComponentName(this, QStringLiteral("fmDateDlg"));
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetCaption(_("Выбор даты"));
    frCalendar = NewCtrl<TfrCalendar>(this, QStringLiteral("frCalendar"), QRect(0, 0, 349, 230));
    btnOk = NewButton(this, QStringLiteral("btnOk"), QStringLiteral("OK"), QRect(176, 238, 80, 25), mrOk);
    btnOk->SetDefault(true);
    btnCancel = NewButton(this, QStringLiteral("btnCancel"), _("Отмена"), QRect(262, 238, 80, 25), mrCancel);
    btnCancel->Cancel = true;
    SetClientWidth(349);
    SetClientHeight(270);
    frCalendar->SetDate(TDateTime::FromQDate(QDate::currentDate()));
    InitForm();
    SetActiveControl(frCalendar->grdCalendar);
}

bool ExecDateDlg(const QString& caption, TDateTime& date)
{
    std::unique_ptr<TfmDateDlg> dlg(new TfmDateDlg(qApp));
    dlg->frCalendar->SetDate(date);
    dlg->SetCaption(caption.isEmpty() ? _("Выбор даты") : caption);
    if (dlg->ShowModal() != mrOk)
        return false;
    date = dlg->frCalendar->Date();
    return true;
}
