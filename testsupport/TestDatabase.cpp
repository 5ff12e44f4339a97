#include "TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <stdexcept>

namespace {

QTemporaryDir& tempDir()
{
    static QTemporaryDir dir;
    return dir;
}

// The embedded engine keeps its lock files in /tmp/firebird, which Debian lets only the firebird group write; a test
// run by another user gets lock files of its own.
void useWritableLockFolder(const QString& folder)
{
    const QFileInfo shared(QStringLiteral("/tmp/firebird"));
    if (qEnvironmentVariableIsSet("FIREBIRD_LOCK") || !shared.exists() || shared.isWritable())
        return;
    const QString own = folder + QStringLiteral("/lock");
    QDir().mkpath(own);
    qputenv("FIREBIRD_LOCK", QFile::encodeName(own));
}

}  // namespace

QString TestTempDir()
{
    static const QString path = [] {
        if (!tempDir().isValid())
            throw std::runtime_error("no temporary folder for the test database");
        useWritableLockFolder(tempDir().path());
        return tempDir().path();
    }();
    return path;
}

QString NewTestDatabase(const QString& fileName)
{
    const QString path = TestTempDir() + u'/' + fileName;
    QFile::remove(path);
    if (!QFile::copy(QStringLiteral(FX_TEST_DB_TEMPLATE), path))
        throw std::runtime_error("cannot copy the template database " FX_TEST_DB_TEMPLATE);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup);
    return path;
}

QString TestDatabasePath()
{
    static const QString path = NewTestDatabase(QStringLiteral("test.fdb"));
    return path;
}
