#include "FxModules.h"
#include "SysClasses.h"
#include "SysServ.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

// The test program carries version information like a product program.
FX_VERSION_INFO("ProductKey=erp\nProductName=Склад и торговля\nFileVersion=4.12.3.7\nProductVersion=4.12\n")

namespace {
QString messageOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const Exception& e) {
        return e.Message();
    }
    return QStringLiteral("<no exception>");
}

// Sets environment variables for one test and puts the old values back.
class EnvGuard {
public:
    void set(const char* name, const QString& value)
    {
        if (!saved_.contains(name))
            saved_.insert(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
        qputenv(name, value.toLocal8Bit());
    }
    void unset(const char* name)
    {
        set(name, QString());
        qunsetenv(name);
    }
    ~EnvGuard()
    {
        for (auto it = saved_.begin(); it != saved_.end(); ++it)
            if (it.value())
                qputenv(it.key().constData(), *it.value());
            else
                qunsetenv(it.key().constData());
    }

private:
    QMap<QByteArray, std::optional<QByteArray>> saved_;
};

QString dumpText(IDump* dump)
{
    QStringList parts;
    for (int i = 0; i < dump->get_Count(); ++i)
        parts << dump->get_Name(i) + u'=' + VarToStr(dump->get_Value(i));
    return parts.join(u';');
}
}  // namespace

TEST(SysFiles, PathHelpers)
{
    EXPECT_EQ(AddBSlash(u"a"_qs), u"a\\"_qs);
    EXPECT_EQ(AddBSlash(u"a\\"_qs), u"a\\"_qs);
    EXPECT_EQ(AddBSlash(QString()), QString());
    EXPECT_EQ(DelBSlash(u"a\\\\"_qs), u"a\\"_qs);
    EXPECT_EQ(ConcatBSlash(u"\\Software"_qs, u"Torvane Soft"_qs), u"\\Software\\Torvane Soft"_qs);
    EXPECT_EQ(AddPathDelim(QString()), u"/"_qs);
    EXPECT_EQ(AddPathDelim(u"/tmp"_qs), u"/tmp/"_qs);
    EXPECT_EQ(DelPathDelim(u"/tmp/"_qs), u"/tmp"_qs);
    EXPECT_EQ(ExtractFileNameEx(u"/opt/erp/goods.cfg.xml"_qs, false), u"goods.cfg"_qs);
    EXPECT_EQ(ExtractFileNameEx(u"/opt/erp/goods.cfg.xml"_qs, true), u"goods.cfg.xml"_qs);
    EXPECT_EQ(ExtractExeName(true), u"pkg_core_tests"_qs);

    QString server = u"x"_qs;
    EXPECT_TRUE(ExtractUNCServerName(u" \\\\srv\\share "_qs, server));
    EXPECT_EQ(server, u"srv"_qs);
    EXPECT_TRUE(ExtractUNCServerName(u"\\\\srv"_qs, server));
    EXPECT_EQ(server, u"srv"_qs);
    EXPECT_FALSE(ExtractUNCServerName(u"\\\\"_qs, server));
    EXPECT_FALSE(ExtractUNCServerName(u"/srv/share"_qs, server));
    EXPECT_EQ(server, QString());

    EXPECT_EQ(VerToStr(StrToVer(u"4.12"_qs)), u"4.12"_qs);
    EXPECT_EQ(StrToVer(u"4.12"_qs), 4u * 65536 + 12);
    EXPECT_EQ(StrToVer(u"7"_qs), 7u << 16);
    EXPECT_EQ(StrToVer(QString()), 0u);
}

