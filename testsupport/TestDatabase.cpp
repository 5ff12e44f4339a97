#include "TestDatabase.h"

#include <QFile>
#include <QTemporaryDir>



namespace {
QTemporaryDir& tempDir()
{
    static QTemporaryDir dir;
    return dir;
}
}  // namespace

QString TestTempDir()
{
    if (!tempDir().isValid())
        throw std::runtime_error("no temporary folder for the test database");
    return tempDir().path();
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
