// The logon dialog driven by keys and clicks: the remembered choice, a refused password, the saving switch, bad
// user names and passwords, the keyboard indicator; the per-user key of remembered passwords.
#include "LogonDlg.h"
#include "LogonSecret.h"
#include "LogonTestUtil.h"

#include "DBClasses.h"
#include "DB.h"
#include "Exceptions.h"
#include "TestUtil.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

const QString kRegPath = QStringLiteral("\\Software\\Torvane Soft\\LogonTest\\Logon");

struct LogonFixture : ::testing::Test {
    ScopedConfigHome home;
    ScopedTestEnv env;
    IPtr<TTestDBConfig> config = IPtr<TTestDBConfig>(new TTestDBConfig);
    QStringList shown;
    THandleExceptionProc savedHandler = FHandleExceptionProc;
    ModalScript script;

    void SetUp() override
    {
        config->Aliases = {{"Main", "/data/main.fdb"}, {"Branch", "/data/branch.fdb"}};
        FHandleExceptionProc = [this](const std::exception& e) {
            const auto* ex = dynamic_cast<const Exception*>(&e);
            shown << (ex ? ex->Message() : QString::fromUtf8(e.what()));
            script.Rearm();
        };
    }
    void TearDown() override { FHandleExceptionProc = savedHandler; }

    QString regValue(const QString& name)
    {
        IPtr<IRegistry> reg;
        GetRegIntf(HKEY_CURRENT_USER, reg);
        return reg->OpenKey(kRegPath, false) ? reg->ReadString(name, "<none>") : "<no key>";
    }
    void setRegValue(const QString& name, const QString& value)
    {
        IPtr<IRegistry> reg;
        GetRegIntf(HKEY_CURRENT_USER, reg);
        ASSERT_TRUE(reg->OpenKey(kRegPath, true));
        reg->WriteString(name, value);
    }
};

void typeInto(QWidget* form, const char* name, const QString& text)
{
    auto* edit = child<TEdit>(form, name);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    typeText(edit, text);
}

}  // namespace

TEST_F(LogonFixture, WrongPasswordKeepsTheDialogOpenWithTheChoiceRemembered)
{
    QStringList attempts;
    auto connect = [&](const QString& dbName, IDump* params, void*) {
        attempts << dbName + "|" + VarToStr(params->get_ByName("UID")) + "|" + VarToStr(params->get_ByName("CONNECTSTR"));
        if (VarToStr(params->get_ByName("PWD")) != "right-one")
            throw EDatabaseError("Ваши имя и пароль не опознаны сервером базы данных.");
    };
    script.Steps << [&](QWidget* form) {
        auto* combo = child<QComboBox>(form, "cmbDataBaseNames");
        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_Down);  // "Branch"
        typeInto(form, "edtUID", "ivanov");
        typeInto(form, "edtPWD", "wrong");
        saveScreenshot(form, "LogonDlg_typed");
        QTest::mouseClick(child<TButton>(form, "btnOk"), Qt::LeftButton);
    };
    script.Steps << [&](QWidget* form) {
        // Still open after the refusal, and the choice is already in the registry.
        EXPECT_EQ(regValue("DataBase"), "Branch");
        EXPECT_EQ(regValue("UID"), "ivanov");
        saveScreenshot(form, "LogonDlg_after_refusal");
        typeInto(form, "edtPWD", "right-one");
        QTest::keyClick(child<TEdit>(form, "edtPWD"), Qt::Key_Return);
    };
    EXPECT_TRUE(ShowLogonDlg(QString(), connect, nullptr, config.get(), kRegPath));
    ASSERT_EQ(attempts.size(), 2);
    EXPECT_EQ(attempts[0], attempts[1]);
    EXPECT_TRUE(attempts[0].startsWith("Branch|ivanov|")) << attempts[0].toStdString();
    EXPECT_EQ(shown, QStringList{"Ваши имя и пароль не опознаны сервером базы данных."});

    // The next dialog starts from the remembered database and user; the password was not asked to be kept.
    script.Steps << [&](QWidget* form) {
        EXPECT_EQ(child<QComboBox>(form, "cmbDataBaseNames")->currentText(), "Branch");
        EXPECT_EQ(child<TEdit>(form, "edtUID")->text(), "ivanov");
        EXPECT_EQ(child<TEdit>(form, "edtPWD")->text(), "");
        EXPECT_TRUE(child<TEdit>(form, "edtPWD")->hasFocus());
        QTest::keyClick(form, Qt::Key_Escape);
    };
    EXPECT_FALSE(ShowLogonDlg(QString(), connect, nullptr, config.get(), kRegPath));
}

