#include "SysEnv.h"

#include "SysFiles.h"
#include "RegistryRoot.h"
#include "SysServ.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <elf.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace {
[[noreturn]] void raiseOSError(int code)
{
    throw EOSError(code, QStringLiteral("System Error.  Code: %1.\n%2").arg(code).arg(SysErrorMessageFmt(code, {})));
}

// ---------------------------------------------------------------------------------------------------------------------
// The version section of an ELF file, found through the section headers without loading the file.

const char SVersionSection[] = ".fx_version";
constexpr qint64 MaxVersionSection = 64 * 1024;

template <class Ehdr, class Shdr>
QByteArray findSection(QFile& file)
{
    Ehdr header{};
    if (!file.seek(0) || file.read(reinterpret_cast<char*>(&header), sizeof header) != sizeof header)
        return {};
    if (header.e_shoff == 0 || header.e_shentsize != sizeof(Shdr) || header.e_shnum == 0
        || header.e_shstrndx >= header.e_shnum)
        return {};
    QByteArray table(qsizetype(header.e_shnum) * qsizetype(sizeof(Shdr)), Qt::Uninitialized);
    if (!file.seek(qint64(header.e_shoff)) || file.read(table.data(), table.size()) != table.size())
        return {};
    auto section = [&](int i) {
        Shdr s{};
        std::memcpy(&s, table.constData() + qsizetype(i) * qsizetype(sizeof(Shdr)), sizeof s);
        return s;
    };
    auto contents = [&](const Shdr& s, qint64 limit) -> QByteArray {
        if (s.sh_type == SHT_NOBITS || qint64(s.sh_size) > limit || qint64(s.sh_offset) + qint64(s.sh_size) > file.size()
            || !file.seek(qint64(s.sh_offset)))
            return {};
        return file.read(qint64(s.sh_size));
    };
    const QByteArray names = contents(section(header.e_shstrndx), 16 * 1024 * 1024);
    for (int i = 0; i < header.e_shnum; ++i) {
        const Shdr s = section(i);
        if (s.sh_name >= size_t(names.size()))
            continue;
        if (qstrncmp(names.constData() + s.sh_name, SVersionSection, sizeof SVersionSection) == 0)
            return contents(s, MaxVersionSection);
    }
    return {};
}

QByteArray readVersionSection(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray ident = file.read(EI_NIDENT);
    if (ident.size() != EI_NIDENT || !ident.startsWith(ELFMAG) || ident[EI_DATA] != ELFDATA2LSB)
        return {};
    if (ident[EI_CLASS] == ELFCLASS64)
        return findSection<Elf64_Ehdr, Elf64_Shdr>(file);
    if (ident[EI_CLASS] == ELFCLASS32)
        return findSection<Elf32_Ehdr, Elf32_Shdr>(file);
    return {};
}

// "a.b.c.d" as two 32-bit words of 16-bit parts.
bool parseVersion(const QString& text, uint32_t& ms, uint32_t& ls)
{
    const QStringList parts = text.trimmed().split(u'.');
    if (parts.isEmpty() || parts.size() > 4)
        return false;
    uint32_t v[4] = {0, 0, 0, 0};
    for (int i = 0; i < parts.size(); ++i) {
        bool ok = false;
        const uint n = parts[i].trimmed().toUInt(&ok);
        if (!ok || n > 0xFFFF)
            return false;
        v[i] = n;
    }
    ms = v[0] << 16 | v[1];
    ls = v[2] << 16 | v[3];
    return true;
}

QString programFile()
{
    return QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
}

QStringList processArguments()
{
    QFile file(QStringLiteral("/proc/self/cmdline"));
    QStringList arguments;
    if (!file.open(QIODevice::ReadOnly))
        return arguments;
    QByteArray all = file.readAll();
    if (all.endsWith('\0'))
        all.chop(1);
    for (const QByteArray& arg : all.split('\0'))
        arguments << QString::fromLocal8Bit(arg);
    return arguments;
}

