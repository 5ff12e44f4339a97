#pragma once
// Debian's Firebird server started by a test on a free loopback port, with the administrator password the package
// keeps, and stopped again with the object. The package is one that the test command installs, so a test fails,
// never skips, when the server cannot run.
// Each server runs from a folder of its own (its configuration, a copy of the package's security database, its lock
// files): two servers of the package's configuration cannot run at once, because each opens the security database
// exclusively, and tests of several binaries (and worktrees) start servers at the same time. In the copy the
// administrator's password is set to the one in the package's password file, so the server accepts that password
// even when the machine's own security database holds another.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

class TLocalFirebirdServer {
public:
    static constexpr const char* Program = "/usr/sbin/firebird";
    static constexpr const char* PasswordFile = "/etc/firebird/3.0/SYSDBA.password";
    static constexpr const char* ConfigDir = "/etc/firebird/3.0";
    static constexpr const char* MessageFile = "/usr/lib/x86_64-linux-gnu/firebird/3.0/firebird.msg";
    static constexpr const char* SecurityDatabase = "/var/lib/firebird/3.0/system/security3.fdb";

    ~TLocalFirebirdServer()
    {
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.terminate();
        if (!process_.waitForFinished(10000)) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }

    // Empty when the server accepts connections, else what went wrong.
    QString Start()
    {
        if (!QFile::exists(Program))
            return QStringLiteral("%1 is missing: install firebird3.0-server").arg(Program);
        password_ = ReadAdminPassword();
        if (password_.isEmpty())
            return QStringLiteral("no administrator password readable in %1 (the file is root's: run the tests as root)")
                .arg(PasswordFile);
        const QString root = PrivateRoot();
        if (root.isEmpty())
            return QStringLiteral("cannot make the server's folder from %1 and %2").arg(ConfigDir, SecurityDatabase);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("FIREBIRD", root);
        env.insert("FIREBIRD_LOCK", root + "/lock");
        env.insert("FIREBIRD_TMP", root);
        process_.setProcessEnvironment(env);
        port_ = FreePort();
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start(Program, {"-p", QString::number(port_)});
        if (!process_.waitForStarted(5000))
            return QStringLiteral("the server did not start");
        for (int i = 0; i < 100 && !Accepts(port_); ++i)
            QThread::msleep(50);
        return Accepts(port_) ? QString() : QString::fromLocal8Bit(process_.readAll());
    }

    int Port() const { return port_; }
    const QString& AdminPassword() const { return password_; }
    // The connection string of a database file through this server.
    QString ConnectString(const QString& path) const { return QStringLiteral("localhost/%1:%2").arg(port_).arg(path); }

    static int FreePort()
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

    static bool Accepts(int port)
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

    static QString ReadAdminPassword()
    {
        QFile file(PasswordFile);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        static const QRegularExpression line(QStringLiteral("^ISC_PASSWORD=\"?([^\"\\n]*)\"?$"),
                                             QRegularExpression::MultilineOption);
        return line.match(QString::fromUtf8(file.readAll())).captured(1);
    }

private:
    QString PrivateRoot()
    {
        if (!root_.isValid())
            return {};
        const QString root = root_.path();
        const QString security = root + "/security3.fdb";
        QFile config(QString(ConfigDir) + "/firebird.conf");
        QFile ownConfig(root + "/firebird.conf");
        QFile aliases(root + "/databases.conf");
        if (!QFile::copy(SecurityDatabase, security) || !config.open(QIODevice::ReadOnly) ||
            !ownConfig.open(QIODevice::WriteOnly) || !aliases.open(QIODevice::WriteOnly))
            return {};
        ownConfig.write(config.readAll() + "\nSecurityDatabase = " + security.toUtf8() + "\n");
        aliases.write("security.db = " + security.toUtf8() + "\n");
        ownConfig.close();
        aliases.close();
        if (!QFile::link(QString(ConfigDir) + "/plugins.conf", root + "/plugins.conf") ||
            !QFile::link(MessageFile, root + "/firebird.msg") || !QDir(root).mkdir("lock"))
            return {};
        // The tool opens the copy in process under the folder's configuration, so the change stays in the copy.
        QProcess isql;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("FIREBIRD", root);
        env.insert("FIREBIRD_LOCK", root + "/lock");
        isql.setProcessEnvironment(env);
        isql.setProcessChannelMode(QProcess::MergedChannels);
        isql.start("isql-fb", {"-q", "-b"});
        if (!isql.waitForStarted(5000))
            return {};
        QString password = password_;
        password.replace("'", "''");
        isql.write(QStringLiteral("connect '%1' user 'SYSDBA';\nalter user SYSDBA password '%2' using plugin Srp;\n"
                                  "commit;\nquit;\n")
                       .arg(security, password)
                       .toUtf8());
        isql.closeWriteChannel();
        if (!isql.waitForFinished(20000) || isql.exitCode() != 0)
            return {};
        return root;
    }

    QTemporaryDir root_;
    QProcess process_;
    QString password_;
    int port_ = 0;
};