TEST_F(LogonFixture, SavedPasswordIsEncryptedAndComesBack)
{
    script.Steps << [&](QWidget* form) {
        typeInto(form, "edtUID", "petrov");
        typeInto(form, "edtPWD", "Pa$$w0rd-1");
        QTest::mouseClick(child<TCheckBox>(form, "chkSavePWD"), Qt::LeftButton);
        QTest::keyClick(child<TEdit>(form, "edtPWD"), Qt::Key_Return);
    };
    EXPECT_TRUE(ShowLogonDlg(QString(), [](const QString&, IDump*, void*) {}, nullptr, config.get(), kRegPath));
    const QString stored = regValue("PWD");
    EXPECT_TRUE(stored.startsWith("fx1:")) << stored.toStdString();
    EXPECT_FALSE(stored.contains("Pa$$w0rd"));

    script.Steps << [&](QWidget* form) {
        EXPECT_EQ(child<TEdit>(form, "edtPWD")->text(), "Pa$$w0rd-1");
        EXPECT_TRUE(child<TCheckBox>(form, "chkSavePWD")->isChecked());
        // Typing another user name drops the password and the saving.
        child<TEdit>(form, "edtUID")->setFocus();
        typeText(child<TEdit>(form, "edtUID"), "x");
        EXPECT_EQ(child<TEdit>(form, "edtPWD")->text(), "");
        EXPECT_FALSE(child<TCheckBox>(form, "chkSavePWD")->isChecked());
        QTest::keyClick(form, Qt::Key_Escape);
    };
    EXPECT_FALSE(ShowLogonDlg(QString(), [](const QString&, IDump*, void*) {}, nullptr, config.get(), kRegPath));
}

TEST_F(LogonFixture, SavingSwitchedOffReadsAndWritesNoPassword)
{
    env.set("logon_save_pwd", "0");
    setRegValue("UID", "petrov");
    setRegValue("PWD", "plain-secret");
    script.Steps << [&](QWidget* form) {
        EXPECT_FALSE(child<TCheckBox>(form, "chkSavePWD")->isEnabled());
        EXPECT_EQ(child<TEdit>(form, "edtPWD")->text(), "");
        saveScreenshot(form, "LogonDlg_no_save");
        typeInto(form, "edtPWD", "typed-secret");
        QTest::keyClick(child<TEdit>(form, "edtPWD"), Qt::Key_Return);
    };
    EXPECT_TRUE(ShowLogonDlg(QString(), [](const QString&, IDump*, void*) {}, nullptr, config.get(), kRegPath));
    EXPECT_EQ(regValue("PWD"), "");
}

TEST_F(LogonFixture, PlainStoredPasswordIsStillReadAndNoRememberedUserProposesTheAdministrator)
{
    setRegValue("UID", "petrov");
    setRegValue("PWD", "plain-secret");
    TfmLogonDlg dlg;
    dlg.Logon->Init(config.get(), kRegPath);
    EXPECT_EQ(dlg.Logon->Password(), "plain-secret");
    EXPECT_TRUE(dlg.Logon->chkSavePWD->isChecked());

    setRegValue("UID", "");
    TfmLogonDlg fresh;
    fresh.Logon->Init(config.get(), kRegPath);
    EXPECT_EQ(fresh.Logon->UserName(), "sysdba");
    EXPECT_EQ(fresh.Logon->Password(), DefaultAdminPassword());
    EXPECT_EQ(fresh.Logon->chkSavePWD->isChecked(), !DefaultAdminPassword().isEmpty());
}

TEST_F(LogonFixture, NoDatabasesConfiguredIsRefused)
{
    config->Aliases.clear();
    TfmLogonDlg dlg;
    EXPECT_EQ(messageOf([&] { dlg.Logon->Init(config.get(), kRegPath); }),
              "Нет информации о доступных базах данных.\r\rНеобходима настройка системы.");
}

