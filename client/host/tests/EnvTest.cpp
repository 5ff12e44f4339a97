// The application environment: sources in their order, the command line winning after every load, typed reads;
// the script engine host.
#include "EnvTestSupport.h"

namespace {
QStringList commandLine()
{
    return {QStringLiteral("erp_client"), QStringLiteral("-color=cmd"), QStringLiteral("/only_cmd"), QStringLiteral(":yes")};
}
}  // namespace

TEST(EnvVars, EachLoadOverridesEarlierOnesButNeverTheCommandLine)
{
    EnvVarsScope vars({{"ENV_TEST_FOLDER", "/srv/data"}});
    EnvSandbox box(Members{{"env.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                                       "<ENV><var name=\"color\">xml</var><VAR name=\"level\">xml</VAR>"
                                       "<var name=\"nothing\"/><other name=\"level\">other</other></ENV>"}});
    WriteText(box.Prog() + QStringLiteral("env.ini"),
              "[other]\nlevel=other\n[VARS]\n  color =  ini \nlevel=ini\n; a comment\nfolder = %ENV_TEST_FOLDER%/in\n"
              "bare line\nlevel=ini2\n");
    const QString product = box.Prog() + QStringLiteral("erp.ini");
    WriteText(product, "[user]\ncolor=user\nlevel=user\nuser_only=1\n[user.ivanov]\nlevel=ivanov\ncolor=ivanov\n");

    IPtr<TfxEnv> env(new TfxEnv(commandLine()));
    struct Expect {
        const char* step;
        const char* color;
        const char* level;
    };
    auto check = [&](const Expect& e) {
        SCOPED_TRACE(e.step);
        EXPECT_EQ(env->GetStr(QStringLiteral("COLOR"), QStringLiteral("?")), QString::fromUtf8(e.color));
        EXPECT_EQ(env->GetStr(QStringLiteral("level"), QStringLiteral("?")), QString::fromUtf8(e.level));
        EXPECT_EQ(env->GetStr(QStringLiteral("only_cmd"), QStringLiteral("?")), QStringLiteral("yes"));
    };
    check({"created: command line, then env.ini", "cmd", "ini2"});
    EXPECT_EQ(env->GetStr(QStringLiteral("folder"), QString()), QStringLiteral("/srv/data/in"));
    EXPECT_EQ(env->IndexOf(QStringLiteral("bare line")), env->get_Count() - 1);
    EXPECT_EQ(env->GetStr(QStringLiteral("bare line"), QStringLiteral("?")), QString());
    env->LoadIni(product, QStringLiteral("user"));
    check({"product file, section user", "cmd", "user"});
    env->LoadIni(product, QStringLiteral("user.ivanov"));
    check({"product file, the user's section", "cmd", "ivanov"});
    env->LoadXML();
    check({"env.xml", "cmd", "xml"});
    EXPECT_EQ(env->IndexOf(QStringLiteral("nothing")), -1);  // a var without a value
    EXPECT_EQ(env->GetStr(QStringLiteral("user_only"), QString()), QStringLiteral("1"));
    env->LoadIni(box.Prog() + QStringLiteral("absent.ini"), QStringLiteral("user"));
    check({"a missing file", "cmd", "xml"});
    // the environment is its own value bag
    EXPECT_EQ(env->GetVars().get(), static_cast<IDump*>(env.get()));
}

TEST(EnvVars, EnvXmlWithOtherRootAddsNothingAndMissingOneFails)
{
    {
        EnvSandbox box(Members{{"env.xml", "<settings><var name=\"level\">xml</var></settings>"}});
        IPtr<TfxEnv> env(new TfxEnv(commandLine()));
        env->set_ByName(QStringLiteral("color"), Variant(QStringLiteral("changed")));
        env->LoadXML();
        EXPECT_EQ(env->IndexOf(QStringLiteral("level")), -1);
        EXPECT_EQ(env->GetStr(QStringLiteral("color"), QString()), QStringLiteral("changed"));  // not re-applied
    }
    {
        EnvSandbox box;
        IPtr<TfxEnv> env(new TfxEnv(commandLine()));
        EXPECT_EQ(messageOf([&] { env->LoadXML(); }), QStringLiteral("Необходимые файлы по маске \"env.xml\" не найдены"));
    }
    {
        EnvSandbox box(Members{{"env.xml", "<env><var name=\"a\">1</var>"}});
        IPtr<TfxEnv> env(new TfxEnv(commandLine()));
        EXPECT_TRUE(messageOf([&] { env->LoadXML(); })
                        .startsWith(QStringLiteral("Загрузка XML файла:\r%1\r\r").arg(box.Extracted("env.xml"))));
    }
}