// Characters that may not appear in a folder name built from a user name.
QString folderSafe(const QString& userName)
{
    QString name = userName;
    name.remove(QRegularExpression(QStringLiteral("[*/:<>?\\\\|]")));
    // "." and ".." would lead out of the product's folder.
    if (!name.isEmpty() && name.count(u'.') == name.size())
        name = QStringLiteral("_nemo_");
    return name;
}
}  // namespace

// -------------------------------------------------------------------------------------------------------------------
// Environment, command line, machine

QString GetEnv(const QString& name, const QString& defaultValue)
{
    const QString value = qEnvironmentVariable(name.toLocal8Bit().constData());
    return value.isEmpty() ? defaultValue : value;
}

void SetEnv(const QString& name, const QString& value)
{
    qputenv(name.toLocal8Bit().constData(), value.toLocal8Bit());
}

void SetEnvLoginInfo(const QString& userName, const QString& password)
{
    SetEnv(QStringLiteral("APP$UID"), userName);
    SetEnv(QStringLiteral("APP$PWD"), password);
}

void LoadAppVars(IDump* params)
{
    const QString user = GetEnv(QStringLiteral("APP$UID"));
    const QString profile = GetEnv(QStringLiteral("APP$PROFILE"));
    const QString database = GetEnv(QStringLiteral("APP$DBN"));
    params->set_ByName(QStringLiteral("USER_NAME"), user);
    params->set_ByName(QStringLiteral("PROFILE_NAME"), profile);
    params->set_ByName(QStringLiteral("DATABASE_NAME"), database);
    params->set_ByName(QStringLiteral("COMPUTER_NAME"), GetComputerNameStr());
    params->set_ByName(QStringLiteral("UID"), user);
    params->set_ByName(QStringLiteral("PID"), profile);
    params->set_ByName(QStringLiteral("DBN"), database);
}

void GetCmdParams(IDump* params, bool stripPrefix)
{
    GetCmdParams(params, stripPrefix, processArguments());
}

// Arguments from position 1 up to the first empty one. A leading "-" or "/" becomes "-" (or goes with stripPrefix).
// "name=value" splits at the first "="; otherwise a following argument that starts with ":" or "=" is the value
// without that character; a value still empty after an "=" or ":" is the next argument. So -user=admin,
// -user = admin, /user =admin and -user :admin all give -user with admin.
void GetCmdParams(IDump* params, bool stripPrefix, const QStringList& arguments)
{
    const qsizetype count = arguments.size();
    qsizetype i = 1;
    while (i < count && !arguments[i].isEmpty()) {
        QString arg = arguments[i++];
        if (arg.startsWith(u'-') || arg.startsWith(u'/')) {
            arg.remove(0, 1);
            if (!stripPrefix)
                arg.prepend(u'-');
        }
        QString name = arg;
        QString value;
        bool valueFollows = false;
        const qsizetype eq = arg.indexOf(u'=');
        if (eq >= 0) {
            name = arg.left(eq).trimmed();
            value = arg.mid(eq + 1).trimmed();
            valueFollows = true;
        } else if (i < count && (arguments[i].startsWith(u':') || arguments[i].startsWith(u'='))) {
            value = arguments[i++].mid(1);
            valueFollows = true;
        }
        if (valueFollows && value.trimmed().isEmpty() && i < count && !arguments[i].isEmpty())
            value = arguments[i++];
        params->set_ByName(name, value.trimmed());
    }
}

QString GetWindowsInfoStr(QString& version)
{
    utsname info{};
    if (uname(&info) != 0)
        raiseOSError(errno);
    const QString release = QString::fromLocal8Bit(info.release);
    int numbers[3] = {0, 0, 0};
    const QStringList parts = release.section(u'-', 0, 0).split(u'.');
    for (int i = 0; i < 3 && i < parts.size(); ++i)
        numbers[i] = parts[i].toInt();
    version = Format(QStringLiteral("%d.%.2d.%.3d %s"),
                     {numbers[0], numbers[1], numbers[2], QString::fromLocal8Bit(info.version)})
                  .trimmed();
    return QStringLiteral("%1 %2.%3").arg(QString::fromLocal8Bit(info.sysname)).arg(numbers[0]).arg(numbers[1]);
}