TEST(SysFiles, FoldersAndTemporaryNames)
{
    QTemporaryDir tmp;
    const QString root = tmp.path() + u"/a/b/c"_qs;
    CreatePath(root);
    ASSERT_TRUE(DirExists(root));
    QFile(root + u"/.hidden"_qs).open(QIODevice::WriteOnly);
    QFile(tmp.path() + u"/a/file.txt"_qs).open(QIODevice::WriteOnly);
    // A link to a folder outside: the link goes, what it points to stays.
    QTemporaryDir outside;
    QFile(outside.path() + u"/keep.txt"_qs).open(QIODevice::WriteOnly);
    ASSERT_TRUE(QFile::link(outside.path(), tmp.path() + u"/a/b/link"_qs));
    DeleteDir(tmp.path() + u"/a"_qs);
    EXPECT_FALSE(QFileInfo::exists(tmp.path() + u"/a"_qs));
    EXPECT_TRUE(QFileInfo::exists(outside.path() + u"/keep.txt"_qs));
    DeleteDir(tmp.path() + u"/a"_qs);  // a missing folder is no error

    QFile(tmp.path() + u"/x.txt"_qs).open(QIODevice::WriteOnly);
    EXPECT_EQ(APP_Locate(u"x.txt"_qs, tmp.path()), tmp.path() + u"/x.txt"_qs);
    EXPECT_EQ(APP_Locate(u"y.txt"_qs, tmp.path()), u"y.txt"_qs);

    const QString unique = GetUniqueFileName(tmp.path(), u"abcdefghij"_qs, u"txt"_qs);
    const QString name = QFileInfo(unique).fileName();
    const QRegularExpressionMatch m = QRegularExpression(u"^([a-j]*)([0-9A-F]+)\\.txt$"_qs).match(name);
    ASSERT_TRUE(m.hasMatch()) << qPrintable(name);
    EXPECT_EQ(m.captured(1).size() + m.captured(2).size(), 8);
    EXPECT_FALSE(QFileInfo::exists(unique));

    EXPECT_EQ(GetTempFileName(tmp.path(), u"abcd"_qs, 0x11A2B), tmp.path() + u"/abc1A2B.tmp"_qs);
    const QString created = GetTempFileName(tmp.path(), u"rep"_qs, 0);
    EXPECT_TRUE(QFileInfo(created).isFile());
    EXPECT_NE(GetTempFileName(tmp.path(), u"rep"_qs, 0), created);

    EXPECT_TRUE(GetTempDir().endsWith(u'/'));
    EXPECT_EQ(GetModulePath(FX_HINSTANCE), TfxAppInfoPr::ExePath());
}

TEST(SysEnv, EnvironmentAndLoginInfo)
{
    EnvGuard env;
    env.set("FX_TEST_VALUE", u"Значение"_qs);
    env.unset("FX_TEST_MISSING");
    EXPECT_EQ(GetEnv(u"FX_TEST_VALUE"_qs, u"d"_qs), u"Значение"_qs);
    EXPECT_EQ(GetEnv(u"FX_TEST_MISSING"_qs, u"d"_qs), u"d"_qs);
    EXPECT_EQ(ExpandEnvStr(u"[%FX_TEST_VALUE%] %FX_TEST_MISSING% 100%"_qs), u"[Значение] %FX_TEST_MISSING% 100%"_qs);

    env.set("APP$UID", QString());
    env.set("APP$PWD", QString());
    env.set("APP$PROFILE", u"касса"_qs);
    env.unset("APP$DBN");
    SetEnvLoginInfo(u"ivanov"_qs, u"secret"_qs);
    EXPECT_EQ(qEnvironmentVariable("APP$UID"), u"ivanov"_qs);
    EXPECT_EQ(qEnvironmentVariable("APP$PWD"), u"secret"_qs);

    IPtr<IDump> vars = GetDumpIntf();
    LoadAppVars(vars.get());
    EXPECT_EQ(dumpText(vars.get()), u"USER_NAME=ivanov;PROFILE_NAME=касса;DATABASE_NAME=;COMPUTER_NAME="_qs
                                        + GetComputerNameStr() + u";UID=ivanov;PID=касса;DBN="_qs);

    EXPECT_FALSE(GetComputerNameStr().isEmpty());
    EXPECT_FALSE(GetUserNameStr().isEmpty());
    QString version;
    EXPECT_TRUE(GetWindowsInfoStr(version).startsWith(u"Linux "_qs));
    EXPECT_TRUE(QRegularExpression(u"^\\d+\\.\\d\\d\\.\\d\\d\\d"_qs).match(version).hasMatch()) << qPrintable(version);
}

