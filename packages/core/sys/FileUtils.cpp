#include "FileUtils.h"

#include "Exceptions.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <cerrno>
#include <cstring>

namespace {
[[noreturn]] void raiseFileError(int code, const QString& detail)
{
    throw EOSError(code, QStringLiteral("%1: %2").arg(QString::fromLocal8Bit(std::strerror(code)), detail));
}

// "a/b/*.xml" -> ("a/b", "*.xml"); backslashes written in catalogues count as separators.
std::pair<QString, QString> splitMask(const QString& mask)
{
    QString m = mask;
    m.replace(u'\\', u'/');
    const qsizetype slash = m.lastIndexOf(u'/');
    if (slash < 0)
        return {QString(), m};
    return {slash == 0 ? QStringLiteral("/") : m.left(slash), m.mid(slash + 1)};
}

void scanFolder(const QString& folder, const QString& pattern, int attr, bool recursive, TStrings* list)
{
    QDir dir(folder);
    QDir::Filters filters = QDir::Files | QDir::NoDotAndDotDot | QDir::System;
    if (attr & faDirectory)
        filters |= QDir::Dirs;
    if (attr & faHidden)
        filters |= QDir::Hidden;
    for (const QFileInfo& entry : dir.entryInfoList({pattern}, filters, QDir::Name | QDir::IgnoreCase))
        list->Add(QDir::cleanPath(entry.absoluteFilePath()));
    if (!recursive)
        return;
    for (const QFileInfo& sub : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase))
        if (!sub.fileName().startsWith(u'.') && !sub.isSymLink())
            scanFolder(sub.absoluteFilePath(), pattern, attr, recursive, list);
}
}  // namespace

void TfxFilePr::CopyFile(const QString& source, const QString& target, bool overwrite)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        raiseFileError(QFileInfo::exists(source) ? EACCES : ENOENT, source);
    if (!overwrite && QFileInfo::exists(target))
        raiseFileError(EEXIST, target);
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        raiseFileError(EACCES, target);
    char buffer[1 << 16];
    for (;;) {
        const qint64 n = in.read(buffer, sizeof buffer);
        if (n < 0) {
            out.cancelWriting();
            raiseFileError(EIO, source);
        }
        if (n == 0)
            break;
        if (out.write(buffer, n) != n) {
            out.cancelWriting();
            raiseFileError(ENOSPC, target);
        }
    }
    if (!out.commit())
        raiseFileError(EIO, target);
    QFile::setPermissions(target, in.permissions());
}

bool FileReady(const QString& fileName)
{
    return QFileInfo::exists(fileName);
}

qint64 CalcFileSize(const QFileInfo& findData)
{
    return findData.isDir() ? -1 : findData.size();
}

void ScanDir(const QString& folder, const QString& masks, int attr, bool recursive, TStrings* list)
{
    for (const QString& mask : masks.split(u'|', Qt::SkipEmptyParts)) {
        const auto [maskFolder, pattern] = splitMask(mask);
        scanFolder(maskFolder.isEmpty() ? folder : maskFolder, pattern, attr, recursive, list);
    }
}

void ScanDir(const QString& masks, int attr, bool recursive, TStrings* list)
{
    ScanDir(QDir::currentPath(), masks, attr, recursive, list);
}

void DeleteFiles(const QString& folder, const QString& masks)
{
    const QString root = QFileInfo(folder).canonicalFilePath();
    if (root.isEmpty())
        return;
    TStringList found;
    ScanDir(folder, masks, faAnyFile, false, &found);
    for (int i = 0; i < found.Count(); ++i) {
        const QFileInfo entry(found[i]);
        if (entry.isFile() && entry.canonicalPath() == root)
            QFile::remove(entry.absoluteFilePath());
    }
}
