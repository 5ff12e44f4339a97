#include "LogonChecks.h"

#include "AccessMasks.h"
#include "DBClasses.h"
#include "DBSysData.h"
#include "DeploySettings.h"
#include "ErrListFm.h"
#include "Exceptions.h"
#include "Forms.h"
#include "LcLib.h"
#include "PwdRemind.h"
#include "SessionDlgs.h"
#include "SysClasses.h"
#include "SysServ.h"

namespace {

struct TUserRow {
    bool Found = false;
    qint32 Key1 = 0, Key2 = 0, Key3 = 0;
    QString AccMask;
};

TUserRow readUserRow(IDataBase* db, const QString& userName)
{
    IPtr<IDump> params = GetDumpIntf();
    params->set_ByName(QStringLiteral("NAME"), Variant(userName.toUpper()));
    IPtr<IQuery> q = db->OpenQueryParams(
        QStringLiteral("select KEY1, KEY2, KEY3, ACC$MASK from SYS$USERS where NAME = :NAME"), params.get());
    TUserRow row;
    if (q->Eof())
        return row;
    row.Found = true;
    row.Key1 = VarIsNull(q->get_FieldValue(0)) ? 0 : q->get_FieldValue(0).ToInt();
    row.Key2 = VarIsNull(q->get_FieldValue(1)) ? 0 : q->get_FieldValue(1).ToInt();
    row.Key3 = VarIsNull(q->get_FieldValue(2)) ? 0 : q->get_FieldValue(2).ToInt();
    row.AccMask = VarToStr(q->get_FieldValue(3));
    return row;
}

// The keys tie the password's first eight characters to the database's tag.
bool rowIntact(const TUserRow& row, quint32 tag)
{
    return CheckKey3(KeysToPassword(row.Key1, row.Key2), row.Key3, tag);
}

int userCount(IDataBase* db)
{
    IPtr<IQuery> q = db->OpenQuery(QStringLiteral("select count(*) from SYS$USERS"), true);
    return q->get_FieldValue(0).ToInt();
}

}  // namespace

void CheckPasswordAge(IDataBase* db)
{
    const QString userName = db->get_UserName();
    IPtr<IDump> params = GetDumpIntf();
    params->set_ByName(QStringLiteral("NAME"), Variant(userName.toUpper()));
    IPtr<IQuery> q = db->OpenQueryParams(
        QStringLiteral("select PWD$MUST_CHANGE, PWD$DATE, CURRENT_TIMESTAMP from SYS$USERS where NAME = :NAME"),
        params.get());
    if (q->Eof())
        return;
    const bool mustChange = !VarIsNull(q->get_FieldValue(0)) && q->get_FieldValue(0).ToInt() != 0;
    const QDate today = q->get_FieldValue(2).ToDateTime().ToQDate();
    const QDate pwdDate =
        VarIsNull(q->get_FieldValue(1)) ? today : q->get_FieldValue(1).ToDateTime().ToQDate();
    q.reset();
    const int changePeriod = DBDef(db, QStringLiteral("sys.pass_change_period"), Variant(45)).ToInt();
    const int remindPeriod = DBDef(db, QStringLiteral("sys.pass_remind_period"), Variant(7)).ToInt();
    const QDate expiry = pwdDate.addDays(changePeriod);
    const QDate reminder = expiry.addDays(-remindPeriod);
    if (!mustChange && today < reminder)
        return;

    QString title, info;
    bool allowContinue = false;
    if (mustChange) {
        title = _("Изменение временного пароля");
        info = _("Вам был установлен временный пароль, который необходимо изменить.");
    } else if (today >= expiry) {
        title = _("Требуется изменение пароля");
        info = _("Срок действия пароля истёк, необходимо изменеить пароль.");
    } else {
        title = _("Требуется изменение пароля");
        info = Format(_("Количество дней до окончания действия пароля: %d. Необходимо изменить пароль."),
                      {int(today.daysTo(expiry))});
        allowContinue = true;
    }
    int choice = 0;
    if (!ShowPasswordRemind(_("Изменение пароля"), title, info, allowContinue, choice))
        throw EAbort();
    if (choice == 2)
        return;

    const bool checkRules = DBDef(db, QStringLiteral("sys.pass_check_correct"), Variant(false)).ToBool();
    const QString oldPassword = db->get_Password();
    QString newPassword;
    for (;;) {
        if (!AskPassword(QString(), _("Введите новый пароль"), db->get_Name(), checkRules, true, true, newPassword))
            throw EAbort();
        if (newPassword != oldPassword)
            break;
        AppMessageBox(_("Новый пароль не должен совпадать со старым!"), MB_ICONERROR);
    }
    // The server's own user list; a refusal there is traced and the user's record still takes the password.
    try {
        std::unique_ptr<TSecurityService> service;
        if (ServerLogin(db, userName, oldPassword, service))
            EditServerUser(service.get(), 0, userName, newPassword);
        ServerLogout(service);
    } catch (const Exception& e) {
        int id = 0;
        TfxSysMonitor::TraceStart(QStringLiteral("user"), QStringLiteral("trace"), e.Message(),
                                  QStringLiteral("LogonProc.CheckPasswordAge"), id);
    }
    SetUserPassword(db, userName, newPassword, false);
    db->SetParam(QStringLiteral("PWD"), Variant(newPassword));
}

