#include "SessionDlgs.h"

#include "AppServ.h"
#include "Exceptions.h"
#include "FormBuild_p.h"
#include "Forms.h"
#include "LcLib.h"
#include "DBClasses.h"
#include "DBSysData.h"
#include "SysControl.h"
#include "SysEnv.h"
#include "fxStdCtrls.h"

#include <QApplication>
#include <QFileInfo>
#include <QScreen>
#include <QStyle>

QString MaintenanceToolDevPath;

namespace {

const QString kToolName = QStringLiteral("db_admin");

QPixmap standardPicture(QStyle::StandardPixmap which, int size)
{
    return QApplication::style()->standardIcon(which).pixmap(size, size);
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------------------
TfmLogo::TfmLogo(QObject* AOwner) : TfxForm(AOwner)
{
    SetBorderStyle(bsNone);
    SetPosition(poScreenCenter);
    InitAppTitle();
    Title()->SetCaption(QGuiApplication::applicationDisplayName());
    IPtr<IfxFileVersionInfo> info;
    QString logo;
    if (TfxAppInfoPr::GetVerInfo(info) && info) {
        Title()->SetInfo(Format(_("Версия %s %s"), {info->GetValue(QStringLiteral("FileVersion")),
                                                     info->GetValue(QStringLiteral("ProductVerInfo"))}));
        logo = info->GetValue(QStringLiteral("LOGO.IMAGE"));
    } else {
        Title()->SetInfo(Format(_("Версия %s %s"), {TfxAppInfoPr::GetFileVerStr(false), QString()}));
    }
    Title()->SetStyle(tsInfoBottom);
    Title()->SetVisible(true);
    Title()->Measure();
    const int top = Title()->Height();
    Image = NewCtrl<TLabel>(this, QStringLiteral("Image"), QRect(0, top, 300, 120));
    Image->setAlignment(Qt::AlignCenter);
    QImage bitmap;
    if (logo.contains(u';')) {
        const QString library = logo.section(u';', 0, 0).trimmed();
        const QString name = logo.section(u';', 1).trimmed();
        HMODULE module = library.isEmpty() ? HResInstance : GetHModule(library);
        if (module)
            bitmap = LoadBitmapResource(name, module);
    }
    if (!bitmap.isNull()) {
        hasBitmap_ = true;
        Image->setPixmap(QPixmap::fromImage(bitmap));
        Image->resize(bitmap.size());
        SetClientWidth(qMax(bitmap.width(), 200));
        SetClientHeight(top + bitmap.height() + 1);
    } else {
        Image->setPixmap(QApplication::windowIcon().isNull() ? standardPicture(QStyle::SP_ComputerIcon, 48)
                                                             : QApplication::windowIcon().pixmap(48, 48));
        SetClientWidth(300);
        SetClientHeight(top + 120 + 1);
        Image->resize(300, 120);
    }
    InitForm();
}

// ---------------------------------------------------------------------------------------------------------------------
TfmPassword::TfmPassword(QObject* AOwner) : TfxForm(AOwner)
{
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    Title()->SetCaption(_("Введите пароль"));
    Title()->SetStyle(tsInfoLeft);
    Title()->SetVisible(true);
    Title()->Measure();
    const int top = Title()->Height() + 8;
    auto* picture = NewCtrl<TLabel>(this, QStringLiteral("imgKey"), QRect(8, top, 40, 40));
    picture->setPixmap(standardPicture(QStyle::SP_MessageBoxWarning, 32));
    auto* labPwd = NewCtrl<TLabel>(this, QStringLiteral("labPwd"), QRect(56, top + 3, 84, 16));
    labPwd->setText(_("&Пароль:"));
    edtPwd = NewCtrl<TEdit>(this, QStringLiteral("edtPwd"), QRect(144, top, 180, 22));
    edtPwd->setEchoMode(QLineEdit::Password);
    labPwd->SetFocusControl(edtPwd);
    auto* labCfrm = NewCtrl<TLabel>(this, QStringLiteral("labPwdCfrm"), QRect(56, top + 31, 84, 16));
    labCfrm->setText(_("П&одтвердите:"));
    edtPwdCfrm = NewCtrl<TEdit>(this, QStringLiteral("edtPwdCfrm"), QRect(144, top + 28, 180, 22));
    edtPwdCfrm->setEchoMode(QLineEdit::Password);
    labCfrm->SetFocusControl(edtPwdCfrm);
    NewOkCancel(this, QPoint(158, top + 62), _("Отмена"), btnOk, btnCancel);
    SetClientWidth(332);
    SetClientHeight(top + 96);
    InitForm();
}

bool TfmPassword::CloseQuery()
{
    if (!TfxForm::CloseQuery() || ModalResult() != mrOk)
        return TfxForm::CloseQuery();
    const QString password = edtPwd->text();
    if (RefuseEmpty && password.isEmpty())
        ShowError(edtPwd, _("Пароль не задан"));
    if (edtPwdCfrm->isVisibleTo(this) && edtPwdCfrm->text() != password)
        ShowError(edtPwdCfrm, _("Введенный и подтвержденный пароли отличаются.\r\rПроверьте правильность ввода"));
    if (CheckRules && !CheckPasswordRules(password))
        ShowError(edtPwd, _(SPasswordRules));
    return true;
}

bool AskPassword(const QString& caption, const QString& title, const QString& info, bool checkRules, bool refuseEmpty,
                 bool confirm, QString& password)
{
    std::unique_ptr<TfmPassword> dlg(new TfmPassword(nullptr));
    if (!caption.isEmpty())
        dlg->SetCaption(caption);
    dlg->Title()->SetCaption(title);
    if (!info.isEmpty()) {
        dlg->Title()->SetStyle(tsInfoLeft);
        dlg->Title()->SetInfo(info);
    }
    if (!confirm) {
        dlg->edtPwdCfrm->hide();
        if (QObject* lab = FindComponent(dlg.get(), QStringLiteral("labPwdCfrm")))
            static_cast<QWidget*>(lab)->hide();
        dlg->btnOk->move(dlg->btnOk->x(), dlg->btnOk->y() - 28);
        dlg->btnCancel->move(dlg->btnCancel->x(), dlg->btnCancel->y() - 28);
        dlg->SetClientHeight(dlg->ClientHeight() - 28);
    }
    dlg->CheckRules = checkRules;
    dlg->RefuseEmpty = refuseEmpty;
    dlg->Title()->AdjustWidth();
    dlg->SetActiveControl(dlg->edtPwd);
    if (dlg->ShowModal() != mrOk)
        return false;
    password = dlg->edtPwd->text();
    return true;
}

// ---------------------------------------------------------------------------------------------------------------------
namespace {

QString detailsCaption(bool shown)
{
    return _("Обслуживание") + (shown ? QStringLiteral(" <<") : QStringLiteral(" >>"));
}

}  // namespace

TfmLogoutDlg::TfmLogoutDlg(QObject* AOwner) : TfxForm(AOwner)
{
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    Title()->SetCaption(_("Выход"));
    Title()->SetVisible(true);
    Title()->Measure();
    const int top = Title()->Height() + 8;
    imgMsg = NewCtrl<TLabel>(this, QStringLiteral("imgMsg"), QRect(8, top, 40, 40));
    imgMsg->setPixmap(standardPicture(QStyle::SP_MessageBoxQuestion, 32));
    auto* labExit = NewCtrl<TLabel>(this, QStringLiteral("labExit"), QRect(56, top, 250, 16));
    labExit->setText(_("Завершить работу и"));
    cmbExit = NewCtrl<TfxComboBox>(this, QStringLiteral("cmbExit"), QRect(56, top + 18, 260, 22));
    cmbExit->SetStyle(csDropDownList);
    cmbExit->addItems({_("выйти из программы ?"), _("запустить программу обслуживания ?"),
                       _("выключить компьютер ?"), _("перезагрузить компьютер ?")});
    const int d = top + 50;
    imgBackup = NewCtrl<TLabel>(this, QStringLiteral("imgBackup"), QRect(8, d, 32, 32));
    labBackup = NewCtrl<TLabel>(this, QStringLiteral("labBackup"), QRect(56, d, 260, 16));
    labBackup->setText(_("Резервное копирование данных"));
    labBackupInfo = NewCtrl<TLabel>(this, QStringLiteral("labBackupInfo"), QRect(56, d + 16, 260, 16));
    labBackupInfo->setText(_("не производилось"));
    imgDefrag = NewCtrl<TLabel>(this, QStringLiteral("imgDefrag"), QRect(8, d + 38, 32, 32));
    labDefrag = NewCtrl<TLabel>(this, QStringLiteral("labDefrag"), QRect(56, d + 38, 260, 16));
    labDefrag->setText(_("Дефрагментация данных"));
    labDefragInfo = NewCtrl<TLabel>(this, QStringLiteral("labDefragInfo"), QRect(56, d + 54, 260, 16));
    labDefragInfo->setText(_("не производилась"));
    btnDetails = NewCtrl<TButton>(this, QStringLiteral("btnDetails"), QRect(8, d, 126, 25));
    btnDetails->setText(detailsCaption(false));
    btnDetails->OnClick = [this](QObject*) { SetDetailsShown(!details_); };
    NewOkCancel(this, QPoint(150, d), _("Отмена"), btnOk, btnCancel);
    SetClientWidth(324);
    IPtr<IRegistry> reg;
    GetRegIntf(HKEY_CURRENT_USER, reg);
    bool shown = false;
    if (reg->OpenKey(RegPath(), false))
        shown = reg->ReadBool(QStringLiteral("Info"), false);
    details_ = !shown;
    SetDetailsShown(shown);
    cmbExit->setCurrentIndex(0);
    SetActiveControl(btnOk);
    OnShow = [](QObject*) { QApplication::beep(); };
    OnClose = [this](QObject*, TCloseAction&) {
        IPtr<IRegistry> r;
        GetRegIntf(HKEY_CURRENT_USER, r);
        if (r->OpenKey(RegPath(), true))
            r->WriteBool(QStringLiteral("Info"), details_);
    };
    InitForm();
}

TfmLogoutDlg::~TfmLogoutDlg() = default;

QString TfmLogoutDlg::RegPath() const
{
    return TfxAppInfoPr::GetRegistryPath() + QStringLiteral("\\Logout");
}

void TfmLogoutDlg::SetDetailsShown(bool value)
{
    if (details_ == value)
        return;
    details_ = value;
    for (QWidget* w : {static_cast<QWidget*>(imgBackup), static_cast<QWidget*>(imgDefrag),
                       static_cast<QWidget*>(labBackup), static_cast<QWidget*>(labBackupInfo),
                       static_cast<QWidget*>(labDefrag), static_cast<QWidget*>(labDefragInfo)})
        w->setVisible(value);
    const int buttonsTop = value ? labDefragInfo->geometry().bottom() + 12 : cmbExit->geometry().bottom() + 12;
    for (TButton* b : {btnDetails, btnOk, btnCancel})
        b->move(b->x(), buttonsTop);
    SetClientHeight(buttonsTop + 33);
    QString caption = btnDetails->text();
    caption.chop(2);
    btnDetails->setText(caption + (value ? QStringLiteral("<<") : QStringLiteral(">>")));
    if (isVisible())
        if (QScreen* screen = this->screen())
            move(screen->availableGeometry().center() - rect().center());
}

void TfmLogoutDlg::SetMaintenanceDates(const Variant& backup, const Variant& defrag, bool failed)
{
    if (failed) {
        labBackupInfo->setText(QStringLiteral("?"));
        labDefragInfo->setText(QStringLiteral("?"));
        return;
    }
    const QDate today = QDate::currentDate();
    if (!VarIsNull(backup) && !VarIsEmpty(backup))
        labBackupInfo->setText(_("производилось ") + RelativeDayText(backup.ToDateTime().ToQDate(), today));
    if (!VarIsNull(defrag) && !VarIsEmpty(defrag))
        labDefragInfo->setText(_("производилась ") + RelativeDayText(defrag.ToDateTime().ToQDate(), today));
}

QString RelativeDayText(const QDate& date, const QDate& today)
{
    const qint64 days = date.daysTo(today);
    if (days == 0)
        return _("сегодня");
    if (days == 1)
        return _("вчера");
    return QString::number(days) + u' ' + _("дн. назад");
}

QString MaintenanceToolPath()
{
    if (!MaintenanceToolDevPath.isEmpty() && QFileInfo::exists(MaintenanceToolDevPath))
        return MaintenanceToolDevPath;
    const QString beside = TfxAppInfoPr::ExePath() + kToolName;
    if (QFileInfo::exists(beside))
        return beside;
    QString parent = TfxAppInfoPr::ExePath();
    parent.chop(1);
    return parent.section(u'/', 0, -2) + QStringLiteral("/Common/") + kToolName;
}

bool ShowLogoutDlg()
{
    std::unique_ptr<TfmLogoutDlg> dlg(new TfmLogoutDlg(nullptr));
    try {
        IPtr<IDataBase> db = DBSession()->GetDefaultDataBase();
        IPtr<IDBSysData> sysData = GetDBSysDataIntf(db.get());
        dlg->SetMaintenanceDates(sysData->GetDTBackup(), sysData->GetDTDefrag(), false);
    } catch (const std::exception&) {
        dlg->SetMaintenanceDates(Variant(), Variant(), true);
    }
    if (dlg->ShowModal() != mrOk)
        return false;
    switch (dlg->cmbExit->currentIndex()) {
    case 1:
        try {
            RunProgram(MaintenanceToolPath(), 1, nullptr);
        } catch (const Exception& e) {
            HandleException(Exception(
                Format(_("Ошибка при запуске программы облуживания базы данных.\r\r%s"), {e.Message()})));
        }
        break;
    case 2:
        PowerOff(false);
        break;
    case 3:
        Reboot(false);
        break;
    default:
        break;
    }
    return true;
}

void LogoutUnit_Startup()
{
    LogoutProc = ShowLogoutDlg;
}

void LogoutUnit_Shutdown()
{
    LogoutProc = nullptr;
}