QString GetComputerNameStr()
{
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0)
        raiseOSError(errno);
    return QString::fromLocal8Bit(name);
}

QString GetUserNameStr()
{
    passwd entry{};
    passwd* found = nullptr;
    char buffer[4096];
    const int rc = getpwuid_r(geteuid(), &entry, buffer, sizeof buffer, &found);
    if (rc != 0)
        raiseOSError(rc);
    if (!found)
        raiseOSError(ENOENT);
    return QString::fromLocal8Bit(found->pw_name);
}

// -------------------------------------------------------------------------------------------------------------------
// Version information

TFileVersionInfoIntf::TFileVersionInfoIntf(const QString& fileName)
{
    data_ = readVersionSection(fileName);
    while (data_.endsWith('\0'))
        data_.chop(1);
    empty_ = data_.isEmpty();
}

QString TFileVersionInfoIntf::GetValue(const QString& name)
{
    for (const QByteArray& line : data_.split('\n')) {
        const qsizetype eq = line.indexOf('=');
        if (eq > 0 && QString::fromUtf8(line.left(eq)).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(line.mid(eq + 1)).trimmed();
    }
    return QString();
}

bool TFileVersionInfoIntf::IsEmpty()
{
    return empty_;
}

bool TFileVersionInfoIntf::GetFixedInfo(TFixedFileInfo& info)
{
    info = TFixedFileInfo();
    if (empty_)
        return false;
    parseVersion(GetValue(QStringLiteral("FileVersion")), info.FileVersionMS, info.FileVersionLS);
    parseVersion(GetValue(QStringLiteral("ProductVersion")), info.ProductVersionMS, info.ProductVersionLS);
    return true;
}

QString TFileVersionInfoIntf::GetFileVerStr(bool full)
{
    TFixedFileInfo info;
    GetFixedInfo(info);
    QString text = VerToStr(info.FileVersionMS);
    if (full)
        text += u'.' + VerToStr(info.FileVersionLS);
    return text;
}

bool TfxFileInfoPr::GetVerInfo(const QString& fileName, IPtr<IfxFileVersionInfo>& info)
{
    info = make_intf<TFileVersionInfoIntf, IfxFileVersionInfo>(fileName);
    return !info->IsEmpty();
}

bool TfxFileInfoPr::GetFixedInfo(const QString& fileName, TFixedFileInfo& info)
{
    IPtr<IfxFileVersionInfo> verInfo;
    GetVerInfo(fileName, verInfo);
    return verInfo->GetFixedInfo(info);
}

QString TfxFileInfoPr::GetFileVerStr(const QString& fileName, bool full)
{
    IPtr<IfxFileVersionInfo> verInfo;
    GetVerInfo(fileName, verInfo);
    return verInfo->GetFileVerStr(full);
}

QString TfxFileInfoPr::GetProductName(const QString& fileName, bool must)
{
    IPtr<IfxFileVersionInfo> verInfo;
    GetVerInfo(fileName, verInfo);
    const QString name = verInfo->GetValue(QStringLiteral("ProductName"));
    if (name.isEmpty() && must)
        DIE(QStringLiteral("VerInfo.ProductName missing."));
    return name;
}

QString TfxFileInfoPr::GetRegistryPath(const QString& fileName)
{
    QString name = GetProductName(fileName, false);
    if (name.isEmpty())
        name = ExtractFileNameEx(fileName, false);
    return SRegistryRoot + u'\\' + name;
}

// -------------------------------------------------------------------------------------------------------------------
// The running program

QString TfxAppInfoPr::Key;
QString TfxAppInfoPr::FileVer;
QString TfxAppInfoPr::FAppDataDir;
QString TfxAppInfoPr::FAppTempDir;

void TfxAppInfoPr::DoInitialize()
{
    IPtr<IfxFileVersionInfo> info;
    GetVerInfo(info);
    Key = info->GetValue(QStringLiteral("ProductKey"));
    if (Key.isEmpty())
        Key = ExtractExeName(false);
    FileVer = info->GetFileVerStr(true);
    FAppDataDir.clear();
    FAppTempDir.clear();
}

void TfxAppInfoPr::DoFinalize()
{
    if (!FAppTempDir.isEmpty() && DirExists(FAppTempDir))
        DeleteDir(FAppTempDir);
    FAppTempDir.clear();
}

QString TfxAppInfoPr::ExeName()
{
    return programFile();
}

QString TfxAppInfoPr::ExePath()
{
    return AddPathDelim(QFileInfo(programFile()).absolutePath());
}

bool TfxAppInfoPr::GetVerInfo(IPtr<IfxFileVersionInfo>& info)
{
    return TfxFileInfoPr::GetVerInfo(ExeName(), info);
}

bool TfxAppInfoPr::GetFixedInfo(TFixedFileInfo& info)
{
    return TfxFileInfoPr::GetFixedInfo(ExeName(), info);
}

QString TfxAppInfoPr::GetFileVerStr(bool full)
{
    return TfxFileInfoPr::GetFileVerStr(ExeName(), full);
}

QString TfxAppInfoPr::GetProductName(bool must)
{
    return TfxFileInfoPr::GetProductName(ExeName(), must);
}

QString TfxAppInfoPr::GetRegistryPath()
{
    return TfxFileInfoPr::GetRegistryPath(ExeName());
}

QString TfxAppInfoPr::GetProductFileName(const QString& ext)
{
    return ExePath() + Key + (ext.isEmpty() ? QString() : u'.' + ext);
}

QString TfxAppInfoPr::GetAppDataDir(bool withVersion, bool forceCreate)
{
    if (FAppDataDir.isEmpty()) {
        QString base = GetEnv(QStringLiteral("APPDATA"));
        if (base.isEmpty())
            base = GetEnv(QStringLiteral("XDG_DATA_HOME"), QDir::homePath() + QStringLiteral("/.local/share"));
        FAppDataDir = AddPathDelim(base) + QStringLiteral("Q-Line/") + Key + u'/'
                      + folderSafe(GetEnv(QStringLiteral("APP$UID"), QStringLiteral("_nemo_"))) + u'/';
    }
    const QString dir = withVersion ? FAppDataDir + FileVer + u'/' : FAppDataDir;
    if (forceCreate)
        CreatePath(dir);
    return dir;
}

QString TfxAppInfoPr::GetAppTempDir()
{
    if (!FAppTempDir.isEmpty())
        return FAppTempDir;
    // The temporary folder may be shared by every user of the machine: the common folder must be a real folder of
    // this user (or of the system), and the run's folder is made at once, owner-only, so that nobody else can take
    // its predictable name first.
    auto ownFolder = [](const QString& path) {
        struct stat st {};
        return lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid();
    };
    QString parent = GetTempDir() + QStringLiteral("~q-line");
    if (QFileInfo(parent).isSymLink() || (QFileInfo::exists(parent) && !ownFolder(parent)))
        parent += u'-' + QString::number(geteuid());
    if (::mkdir(QFile::encodeName(parent).constData(), 0700) != 0 && errno != EEXIST)
        raiseOSError(errno);
    if (!ownFolder(parent))
        raiseOSError(EACCES);
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const QString dir = GetUniqueFileName(parent, QStringLiteral("tmp"), QString());
        if (::mkdir(QFile::encodeName(dir).constData(), 0700) == 0) {
            FAppTempDir = dir;
            return dir;
        }
        if (errno != EEXIST)
            raiseOSError(errno);
    }
    raiseOSError(EEXIST);
}

namespace {
// Read when the package loads; the run's temporary folder goes when it unloads.
struct AppInfoLifetime {
    AppInfoLifetime() { TfxAppInfoPr::DoInitialize(); }
    ~AppInfoLifetime()
    {
        try {
            TfxAppInfoPr::DoFinalize();
        } catch (const std::exception& e) {
            qWarning("%s", e.what());
        }
    }
} appInfoLifetime;
}  // namespace
