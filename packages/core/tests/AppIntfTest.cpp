#include "AppIntf.h"
#include "AppTestUtil.h"
#include "FxIntf.h"
#include "SysClasses.h"
#include "SysDump.h"

#include <QDir>
#include <QSet>
#include <functional>
#include <map>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(AppIntf, RegistryReadsGiveTheDefaultInsteadOfFailing)
{
    QTemporaryDir config;
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    const QString key = u"\\Software\\Torvane Soft\\APPDATA"_qs;

    IPtr<IRegistry> reg;
    GetRegIntf(HKEY_CURRENT_USER, reg);
    EXPECT_EQ(reg->ReadInteger(u"App.Scaling"_qs, 100), 100);  // no key open
    EXPECT_FALSE(reg->OpenKey(key, false));

    ASSERT_TRUE(reg->OpenKey(key, true));
    reg->WriteString(u"App.FontName"_qs, u"Tahoma"_qs);
    reg->WriteInteger(u"App.Style"_qs, 3);
    reg->WriteBool(u"App.MainMenuShortCuts"_qs, false);
    reg->WriteString(u"App.Scaling"_qs, u"крупно"_qs);  // a setting of the wrong type

    IPtr<IRegistry> other;
    GetRegIntf(HKEY_CURRENT_USER, other);
    ASSERT_TRUE(other->OpenKey(key, false));
    EXPECT_EQ(other->ReadString(u"App.FontName"_qs, QString()), u"Tahoma"_qs);
    EXPECT_EQ(other->ReadInteger(u"App.Style"_qs, -1), 3);
    EXPECT_FALSE(other->ReadBool(u"App.MainMenuShortCuts"_qs, true));
    EXPECT_EQ(other->ReadInteger(u"App.Scaling"_qs, 100), 100);
    EXPECT_TRUE(other->ReadBool(u"Missing"_qs, true));
    QStringList names;
    other->GetValueNames(names);
    EXPECT_EQ(names.size(), 4);
    EXPECT_THROW(other->WriteInteger(u"App.Style"_qs, 1), ERegistryException);  // opened for reading
    EXPECT_FALSE(other->DeleteValue(u"App.Style"_qs));

    EXPECT_TRUE(reg->DeleteValue(u"App.Style"_qs));
    EXPECT_EQ(other->ReadInteger(u"App.Style"_qs, -1), -1);

    // A file damaged behind the program's back: reads fall back to their defaults, opening reports it.
    QFile file(TRegistry::FileName(HKEY_CURRENT_USER));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{ not a registry");
    file.close();
    EXPECT_EQ(other->ReadString(u"App.FontName"_qs, u"def"_qs), u"def"_qs);
    EXPECT_THROW(other->OpenKey(key, false), ERegistryException);

    other->CloseKey();
    reg->CloseKey();
    if (saved.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", saved);
}

namespace {

// ---- hooks

struct EmptyHookCase {
    const char* name;
    std::function<void()> call;
    const char* message;
};

TEST(AppIntf, EmptyHooksFailAtFirstUseWithTheirOwnText)
{
    const EmptyHookCase cases[] = {
        {"GetErrListIntf", [] { IPtr<IfxErrList> l; GetErrListIntf(nullptr, "x", l); }, "IfxErrList: not implemented"},
        {"EventHost", [] { EventHost(); }, "IfxEventHost: not implemented"},
        {"Env", [] { Env(); }, "IEnv: not implemented"},
        {"AppData", [] { AppData(); }, "IAppData: not implemented"},
        {"GetScriptIntf", [] { IPtr<IfxScript> s; GetScriptIntf(s); }, "IfxScript: not implemented"},
        {"GetPersistStgIntf", [] { IPtr<IPersistStg> s; GetPersistStgIntf(0, "f", s); }, "IPersistStg: not implemented"},
        {"GetPersistIntf", [] { IPtr<IPersistStg> s; GetPersistIntf(0, "f", "sub", s); }, "IPersistStg: not implemented"},
        {"GetPagerDumpIntf", [] { IPtr<IfxPagerDump> d; GetPagerDumpIntf(nullptr, nullptr, d); },
         "FGetPagerDumpIntf: not assigned"},
        {"ShowBrowser", [] { ShowBrowser("c", "<html/>"); }, "Call browser not implemented"},
        {"ExecDataAction", [] { ExecDataAction("DOC_POST", nullptr); }, "ExecDataAction: hook not registered"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorOf(c.call), QString::fromUtf8(c.message)) << c.name;

    // Registration of reader and writer procedures is simply dropped without a host storage.
    EXPECT_NO_THROW(RegisterRWObjProc(&QObject::staticMetaObject, nullptr, nullptr, true));
}

class TestEnv : public Implements<TInterfacedObject, IfxEnv> {
public:
    void LoadIni(const QString&, const QString&) override {}
    void LoadXML() override {}
    IPtr<IDump> GetVars() override { return nullptr; }
    QString GetStr(const QString& name, const QString&) override { return name.toUpper(); }
    bool GetBool(const QString&, bool d) override { return d; }
    int GetInt(const QString&, int d) override { return d; }
    QString GetStrDef(const QString&, const QString& d) override { return d; }
};

TEST(AppIntf, AccessorsHandOutWhatTheHostGives)
{
    static IPtr<IfxEnv> env = make_intf<TestEnv, IfxEnv>();
    HookGuard<TGetEnvIntfProc> envHook(FGetEnvIntf, [](IPtr<IfxEnv>& e) { e = env; });
    EXPECT_EQ(Env().get(), env.get());
    EXPECT_EQ(Env()->GetStr("app$db", ""), "APP$DB");

    static const QMetaObject* registered = nullptr;
    static bool registeredFlag = false;
    HookGuard<TRegisterRWObjProc> rwHook(FRegisterRWObjProc,
                                         [](const QMetaObject* cls, TReadObjProc, TWriteObjProc, bool flag) {
                                             registered = cls;
                                             registeredFlag = flag;
                                         });
    RegisterRWObjProc(&QObject::staticMetaObject, nullptr, nullptr, true);
    EXPECT_EQ(registered, &QObject::staticMetaObject);
    EXPECT_TRUE(registeredFlag);

    static QString action;
    HookGuard<TDataActionProc> actionHook(FDataActionProc, [](const QString& a, IXItem*) { action = a; });
    ExecDataAction("DOC_POST", nullptr);
    EXPECT_EQ(action, "DOC_POST");
    env = nullptr;
}

// ---- settings storage

class TestStg : public Implements<TInterfacedObject, IPersistStg> {
public:
    std::map<QString, Variant> values;
    std::map<QString, IPtr<IPersistStg>> subs;
    QStringList loaded, saved;
    QSet<QString> failing;  // components whose state does not load

    void OpenStg(const QString& name, IPtr<IPersistStg>& stg) override
    {
        IPtr<IPersistStg>& sub = subs[name];
        if (!sub)
            sub = make_intf<TestStg, IPersistStg>();
        stg = sub;
    }
    bool ReadValue(const QString& name, Variant& value) override
    {
        const auto it = values.find(name);
        if (it == values.end())
            return false;
        value = it->second;
        return true;
    }
    bool ReadOleValue(const QString& name, OleVariant& value) override { return ReadValue(name, value); }
    bool WriteValue(const QString& name, const Variant& value) override
    {
        values[name] = value;
        return true;
    }
    bool LoadComponent(QObject* component, const QString&) override
    {
        loaded << component->objectName();
        return !failing.contains(component->objectName());
    }
    bool SaveComponent(QObject* component, const QString&) override
    {
        saved << component->objectName();
        return false;
    }
    void LoadObject(TObject*) override {}
    void SaveObject(TObject*) override {}
};

TEST(AppIntf, StorageNodesAndComponentStates)
{
    static IPtr<IPersistStg> root = make_intf<TestStg, IPersistStg>();
    static QString askedPath;
    static int askedVersion = -1;
    HookGuard<TGetPersistIntfProc> hook(FGetPersistIntf, [](int version, const QString& path, IPtr<IPersistStg>& stg) {
        askedVersion = version;
        askedPath = path;
        stg = root;
    });

    IPtr<IPersistStg> stg;
    EXPECT_TRUE(GetPersistStgIntf(0, "TfmGoods", stg));
    EXPECT_EQ(stg.get(), root.get());
    EXPECT_EQ(askedPath, "TfmGoods");
    EXPECT_TRUE(GetPersistIntf(2, "TfmDocs", "grid", stg));
    EXPECT_EQ(askedVersion, 2);
    auto* rootStg = static_cast<TestStg*>(root.get());
    ASSERT_EQ(rootStg->subs.count("grid"), 1u);
    EXPECT_EQ(stg.get(), rootStg->subs["grid"].get());
    EXPECT_TRUE(GetPersistIntf(0, "TfmDocs", stg));
    EXPECT_EQ(stg.get(), root.get());

    QObject a, b;
    a.setObjectName("a");
    b.setObjectName("b");
    EXPECT_TRUE(GetPersistObjs(root.get(), {&a, nullptr, &b}));  // the nil entry is skipped
    EXPECT_EQ(rootStg->loaded, QStringList({"a", "b"}));
    rootStg->failing << "a";
    EXPECT_FALSE(GetPersistObjs(root.get(), {&a, &b}));
    EXPECT_EQ(rootStg->loaded, QStringList({"a", "b", "a", "b"}));  // every component is still loaded
    EXPECT_TRUE(PutPersistObjs(root.get(), {nullptr, &b, &a}));
    EXPECT_EQ(rootStg->saved, QStringList({"b", "a"}));
    root = nullptr;
}

TEST(AppIntf, StoredValuesFallBackToTheDefaultOnAnyConversionError)
{
    auto stg = make_intf<TestStg, IPersistStg>();
    stg->WriteValue("width", Variant("120"));
    stg->WriteValue("word", Variant(u"широко"_qs));
    stg->WriteValue("null", Variant(Null));
    stg->WriteValue("day", Variant(EncodeDate(2021, 3, 1)));
    stg->WriteValue("rate", Variant(0.25));

    EXPECT_EQ(Stg_Load(stg.get(), "width", 80), 120);
    EXPECT_EQ(Stg_Load(stg.get(), "word", 80), 80);
    EXPECT_EQ(Stg_Load(stg.get(), "null", 80), 80);
    EXPECT_EQ(Stg_Load(stg.get(), "absent", 80), 80);
    EXPECT_EQ(Stg_Load(stg.get(), "day", TDateTime(5)), EncodeDate(2021, 3, 1));
    EXPECT_EQ(Stg_Load(stg.get(), "word", TDateTime(5)), TDateTime(5));
    EXPECT_EQ(Stg_Load(stg.get(), "rate", 1.0L), 0.25L);
    EXPECT_EQ(Stg_Load(stg.get(), "word", 1.0L), 1.0L);
    EXPECT_EQ(Stg_Load(stg.get(), "width", QString("x")), "120");
    EXPECT_EQ(Stg_Load(stg.get(), "absent", QString("x")), "x");
}

// ---- pagers

class TestPager : public Implements<TInterfacedObject, IfxPagerDump> {
public:
    static inline bool lastInteractive = false;
    static inline bool answer = true;
    static inline QString lastPagerID;

    TestPager(IXItem* item, IDump* params) : item_(item), dump_(Dump_Clone(params ? params : GetDumpIntf().get())) {}
    void GetValue(const QString& name, Variant& value) override { value = dump_->get_ByName(name); }
    void SetValue(const QString& name, const Variant& value) override { dump_->set_ByName(name, value); }
    void GetXItem(IPtr<IXItem>& item) override { item = item_; }
    void GetDump(IPtr<IDump>& dump) override { dump = dump_; }
    bool Execute(bool interactive, IDump* params) override
    {
        EXPECT_EQ(params, nullptr);
        lastInteractive = interactive;
        lastPagerID = VarToStr(item_->get_Attr("id"));
        dump_->set_ByName("picked", item_->get_Attr("id"));
        return answer;
    }

private:
    IPtr<IXItem> item_;
    IPtr<IDump> dump_;
};


class AppIntfPagers : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestLib::Doc = XParse("<pagers><pager id=\"period\"/><pager id=\"goods\"/></pagers>");
        TestAppData::Views = XParse("<views><view id=\"sales\"><params/></view></views>");
        TestPager::answer = true;
    }
    void TearDown() override
    {
        TestLib::Doc = nullptr;
        TestAppData::Views = nullptr;
    }
    HookGuard<TGetPagerDumpIntfProc> pagerHook{FGetPagerDumpIntf,
                                               [](IXItem* item, IDump* params, IPtr<IfxPagerDump>& dump) {
                                                   dump = make_intf<TestPager, IfxPagerDump>(item, params);
                                               }};
    HookGuard<TGetXLibIntfProc> libHook{FGetXLibIntf, &TestLibHook};
    HookGuard<TGetAppDataIntfProc> dataHook{FGetAppDataIntf, &TestAppData::Hook};
};

TEST_F(AppIntfPagers, EveryFormRunsThePagerOverItsDescription)
{
    IPtr<IDump> params = Dump_ByValues("date", Variant(7));
    IPtr<IDump> result;
    EXPECT_TRUE(GetPagerDump("*.pan.xml", "goods", params.get(), result, true));
    EXPECT_TRUE(TestPager::lastInteractive);
    EXPECT_EQ(VarToStr(result->get_ByName("picked")), "goods");
    EXPECT_EQ(result->get_ByName("date").ToInt(), 7);
    EXPECT_EQ(params->IndexOf("picked"), -1);  // the caller's bag is left alone

    EXPECT_TRUE(GetPagerDump("*.pan.xml/pagers/pager[@id=\"period\"]", params.get(), result, false));
    EXPECT_FALSE(TestPager::lastInteractive);
    EXPECT_EQ(TestPager::lastPagerID, "period");

    EXPECT_TRUE(GetViewDump("SALES", params.get(), result, false));
    EXPECT_EQ(TestPager::lastPagerID, "sales");

    EXPECT_EQ(ErrorOf([&] { GetPagerDump("*.pan.xml", "none", params.get(), result, false); }),
              "Tag <pager id=\"none\"> not found");
    EXPECT_EQ(ErrorOf([&] { GetViewDump("none", params.get(), result, false); }),
              u"Просмотровый объект с id = \"none\" не зарегистрирован"_qs);
}

TEST_F(AppIntfPagers, FormsWithoutResultMergeIntoTheBagOnlyAfterSuccess)
{
    IPtr<IDump> params = Dump_ByValues("date", Variant(7));
    EXPECT_TRUE(GetPagerDump("*.pan.xml", "goods", params.get(), true));
    EXPECT_EQ(VarToStr(params->get_ByName("picked")), "goods");

    TestPager::answer = false;
    EXPECT_FALSE(GetViewDump("sales", params.get(), false));
    EXPECT_EQ(VarToStr(params->get_ByName("picked")), "goods");  // a cancelled pager changes nothing
    EXPECT_FALSE(GetPagerDump(TestLib::Doc->get_Items(0).get(), nullptr, false));  // no bag to merge into
}

}  // namespace
