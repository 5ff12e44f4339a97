// The password age and user record checks of logon on a real database, the dialogs answered with clicks and keys.
#include "LogonChecks.h"
#include "LogonTestUtil.h"

#include "DBClasses.h"
#include "DBSysData.h"
#include "CryptServ.h"
#include "DBTestUtils.h"
#include "DeploySettings.h"
#include "Exceptions.h"
#include "FxForms.h"
#include "SQLParams.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

namespace {

// System definitions without any stored value: every check reads its default (45 and 7 days, no rules).
class TDefaultDefs : public Implements<TInterfacedObject, IDBDefs> {
public:
    IPtr<IDump> get_Values() override { return GetDumpIntf(); }
    bool GetValue(const QString&, Variant&) override { return false; }
    void SetValue(const QString&, const QString&, const Variant&) override {}
    void Reset() override {}
};

struct LogonChecksDB : ::testing::Test {
    IPtr<IDataBase> db;
    void SetUp() override
    {
        static const bool registered = [] {
            DBSession()->RegisterIntf(
                IDBDefs::IID, [](IDataBase*) { return IPtr<IUnknown>(static_cast<IDBDefs*>(new TDefaultDefs)); }, 0,
                3);
            return true;
        }();
        Q_UNUSED(registered);
        db = ConnectTestDB("logon_checks");
        RunSQL(db.get(), "delete from SYS$INFO", nullptr);
        RunSQL(db.get(), "delete from SYS$USERS", nullptr);
    }
    void addUser(const QString& name, const QString& mask = QString())
    {
        IPtr<IDump> p = GetDumpIntf();
        p->set_ByName("N", Variant(name));
        p->set_ByName("M", mask.isEmpty() ? Variant(Null) : Variant(mask));
        RunSQL(db.get(), "insert into SYS$USERS (NAME, ACC$MASK) values (:N, :M)", p.get());
    }
    void setAge(const QString& name, int days, bool mustChange)
    {
        RunSQL(db.get(),
               QString("update SYS$USERS set PWD$DATE = current_date - %1, PWD$MUST_CHANGE = %2 where NAME = '%3'")
                   .arg(days)
                   .arg(mustChange ? 1 : 0)
                   .arg(name),
               nullptr);
    }
    Variant value(const QString& sql) { return SelectValue(db.get(), sql); }
};

// What the reminder showed and which button the script pressed.
struct RemindSeen {
    QString title, info;
    bool continueShown = false;
};

std::function<void(QWidget*)> answerRemind(RemindSeen& seen, const char* button)
{
    return [&seen, button](QWidget* form) {
        seen.title = static_cast<TfxForm*>(form)->Title()->Caption();
        seen.info = child<TLabel>(form, "panelInfo")->text();
        seen.continueShown = child<TButton>(form, "btnContinue")->isVisible();
        QTest::mouseClick(child<TButton>(form, button), Qt::LeftButton);
    };
}

std::function<void(QWidget*)> typePasswords(const QString& first, const QString& second)
{
    return [first, second](QWidget* form) {
        for (auto [name, text] : {std::pair{"edtPwd", first}, std::pair{"edtPwdCfrm", second}}) {
            auto* edit = child<TEdit>(form, name);
            if (!edit->isVisible())
                continue;
            edit->setFocus();
            edit->clear();
            typeText(edit, text);
        }
        QTest::keyClick(child<TEdit>(form, "edtPwd"), Qt::Key_Return);
    };
}

}  // namespace

TEST_F(LogonChecksDB, PasswordAgeRemindsByTheDefinedPeriods)
{
    addUser("SYSDBA");
    struct Case {
        int days;
        bool mustChange;
        bool shown;
        QString title, info;
        bool continueShown;
    };
    const QString soon = "Количество дней до окончания действия пароля: %1. Необходимо изменить пароль.";
    const Case cases[] = {
        {10, false, false, "", "", false},
        {37, false, false, "", "", false},
        {38, false, true, "Требуется изменение пароля", soon.arg(7), true},
        {40, false, true, "Требуется изменение пароля", soon.arg(5), true},
        {45, false, true, "Требуется изменение пароля", "Срок действия пароля истёк, необходимо изменеить пароль.",
         false},
        {3, true, true, "Изменение временного пароля",
         "Вам был установлен временный пароль, который необходимо изменить.", false},
    };
    for (const Case& c : cases) {
        setAge("SYSDBA", c.days, c.mustChange);
        ModalScript script;
        RemindSeen seen;
        script.Steps << answerRemind(seen, c.continueShown ? "btnContinue" : "btnCancel");
        if (c.continueShown)
            EXPECT_NO_THROW(CheckPasswordAge(db.get())) << c.days;
        else if (c.shown)
            EXPECT_THROW(CheckPasswordAge(db.get()), EAbort) << c.days;
        else
            EXPECT_NO_THROW(CheckPasswordAge(db.get())) << c.days;
        EXPECT_EQ(seen.title, c.title) << c.days;
        EXPECT_EQ(seen.info, c.info) << c.days;
        EXPECT_EQ(seen.continueShown, c.continueShown) << c.days;
    }
}

