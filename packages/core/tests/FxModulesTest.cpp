#include "FixtureIntf.h"
#include "FxModules.h"
#include "SysServ.h"
#include "SysClasses.h"
#include "SysIntf.h"

#include <QFile>
#include <QFileInfo>
#include <dlfcn.h>
#include <gtest/gtest.h>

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

QString modulePath(const QString& file)
{
    return QFileInfo(TfxModuleLink::ModulesDir() + u'/' + file).absoluteFilePath();
}

bool isLoaded(const QString& file)
{
    void* handle = dlopen(QFile::encodeName(modulePath(file)).constData(), RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

// A request that always fails, to drive the request counter.
void failingRequest(TfxModuleList& list)
{
    IPtr<IfxModuleLink> link;
    EXPECT_THROW(list.GetModule(u"fixture_mod_absent"_qs, link), EOSError);
}

const QString SGood = u"fixture_mod_good.so"_qs;
}  // namespace

TEST(ModuleAccess, EmptyAccessPointsFailWithTheirText)
{
    const TGetModuleLinkProc savedLink = FGetModuleLink;
    const TGetModuleIntfProc savedIntf = FGetModuleIntf;
    ASSERT_TRUE(savedLink && savedIntf) << "the package binds the access points when it loads";
    FGetModuleLink = nullptr;
    FGetModuleIntf = nullptr;
    IPtr<IfxModuleLink> link;
    IPtr<IUnknown> intf;
    IPtr<IFixtureGreeter> greeter;
    EXPECT_EQ(messageOf([&] { GetModuleLink(u"fixture_mod_good"_qs, link); }), u"GetModuleLink: not implemented"_qs);
    EXPECT_EQ(messageOf([&] { GetModuleIntf(u"fixture_mod_good"_qs, intf); }), u"GetModuleIntf: not implemented"_qs);
    EXPECT_EQ(messageOf([&] { GetModuleIntf(u"fixture_mod_good"_qs, greeter); }), u"GetModuleIntf: not implemented"_qs);
    FGetModuleLink = savedLink;
    FGetModuleIntf = savedIntf;
}

TEST(ModuleAccess, CatalogueNamesMapToSharedObjectsInTheModulesFolder)
{
    TfxModuleList list;
    IPtr<IfxModuleLink> first, second, bare;
    list.GetModule(u"Fixture_Mod_Good.dll"_qs, first);
    list.GetModule(u"FIXTURE_MOD_GOOD.DLL"_qs, second);
    EXPECT_EQ(first, second);  // one entry whatever the case
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(first->get_FileName(), modulePath(SGood));
    list.GetModule(u"fixture_mod_good"_qs, bare);
    EXPECT_EQ(bare->get_FileName(), modulePath(SGood));
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.GetName(1), u"Fixture_Mod_Good.dll"_qs);  // kept under the name as given, sorted
}

TEST(ModuleAccess, ExportsReturnObjectsTiedToTheirModule)
{
    IPtr<IUnknown> intf;
    GetModuleIntf(u"fixture_mod_good.dll"_qs, intf);
    IPtr<IFixtureGreeter> greeter = intf.query<IFixtureGreeter>();
    ASSERT_TRUE(greeter);
    // Without a controller the export's controller is the module's link.
    EXPECT_EQ(greeter->LinkName(), modulePath(SGood));

    // With one, the controller answers for the link, so the module's objects reach it through their controller.
    IPtr<IDump> controller = GetDumpIntf();
    GetModuleIntf(u"fixture_mod_good"_qs, u"get_intf"_qs, controller.get(), intf);
    EXPECT_EQ(intf.query<IFixtureGreeter>()->LinkName(), modulePath(SGood));
    EXPECT_TRUE(controller.query<IfxModuleLink>());

    IPtr<IFixtureGreeter> typed;
    GetModuleIntf(u"fixture_mod_good"_qs, typed);
    EXPECT_TRUE(typed);

    GetModuleIntf(u"fixture_mod_good"_qs, u"get_nothing"_qs, intf);
    EXPECT_FALSE(intf);
}

TEST(ModuleAccess, ControllerDestroyedWhileTheModuleStaysCached)
{
    // A controller that its owner destroys: the module list must not lose its link with it.
    ModuleList().Clear();
    auto* owner = new TfxDump(false);
    {
        IPtr<IUnknown> intf;
        GetModuleIntf(u"fixture_mod_good"_qs, u"get_intf"_qs, owner->AsUnknown(), intf);
        EXPECT_EQ(intf.query<IFixtureGreeter>()->LinkName(), modulePath(SGood));
    }
    delete owner;
    IPtr<IfxModuleLink> link;
    GetModuleLink(u"fixture_mod_good"_qs, link);
    EXPECT_EQ(link->get_FileName(), modulePath(SGood));
}

TEST(ModuleAccess, RefusedResultsAndControllers)
{
    IPtr<IUnknown> intf = GetDumpIntf();
    EXPECT_EQ(messageOf([&] { GetModuleIntf(u"fixture_mod_good"_qs, u"get_foreign"_qs, intf); }),
              u"IContainedObject required"_qs);
    EXPECT_FALSE(intf);

    IPtr<IFixtureGreeter> greeter;
    EXPECT_EQ(messageOf([&] { GetModuleIntf(u"fixture_mod_good"_qs, u"get_dump"_qs, greeter); }),
              u"GetModuleIntf: interface \"{6B1D7F0A-3C2E-4F55-9A61-2D8E0C4B7A13}\" not supported"_qs);
    EXPECT_FALSE(greeter);

    IPtr<IUnknown> notAnObject = make_intf<TfxDumpList, IDumpList>();
    EXPECT_EQ(messageOf([&] { GetModuleIntf(u"fixture_mod_good"_qs, u"get_intf"_qs, notAnObject.get(), intf); }),
              u"IObjectReference required"_qs);
}

