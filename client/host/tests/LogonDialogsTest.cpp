// The splash, password, logout and reminder dialogs under keys and clicks, and the server clock check against a
// real database with the workstation clock replaced.
#include "LogonTestUtil.h"
#include "PwdRemind.h"
#include "SessionDlgs.h"
#include "SysControl.h"

#include "AppServ.h"
#include "DBSysData.h"
#include "DBTestUtils.h"
#include "Exceptions.h"
#include "SQLParams.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

namespace {

// Records what the session dialogs ask of the system; the clock is the server's shifted by Offset seconds.
class TSysRecorder : public ISysControl {
public:
    QStringList calls;
    qint64 offset = 0;
    QDateTime base;
    bool failClock = false;
    bool PowerOff(bool force) override
    {
        calls << QString("poweroff %1").arg(force);
        return true;
    }
    bool Reboot(bool force) override
    {
        calls << QString("reboot %1").arg(force);
        return true;
    }
    QDateTime LocalNow() override { return base.addSecs(offset); }
    void SetLocalClock(const QDateTime&) override
    {
        calls << "clock";
        if (failClock)
            throw EOSError(1, "Нет прав на изменение времени");
    }
};

struct ScopedSysControl {
    TSysRecorder recorder;
    ScopedSysControl() { SetSysControl(&recorder); }
    ~ScopedSysControl() { SetSysControl(nullptr); }
};

}  // namespace

TEST(LogonPassword, RefusalsKeepTheDialogOpen)
{
    ModalScript script;
    auto type = [](QWidget* form, const char* name, const QString& text) {
        auto* edit = child<TEdit>(form, name);
        edit->setFocus();
        edit->clear();
        typeText(edit, text);
    };
    script.Steps << [&](QWidget* form) {
        saveScreenshot(form, "PasswordDlg");
        QTest::mouseClick(child<TButton>(form, "btnOk"), Qt::LeftButton);  // empty
    };
    script.Steps << [&](QWidget* form) {
        type(form, "edtPwd", "Пароль-1");
        type(form, "edtPwdCfrm", "Пароль-2");
        QTest::keyClick(child<TEdit>(form, "edtPwdCfrm"), Qt::Key_Return);
    };
    script.Steps << [&](QWidget* form) {
        type(form, "edtPwd", "short1!");
        type(form, "edtPwdCfrm", "short1!");
        QTest::keyClick(child<TEdit>(form, "edtPwdCfrm"), Qt::Key_Return);
    };
    script.Steps << [&](QWidget* form) {
        type(form, "edtPwd", "Пароль-12");
        type(form, "edtPwdCfrm", "Пароль-12");
        QTest::keyClick(child<TEdit>(form, "edtPwdCfrm"), Qt::Key_Return);
    };
    QString password;
    ASSERT_TRUE(AskPassword(QString(), "Введите новый пароль", "Основная база", true, true, true, password));
    EXPECT_EQ(password, "Пароль-12");
    ASSERT_EQ(script.Boxes.size(), 3);
    EXPECT_EQ(script.Boxes[0], "Пароль не задан");
    EXPECT_EQ(script.Boxes[1], "Введенный и подтвержденный пароли отличаются.\r\rПроверьте правильность ввода");
    EXPECT_EQ(script.Boxes[2], SPasswordRules);

    // Without confirmation or rules an empty password may be given; Escape cancels.
    script.Steps << [&](QWidget* form) {
        EXPECT_FALSE(child<TEdit>(form, "edtPwdCfrm")->isVisible());
        QTest::keyClick(child<TEdit>(form, "edtPwd"), Qt::Key_Return);
    };
    EXPECT_TRUE(AskPassword(QString(), "Введите пароль", QString(), false, false, false, password));
    EXPECT_EQ(password, "");
    script.Steps << [&](QWidget* form) { QTest::keyClick(form, Qt::Key_Escape); };
    EXPECT_FALSE(AskPassword(QString(), "Введите пароль", QString(), false, false, false, password));
}

