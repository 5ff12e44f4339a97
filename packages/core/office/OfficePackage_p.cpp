#include "OfficePackage_p.h"

#include "Exceptions.h"
#include "Format.h"
#include "SysServ.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

namespace fx_office {

void BadDocument(const QString& fileName)
{
    throw Exception(Format(u"Файл %s поврежден или имеет неизвестный формат"_qs, {fileName}));
}

void ShowInViewer(const QString& fileName, const QString& startError)
{
    try {
        SafeExec(fileName);
    } catch (const Exception& e) {
        throw Exception(Format(startError, {e.Message()}));
    }
}

namespace {
[[noreturn]] void osError(int code, const QString& fileName)
{
    throw EOSError(code, QStringLiteral("%1: %2").arg(fileName, QString::fromLocal8Bit(strerror(code))));
}
}  // namespace

namespace {
// The working copies live in a folder of this user's own inside the temporary folder: the copies' names are
// predictable, so the folder must not be one that another user could have prepared.
QDir copiesFolder()
{
    const QString path = QDir(QDir::tempPath()).filePath(QStringLiteral("fx-office-%1").arg(getuid()));
    const QByteArray native = QFile::encodeName(path);
    if (mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        osError(errno, path);
    struct stat st {};
    if (lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() || (st.st_mode & 0077))
        osError(EACCES, path);
    return QDir(path);
}
}  // namespace

TOfficeCopy::TOfficeCopy(const QString& source, const QString& prefix, const QString& extension)
{
    if (!QFileInfo(source).isFile())
        osError(ENOENT, source);
    const QDir temp = copiesFolder();
    for (int i = 0;; ++i) {
        const QString name = prefix + QString::number(i) + extension;
        const QString path = temp.filePath(name);
        // Another program (the office program showing an earlier report) has this copy open: try the next number.
        if (QFile::exists(temp.filePath(u".~lock."_qs + name + u'#')))
            continue;
        const QByteArray lockPath = QFile::encodeName(temp.filePath(u'.' + name + u".lck"_qs));
        const int fd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0)
            osError(errno, QString::fromLocal8Bit(lockPath));
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            continue;
        }
        QFile::remove(path);
        if (!QFile::copy(source, path)) {
            ::close(fd);
            osError(EIO, path);
        }
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        fileName_ = path;
        lockFd_ = fd;
        return;
    }
}

TOfficeCopy::~TOfficeCopy()
{
    if (lockFd_ >= 0)
        ::close(lockFd_);
}

TOfficePackage::TOfficePackage(const QString& fileName, const QString& displayName)
    : fileName_(fileName), displayName_(displayName)
{
    int error = 0;
    zip_ = zip_open(QFile::encodeName(fileName).constData(), ZIP_CHECKCONS, &error);
    if (!zip_)
        BadDocument(displayName_);
}

TOfficePackage::~TOfficePackage()
{
    if (zip_)
        zip_discard(zip_);
}

bool TOfficePackage::Has(const QString& part) const
{
    return zip_name_locate(zip_, part.toUtf8().constData(), 0) >= 0;
}

QByteArray TOfficePackage::Read(const QString& part) const
{
    const QByteArray name = part.toUtf8();
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat(zip_, name.constData(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) || st.size > 512u * 1024 * 1024)
        BadDocument(displayName_);
    zip_file_t* f = zip_fopen(zip_, name.constData(), 0);
    if (!f)
        BadDocument(displayName_);
    QByteArray data(qsizetype(st.size), '\0');
    zip_int64_t done = 0;
    while (done < zip_int64_t(st.size)) {
        const zip_int64_t n = zip_fread(f, data.data() + done, st.size - zip_uint64_t(done));
        if (n <= 0)
            break;
        done += n;
    }
    // A damaged entry fails its checksum at the end of the read.
    const bool ok = done == zip_int64_t(st.size) && zip_fclose(f) == 0;
    if (!ok)
        BadDocument(displayName_);
    return data;
}

void TOfficePackage::Replace(const QString& part, const QByteArray& bytes)
{
    auto kept = std::make_shared<QByteArray>(bytes);
    zip_source_t* src = zip_source_buffer(zip_, kept->constData(), zip_uint64_t(kept->size()), 0);
    if (!src)
        BadDocument(displayName_);
    const QByteArray name = part.toUtf8();
    const zip_int64_t index = zip_name_locate(zip_, name.constData(), 0);
    const bool ok = index >= 0 ? zip_file_replace(zip_, zip_uint64_t(index), src, ZIP_FL_ENC_UTF_8) == 0
                               : zip_file_add(zip_, name.constData(), src, ZIP_FL_ENC_UTF_8) >= 0;
    if (!ok) {
        zip_source_free(src);
        BadDocument(displayName_);
    }
    pending_.append(kept);
}

void TOfficePackage::Save()
{
    if (pending_.isEmpty())
        return;
    // zip_close writes a temporary file beside the package and renames it over the package when complete.
    if (zip_close(zip_) != 0) {
        const QString reason = QString::fromLocal8Bit(zip_error_strerror(zip_get_error(zip_)));
        throw Exception(Format(u"Не удалось сохранить файл %s: %s"_qs, {fileName_, reason}));
    }
    pending_.clear();
    int error = 0;
    zip_ = zip_open(QFile::encodeName(fileName_).constData(), 0, &error);
    if (!zip_)
        BadDocument(displayName_);
}

}  // namespace fx_office
