#include "fxScripts.h"

#include "SysClasses.h"

#include <gtest/gtest.h>

namespace {

// A module that describes TfxDump to scripts and knows one Russian alias.
class TTestDumpRTTI : public TfxBase_RTTI {
public:
    explicit TTestDumpRTTI(TScript* script) : TfxBase_RTTI(script)
    {
        TfxClassVariable* c = AddClass(QStringLiteral("TfxDump"), QStringLiteral("TObject"));
        c->AddConstructor(QStringLiteral("constructor Create"));
        c->AddProperty(QStringLiteral("Count"), QStringLiteral("Integer"), true);
        c->AddProperty(QStringLiteral("Количество"), QStringLiteral("Integer"), true);
        c->AddMethod(QStringLiteral("function IndexOf(const Name: string): Integer"));
        c->AddDefaultProperty(QStringLiteral("ByName"), QStringLiteral("const Name: string"), QStringLiteral("Variant"));
        TfxClassVariable* bare = AddClass(QStringLiteral("TBareObject"), QStringLiteral("TObject"));
        bare->AddProperty(QStringLiteral("Value"), QStringLiteral("Variant"));
        bare->AddMethod(QStringLiteral("function Ping: Integer"));
    }
    QString GetMemberName(const QString&, const QString& memberName) override
    {
        return memberName == QStringLiteral("КОЛИЧЕСТВО") ? QStringLiteral("COUNT") : memberName;
    }
};

// An object without the script binding.
class TBareObject : public TInterfacedObject {};

class ScriptSupport : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        RegisterScriptModule(QStringLiteral("test.dump"),
                             [](TScript* unit) { return std::make_unique<TTestDumpRTTI>(unit); });
    }
    void TearDown() override
    {
        fxScript_CompileHook = nullptr;
        fxScript_ExecuteHook = nullptr;
    }
};

TEST_F(ScriptSupport, ObjectsThroughTheModuleAndAliases)
{
    IPtr<IDump> dump = GetDumpIntf();
    dump->set_ByName(QStringLiteral("A"), 1);
    TfxFastScript s;
    s.AddIntf(QStringLiteral("Документ"), dump.get());
    s.AddVariable(QStringLiteral("R"), QStringLiteral("Variant"), Variant());
    s.SetText(QStringLiteral("var d: TfxDump;\n"
                             "begin\n"
                             "  Документ['B'] := 'x';\n"
                             "  d := TfxDump.Create;\n"
                             "  d['Z'] := 5;\n"
                             "  R := IntToStr(Документ.Количество) + IntToStr(Документ.IndexOf('B')) + Документ['B'] +\n"
                             "       IntToStr(d.Count) + IntToStr(d['Z']);\n"
                             "end."));
    ASSERT_TRUE(s.Run(false)) << s.ErrorMsg.toStdString() << " " << s.ErrorPos.toStdString();
    EXPECT_EQ(VarToStr(s.FindLocal(QStringLiteral("R"))->Value), QStringLiteral("21x15"));
    EXPECT_EQ(dump->get_ByName(QStringLiteral("B")).ToString(), QStringLiteral("x"));
}

TEST_F(ScriptSupport, AddIntfTypesTheVariableByTheImplementingClass)
{
    TfxFastScript s;
    IPtr<IDump> dump = GetDumpIntf();
    s.AddIntf(QStringLiteral("D"), dump.get());
    EXPECT_EQ(s.FindLocal(QStringLiteral("d"))->TypeName, QStringLiteral("TfxDump"));
    // A member the class does not describe is a compile error because the variable's type is known.
    s.SetText(QStringLiteral("begin D.Nope := 1; end."));
    EXPECT_FALSE(s.Compile(false));
    EXPECT_TRUE(s.ErrorMsg.contains(QStringLiteral("Nope")));
}