TEST_F(LogonChecksDB, TemporaryPasswordIsChangedAndTheOldOneRefused)
{
    addUser("SYSDBA");
    setAge("SYSDBA", 0, true);
    db->SetParam("PWD", Variant(QString("Staryi-1!")));
    ModalScript script;
    RemindSeen seen;
    script.Steps << answerRemind(seen, "btnOk");
    script.Steps << typePasswords("Staryi-1!", "Staryi-1!");
    script.Steps << typePasswords("Новый-2!x", "Новый-2!x");
    CheckPasswordAge(db.get());
    EXPECT_EQ(script.Boxes, QStringList{"Новый пароль не должен совпадать со старым!"});
    EXPECT_EQ(db->get_Password(), "Новый-2!x");
    EXPECT_EQ(value("select PWD$MUST_CHANGE from SYS$USERS where NAME = 'SYSDBA'").ToInt(), 0);
    EXPECT_EQ(value("select PWD$DATE - current_date from SYS$USERS where NAME = 'SYSDBA'").ToInt(), 0);
    const qint32 k1 = value("select KEY1 from SYS$USERS where NAME = 'SYSDBA'").ToInt();
    const qint32 k2 = value("select KEY2 from SYS$USERS where NAME = 'SYSDBA'").ToInt();
    EXPECT_TRUE(CheckPassword("Новый-2!x", k1, k2));
    EXPECT_FALSE(CheckPassword("Staryi-1!", k1, k2));
}

TEST_F(LogonChecksDB, FreshDatabaseGivesTheAdministratorTheDefaultPassword)
{
    addUser("SYSDBA");
    IPtr<IDBSysData> sysData = GetDBSysDataIntf(db.get());
    ModalScript script;
    EXPECT_NO_THROW(CheckUserRecords(sysData.get()));
    EXPECT_TRUE(script.Boxes.isEmpty());
    const qint32 k1 = value("select KEY1 from SYS$USERS where NAME = 'SYSDBA'").ToInt();
    const qint32 k2 = value("select KEY2 from SYS$USERS where NAME = 'SYSDBA'").ToInt();
    EXPECT_TRUE(CheckPassword(DeploySettings().DefaultAdminPassword, k1, k2));
    EXPECT_TRUE(GetDBSysDataIntf(db.get())->GetTag() & TagFlagAdminPassword);
}

TEST_F(LogonChecksDB, DamagedRecordsAreRefusedWithTheirReason)
{
    addUser("SYSDBA");
    CheckUserRecords(GetDBSysDataIntf(db.get()).get());  // the default password and a tag
    const QString head = "Система защиты данных: нет доступа.\r\r";
    const QString contact = "\r\rОбратитесь к администратору.";
    IPtr<IDataBase> user = DBSession()->ConnectEx("logon_ivanov", TestDatabasePath(), "IVANOV", "", false);
    struct Case {
        const char* name;
        std::function<void()> prepare;
        IDataBase* as;
        QString message;
    };
    const Case cases[] = {
        {"hand-edited Key3", [&] { RunSQL(db.get(), "update SYS$USERS set KEY3 = KEY3 + 1 where NAME = 'SYSDBA'", nullptr); },
         db.get(), head + "Нарушена целостность данных системы защиты (03)."},
        {"no administrator", [&] { RunSQL(db.get(), "delete from SYS$USERS", nullptr); }, db.get(),
         head + "Отсутствует запись системного администратора."},
        {"unknown user", [] {}, user.get(), head + "Пользователь не зарегистрирован в базе данных." + contact},
        {"no access group", [&] { addUser("IVANOV"); }, user.get(),
         head + "Пользователь не зарегистрирован ни в одной группе доступа." + contact},
        {"damaged tag",
         [&] {
             // A tag stored without its check nibble.
             const quint32 bad = CryptServ::AddCheckNibble(0x0123450u) ^ 0x10000000u;
             RunSQL(db.get(),
                    QString("update SYS$INFO set TAG = %1")
                        .arg(qint32(CryptServ::ScrambleValue(bad, TCryptDirection::Encode,
                                                             DeploySettings().TagKey))),
                    nullptr);
         },
         db.get(),
         head + "Нарушена контрольная сумма."},
    };
    for (const Case& c : cases) {
        RunSQL(db.get(), "delete from SYS$USERS", nullptr);
        RunSQL(db.get(), "delete from SYS$INFO", nullptr);
        addUser("SYSDBA");
        CheckUserRecords(GetDBSysDataIntf(db.get()).get());
        c.prepare();
        EXPECT_EQ(messageOf([&] { CheckUserRecords(GetDBSysDataIntf(c.as).get()); }), c.message) << c.name;
    }
}

TEST_F(LogonChecksDB, AccessPasswordIsAskedUntilItMatches)
{
    addUser("SYSDBA");
    CheckUserRecords(GetDBSysDataIntf(db.get()).get());
    addUser("IVANOV", "1");
    SetUserPassword(db.get(), "IVANOV", "Секрет-12", false);
    IPtr<IDataBase> user = DBSession()->ConnectEx("logon_ivanov2", TestDatabasePath(), "IVANOV", "", false);
    ModalScript script;
    QString title;
    script.Steps << [&](QWidget* form) {
        title = static_cast<TfxForm*>(form)->Title()->Caption();
        EXPECT_FALSE(child<TEdit>(form, "edtPwdCfrm")->isVisible());
        saveScreenshot(form, "AccessPassword");
        typePasswords("Секре-12", "")(form);  // only the first eight characters count
    };
    script.Steps << typePasswords("Секрет-12 и дальше", "");
    EXPECT_NO_THROW(CheckUserRecords(GetDBSysDataIntf(user.get()).get()));
    EXPECT_EQ(title, "Пароль доступа к базе данных");
    EXPECT_EQ(script.Boxes, QStringList{"Пароль указан не верно"});

    // The connection's own password matches: nothing is asked; Cancel ends the logon silently.
    user->SetParam("PWD", Variant(QString("Секрет-12")));
    EXPECT_NO_THROW(CheckUserRecords(GetDBSysDataIntf(user.get()).get()));
    user->SetParam("PWD", Variant(QString("x")));
    script.Steps << [](QWidget* form) { QTest::keyClick(form, Qt::Key_Escape); };
    EXPECT_THROW(CheckUserRecords(GetDBSysDataIntf(user.get()).get()), EAbort);
}