void CheckUserRecords(IDBSysData* sysData)
{
    IPtr<IDataBase> db = sysData->get_DataBase();
    const QString userName = db->get_UserName();
    const QString adminName = db->GetAdminName();
    const bool isAdmin = IsDBA(db.get(), userName);
    auto refuse = [isAdmin](const QString& reason) { throw EDBAccessError(reason, !isAdmin); };
    const QString broken = _("Нарушена целостность данных системы защиты (03).");

    sysData->GetTag();  // a damaged tag refuses the logon before anything else
    TUserRow admin = readUserRow(db.get(), adminName);
    if (!admin.Found)
        refuse(_("Отсутствует запись системного администратора."));
    const TDeploySettings& settings = DeploySettings();
    const bool fresh = sysData->get_Created() && admin.Key1 == 0 && admin.Key2 == 0 && admin.Key3 == 0 &&
                       userCount(db.get()) == 1;
    if (fresh || (admin.Key1 == settings.ResetKey1 && admin.Key2 == settings.ResetKey2)) {
        SetUserPassword(db.get(), adminName, settings.DefaultAdminPassword, false, sysData);
        admin = readUserRow(db.get(), adminName);
    }
    const quint32 currentTag = sysData->GetTag();

    TUserRow row = admin;
    if (!isAdmin) {
        if (!rowIntact(admin, currentTag))
            refuse(broken);
        row = readUserRow(db.get(), userName);
        if (!row.Found)
            refuse(_("Пользователь не зарегистрирован в базе данных."));
        if (TfxAccessMaskPr::IsEmptyMask(row.AccMask))
            refuse(_("Пользователь не зарегистрирован ни в одной группе доступа."));
    }
    if (!rowIntact(row, currentTag))
        refuse(broken);

    if (!IsBlankPassword(row.Key1, row.Key2)) {
        if (CheckPassword(db->get_Password(), row.Key1, row.Key2) ||
            (isAdmin && CheckPassword(settings.DefaultAdminPassword, row.Key1, row.Key2)))
            return;
        for (;;) {
            QString password;
            if (!AskPassword(QString(), _("Пароль доступа к базе данных"), db->get_Name(), false, true, false,
                             password))
                throw EAbort();
            if (CheckPassword(password, row.Key1, row.Key2))
                return;
            AppMessageBox(_("Пароль указан не верно"), MB_ICONERROR);
        }
    }
    if (isAdmin && (currentTag & TagFlagAdminPassword))
        refuse(broken);
}