TEST(LogonLogout, DetailsToggleIsStoredAndTheChoiceIsCarriedOut)
{
    ScopedConfigHome home;
    ScopedSysControl sys;
    ModalScript script;
    script.Steps << [&](QWidget* form) {
        auto* details = child<TButton>(form, "btnDetails");
        EXPECT_EQ(details->text(), "Обслуживание >>");
        EXPECT_FALSE(child<TLabel>(form, "labBackupInfo")->isVisible());
        QTest::mouseClick(details, Qt::LeftButton);
        EXPECT_EQ(details->text(), "Обслуживание <<");
        EXPECT_TRUE(child<TLabel>(form, "labBackupInfo")->isVisible());
        saveScreenshot(form, "LogoutDlg_details");
        QTest::mouseClick(details, Qt::LeftButton);
        EXPECT_EQ(details->text(), "Обслуживание >>");
        QTest::mouseClick(details, Qt::LeftButton);
        auto* combo = child<QComboBox>(form, "cmbExit");
        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_Down);
        QTest::keyClick(combo, Qt::Key_Down);  // "выключить компьютер ?"
        QTest::mouseClick(child<TButton>(form, "btnOk"), Qt::LeftButton);
    };
    EXPECT_TRUE(ShowLogoutDlg());
    EXPECT_EQ(sys.recorder.calls, QStringList{"poweroff 0"});

    // The details come back shown; the maintenance tool that is not there gives the start error.
    QStringList shown;
    const THandleExceptionProc saved = FHandleExceptionProc;
    FHandleExceptionProc = [&](const std::exception& e) { shown << static_cast<const Exception&>(e).Message(); };
    script.Steps << [&](QWidget* form) {
        EXPECT_TRUE(child<TLabel>(form, "labBackupInfo")->isVisible());
        auto* combo = child<QComboBox>(form, "cmbExit");
        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_Down);
        QTest::keyClick(form, Qt::Key_Return, Qt::ControlModifier);
    };
    MaintenanceToolDevPath.clear();
    EXPECT_TRUE(ShowLogoutDlg());
    FHandleExceptionProc = saved;
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith("Ошибка при запуске программы облуживания базы данных.\r\r"))
        << shown[0].toStdString();
    script.Steps << [&](QWidget* form) { QTest::keyClick(form, Qt::Key_Escape); };
    EXPECT_FALSE(ShowLogoutDlg());
}

TEST(LogonLogout, MaintenanceDatesReadAsDaysAgo)
{
    const QDate today(2026, 12, 18);
    EXPECT_EQ(RelativeDayText(today, today), "сегодня");
    EXPECT_EQ(RelativeDayText(today.addDays(-1), today), "вчера");
    EXPECT_EQ(RelativeDayText(today.addDays(-5), today), "5 дн. назад");
    ScopedConfigHome home;
    TfmLogoutDlg dlg;
    const QDateTime now = QDateTime::currentDateTime();
    dlg.SetMaintenanceDates(Variant(TDateTime::FromQDateTime(now.addDays(-1))), Variant(Null), false);
    EXPECT_EQ(dlg.labBackupInfo->text(), "производилось вчера");
    EXPECT_EQ(dlg.labDefragInfo->text(), "не производилась");
    dlg.SetMaintenanceDates(Variant(), Variant(), true);
    EXPECT_EQ(dlg.labBackupInfo->text(), "?");
}

TEST(LogonLogo, SplashShowsTitleAndVersion)
{
    TfmLogo logo;
    EXPECT_TRUE(logo.Title()->Info().startsWith("Версия "));
    EXPECT_FALSE(logo.HasBitmap());
    logo.show();
    saveScreenshot(&logo, "Logo");
}