TEST_F(ScriptSupport, ObjectsWithoutBindingGiveUnassignedAndIgnoreWrites)
{
    TfxFastScript s;
    IPtr<IUnknown> bare = make_intf<TBareObject, IUnknown>();
    s.AddObject(QStringLiteral("B"), Variant(bare), QStringLiteral("TBareObject"));
    s.AddVariable(QStringLiteral("R"), QStringLiteral("Variant"), 7);
    s.SetText(QStringLiteral("begin B.Value := 1; R := B.Value; if VarIsEmpty(B.Ping) then R := 'empty'; end."));
    ASSERT_TRUE(s.Run(false)) << s.ErrorMsg.toStdString();
    EXPECT_EQ(VarToStr(s.FindLocal(QStringLiteral("R"))->Value), QStringLiteral("empty"));
}

TEST_F(ScriptSupport, AddClassTwiceKeepsTheFirst)
{
    TScript script(GlobalUnit());
    auto desc = make_intf<TBareObject, IUnknown>();
    TfxClassVariable* first = TfxScriptPr::AddClass(QStringLiteral("TOne"), &script, QStringLiteral("TObject"), desc);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Description, desc);
    first->AddProperty(QStringLiteral("P"), QStringLiteral("Integer"));
    EXPECT_EQ(TfxScriptPr::AddClass(QStringLiteral("tone"), &script, QStringLiteral("TObject"), {}), nullptr);
    EXPECT_EQ(script.FindClass(QStringLiteral("TOne")), first);
    EXPECT_NE(first->FindMember(QStringLiteral("P")), nullptr);
}

TEST_F(ScriptSupport, ClassTakesOverTheAncestorsDefaultProperty)
{
    TScript script(GlobalUnit());
    TfxClassVariable* base = TfxScriptPr::AddClass(QStringLiteral("TBase"), &script, QStringLiteral("TObject"), {});
    base->AddDefaultProperty(QStringLiteral("Items"), QStringLiteral("Index: Integer"), QStringLiteral("Variant"));
    TfxClassVariable* child = TfxScriptPr::AddClass(QStringLiteral("TChild"), &script, QStringLiteral("TBase"), {});
    ASSERT_NE(child->DefaultProperty(), nullptr);
    EXPECT_EQ(child->DefaultProperty()->Name, QStringLiteral("Items"));
}

TEST_F(ScriptSupport, RunWithSyntaxErrorExecutesNothing)
{
    TfxFastScript s;
    s.AddVariable(QStringLiteral("R"), QStringLiteral("Variant"), 1);
    s.SetText(QStringLiteral("begin\n  R := 2;\n  R := ;\nend."));
    EXPECT_FALSE(s.Run(false));
    EXPECT_EQ(s.FindLocal(QStringLiteral("R"))->Value.ToInt(), 1);
    EXPECT_EQ(s.ErrorPos, QStringLiteral("3:8"));
}

TEST_F(ScriptSupport, ExecScriptSeesAndChangesTheCallersVariables)
{
    TfxFastScript s;
    s.AddVariable(QStringLiteral("Host"), QStringLiteral("Integer"), 1);
    s.SetText(QStringLiteral("var Total: Integer;\n"
                             "function Twice(X: Integer): Integer; begin Result := X * 2; end;\n"
                             "begin\n"
                             "  Total := 5;\n"
                             "  ExecScript('begin Total := Twice(Total) + Host; Host := 100; end.');\n"
                             "  Host := Host + Total;\n"
                             "end."));
    ASSERT_TRUE(s.Run(false)) << s.ErrorMsg.toStdString();
    EXPECT_EQ(s.FindLocal(QStringLiteral("Host"))->Value.ToInt(), 111);
}

TEST_F(ScriptSupport, ExecScriptThatDoesNotCompileRaisesInTheCaller)
{
    TfxFastScript s;
    s.AddVariable(QStringLiteral("R"), QStringLiteral("Variant"), Variant());
    bool lineHookBack = false;
    s.OnRunLine = [&](TScript*, const QString&, int, int) { lineHookBack = true; };
    s.SetText(QStringLiteral("begin\n  try ExecScript('begin x := 1; end.'); except R := ExceptionMessage; end;\nend."));
    ASSERT_TRUE(s.Run(false)) << s.ErrorMsg.toStdString();
    EXPECT_EQ(VarToStr(s.FindLocal(QStringLiteral("R"))->Value),
              QStringLiteral("ExecScript:\rUndeclared identifier: 'x' at 1:7\r\rbegin x := 1; end."));
    EXPECT_TRUE(lineHookBack);
    EXPECT_TRUE(bool(s.OnRunLine)) << "the line hook is given back after the nested script";
}