TEST(EnvVars, TypedReads)
{
    EnvSandbox box;
    IPtr<TfxEnv> env(new TfxEnv(QStringList{QStringLiteral("p")}));
    const std::pair<const char*, Variant> values[] = {
        {"yes1", Variant(QStringLiteral("Yes"))}, {"true1", Variant(QStringLiteral("TRUE"))},
        {"one", Variant(QStringLiteral("1"))},    {"two", Variant(2)},
        {"no", Variant(QStringLiteral("NO"))}, {"false1", Variant(QStringLiteral("False"))},    {"zero", Variant(QStringLiteral("0"))},
        {"word", Variant(QStringLiteral("maybe"))}, {"blanks", Variant(QStringLiteral("   "))},
        {"null", Variant(Null)},                  {"padded", Variant(QStringLiteral("  x  "))},
    };
    for (const auto& [name, value] : values)
        env->set_ByName(QString::fromLatin1(name), value);

    const struct {
        const char* name;
        bool whenDefaultFalse;
        bool whenDefaultTrue;
    } bools[] = {
        {"yes1", true, true}, {"true1", true, true}, {"one", true, true},  {"two", true, true},
        {"no", false, false}, {"zero", false, false}, {"word", false, true}, {"absent", false, true},
        {"false1", false, false},
    };
    for (const auto& b : bools) {
        EXPECT_EQ(env->GetBool(QString::fromLatin1(b.name), false), b.whenDefaultFalse) << b.name;
        EXPECT_EQ(env->GetBool(QString::fromLatin1(b.name), true), b.whenDefaultTrue) << b.name;
    }
    EXPECT_EQ(env->GetInt(QStringLiteral("two"), 7), 2);
    EXPECT_EQ(env->GetInt(QStringLiteral("word"), 7), 7);
    EXPECT_EQ(env->GetInt(QStringLiteral("absent"), 7), 7);
    EXPECT_EQ(env->GetStr(QStringLiteral("blanks"), QStringLiteral("d")), QStringLiteral("   "));
    EXPECT_EQ(env->GetStrDef(QStringLiteral("blanks"), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_EQ(env->GetStrDef(QStringLiteral("padded"), QStringLiteral("d")), QStringLiteral("x"));
    EXPECT_EQ(env->GetStr(QStringLiteral("null"), QStringLiteral("d")), QString());
    EXPECT_EQ(env->GetStr(QStringLiteral("absent"), QStringLiteral("d")), QStringLiteral("d"));
}

TEST(EnvGetters, OneEnvironmentPerRunAndANewScriptEngineEachTime)
{
    EnvSandbox box;
    EXPECT_EQ(Env().get(), Env().get());
    EXPECT_EQ(AppData().get(), AppData().get());

    IPtr<IfxScript> s1, s2;
    GetScriptIntf(s1);
    GetScriptIntf(s2);
    ASSERT_NE(s1.get(), s2.get());
    s1->SetText(QStringLiteral("function Twice(A: Integer): Integer; begin Result := A * 2; end;\nbegin end."));
    s2->SetText(QStringLiteral("function Twice(A: Integer): Integer; begin Result := A * 3; end;\nbegin end."));
    QString text;
    s1->GetText(text);
    EXPECT_TRUE(text.contains(QStringLiteral("A * 2")));
    ASSERT_TRUE(s1->Compile(true));
    ASSERT_TRUE(s2->Compile(true));
    Variant r1, r2;
    s1->CallFunction(QStringLiteral("twice"), Variant{21}, r1);
    s2->CallFunction(QStringLiteral("Twice"), Variant{21}, r2);
    EXPECT_EQ(r1.ToInt(), 42);
    EXPECT_EQ(r2.ToInt(), 63);

    s1->SetText(QStringLiteral("begin x := ; end."));
    EXPECT_FALSE(s1->Compile(false));
    EXPECT_NE(messageOf([&] { s1->Compile(true); }), QStringLiteral("<no exception>"));
}
