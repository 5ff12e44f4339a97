// The client program itself, run offscreen without a person (-screenshot): the direct logon from its command line
// on a fresh database, the first run from an empty configuration, a wrong password refused by a local Firebird
// server, and bad input (names with quotes, blanks and Cyrillic letters, a missing file, another version, a damaged
// settings file, a wrong password) that ends in a clear message and leaves no password anywhere.
#include "DBTestUtils.h"
#include "LocalFirebirdServer.h"

#include "SQLParams.h"

#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct TRun {
    int ExitCode = -1;
    QString Errors;  // standard error: the messages the program answered by itself
};

// The program in a folder of its own (its settings file is written beside it): a copy of the program file, the
// libraries, the catalogue archive and the new database linked from the build.
class TClientFolder {
public:
    TClientFolder()
    {
        const QDir bin(QStringLiteral(FX_BIN_DIR));
        for (const QFileInfo& entry : bin.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
            const QString name = entry.fileName();
            if (name == QLatin1String("erp_client"))
                QFile::copy(entry.absoluteFilePath(), Prog(name));
            else if (!name.endsWith(QLatin1String(".ini")) && !name.endsWith(QLatin1String("_tests")))
                QFile::link(entry.absoluteFilePath(), Prog(name));
        }
        QDir().mkpath(Home("runtime"));
        QFile::setPermissions(Home("runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    QString Prog(const QString& name = QString()) const { return prog_.filePath(name); }
    QString Home(const QString& name) const { return home_.filePath(name); }
    QString Ini() const { return Prog(QStringLiteral("erp_client.ini")); }

    void WriteIni(const QByteArray& text) const
    {
        QFile f(Ini());
        f.open(QIODevice::WriteOnly);
        f.write(text);
    }
    void Alias(const QString& name, const QString& path, const QString& host = QString()) const
    {
        WriteIni(QStringLiteral("[Alias.%1]\nHOST=%2\nDATABASE=%3\nPROTOCOL=\n").arg(name, host, path).toUtf8());
    }

    TRun Run(const QStringList& arguments) const
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_CONFIG_HOME", Home("config"));
        env.insert("XDG_DATA_HOME", Home("data"));
        env.insert("XDG_RUNTIME_DIR", Home("runtime"));
        env.insert("APPDATA", Home("appdata"));
        env.insert("TMPDIR", Home("tmp"));
        QDir().mkpath(Home("tmp"));
        for (const char* name : {"APP$UID", "APP$PWD", "APP$DB", "APP$DBN", "APP$PROFILE"})
            env.remove(name);
        process.setProcessEnvironment(env);
        // The news feed stays on this machine: a closed port of the loopback.
        process.start(Prog(QStringLiteral("erp_client")),
                      arguments + QStringList{QStringLiteral("-news_url=http://127.0.0.1:9/sysnews.xml")});
        TRun run;
        if (!process.waitForFinished(120000)) {
            process.kill();
            process.waitForFinished();
            run.Errors = QStringLiteral("<timed out>");
            return run;
        }
        run.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.Errors = QString::fromUtf8(process.readAllStandardError());
        return run;
    }

    // The per-user settings file the program wrote.
    QString DskFile() const
    {
        QDirIterator it(Home("appdata"), {QStringLiteral("*.dsk")}, QDir::Files, QDirIterator::Subdirectories);
        return it.hasNext() ? it.next() : QString();
    }

private:
    QTemporaryDir prog_;
    QTemporaryDir home_;
};

QString freshDatabase(const QString& name)
{
    const QString path = NewTestDatabase(name);
    IPtr<IDataBase> db = ConnectTestDB(QStringLiteral("prepare_") + QFileInfo(name).baseName(), path);
    RunSQL(db.get(), QStringLiteral("update SYS$DATABASE set DT_SYSNEWS = current_date"));
    return path;
}

Variant selectFrom(const QString& path, const QString& sql)
{
    IPtr<IDataBase> db = ConnectTestDB(QStringLiteral("check_") + QFileInfo(path).baseName(), path);
    return SelectValue(db.get(), sql);
}

void expectShot(const QString& file)
{
    QImage shot(file);
    ASSERT_FALSE(shot.isNull()) << file.toStdString();
    EXPECT_GE(shot.width(), 200);
    EXPECT_GE(shot.height(), 150);
    QDir().mkpath(QStringLiteral(FX_SCREENSHOT_DIR));
    const QString copy = QStringLiteral(FX_SCREENSHOT_DIR "/") + QFileInfo(file).fileName();
    QFile::remove(copy);
    QFile::copy(file, copy);
}

}  // namespace

TEST(ErpClientRun, DirectLogonFromTheCommandLineShowsTheDesk)
{
    TClientFolder folder;
    const QString path = freshDatabase(QStringLiteral("run_direct.fdb"));
    // An alias with a blank and Cyrillic letters, a password with a quote and a blank.
    folder.Alias(QStringLiteral("Склад №1"), path);
    const QString shot = folder.Home(QStringLiteral("ErpClient_Direct.png"));
    const TRun run = folder.Run({QStringLiteral("-DBN=Склад №1"), QStringLiteral("-UID=sysdba"),
                                 QStringLiteral("-PWD=it's \"a b\""), QStringLiteral("-screenshot=") + shot});
    ASSERT_EQ(run.ExitCode, 0) << run.Errors.toStdString();
    expectShot(shot);
    EXPECT_EQ(selectFrom(path, QStringLiteral("select count(*) from SYS$INFO")).ToInt(), 1);
    const QString dsk = folder.DskFile();
    ASSERT_FALSE(dsk.isEmpty());
    EXPECT_GT(QFileInfo(dsk).size(), 0);
    // Nothing went wrong on the way out either, and the password was not repeated.
    EXPECT_FALSE(run.Errors.contains(QStringLiteral("message:"))) << run.Errors.toStdString();
    EXPECT_FALSE(run.Errors.contains(QStringLiteral("Ошибка"))) << run.Errors.toStdString();
    EXPECT_FALSE(run.Errors.contains(QStringLiteral("a b")));
}

TEST(ErpClientRun, FirstRunMakesTheDatabaseFromAnEmptyConfiguration)
{
    TClientFolder folder;
    const QString shot = folder.Home(QStringLiteral("ErpClient_FirstRun.png"));
    // Without logon values the logon dialog is offered (and cancelled here): the database and its alias are made.
    TRun run = folder.Run({QStringLiteral("-screenshot=") + shot});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_TRUE(run.Errors.contains(QStringLiteral("dialog: "))) << run.Errors.toStdString();
    QFile ini(folder.Ini());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(ini.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("[Alias.Основная]"))) << text.toStdString();
    QDirIterator it(folder.Home(QStringLiteral("appdata")), {QStringLiteral("erp_client.fdb")}, QDir::Files,
                    QDirIterator::Subdirectories);
    ASSERT_TRUE(it.hasNext());
    const QString database = it.next();
    EXPECT_TRUE(text.contains(QStringLiteral("DATABASE=") + database));

