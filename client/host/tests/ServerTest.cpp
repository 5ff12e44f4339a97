// A database reached through a Firebird server on the loopback: the test starts the server from Debian's package on
// a free port, with the administrator password the package keeps, and stops it again. The package is one that the
// test command installs, so the test fails, never skips, when the server cannot run.
#include "DBTestUtils.h"
#include "LocalFirebirdServer.h"

TEST(Server, ConnectsThroughALocalServerAndRefusesABadPassword)
{
    // scripts/install-deps.sh installs the server package, so a server that cannot run is a failure.
    TLocalFirebirdServer server;
    const QString failure = server.Start();
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    const QString password = server.AdminPassword();

    const QString path = NewTestDatabase("server.fdb");
    const QString connect = server.ConnectString(path);
    {
        RegisterClientDriver();
        IPtr<IDataBase> db = DBSession()->ConnectEx("through_server", connect, "SYSDBA", password, false);
        EXPECT_EQ(SelectValue(db.get(), "select mon$remote_protocol from mon$attachments "
                                        "where mon$attachment_id = current_connection")
                      .ToString(),
                  "TCPv4");
        db->ExecSQL("create table SRV (ID integer)", nullptr);
        db->StartTransaction(1);
        db->ExecSQL("insert into SRV (ID) values (1)", nullptr);
        db->Commit(1);
        EXPECT_EQ(SelectValue(db.get(), "select count(*) from SRV").ToInt(), 1);

        // A wrong password is refused as a login error whose text does not repeat it.
        try {
            DBSession()->ConnectEx("refused", connect, "SYSDBA", "wrong-Pa55", false);
            ADD_FAILURE() << "connected with a wrong password";
        } catch (const std::exception& e) {
            int code = 0;
            QString text;
            EXPECT_TRUE(DBSession()->GetDriver()->TranslateError(e, code, text));
            EXPECT_EQ(code, -1);
            EXPECT_FALSE(text.contains("wrong-Pa55"));
        }
        EXPECT_THROW(DBSession()->GetDataBase("refused"), Exception);
    }
}
