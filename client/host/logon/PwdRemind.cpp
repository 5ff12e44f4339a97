#include "PwdRemind.h"

#include "AppServ.h"
#include "ErrListFm.h"
#include "Exceptions.h"
#include "FormBuild_p.h"
#include "Forms.h"
#include "LcLib.h"
#include "SQLParams.h"
#include "SysControl.h"
#include "fxAppDlgs.h"

#include <QApplication>

TfmPasswordRemind::TfmPasswordRemind(QObject* AOwner) : TfxForm(AOwner)
{
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    Title()->SetStyle(tsInfoLeft);
    Title()->SetVisible(true);
    Title()->Measure();
    const int top = Title()->Height();
    panelInfo = NewCtrl<TLabel>(this, QStringLiteral("panelInfo"), QRect(8, top + 8, 376, 80));
    panelInfo->setWordWrap(true);
    panelInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    btnOk = NewCtrl<TButton>(this, QStringLiteral("btnOk"), QRect(8, top + 96, 90, 25));
    btnOk->setText(_("Изменить"));
    btnOk->SetDefault(true);
    btnOk->OnClick = [this](QObject*) {
        Choice = 1;
        SetModalResult(mrOk);
    };
    btnContinue = NewCtrl<TButton>(this, QStringLiteral("btnContinue"), QRect(104, top + 96, 190, 25));
    btnContinue->setText(_("Продолжить без изменения"));
    btnContinue->OnClick = [this](QObject*) {
        Choice = 2;
        SetModalResult(mrOk);
    };
    btnCancel = NewCtrl<TButton>(this, QStringLiteral("btnCancel"), QRect(300, top + 96, 84, 25));
    btnCancel->setText(_("Отмена"));
    btnCancel->Cancel = true;
    btnCancel->OnClick = [this](QObject*) {
        Choice = 3;
        SetModalResult(mrCancel);
    };
    SetClientWidth(392);
    SetClientHeight(163);
    InitForm();
}

bool ShowPasswordRemind(const QString& caption, const QString& title, const QString& info, bool allowContinue,
                        int& choice)
{
    std::unique_ptr<TfmPasswordRemind> dlg(new TfmPasswordRemind(nullptr));
    if (!caption.isEmpty())
        dlg->SetCaption(caption);
    if (!title.isEmpty())
        dlg->Title()->SetCaption(title);
    if (!info.isEmpty())
        dlg->panelInfo->setText(info);
    dlg->btnContinue->setVisible(allowContinue);
    if (!allowContinue)
        dlg->btnCancel->move(dlg->btnContinue->pos());
    // The form follows its text: the panel takes the height the wrapped text needs.
    const int needed = dlg->panelInfo->heightForWidth(dlg->panelInfo->width());
    if (needed > dlg->panelInfo->height()) {
        const int grow = needed - dlg->panelInfo->height();
        dlg->panelInfo->resize(dlg->panelInfo->width(), needed);
        for (TButton* b : {dlg->btnOk, dlg->btnContinue, dlg->btnCancel})
            b->move(b->x(), b->y() + grow);
        dlg->SetClientHeight(dlg->ClientHeight() + grow);
    }
    dlg->Title()->AdjustWidth();
    dlg->SetActiveControl(dlg->btnOk);
    const bool ok = dlg->ShowModal() == mrOk;
    choice = dlg->Choice;
    return ok;
}

bool ClocksAgree(const QDateTime& server, const QDateTime& station, int tolerance)
{
    if (tolerance <= 0)
        return server.date() == station.date();
    const qint64 minutes = qAbs(server.secsTo(station)) / 60;
    return minutes <= tolerance;
}

namespace {

// Sets the workstation clock from the server's; the outcome, or the failure raised with abort.
bool adjustClock(IDataBase* db, bool abort)
{
    try {
        SysControl()->SetLocalClock(DBNow(db).ToQDateTime());
        return true;
    } catch (const EAbort&) {
        throw;
    } catch (const Exception& e) {
        if (abort)
            throw;
        AppMessageBox(e.Message(), MB_ICONERROR);
        return false;
    }
}

}  // namespace

bool CheckServerTime(IDataBase* db, int tolerance, bool ask, bool adjust, bool abort)
{
    const QDateTime server = DBNow(db).ToQDateTime();
    const QDateTime station = SysControl()->LocalNow();
    if (ClocksAgree(server, station, tolerance))
        return true;
    QString text = Format(_("Время сервера и рабочей станции отличаются\r\n сервера: %s\r\n станции: %s"),
                          {DateTimeToStr(TDateTime::FromQDateTime(server)),
                           DateTimeToStr(TDateTime::FromQDateTime(station))});
    if (ask) {
        text += adjust ? _("\r\nСкорректировать время рабочей станции?") : _("\r\rПродолжить?");
        const bool yes = AppMessageBox(text, MB_ICONQUESTION | MB_YESNO) == IDYES;
        if (yes)
            return adjust ? adjustClock(db, abort) : true;
        if (abort)
            throw EAbort();
        return false;
    }
    if (adjust)
        return adjustClock(db, abort);
    AppMessageBox(text, abort ? MB_ICONERROR : MB_ICONWARNING);
    if (abort)
        throw EAbort();
    return false;
}