    run = folder.Run({QStringLiteral("-DBN=Основная"), QStringLiteral("-UID=SYSDBA"), QStringLiteral("-PWD=masterkey"),
                      QStringLiteral("-screenshot=") + shot});
    ASSERT_EQ(run.ExitCode, 0) << run.Errors.toStdString();
    expectShot(shot);
    EXPECT_EQ(selectFrom(database, QStringLiteral("select count(*) from SYS$INFO")).ToInt(), 1);
}

TEST(ErpClientRun, AWrongPasswordThroughALocalServerIsRefusedAfterTheSecondTry)
{
    TLocalFirebirdServer server;
    const QString failure = server.Start();
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    TClientFolder folder;
    const QString path = freshDatabase(QStringLiteral("run_server.fdb"));
    folder.Alias(QStringLiteral("server"), path, QStringLiteral("localhost/%1").arg(server.Port()));
    const TRun run = folder.Run({QStringLiteral("-DBN=server"), QStringLiteral("-UID=SYSDBA"),
                                 QStringLiteral("-PWD=Wr0ng pass'"),
                                 QStringLiteral("-screenshot=") + folder.Home(QStringLiteral("server.png"))});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_TRUE(run.Errors.contains(QStringLiteral("message: Ваши имя и пароль не опознаны сервером базы данных.")))
        << run.Errors.toStdString();
    EXPECT_FALSE(run.Errors.contains(QStringLiteral("Wr0ng")));
    EXPECT_FALSE(run.Errors.contains(server.AdminPassword()));
}

TEST(ErpClientRun, BadInputEndsInAClearMessage)
{
    TClientFolder folder;
    const QString shot = folder.Home(QStringLiteral("bad.png"));
    const QStringList logon{QStringLiteral("-UID=SYSDBA"), QStringLiteral("-PWD=secret-Pa55"),
                            QStringLiteral("-screenshot=") + shot};

    // An alias whose file is missing.
    folder.Alias(QStringLiteral("lost"), folder.Home(QStringLiteral("nowhere/erp.fdb")));
    TRun run = folder.Run(QStringList{QStringLiteral("-DBN=lost")} + logon);
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_TRUE(run.Errors.contains(QStringLiteral("message: Файл базы данных \"%1\" не найден.")
                                        .arg(folder.Home(QStringLiteral("nowhere/erp.fdb")))))
        << run.Errors.toStdString();

    // A name that is not configured, with quotes.
    run = folder.Run(QStringList{QStringLiteral("-DBN=\"lost\" or 'x'")} + logon);
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_TRUE(run.Errors.contains(QStringLiteral("message: Отсутствует описание для базы данных \"")))
        << run.Errors.toStdString();

    // A database of another version: the update is offered; without the administration tool it cannot run.
    const QString old = freshDatabase(QStringLiteral("run_old.fdb"));
    {
        IPtr<IDataBase> db = ConnectTestDB(QStringLiteral("make_old"), old);
        RunSQL(db.get(), QStringLiteral("update SYS$DATABASE set VERSION = 0"));
    }
    folder.Alias(QStringLiteral("old"), old);
    run = folder.Run(QStringList{QStringLiteral("-DBN=old")} + logon);
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_TRUE(run.Errors.contains(QStringLiteral("message: Версия базы данных (0.0) не соответствует версии программы")))
        << run.Errors.toStdString();
    EXPECT_TRUE(run.Errors.contains(QStringLiteral("Не удалось запустить программу"))) << run.Errors.toStdString();

    // A damaged settings file without any alias: the first run does not write over it.
    const QByteArray damaged("\x01\x02 not settings \xFF\xFE\n", 19);
    folder.WriteIni(damaged);
    run = folder.Run(logon);
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_TRUE(run.Errors.contains(QStringLiteral("повреждён"))) << run.Errors.toStdString();
    QFile ini(folder.Ini());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_EQ(ini.readAll(), damaged);

    EXPECT_FALSE(run.Errors.contains(QStringLiteral("secret-Pa55")));
}