TEST(LogonRemind, ChoicesAndTheContinueButton)
{
    struct Case {
        bool allowContinue;
        const char* button;
        bool result;
        int choice;
    };
    const Case cases[] = {{true, "btnOk", true, 1}, {true, "btnContinue", true, 2}, {false, "btnCancel", false, 3}};
    for (const Case& c : cases) {
        ModalScript script;
        script.Steps << [&](QWidget* form) {
            EXPECT_EQ(child<TButton>(form, "btnContinue")->isVisible(), c.allowContinue);
            EXPECT_TRUE(child<TButton>(form, "btnOk")->hasFocus());
            EXPECT_EQ(static_cast<TForm*>(form)->Caption(), "Изменение пароля");
            saveScreenshot(form, QString("PasswordRemind_%1").arg(c.choice));
            QTest::mouseClick(child<TButton>(form, c.button), Qt::LeftButton);
        };
        int choice = -1;
        EXPECT_EQ(ShowPasswordRemind("Изменение пароля", "Требуется изменение пароля",
                                     "Количество дней до окончания действия пароля: 5. Необходимо изменить пароль.",
                                     c.allowContinue, choice),
                  c.result);
        EXPECT_EQ(choice, c.choice);
    }
}

TEST(LogonServerTime, ToleranceInWholeMinutesOrTheSameDay)
{
    const QDateTime t(QDate(2026, 3, 2), QTime(10, 0));
    struct Case {
        QDateTime server, station;
        int tolerance;
        bool agree;
    };
    const Case cases[] = {
        {t, t.addSecs(5 * 60), 5, true},
        {t, t.addSecs(-5 * 60 - 59), 5, true},
        {t, t.addSecs(6 * 60), 5, false},
        {QDateTime(QDate(2026, 3, 2), QTime(23, 59)), QDateTime(QDate(2026, 3, 3), QTime(0, 1)), 0, false},
        {QDateTime(QDate(2026, 3, 2), QTime(10, 0)), QDateTime(QDate(2026, 3, 2), QTime(18, 0)), 0, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClocksAgree(c.server, c.station, c.tolerance), c.agree)
            << c.station.toString().toStdString() << " tolerance " << c.tolerance;
}

TEST(LogonServerTime, SixMinutesOffAsksAndSetsTheClock)
{
    ScopedSysControl sys;
    IPtr<IDataBase> db = ConnectTestDB("logon_time");
    sys.recorder.base = DBNow(db.get()).ToQDateTime();
    sys.recorder.offset = 6 * 60 + 30;  // the server's clock moves on while the test runs
    ModalScript script;

    script.BoxKeys << Qt::Key_Y;
    EXPECT_TRUE(CheckServerTime(db.get(), 5, true, true, false));
    ASSERT_EQ(script.Boxes.size(), 1);
    EXPECT_TRUE(script.Boxes[0].startsWith("Время сервера и рабочей станции отличаются\r\n сервера: "));
    EXPECT_TRUE(script.Boxes[0].endsWith("\r\nСкорректировать время рабочей станции?"));
    EXPECT_EQ(sys.recorder.calls, QStringList{"clock"});

    // A clock that cannot be set: the error, false, and the logon goes on.
    sys.recorder.failClock = true;
    script.BoxKeys << Qt::Key_Y << Qt::Key_Return;
    EXPECT_FALSE(CheckServerTime(db.get(), 5, true, true, false));
    EXPECT_EQ(script.Boxes.last(), "Нет прав на изменение времени");

    // No: false, or the silent abort with abort; within tolerance nothing is asked.
    script.BoxKeys << Qt::Key_N;
    EXPECT_FALSE(CheckServerTime(db.get(), 5, true, true, false));
    script.BoxKeys << Qt::Key_N;
    EXPECT_THROW(CheckServerTime(db.get(), 5, true, false, true), EAbort);
    const int boxes = script.Boxes.size();
    sys.recorder.offset = 5 * 60;
    sys.recorder.base = DBNow(db.get()).ToQDateTime();
    EXPECT_TRUE(CheckServerTime(db.get(), 5, true, true, false));
    EXPECT_EQ(script.Boxes.size(), boxes);
}