TEST(ModuleAccess, FailuresCarryTheSystemTextAndLeaveTheListUsable)
{
    TfxModuleList list;
    struct Case {
        QString name;
        QString loaderText;
    };
    const Case cases[] = {
        {u"fixture_mod_unresolved.dll"_qs, u"undefined symbol: fixture_routine_nobody_defines"_qs},
        {u"fixture_mod_notelf"_qs, u"fixture_mod_notelf.so"_qs},
        {u"fixture_mod_absent.dll"_qs, u"No such file or directory"_qs},
    };
    for (const Case& c : cases) {
        IPtr<IfxModuleLink> link;
        const QString text = messageOf([&] { list.GetModule(c.name, link); });
        EXPECT_TRUE(text.startsWith(u"LoadLibrary('"_qs + c.name + u"')\r\r"_qs)) << qPrintable(text);
        EXPECT_TRUE(text.contains(c.loaderText)) << qPrintable(text);
        EXPECT_FALSE(link);
    }
    EXPECT_EQ(list.Count(), 0);  // nothing cached for a failed load

    IPtr<IUnknown> intf;
    EXPECT_EQ(messageOf([&] { list.GetModuleIntf(u"fixture_mod_plain"_qs, u"get_intf"_qs, nullptr, intf); }),
              u"Процедура \"get_intf\" не найдена в модуле \""_qs + modulePath(u"fixture_mod_plain.so"_qs) + u"\""_qs);
    EXPECT_EQ(list.Count(), 1);  // the module without the export stays cached

    list.GetModuleIntf(u"fixture_mod_good"_qs, u"get_intf"_qs, nullptr, intf);
    EXPECT_TRUE(intf.query<IFixtureGreeter>());
    EXPECT_EQ(list.RequestCount(), 5);
}

TEST(ModuleAccess, EveryThirtiethRequestSweepsFailedOnesIncluded)
{
    TfxModuleList list;
    IPtr<IfxModuleLink> link;
    list.GetModule(SGood, link);
    link = nullptr;
    for (int i = 0; i < 28; ++i)
        failingRequest(list);
    EXPECT_EQ(list.GetItem(0).TTL, 50);
    failingRequest(list);  // the 30th
    EXPECT_EQ(list.GetItem(0).TTL, 49);
    EXPECT_EQ(list.RequestCount(), 0);
}

TEST(ModuleAccess, IdleModulesAreUnloadedAtTheFiftyFirstSweep)
{
    ModuleList().Clear();  // no other holder of the module
    TfxModuleList list;
    // Failing requests until the counter has wrapped n times.
    auto sweeps = [&](int n) {
        for (int i = 0; i < n; ++i)
            do
                failingRequest(list);
            while (list.RequestCount() != 0);
    };
    IPtr<IfxModuleLink> link;
    list.GetModule(SGood, link);
    // While held elsewhere the module is in use: its TTL stays.
    sweeps(60);
    EXPECT_EQ(list.GetItem(0).TTL, 50);

    {
        // An object of the module holds its link too.
        IPtr<IUnknown> intf;
        list.GetModuleIntf(SGood, u"get_intf"_qs, nullptr, intf);
        link = nullptr;
        sweeps(60);
        EXPECT_EQ(list.GetItem(0).TTL, 50);
    }

    sweeps(30);
    EXPECT_EQ(list.GetItem(0).TTL, 20);
    list.GetModule(SGood, link);  // a request resets it
    link = nullptr;
    EXPECT_EQ(list.GetItem(0).TTL, 50);

    sweeps(50);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.GetItem(0).TTL, 0);
    EXPECT_TRUE(isLoaded(SGood));
    sweeps(1);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_FALSE(isLoaded(SGood));
}

TEST(ModuleAccess, LibraryProcOutsideTheList)
{
    void* handle = nullptr;
    void* proc = GetDLLProc(u"fixture_mod_good.dll"_qs, u"get_intf"_qs, handle);
    ASSERT_TRUE(proc && handle);
    IPtr<IUnknown> intf;
    reinterpret_cast<TfxModuleProc>(proc)(nullptr, intf);
    EXPECT_TRUE(intf.query<IFixtureGreeter>());
    intf = nullptr;
    dlclose(handle);

    EXPECT_EQ(messageOf([&] { GetDLLProc(u"fixture_mod_plain.dll"_qs, u"get_intf"_qs, handle); }),
              u"Процедура \"get_intf\" не найдена в модуле \"fixture_mod_plain.dll\""_qs);
    EXPECT_FALSE(handle);
    EXPECT_EQ(messageOf([&] { GetDLLProc(u"fixture_mod_absent.dll"_qs, u"get_intf"_qs, handle); }),
              u"No such file or directory: fixture_mod_absent.dll"_qs);
    EXPECT_TRUE(messageOf([&] { GetDLLProc(u"fixture_mod_unresolved"_qs, u"get_intf"_qs, handle); })
                    .contains(u"undefined symbol"_qs));
}
