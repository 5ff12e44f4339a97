#include "FBIntf.h"

#include "TestDatabase.h"

#include <QDir>
#include <QFile>

#include <dlfcn.h>
#include <gtest/gtest.h>

namespace {
// The client library the system loader finds by name, as a real file to link to.
QString SystemClientLibrary()
{
    QString chosen;
    void* handle = TFBDynamicLibrary::OpenClientLibrary({QStringLiteral("libfbclient.so.2")}, chosen);
    if (!handle)
        return {};
    char path[4096] = {};
    dlinfo(handle, RTLD_DI_ORIGIN, path);
    dlclose(handle);
    return QString::fromLocal8Bit(path) + QStringLiteral("/libfbclient.so.2");
}
}  // namespace

TEST(FBIntf, SearchesBesideTheProgramFirstThenTheLibraryPath)
{
    EXPECT_EQ(TFBDynamicLibrary::ClientLibraryCandidates("/opt/app"),
              QStringList({"/opt/app/libfbembed.so", "/opt/app/libfbclient.so.2", "libfbclient.so.2", "libgds.so"}));

    const QString real = SystemClientLibrary();
    ASSERT_FALSE(real.isEmpty());
    const QString dir = TestTempDir() + "/beside";
    QDir().mkpath(dir);
    const QStringList candidates = TFBDynamicLibrary::ClientLibraryCandidates(dir);
    struct Case {
        QStringList present;  // files put beside the program
        QString expected;
    };
    const std::vector<Case> cases = {
        {{"libfbembed.so", "libfbclient.so.2"}, dir + "/libfbembed.so"},
        {{"libfbclient.so.2"}, dir + "/libfbclient.so.2"},
        {{}, "libfbclient.so.2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        for (const QString& name : {QStringLiteral("libfbembed.so"), QStringLiteral("libfbclient.so.2")})
            QFile::remove(dir + "/" + name);
        for (const QString& name : c.present)
            ASSERT_TRUE(QFile::link(real, dir + "/" + name));
        QString chosen;
        void* handle = TFBDynamicLibrary::OpenClientLibrary(candidates, chosen);
        ASSERT_NE(handle, nullptr);
        EXPECT_EQ(chosen, c.expected);
        dlclose(handle);
    }
    QString chosen;
    EXPECT_EQ(TFBDynamicLibrary::OpenClientLibrary({dir + "/libfbembed.so", "libno_such_client.so"}, chosen), nullptr);
    EXPECT_TRUE(chosen.isEmpty());
}

TEST(FBIntf, BindsTheClientAndStubsWhatItLacks)
{
    IGDSLibrary* library = GetGDSLibrary();
    ASSERT_TRUE(library->TryIBLoad());
    EXPECT_FALSE(TFBDynamicLibrary::LoadedLibraryName().isEmpty());
    // The version is major + minor / 10 as the client reports them (Firebird answers the old family's 6.x), so the
    // entry points of the other family's 7.0 and later are stubs.
    const TGDSEntries& e = library->Entries();
    EXPECT_EQ(library->GetIBClientVersion().Scaled,
              e.isc_get_client_major_version() * 10000 + e.isc_get_client_minor_version() * 1000);
    EXPECT_LT(library->GetIBClientVersion().Scaled, 70000);
    EXPECT_NE(library->Entries().isc_attach_database, nullptr);
    EXPECT_NE(library->Entries().fb_interpret, nullptr);
    ISC_STATUS_ARRAY status;
    try {
        library->Entries().isc_start_savepoint(status);
        ADD_FAILURE() << "the stub did not raise";
    } catch (const EFbClientError& e) {
        EXPECT_EQ(e.Message(), "isc_start_savepoint is an InterBase 7.1 function. Please upgrade to InterBase 7.1 to "
                               "use this functonality");
    }
    EXPECT_THROW(library->Entries().isc_dsql_xml_fetch(status), EFbClientError);
    EXPECT_THROW(library->Entries().isc_array_gen_sdl2(status), EFbClientError);
}

TEST(FBIntf, DescribesTheInstalledServer)
{
    const TFBServerInfo& info = FBServerInfo();
    EXPECT_EQ(info.Kind, 2);
    EXPECT_EQ(info.KindName, "Firebird");
    EXPECT_EQ(info.Version >> 16, 3u);
    EXPECT_TRUE(info.ClientLibrary.contains("libfbclient"));
    EXPECT_EQ(info.ConfigFile, "firebird.conf");
}
