// Server users changed through the security service of a real local server; logins prove what the server holds.
#include "DBSysData.h"
#include "DBTestUtils.h"
#include "LocalFirebirdServer.h"
#include "SysIntf.h"

namespace {

class TTraceRecorder : public Implements<TInterfacedObject, IfxSysMonitor> {
public:
    void TraceStart(const QString& category, const QString& operation, const QString& text, const QString& details,
                    int& traceID) override
    {
        Lines << category + u'|' + operation + u'|' + details + u'|' + text;
        traceID = int(Lines.size());
    }
    void TraceNext(int, const QString& stage, const QString& text) override { Lines << stage + u'|' + text; }
    QStringList Lines;
};

bool CanLogIn(const QString& connect, const QString& user, const QString& password)
{
    try {
        IPtr<IDataBase> db = DBSession()->ConnectEx("probe", connect, user, password, false);
        return SelectValue(db.get(), "select current_user from rdb$database").ToString() == user.toUpper();
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

TEST(SysDataServer, UsersAreAddedChangedAndDeletedAndPasswordsStayOutOfMessages)
{
    TLocalFirebirdServer server;
    const QString failure = server.Start();
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    RegisterClientDriver();
    const QString connect = server.ConnectString(NewTestDatabase("users.fdb"));
    IPtr<IDataBase> db = DBSession()->ConnectEx("users", connect, "SYSDBA", server.AdminPassword(), false);
    EXPECT_EQ(DatabaseServerName(db.get()), QStringLiteral("localhost/%1").arg(server.Port()));

    auto* trace = new TTraceRecorder;
    IPtr<IfxSysMonitor> traceRef(trace);
    TfxSysMonitor::RegIntf(trace);

    // A refused login: the system's text, no service, and the password nowhere.
    std::unique_ptr<TSecurityService> service;
    try {
        ServerLogin(db.get(), "SYSDBA", "wrong'Пароль", service);
        ADD_FAILURE() << "logged in with a wrong password";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Ваши имя и пароль не опознаны сервером базы данных.");
    }
    EXPECT_FALSE(service);
    EXPECT_FALSE(EditServerUser(service.get(), 1, "NOBODY", "x"));

    ASSERT_TRUE(ServerLogin(db.get(), "SYSDBA", server.AdminPassword(), service));
    ASSERT_TRUE(service->Active());

    struct {
        QString user, password, changed;
    } cases[] = {
        {"T_O'BRIEN", "it's \"quoted\"; --", "new'one"},
        {"T_ИВАНОВ", "Пароль-Ёж-1", "Другой-2"},
        {"T_LONG", QString(200, u'p'), QString(200, u'q')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user.toStdString());
        EditServerUser(service.get(), 2, c.user, {});  // left over from an interrupted run
        trace->Lines.clear();
        ASSERT_TRUE(EditServerUser(service.get(), 1, c.user, c.password)) << trace->Lines.join("\n").toStdString();
        EXPECT_TRUE(CanLogIn(connect, c.user, c.password));
        // A second add of the same user is refused: traced, false.
        trace->Lines.clear();
        EXPECT_FALSE(EditServerUser(service.get(), 1, c.user, c.password));
        ASSERT_EQ(trace->Lines.size(), 1);
        EXPECT_TRUE(trace->Lines[0].startsWith("user|trace|DBSysData.EditServerUser|TIBSecurityService.Exception: "))
            << trace->Lines[0].toStdString();
        EXPECT_FALSE(trace->Lines[0].contains(c.password));

        EXPECT_TRUE(EditServerUser(service.get(), 0, c.user, c.changed));
        EXPECT_FALSE(CanLogIn(connect, c.user, c.password));
        EXPECT_TRUE(CanLogIn(connect, c.user, c.changed));
        EXPECT_TRUE(EditServerUser(service.get(), 2, c.user, {}));
        EXPECT_FALSE(CanLogIn(connect, c.user, c.changed));
    }

    // A name the server cannot hold is refused without raising, and the password is not in the trace.
    trace->Lines.clear();
    EXPECT_FALSE(EditServerUser(service.get(), 1, QString(200, u'N'), "Pa55-word"));
    ASSERT_EQ(trace->Lines.size(), 1);
    EXPECT_FALSE(trace->Lines[0].contains("Pa55-word"));
    // A login password too long for the login buffer is refused before anything is sent.
    std::unique_ptr<TSecurityService> other;
    EXPECT_EQ(messageOf([&] { ServerLogin(db.get(), "SYSDBA", QString(300, u'Щ'), other); }),
              "Ваши имя и пароль не опознаны сервером базы данных.");

    ServerLogout(service);
    EXPECT_FALSE(service);
    TfxSysMonitor::RegIntf(nullptr);
}