TEST(SysEnv, CommandLineParameters)
{
    struct Case {
        QStringList args;
        bool strip;
        QString expected;
    } cases[] = {
        {{u"-a"_qs, u"="_qs, u"5"_qs, u"/b"_qs, u"c"_qs}, false, u"-a=5;-b=;c="_qs},
        {{u"-user=admin"_qs}, false, u"-user=admin"_qs},
        {{u"-user"_qs, u"="_qs, u"admin"_qs}, false, u"-user=admin"_qs},
        {{u"/user"_qs, u"=admin"_qs}, false, u"-user=admin"_qs},
        {{u"-user"_qs, u":admin"_qs}, true, u"user=admin"_qs},
        {{u"/db = "_qs, u"srv:/data/erp.fdb"_qs, u"-x"_qs}, true, u"db=srv:/data/erp.fdb;x="_qs},
        {{u"-a"_qs, QString(), u"-b"_qs}, false, u"-a="_qs},  // taken up to the first empty argument
        {{u"/A=1"_qs, u"-a=2"_qs}, false, u"-A=2"_qs},       // one entry per name, whatever the case
    };
    for (const Case& c : cases) {
        IPtr<IDump> params = GetDumpIntf();
        GetCmdParams(params.get(), c.strip, QStringList{u"erp_client"_qs} + c.args);
        EXPECT_EQ(dumpText(params.get()), c.expected) << qPrintable(c.args.join(u' '));
    }
}

TEST(SysEnv, VersionInformationOfFiles)
{
    EXPECT_EQ(TfxAppInfoPr::Key, u"erp"_qs);
    EXPECT_EQ(TfxAppInfoPr::FileVer, u"4.12.3.7"_qs);
    EXPECT_EQ(TfxAppInfoPr::GetFileVerStr(false), u"4.12"_qs);
    EXPECT_EQ(TfxAppInfoPr::GetProductName(true), u"Склад и торговля"_qs);
    EXPECT_EQ(TfxAppInfoPr::GetRegistryPath(), u"\\Software\\Torvane Soft\\Склад и торговля"_qs);
    EXPECT_EQ(TfxAppInfoPr::GetProductFileName(u"cfg.xml"_qs), TfxAppInfoPr::ExePath() + u"erp.cfg.xml"_qs);
    EXPECT_EQ(TfxAppInfoPr::GetProductFileName(QString()), TfxAppInfoPr::ExePath() + u"erp"_qs);
    TFixedFileInfo fixed;
    ASSERT_TRUE(TfxAppInfoPr::GetFixedInfo(fixed));
    EXPECT_EQ(fixed.FileVersionMS, 4u << 16 | 12);
    EXPECT_EQ(fixed.FileVersionLS, 3u << 16 | 7);
    EXPECT_EQ(fixed.ProductVersionMS, 4u << 16 | 12);

    const QString modules = TfxModuleLink::ModulesDir() + u'/';
    IPtr<IfxFileVersionInfo> info;
    ASSERT_TRUE(TfxFileInfoPr::GetVerInfo(modules + u"fixture_mod_good.so"_qs, info));
    EXPECT_EQ(info->GetValue(u"fileversion"_qs), u"1.0.0.3"_qs);
    EXPECT_EQ(info->GetValue(u"ProductName"_qs), QString());
    EXPECT_EQ(messageOf([&] { TfxFileInfoPr::GetProductName(modules + u"fixture_mod_good.so"_qs, true); }),
              u"VerInfo.ProductName missing."_qs);
    EXPECT_EQ(TfxFileInfoPr::GetRegistryPath(modules + u"fixture_mod_good.so"_qs),
              u"\\Software\\Torvane Soft\\fixture_mod_good"_qs);
    EXPECT_EQ(TfxFileInfoPr::GetFileVerStr(modules + u"fixture_mod_good.so"_qs, true), u"1.0.0.3"_qs);

    // No version section, not an executable file at all, no file: all empty.
    for (const QString& file : {modules + u"fixture_mod_plain.so"_qs, modules + u"fixture_mod_notelf.so"_qs,
                                modules + u"nothing_here.so"_qs}) {
        EXPECT_FALSE(TfxFileInfoPr::GetVerInfo(file, info)) << qPrintable(file);
        EXPECT_TRUE(info->IsEmpty());
        EXPECT_EQ(TfxFileInfoPr::GetFileVerStr(file, true), u"0.0.0.0"_qs);
        EXPECT_FALSE(TfxFileInfoPr::GetFixedInfo(file, fixed));
    }
}

