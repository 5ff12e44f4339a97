#include "SysFiles.h"

#include "SysServ.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
[[noreturn]] void raiseOSError(int code)
{
    throw EOSError(code, QStringLiteral("System Error.  Code: %1.\n%2").arg(code).arg(SysErrorMessageFmt(code, {})));
}

uint32_t tickCount()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint32_t(uint64_t(ts.tv_sec) * 1000 + uint64_t(ts.tv_nsec) / 1000000);
}
}  // namespace

QString AddBSlash(const QString& path)
{
    return path.isEmpty() || path.endsWith(u'\\') ? path : path + u'\\';
}

QString DelBSlash(const QString& path)
{
    return path.endsWith(u'\\') ? path.chopped(1) : path;
}

QString ConcatBSlash(const QString& a, const QString& b)
{
    return AddBSlash(a) + b;
}

QString AddPathDelim(const QString& path)
{
    return path.endsWith(u'/') ? path : path + u'/';
}

QString DelPathDelim(const QString& path)
{
    return path.endsWith(u'/') ? path.chopped(1) : path;
}

QString ExtractFileNameEx(const QString& path, bool withExt)
{
    const QString name = path.mid(path.lastIndexOf(u'/') + 1);
    if (withExt)
        return name;
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? name : name.left(dot);
}

QString ExtractExeName(bool withExt)
{
    return ExtractFileNameEx(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")), withExt);
}

bool ExtractUNCServerName(const QString& path, QString& server)
{
    server.clear();
    const QString trimmed = path.trimmed();
    if (trimmed.size() <= 2 || !trimmed.startsWith(QLatin1String("\\\\")))
        return false;
    const qsizetype end = trimmed.indexOf(u'\\', 2);
    server = trimmed.mid(2, end < 0 ? -1 : end - 2);
    return true;
}

QString APP_Locate(const QString& fileName, const QString& folder)
{
    if (QFileInfo::exists(fileName))
        return fileName;
    const QString inFolder = AddPathDelim(folder) + QFileInfo(fileName).fileName();
    return QFileInfo::exists(inFolder) ? inFolder : fileName;
}

bool DirExists(const QString& dir)
{
    return !dir.isEmpty() && QFileInfo(dir).isDir();
}

void CreatePath(const QString& dir)
{
    if (DirExists(dir))
        return;
    QString path;
    for (const QString& part : QDir::cleanPath(dir).split(u'/')) {
        path += part;
        if (!path.isEmpty() && !QFileInfo(path).isDir() && ::mkdir(QFile::encodeName(path).constData(), 0777) != 0
            && errno != EEXIST)
            raiseOSError(errno);
        path += u'/';
    }
}

void DeleteDir(const QString& dir)
{
    const QFileInfo info(dir);
    if (!info.isDir() || info.isSymLink())
        return;
    // Hidden entries go too: a folder that keeps any entry cannot be removed.
    const QFileInfoList entries =
        QDir(dir).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        if (entry.isDir() && !entry.isSymLink())
            DeleteDir(entry.filePath());
        else if (::unlink(QFile::encodeName(entry.filePath()).constData()) != 0)
            raiseOSError(errno);
    }
    if (::rmdir(QFile::encodeName(dir).constData()) != 0)
        raiseOSError(errno);
}

QString GetWinDir()
{
    return QStringLiteral("/etc");
}

QString GetWinSysDir()
{
    return QStringLiteral("/usr/lib");
}

QString GetTempDir()
{
    const QString dir = QDir::tempPath();
    if (!QFileInfo(dir).isDir())
        raiseOSError(ENOENT);
    return AddPathDelim(dir);
}

QString GetTempFileName(const QString& dir, const QString& prefix, int unique)
{
    const QString base = AddPathDelim(dir) + prefix.left(3);
    if (unique != 0)
        return base + QString::number(uint32_t(unique) & 0xFFFF, 16).toUpper() + QStringLiteral(".tmp");
    uint32_t number = tickCount();
    for (int attempt = 0; attempt < 0x10000; ++attempt, ++number) {
        if ((number & 0xFFFF) == 0)
            continue;
        const QString name = base + QString::number(number & 0xFFFF, 16).toUpper() + QStringLiteral(".tmp");
        const int fd = ::open(QFile::encodeName(name).constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return name;
        }
        if (errno != EEXIST)
            raiseOSError(errno);
    }
    raiseOSError(EEXIST);
}

QString GetUniqueFileName(const QString& dir, const QString& prefix, const QString& ext)
{
    const QString suffix = ext.isEmpty() || ext.startsWith(u'.') ? ext : u'.' + ext;
    const QString folder = AddPathDelim(dir);
    uint32_t counter = tickCount() & 0xFFFF;
    for (;; ++counter) {
        const QString hex = QString::number(counter, 16).toUpper();
        const QString name = folder + prefix.left(qMax(0, 8 - int(hex.size()))) + hex + suffix;
        if (!QFileInfo::exists(name) && !QFileInfo(name).isSymLink())
            return name;
    }
}

QString GetModulePath(const void* instance)
{
    const QString file = ModuleFileNameOf(instance);
    return file.isEmpty() ? QString() : AddPathDelim(QFileInfo(file).absolutePath());
}

QString ExpandEnvStr(const QString& s)
{
    static const QRegularExpression reference(QStringLiteral("%([^%]+)%"));
    QString result;
    qsizetype last = 0;
    auto it = reference.globalMatch(s);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        result += s.mid(last, m.capturedStart() - last);
        const QByteArray name = m.captured(1).toLocal8Bit();
        result += qEnvironmentVariableIsSet(name.constData()) ? qEnvironmentVariable(name.constData()) : m.captured();
        last = m.capturedEnd();
    }
    return result + s.mid(last);
}

QString VerToStr(uint32_t version)
{
    return QStringLiteral("%1.%2").arg(version >> 16).arg(version & 0xFFFF);
}

uint32_t StrToVer(const QString& s)
{
    const QStringList parts = s.split(u'.');
    uint32_t high = 0, low = 0;
    if (!parts.isEmpty())
        high = parts[0].trimmed().toUInt() & 0xFFFF;
    if (parts.size() > 1)
        low = parts[1].trimmed().toUInt() & 0xFFFF;
    return (high << 16) | low;
}