TEST_F(ScriptSupport, EvaluateInTheCallingScript)
{
    TfxFastScript s;
    s.AddVariable(QStringLiteral("R"), QStringLiteral("Variant"), Variant());
    s.SetText(QStringLiteral("var K: Integer; begin K := 6; R := Evaluate('K * 7'); end."));
    ASSERT_TRUE(s.Run(false)) << s.ErrorMsg.toStdString();
    EXPECT_EQ(s.FindLocal(QStringLiteral("R"))->Value.ToInt(), 42);
}

TEST_F(ScriptSupport, HooksTakeOverWhenAskedFor)
{
    TfxFastScript s;
    s.AddVariable(QStringLiteral("R"), QStringLiteral("Variant"), 0);
    s.SetText(QStringLiteral("begin R := R + 1; end."));
    int compiles = 0, executes = 0;
    fxScript_CompileHook = [&](TfxFastScript* script) {
        ++compiles;
        return script->Compile(false);
    };
    fxScript_ExecuteHook = [&](TfxFastScript*) { ++executes; };
    EXPECT_TRUE(s.Run(true));
    EXPECT_EQ(compiles, 1);
    EXPECT_EQ(executes, 1);
    EXPECT_EQ(s.FindLocal(QStringLiteral("R"))->Value.ToInt(), 0) << "the execute hook decides whether it runs";
    EXPECT_TRUE(s.Run(false));
    EXPECT_EQ(compiles, 1);
    EXPECT_EQ(s.FindLocal(QStringLiteral("R"))->Value.ToInt(), 1);
    fxScript_CompileHook = [](TfxFastScript*) { return false; };
    EXPECT_FALSE(s.Run(true));
}

TEST_F(ScriptSupport, CompiledOnceRunWithFreshVariables)
{
    // The pattern of rule groups: each run gets a new script object with its own "Results" and "Result".
    const QString text = QStringLiteral("begin Result['SUM'] := Results['A'] + Evaluate('Results.Count'); end.");
    std::shared_ptr<TScriptProgram> compiled;
    {
        TfxFastScript first;
        first.AddIntf(QStringLiteral("Results"), GetDumpIntf().get());
        first.AddIntf(QStringLiteral("Result"), GetDumpIntf().get());
        first.SetText(text);
        ASSERT_TRUE(first.Compile(false)) << first.ErrorMsg.toStdString();
        compiled = first.Program();
    }
    for (int run = 1; run <= 2; ++run) {
        IPtr<IDump> results = GetDumpIntf(), result = GetDumpIntf();
        results->set_ByName(QStringLiteral("A"), run * 10);
        TfxFastScript s;
        s.AddIntf(QStringLiteral("Results"), results.get());
        s.AddIntf(QStringLiteral("Result"), result.get());
        s.SetProgram(compiled);
        s.Execute(false);
        EXPECT_EQ(result->get_ByName(QStringLiteral("SUM")).ToInt(), run * 10 + 1);
    }
}

TEST_F(ScriptSupport, ModulesFillTheGlobalUnitOnce)
{
    EXPECT_TRUE(ScriptModuleNames().contains(QStringLiteral("test.dump")));
    EXPECT_NE(GlobalUnit()->FindClass(QStringLiteral("TfxDump")), nullptr);
    TfxFastScript a, b;
    EXPECT_EQ(a.Parent(), GlobalUnit());
    EXPECT_EQ(b.Find(QStringLiteral("Evaluate"))->Kind, TScriptItemKind::Function);
}

}  // namespace