TEST(SysEnv, DataAndTemporaryFolders)
{
    EnvGuard env;
    QTemporaryDir home, temp;
    env.set("APPDATA", home.path());
    env.set("APP$UID", u"a:b"_qs);
    env.set("TMPDIR", temp.path());
    TfxAppInfoPr::DoInitialize();

    EXPECT_EQ(TfxAppInfoPr::GetAppDataDir(false, false), home.path() + u"/Q-Line/erp/ab/"_qs);
    const QString versioned = TfxAppInfoPr::GetAppDataDir(true, true);
    EXPECT_EQ(versioned, home.path() + u"/Q-Line/erp/ab/4.12.3.7/"_qs);
    EXPECT_TRUE(DirExists(versioned));
    env.set("APP$UID", u"other"_qs);  // computed once per run
    EXPECT_EQ(TfxAppInfoPr::GetAppDataDir(false, false), home.path() + u"/Q-Line/erp/ab/"_qs);

    TfxAppInfoPr::DoInitialize();
    env.set("APP$UID", u".."_qs);  // a name that would lead out of the product's folder
    EXPECT_EQ(TfxAppInfoPr::GetAppDataDir(false, false), home.path() + u"/Q-Line/erp/_nemo_/"_qs);
    TfxAppInfoPr::DoInitialize();
    env.unset("APP$UID");
    env.unset("APPDATA");
    env.set("XDG_DATA_HOME", home.path() + u"/share"_qs);
    EXPECT_EQ(TfxAppInfoPr::GetAppDataDir(false, false), home.path() + u"/share/Q-Line/erp/_nemo_/"_qs);

    // Somebody else's link where the common temporary folder belongs: it is not used.
    QTemporaryDir elsewhere;
    ASSERT_TRUE(QFile::link(elsewhere.path(), temp.path() + u"/~q-line"_qs));
    const QString run = TfxAppInfoPr::GetAppTempDir();
    EXPECT_EQ(QFileInfo(run).absolutePath(), temp.path() + u"/~q-line-"_qs + QString::number(geteuid()));
    EXPECT_TRUE(QFileInfo(run).fileName().startsWith(u"tmp"_qs));
    EXPECT_EQ(TfxAppInfoPr::GetAppTempDir(), run);
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(run).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());

    CreatePath(run + u"/sub"_qs);
    QFile(run + u"/sub/report.pdf"_qs).open(QIODevice::WriteOnly);
    TfxAppInfoPr::DoFinalize();
    EXPECT_FALSE(QFileInfo::exists(run));
    QFile::remove(temp.path() + u"/~q-line"_qs);
    const QString next = TfxAppInfoPr::GetAppTempDir();
    EXPECT_EQ(QFileInfo(next).absolutePath(), temp.path() + u"/~q-line"_qs);
    TfxAppInfoPr::DoFinalize();
    TfxAppInfoPr::DoInitialize();
}
