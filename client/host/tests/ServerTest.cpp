// A database reached through a Firebird server on the loopback: the test starts the server from Debian's package on
// a free port, with the administrator password the package keeps, and stops it again. The package is one that the
// test command installs, so the test fails, never skips, when the server cannot run.
#include "DBTestUtils.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const char* const ServerProgram = "/usr/sbin/firebird";
const char* const PasswordFile = "/etc/firebird/3.0/SYSDBA.password";

int FreePort()
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
    close(s);
    return ntohs(addr.sin_port);
}

bool Accepts(int port)
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(quint16(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    close(s);
    return ok;
}

QString AdminPassword()
{
    QFile file(PasswordFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression line(QStringLiteral("^ISC_PASSWORD=\"?([^\"\\n]*)\"?$"),
                                         QRegularExpression::MultilineOption);
    return line.match(QString::fromUtf8(file.readAll())).captured(1);
}

}  // namespace

TEST(Server, ConnectsThroughALocalServerAndRefusesABadPassword)
{
    // scripts/install-deps.sh installs the server package, so a server that cannot run is a failure.
    ASSERT_TRUE(QFile::exists(ServerProgram)) << ServerProgram << " is missing: install firebird3.0-server";
    const QString password = AdminPassword();
    ASSERT_FALSE(password.isEmpty()) << "no administrator password readable in " << PasswordFile
                                     << " (the file is root's: run the tests as root)";
    const int port = FreePort();
    QProcess server;
    server.setProcessChannelMode(QProcess::MergedChannels);
    server.start(ServerProgram, {"-p", QString::number(port)});
    ASSERT_TRUE(server.waitForStarted(5000));
    for (int i = 0; i < 100 && !Accepts(port); ++i)
        QThread::msleep(50);
    ASSERT_TRUE(Accepts(port)) << server.readAll().toStdString();

    const QString path = NewTestDatabase("server.fdb");
    const QString connect = QStringLiteral("localhost/%1:%2").arg(port).arg(path);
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
    server.terminate();
    if (!server.waitForFinished(10000)) {
        server.kill();
        server.waitForFinished(5000);
    }
}