TEST_F(LogonFixture, OddUserNamesAndPasswordsPassUnchangedAndPasswordsStayOutOfMessages)
{
    const QStringList names = {"o'brien \"x\"", "Пользователь", QString(200, u'ж')};
    const QStringList passwords = {"pa'ss\"word", "пароль-Ёж", QString(200, u'q')};
    for (int i = 0; i < names.size(); ++i) {
        QString gotUID, gotPWD;
        shown.clear();
        script.Steps << [&](QWidget* form) {
            typeInto(form, "edtUID", names[i]);
            typeInto(form, "edtPWD", passwords[i]);
            QTest::keyClick(child<TEdit>(form, "edtPWD"), Qt::Key_Return);
        };
        script.Steps << [&](QWidget* form) { QTest::keyClick(form, Qt::Key_Escape); };
        auto connect = [&](const QString&, IDump* params, void*) {
            gotUID = VarToStr(params->get_ByName("UID"));
            gotPWD = VarToStr(params->get_ByName("PWD"));
            throw ELogonError("Ваши имя и пароль не опознаны сервером базы данных.");
        };
        EXPECT_FALSE(ShowLogonDlg(QString(), connect, nullptr, config.get(), kRegPath));
        EXPECT_EQ(gotUID, names[i].trimmed());
        EXPECT_EQ(gotPWD, passwords[i]);
        EXPECT_EQ(regValue("UID"), names[i].trimmed());
        ASSERT_EQ(shown.size(), 1);
        EXPECT_FALSE(shown[0].contains(passwords[i]));
        EXPECT_FALSE(regValue("PWD").contains(passwords[i]));
    }
}

TEST_F(LogonFixture, OtherErrorsCloseTheDialogAndAnEmptyUserNameIsRefused)
{
    script.Steps << [&](QWidget* form) {
        typeInto(form, "edtUID", "   ");
        QTest::keyClick(child<TEdit>(form, "edtUID"), Qt::Key_Return);
    };
    script.Steps << [&](QWidget* form) {
        typeInto(form, "edtUID", "ivanov");
        QTest::keyClick(child<TEdit>(form, "edtUID"), Qt::Key_Return);
    };
    int calls = 0;
    EXPECT_FALSE(ShowLogonDlg(
        QString(), [&](const QString&, IDump*, void*) { ++calls; throw Exception("Сбой сети"); }, nullptr,
        config.get(), kRegPath));
    EXPECT_EQ(calls, 1);
    ASSERT_EQ(script.Boxes.size(), 1);
    EXPECT_TRUE(script.Boxes[0].contains("Нет данных в поле")) << script.Boxes[0].toStdString();
    EXPECT_EQ(shown, QStringList{"Сбой сети"});
}

TEST_F(LogonFixture, CapsLockTurnsTheIndicatorLime)
{
    TfmLogonDlg dlg;
    dlg.Logon->Init(config.get(), kRegPath);
    dlg.RefreshIndicators();
    dlg.show();
    const bool before = dlg.KbdLayout->CapsLock();
    QTest::keyClick(dlg.Logon->edtPWD, Qt::Key_CapsLock);
    EXPECT_NE(dlg.KbdLayout->CapsLock(), before);
    EXPECT_EQ(dlg.panCaps->Color() == clLime, dlg.KbdLayout->CapsLock());
    saveScreenshot(&dlg, "LogonDlg_caps");
    QTest::keyClick(dlg.Logon->edtPWD, Qt::Key_CapsLock);
    EXPECT_EQ(dlg.KbdLayout->CapsLock(), before);
    EXPECT_FALSE(dlg.KbdLayout->LangISO().isEmpty());
}

TEST(LogonSecret, KeyFileIsPrivateAndAStrangeKeyDecryptsNothing)
{
    ScopedConfigHome home;
    const QString stored = EncryptLogonSecret("секрет 'x'");
    ASSERT_TRUE(stored.startsWith("fx1:"));
    EXPECT_EQ(DecryptLogonSecret(stored), "секрет 'x'");
    EXPECT_NE(EncryptLogonSecret("секрет 'x'"), stored);  // a fresh nonce each time
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(LogonKeyFileName()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A key file that others can read is not used; a damaged value gives no password.
    ASSERT_EQ(chmod(QFile::encodeName(LogonKeyFileName()).constData(), 0644), 0);
    EXPECT_EQ(DecryptLogonSecret(stored), "");
    EXPECT_EQ(EncryptLogonSecret("x"), "");
    ASSERT_EQ(chmod(QFile::encodeName(LogonKeyFileName()).constData(), 0600), 0);
    QString damaged = stored;
    damaged[damaged.size() - 3] = damaged[damaged.size() - 3] == u'A' ? u'B' : u'A';
    EXPECT_EQ(DecryptLogonSecret(damaged), "");
    EXPECT_EQ(DecryptLogonSecret("fx1:"), "");
    EXPECT_EQ(DecryptLogonSecret("plain"), "plain");
}
