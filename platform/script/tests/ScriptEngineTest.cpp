#include "ScriptEngine.h"

#include "ObjectRTTI.h"
#include "Exceptions.h"

#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <thread>

namespace {

// A registered class for the tests: VALUE and NAME properties, ADD method, SWAP with var parameters, a default
// indexed property ITEMS, and CREATE through the class binding.
class TTestObj : public Implements<TInterfacedObject, IObjectReference, IObjectRTTI> {
public:
    TObject* GetInstance() override { return this; }
    Variant GetProp(TObject*, const QString&, const QString& name) override
    {
        ++reads;
        if (name == QLatin1String("VALUE"))
            return value;
        if (name == QLatin1String("NAME"))
            return text;
        return {};
    }
    void SetProp(TObject*, const QString&, const QString& name, const Variant& v) override
    {
        if (name == QLatin1String("VALUE"))
            value = v;
        else if (name == QLatin1String("NAME"))
            text = v.ToString();
    }
    Variant CallMethod(TObject*, const QString&, const QString& name, Variant& params) override
    {
        if (name == QLatin1String("CREATE")) {
            auto o = make_intf<TTestObj, IObjectRTTI>();
            static_cast<TTestObj*>(o.get())->value = params.ArrayCount() > 0 ? params[0] : Variant(0);
            return Variant(o);
        }
        if (name == QLatin1String("ADD"))
            return Variant(params[0].ToInt64() + params[1].ToInt64());
        if (name == QLatin1String("SWAP")) {
            Variant t = params[0];
            params[0] = params[1];
            params[1] = t;
            return {};
        }
        if (name == QLatin1String("ITEMS.GET"))
            return items[params[0].ToString()];
        if (name == QLatin1String("ITEMS.SET")) {
            items[params[0].ToString()] = params[1];
            return {};
        }
        if (name == QLatin1String("FAIL"))
            throw EConvertError(QStringLiteral("Ошибка объекта"));
        return {};
    }
    Variant value = 0;
    QString text;
    std::map<QString, Variant> items;
    int reads = 0;
};

IObjectRTTI* testBinding()
{
    static IPtr<IObjectRTTI> binding = make_intf<TTestObj, IObjectRTTI>();
    return binding.get();
}

void registerTestClass(TScript* s)
{
    TScriptClass* base = s->AddClass(QStringLiteral("TTestBase"), QStringLiteral("TObject"));
    base->AddProperty(QStringLiteral("Value"), QStringLiteral("Integer"));
    TScriptClass* c = s->AddClass(QStringLiteral("TTestObj"), QStringLiteral("TTestBase"));
    c->AddProperty(QStringLiteral("Name"), QStringLiteral("String"));
    c->AddProperty(QStringLiteral("Count"), QStringLiteral("Integer"), true);
    c->AddMethod(QStringLiteral("function Add(A, B: Integer): Integer"));
    c->AddMethod(QStringLiteral("procedure Swap(var A, B: Variant)"));
    c->AddMethod(QStringLiteral("procedure Fail"));
    c->AddConstructor(QStringLiteral("constructor Create(AValue: Integer = 0)"));
    c->AddDefaultProperty(QStringLiteral("Items"), QStringLiteral("const Key: string"), QStringLiteral("Variant"));
    c->Binding = testBinding;
}

// A script with the test registrations and a host variable R that the script leaves its result in.
struct Fixture {
    TScript unit{TScript::GlobalUnit()};
    TScript script{&unit};
    IPtr<IObjectRTTI> obj = make_intf<TTestObj, IObjectRTTI>();
    QStringList log;
    Fixture()
    {
        registerTestClass(&unit);
        unit.ExtendedCharset = true;
        unit.AddEnum(QStringLiteral("TDiscountType"), QStringLiteral("dtPercent, dtSum, dtPriceList"));
        unit.AddConst(QStringLiteral("Currency_N"), QStringLiteral("integer"), 643);
        unit.AddMethod(QStringLiteral("function IncDate(const DT: TDateTime; Years, Months, Days: Integer): TDateTime"),
                       [](TScript*, const QString& name, Variant& p) -> Variant {
                           if (name != QLatin1String("INCDATE"))
                               return {};
                           return Variant(TDateTime(p[0].ToDouble() + p[3].ToInt()));
                       });
        unit.AddMethod(QStringLiteral("procedure JoinStr(var S: string; const Sub, Delim: string)"),
                       [](TScript*, const QString&, Variant& p) -> Variant {
                           QString s = p[0].ToString();
                           if (!s.isEmpty())
                               s += p[2].ToString();
                           p[0] = s + p[1].ToString();
                           return {};
                       });
        unit.AddMethod(QStringLiteral("function DateToSQLDate(DT: TDateTime; Quotes: boolean = True): string"),
                       [](TScript*, const QString&, Variant& p) -> Variant {
                           return p[1].ToBool() ? QStringLiteral("'q'") : QStringLiteral("q");
                       });
        unit.AddMethod(QStringLiteral("procedure Log(const S: string)"),
                       [this](TScript*, const QString&, Variant& p) -> Variant {
                           log << p[0].ToString();
                           return {};
                       });
        script.AddVariable(QStringLiteral("R"), QStringLiteral("Variant"), Variant());
        script.AddObject(QStringLiteral("Obj"), Variant(obj), QStringLiteral("TTestObj"));
        script.AddVariable(QStringLiteral("AnyObj"), QStringLiteral("Variant"), Variant(obj));
        script.OnGetUnit = [](TScript*, const QString& name, QString& text) {
            if (name.compare(QLatin1String("Helpers"), Qt::CaseInsensitive) == 0) {
                text = QStringLiteral("const K = 7;\nfunction Twice(X: Integer): Integer;\nbegin\n  Result := X * 2;\nend;\n"
                                      "var Ready: Boolean;\nbegin Ready := True; end.");
                return true;
            }
            if (name.compare(QLatin1String("Broken"), Qt::CaseInsensitive) == 0) {
                text = QStringLiteral("function F: Integer;\nbegin\n  Result := ;\nend;\n");
                return true;
            }
            return false;
        };
    }
    TTestObj* testObj() { return static_cast<TTestObj*>(obj.get()); }
    QString result() { return VarToStr(script.FindLocal(QStringLiteral("R"))->Value); }
};

struct RunCase {
    const char* name;
    const char* source;
    const char* expected;
};
// Test listings show the case by its name, the same in every build.
void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

class ScriptRuns : public ::testing::TestWithParam<RunCase> {};

TEST_P(ScriptRuns, GivesExpectedResult)
{
    const RunCase& c = GetParam();
    Fixture fx;
    fx.script.SetText(QString::fromUtf8(c.source));
    ASSERT_TRUE(fx.script.Compile()) << fx.script.ErrorMsg.toStdString() << " at " << fx.script.ErrorPos.toStdString();
    fx.script.Execute();
    EXPECT_EQ(fx.result().toStdString(), std::string(c.expected));
}

const RunCase kRunCases[] = {
    {"Arithmetic", "begin R := 2 + 3 * 4 - 10 div 3 + 7 mod 4; end.", "14"},
    {"FloatDivision", "begin R := 7 / 2; end.", "3,5"},
    {"IntegerPromotesToInt64", "var a: Integer; begin a := 2147483647; R := a + 1; end.", "2147483648"},
    {"Precedence", "begin R := (1 + 2) * -3; end.", "-9"},
    {"BooleanOps", "begin R := (1 < 2) and not (3 = 4) or False; end.", "True"},
    {"ShortCircuit", "var x: Variant; begin x := Null; if (1 = 2) and (x > 5) then R := 1 else R := 2; end.", "2"},
    {"BitwiseOnIntegers", "begin R := (12 and 10) + (12 or 3) * 100 + (5 xor 1) * 1000 + (1 shl 4); end.", "5524"},
    {"StringsAndQuotes", "var s: string; begin s := 'It''s'; R := s + ' ' + #65#$42 + IntToStr(Length(s)); end.",
     "It's AB4"},
    {"StringIndexing", "var s: string; begin s := 'abc'; s[2] := 'X'; R := s + s[3]; end.", "aXcc"},
    {"BuiltinStrings", "begin R := Copy('Hello', 2, 3) + IntToStr(Pos('l', 'Hello')) + UpperCase('ё') + Trim('  x '); end.",
     "ell3Ёx"},
    {"Format", "begin R := Format('%d-%s', [5, 'a']); end.", "5-a"},
    {"IfElse", "var i: Integer; begin i := 5; if i > 3 then R := 'big' else R := 'small'; end.", "big"},
    {"CaseWithRangesAndElse",
     "var i, acc: Integer; begin acc := 0; for i := 1 to 6 do case i of 1: acc := acc + 1; 2, 3: acc := acc + 10; "
     "4..5: acc := acc + 100; else acc := acc + 1000; end; R := acc; end.",
     "1221"},
    {"CaseOnStrings", "begin case 'b' of 'a': R := 1; 'b': R := 2; end; end.", "2"},
    {"ForDownto", "var i: Integer; s: string; begin s := ''; for i := 3 downto 1 do s := s + IntToStr(i); R := s; end.",
     "321"},
    {"ForOverChars", "var c: Char; s: string; begin s := ''; for c := 'a' to 'e' do s := s + c; R := s; end.", "abcde"},
    {"ForEmptyRange", "var i, n: Integer; begin n := 0; for i := 5 to 1 do n := n + 1; R := n; end.", "0"},
    {"WhileBreakContinue",
     "var i, s: Integer; begin i := 0; s := 0; while True do begin i := i + 1; if i > 10 then break; "
     "if i mod 2 = 0 then continue; s := s + i; end; R := s; end.",
     "25"},
    {"Repeat", "var i: Integer; begin i := 0; repeat Inc(i, 2); until i >= 7; R := i; end.", "8"},
    {"ProceduresAndVarParams",
     "procedure Twice(var X: Integer; const Y: Integer); begin X := X * 2 + Y; end;\n"
     "var a: Integer; begin a := 5; Twice(a, 1); R := a; end.",
     "11"},
    {"FunctionsRecursion",
     "function Fact(N: Integer): Integer; begin if N <= 1 then Result := 1 else Result := N * Fact(N - 1); end;\n"
     "begin R := Fact(10); end.",
     "3628800"},
    {"FunctionNameAsResult", "function F: Integer; begin F := 42; end; begin R := F; end.", "42"},
    {"DefaultParameters", "function F(A: Integer; B: Integer = 10): Integer; begin Result := A + B; end; "
                          "begin R := F(1) + F(1, 1); end.",
     "13"},
    {"ExitFromFunction",
     "function F(N: Integer): string; begin Result := 'a'; if N > 0 then Exit; Result := 'b'; end; "
     "begin R := F(1) + F(0); end.",
     "ab"},
    {"ForwardDeclaration",
     "function IsOdd(N: Integer): Boolean; forward;\n"
     "function IsEven(N: Integer): Boolean; begin if N = 0 then Result := True else Result := IsOdd(N - 1); end;\n"
     "function IsOdd(N: Integer): Boolean; begin if N = 0 then Result := False else Result := IsEven(N - 1); end;\n"
     "begin R := IsEven(10); end.",
     "True"},
    {"Constants", "const Base = 10; Name = 'x' + 'y'; Neg = -Base * 2; begin R := Name + IntToStr(Base + Neg); end.",
     "xy-10"},
    {"StaticArrays",
     "var a: array[1..5] of Integer; i, s: Integer; begin for i := 1 to 5 do a[i] := i * i; s := 0; "
     "for i := Low(a) to High(a) do s := s + a[i]; R := s; end.",
     "55"},
    {"TwoDimensionalArrays", "var m: array[0..2, 0..2] of Integer; begin m[1, 2] := 7; m[2][1] := 3; R := m[1][2] * 10 + m[2, 1]; end.",
     "73"},
    {"DynamicArrays", "var a: array of string; begin SetLength(a, 3); a[2] := 'z'; R := IntToStr(Length(a)) + a[2]; end.",
     "3z"},
    {"VariantArrays", "var v: Variant; begin v := VarArrayOf([1, 'two', 3.5]); R := v[1] + IntToStr(VarArrayHighBound(v)); end.",
     "two2"},
    {"EnumsAndSets",
     "type TColor = (clRed, clGreen, clBlue); var c: TColor; s: set of TColor;\n"
     "begin s := [clRed, clBlue]; Include(s, clGreen); Exclude(s, clRed); c := clGreen;\n"
     "if (c in s) and not (clRed in s) then R := Ord(c) * 10 + Ord(clBlue); end.",
     "12"},
    {"SetOperators",
     "type TDay = (Mon, Tue, Wed, Thu); var a, b: set of TDay;\n"
     "begin a := [Mon, Tue]; b := [Tue, Wed]; R := IntToStr(Ord(Tue in (a * b))) + IntToStr(Ord(Mon in (a - b))) + "
     "IntToStr(Ord(Wed in (a + b))) + IntToStr(Ord(Thu in (a + b))); end.",
     "1110"},
    {"InWithCharsAndValues", "var c: string; begin c := 'k'; if (c in ['a'..'z']) and (3 in [1, 3, 5]) then R := 'ok'; end.",
     "ok"},
    {"HostEnumeration", "var t: TDiscountType; begin t := dtSum; R := Ord(t) + Ord(dtPriceList) * 10; end.", "21"},
    {"HostConstant", "begin R := Currency_N; end.", "643"},
    {"HostFunctionWithVarParam", "var s: string; begin s := 'a'; JoinStr(s, 'b', ','); JoinStr(s, 'c', ','); R := s; end.",
     "a,b,c"},
    {"HostFunctionDefaults", "begin R := DateToSQLDate(Now) + DateToSQLDate(Now, False); end.", "'q'q"},
    {"HostFunctionDates", "begin R := Round(IncDate(EncodeDate(2024, 1, 1), 0, 0, 3) - EncodeDate(2024, 1, 1)); end.", "3"},
    {"ObjectProperties", "begin Obj.Value := 41; Obj.Value := Obj.Value + 1; Obj.Name := 'n'; R := Obj.Name + IntToStr(Obj.Value); end.",
     "n42"},
    {"ObjectMethods", "begin R := Obj.Add(40, 2); end.", "42"},
    {"ObjectMethodVarParams", "var a, b: Variant; begin a := 1; b := 'x'; Obj.Swap(a, b); R := a + IntToStr(b); end.", "x1"},
    {"DefaultArrayProperty", "begin Obj['k'] := 'v'; Obj.Items['j'] := 'w'; R := Obj['k'] + Obj.Items['j']; end.", "vw"},
    {"Constructors", "var o: TTestObj; begin o := TTestObj.Create(5); o.Value := o.Value * 2; R := o.Value; end.", "10"},
    {"ConstructorDefaultArgument", "var o: TTestObj; begin o := TTestObj.Create; R := o.Value; end.", "0"},
    {"WithStatement", "begin with Obj do begin Value := 3; Name := 'w'; end; R := Obj.Name + IntToStr(Obj.Value); end.",
     "w3"},
    {"LateBoundMembers", "begin AnyObj.Value := 9; R := AnyObj.Add(AnyObj.Value, 1); end.", "10"},
    {"IsAndAs", "var v: Variant; begin v := TTestObj.Create(4); if (v is TTestBase) and not (v is Exception) then "
                "R := (v as TTestObj).Add(1, (v as TTestBase).Value); end.",
     "5"},
    {"NilAndAssigned", "var o: TTestObj; begin R := Assigned(o) or (o <> nil); o := Obj; R := R + Ord(Assigned(o)); end.",
     "1"},
    {"TryExceptCatchesRuntimeErrors",
     "var i: Integer; begin i := 0; try R := 10 div i; except on E: Exception do R := 'caught: ' + E.Message; end; end.",
     "caught: Division by zero"},
    {"TryExceptByClass",
     "begin try Obj.Fail; except on E: EZeroDivide do R := 'wrong'; on E: EConvertError do R := E.Message; end; end.",
     "Ошибка объекта"},
    {"TryFinallyRuns", "begin R := ''; try try R := R + 'a'; raise Exception.Create('x'); finally R := R + 'f'; end; "
                       "except R := R + 'e'; end; end.",
     "afe"},
    {"ReRaise", "begin try try raise Exception.Create('inner'); except R := 'h'; raise; end; except on E: Exception do "
                "R := R + E.Message; end; end.",
     "hinner"},
    {"ExceptionMessageBuiltin", "begin try raise Exception.CreateFmt('n=%d', [3]); except R := ExceptionMessage; end; end.",
     "n=3"},
    {"ExitInsideFinally", "procedure P; begin try Exit; finally R := 'fin'; end; R := 'after'; end; begin P; end.", "fin"},
    {"AllCommentForms", "{ brace } (* paren\n star *) // line\nbegin R := 1 { inline } + (* x *) 2; // end\nend.", "3"},
    {"CaseInsensitiveNames", "VAR Counter: INTEGER; BEGIN counter := 2; COUNTER := Counter * 3; r := cOuNtEr; END.", "6"},
    {"CyrillicIdentifiers", "var Сумма, Количество: Integer;\nbegin Количество := 3; Сумма := Количество * 5; R := Сумма; end.",
     "15"},
    {"UsesUnitFromHost", "uses Helpers; begin R := IntToStr(Twice(K)) + BoolToStr(Ready); end.", "14True"},
    {"GlobalInitialisers", "var Limit: Integer = 12; begin R := Limit; end.", "12"},
    {"NestedCalls", "function Add(A, B: Integer): Integer; begin Result := A + B; end; begin R := Add(Add(1, 2), Add(3, 4)); end.",
     "10"},
    {"NullPropagates", "var v: Variant; begin v := Null; R := VarIsNull(v + 1); end.", "True"},
    {"StringProcs", "var s: string; begin s := 'abcdef'; Delete(s, 2, 2); Insert('XY', s, 1); R := s; end.", "XYadef"},
    {"EmptyProgramBody", "begin end.", ""},
    // Exceptions keep the class a script raised or the run time chose, through handlers, "is", "as" and re-raising.
    {"RaisedClassIsCaughtByIt",
     "begin try raise EConvertError.Create('bad'); except on E: EZeroDivide do R := 'zd'; "
     "on E: EConvertError do R := E.ClassName + ':' + E.Message; end; end.",
     "EConvertError:bad"},
    {"HandlerOfAncestorClass",
     "begin try raise EDivByZero.Create('d'); except on E: Exception do "
     "if (E is EIntError) and not (E is EMathError) then R := (E as EDivByZero).Message + E.ClassName; end; end.",
     "dEDivByZero"},
    {"ReRaiseKeepsTheClass",
     "begin try try raise EConvertError.Create('a'); except raise; end; except on E: EConvertError do R := 'bare'; end;\n"
     "try try raise EListError.Create('b'); except on E: Exception do raise E; end; except on E: EListError do "
     "R := R + ' ' + E.Message; end; end.",
     "bare b"},
    {"IntegerDivisionByZero",
     "var a, b: Integer; begin b := 0; try a := 7 mod b; except on E: EDivByZero do R := E.ClassName; end; end.",
     "EDivByZero"},
    {"FloatDivisionByZero",
     "var x: Double; begin x := 0; try x := 1 / x; except on E: EZeroDivide do R := E.ClassName; end; end.", "EZeroDivide"},
    {"FloatOverflow",
     "var x: Double; begin x := 1e300; try x := x * x; R := 'went on'; except on E: EMathError do R := E.ClassName; end; "
     "end.",
     "EOverflow"},
    {"FreeAndClassNameOnObjects",
     "var o: TTestObj; v: Variant; begin o := TTestObj.Create(1); v := o; R := o.ClassName + v.ClassName; o.Free; v.Free; "
     "end.",
     "TTestObjTTestObj"},
    {"EnumerationBounds",
     "type TColor = (cRed, cGreen, cBlue); var c: TColor; begin c := High(TColor); "
     "R := IntToStr(Ord(c)) + IntToStr(Ord(Low(TColor))) + IntToStr(Ord(High(TDiscountType))) + BoolToStr(c = cBlue); end.",
     "202True"},
    {"SuccPredOfCharacters", "var c: Char; begin c := 'b'; c := Succ(c); R := c + Pred('b') + IntToStr(Succ(1)); end.",
     "ca2"},
    {"PosOfEmptyText", "begin R := IntToStr(Pos('', 'abc')) + IntToStr(Pos('c', 'abc')); end.", "03"},
    {"BooleanVariantIntoInteger",
     "var v: Variant; i, j: Integer; begin v := True; i := v; v := False; j := v; R := i * 10 + j; end.", "-10"},
    {"AppendPieceByPiece",
     "var s: string; v: Variant; i: Integer; begin for i := 1 to 5 do s := s + IntToStr(i); s := s + s; "
     "v := 'x'; v := v + 'y'; R := s + v; end.",
     "1234512345xy"},
    // "v := v op x" changes the variable in place; the right side runs first, mixed kinds go through the operator.
    {"UpdateInPlace",
     "var g: Integer; x: Double; v: Variant;\n"
     "function Bump: Integer; begin g := 100; Result := 1; end;\n"
     "function Sum(n: Integer): Integer; var i, s: Integer; begin s := 0; for i := 1 to n do s := s + i mod 7; "
     "s := s * 2; s := s - 1; Result := s; end;\n"
     "begin g := 5; g := g + Bump; x := 1.5; x := x * 2; x := x + 1; x := x - 0.5; v := '5'; v := v - 2; "
     "v := v * 1.5; R := IntToStr(g) + ' ' + IntToStr(Round(x * 10)) + ' ' + IntToStr(Round(v * 10)) + ' ' + "
     "IntToStr(Sum(10)); end.",
     "101 35 45 53"},
    {"DynamicArraysShareOnAssignment",
     "var a, b: array of Integer; c, d: array[0..1] of Integer; begin SetLength(a, 2); "
     "a[0] := 1; b := a; b[0] := 5; c[0] := 1; d := c; d[0] := 7; SetLength(b, 3); b[1] := 9; "
     "R := IntToStr(a[0]) + IntToStr(a[1]) + IntToStr(c[0]); end.",
     "501"},
};

INSTANTIATE_TEST_SUITE_P(Table, ScriptRuns, ::testing::ValuesIn(kRunCases),
                         [](const ::testing::TestParamInfo<RunCase>& i) { return std::string(i.param.name); });

struct ErrorCase {
    const char* name;
    const char* source;
    bool atCompile;
    const char* message;  // the start of the message
    const char* pos;      // "line:column"
    const char* unit;
};
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class ScriptErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ScriptErrors, ReportsMessageAndPlace)
{
    const ErrorCase& c = GetParam();
    Fixture fx;
    fx.script.SetText(QString::fromUtf8(c.source));
    const bool compiled = fx.script.Compile();
    if (c.atCompile) {
        ASSERT_FALSE(compiled);
        EXPECT_TRUE(fx.script.ErrorMsg.startsWith(QString::fromUtf8(c.message))) << fx.script.ErrorMsg.toStdString();
        EXPECT_EQ(fx.script.ErrorPos.toStdString(), c.pos);
        EXPECT_EQ(fx.script.ErrorUnit.toStdString(), c.unit);
        EXPECT_EQ(fx.result().toStdString(), "") << "nothing may run after a compile error";
        return;
    }
    ASSERT_TRUE(compiled) << fx.script.ErrorMsg.toStdString();
    try {
        fx.script.Execute();
        FAIL() << "no error raised";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().startsWith(QString::fromUtf8(c.message))) << e.Message().toStdString();
    }
    EXPECT_EQ(fx.script.RunErrorPos.toStdString(), c.pos);
    EXPECT_EQ(fx.script.RunErrorUnit.toStdString(), c.unit);
}

const ErrorCase kErrorCases[] = {
    {"MissingSemicolon", "var a: Integer\nbegin end.", true, "';' expected", "2:1", ""},
    {"UndeclaredIdentifier", "begin\n  R := Foo + 1;\nend.", true, "Undeclared identifier: 'Foo'", "2:8", ""},
    {"UnterminatedString", "begin\n  R := 'abc;\nend.", true, "Unterminated string", "2:8", ""},
    {"UnterminatedComment", "begin { never closed\nend.", true, "Unterminated comment", "1:7", ""},
    {"IncompatibleAssignment", "var i: Integer;\nbegin\n  i := 'x';\nend.", true, "Incompatible types", "3:3", ""},
    {"AssignToConstant", "const C = 1;\nbegin\n  C := 2;\nend.", true, "Left side cannot be assigned to", "3:3", ""},
    {"TooFewArguments", "begin\n  R := Obj.Add(1);\nend.", true, "Not enough actual parameters", "2:12", ""},
    {"VarParamNeedsVariable", "begin\n  JoinStr('a', 'b', 'c');\nend.", true, "Types of actual and formal var", "2:11", ""},
    {"UnknownMember", "begin\n  R := Obj.Nope;\nend.", true, "Undeclared identifier: 'Nope'", "2:12", ""},
    {"ReadOnlyProperty", "begin\n  Obj.Count := 1;\nend.", true, "Left side cannot be assigned to", "2:3", ""},
    {"BreakOutsideLoop", "begin\n  break;\nend.", true, "BREAK or CONTINUE outside of loop", "2:3", ""},
    {"MissingUnit", "uses Nowhere;\nbegin end.", true, "Unit 'Nowhere' not found", "1:6", ""},
    {"ErrorInsideUnit", "uses Broken;\nbegin end.", true, "Expression expected", "3:13", "Broken"},
    {"CyrillicNeedsSwitchOff", "begin\n  R := 1 § 2;\nend.", true, "Illegal character", "2:10", ""},
    {"TextAfterEnd", "begin end.\nR := 1;", true, "Unexpected text", "2:1", ""},
    {"DivisionByZero", "var i: Integer;\nbegin\n  i := 0;\n  R := 1 div i;\nend.", false, "Division by zero", "4:3", ""},
    {"ErrorInsideFunction",
     "function F(X: Integer): Integer;\nbegin\n  Result := 10 div X;\nend;\nbegin\n  R := F(0);\nend.", false,
     "Division by zero", "3:3", ""},
    {"RaisedByScript", "begin\n  raise Exception.Create('Интерфейс документа не передан!');\nend.", false,
     "Интерфейс документа не передан!", "2:3", ""},
    {"HostError", "begin\n  R := 1;\n  Obj.Fail;\nend.", false, "Ошибка объекта", "3:3", ""},
    {"NilObject", "var o: TTestObj;\nbegin\n  o.Value := 1;\nend.", false, "Access to a nil object", "3:3", ""},
    {"ArrayBounds", "var a: array[1..3] of Integer;\nbegin\n  a[4] := 1;\nend.", false, "Variant or safe array index",
     "3:3", ""},
    {"ConversionError", "var v: Variant;\nbegin\n  v := 'abc';\n  R := v * 2;\nend.", false, "Could not convert", "4:3",
     ""},
    {"HugeStaticArray", "var a: array[1..5000] of array[1..5000] of Integer;\nbegin end.", true, "Data type too large", "1:8",
     ""},
    {"IntegerOverflow", "var i: Integer;\nbegin\n  i := 9223372036854775807;\n  R := i + 1;\nend.", false,
     "Integer overflow", "4:3", ""},
    {"UpdateOverflow", "var i: Integer;\nbegin\n  i := 4611686018427387904;\n  i := i * 2;\nend.", false,
     "Integer overflow", "4:3", ""},
    {"NegateSmallest", "var i: Integer;\nbegin\n  i := -9223372036854775807 - 1;\n  R := -i;\nend.", false,
     "Integer overflow", "4:3", ""},
    {"BadClassCast", "var v: Variant;\nbegin\n  v := TTestObj.Create;\n  R := (v as Exception).Message;\nend.", false,
     "Invalid class typecast", "4:3", ""},
    {"StackOverflow", "procedure P;\nbegin\n  P;\nend;\nbegin\n  P;\nend.", false, "Stack overflow", "3:3", ""},
    // Every routine that builds text keeps to the length cap.
    {"FormatStarWidth", "begin\n  R := Format('%*d', [100000000, 1]);\nend.", false, "Out of memory", "2:3", ""},
    {"FormatWidthInText", "begin\n  R := Format('%100000000s', ['a']);\nend.", false, "Out of memory", "2:3", ""},
    {"IntToHexDigits", "begin\n  R := IntToHex(1, 100000000);\nend.", false, "Out of memory", "2:3", ""},
    {"QuotedStrDoubling", "var s: string;\nbegin\n  s := StringOfChar('''', 40000000);\n  R := QuotedStr(s);\nend.",
     false, "Out of memory", "4:3", ""},
    {"RaisedClassReachesTheHost", "begin\n  raise EConvertError.Create('no number');\nend.", false, "no number", "2:3", ""},
};

INSTANTIATE_TEST_SUITE_P(Table, ScriptErrors, ::testing::ValuesIn(kErrorCases),
                         [](const ::testing::TestParamInfo<ErrorCase>& i) { return std::string(i.param.name); });

TEST(ScriptEngine, CyrillicIdentifiersNeedTheSwitch)
{
    TScript s(nullptr);
    s.SetText(QStringLiteral("var Сумма: Integer; begin Сумма := 1; end."));
    EXPECT_FALSE(s.Compile());
    EXPECT_TRUE(s.ErrorMsg.startsWith(QStringLiteral("Illegal character")));
    s.ExtendedCharset = true;
    EXPECT_TRUE(s.Compile()) << s.ErrorMsg.toStdString();
}

TEST(ScriptEngine, CompileOnceRunManyWithFreshVariables)
{
    Fixture fx;
    fx.script.SetText(QStringLiteral("var n: Integer; begin n := n + 1; R := R + n; end."));
    ASSERT_TRUE(fx.script.Compile());
    fx.script.FindLocal(QStringLiteral("R"))->Value = 0;
    for (int i = 0; i < 3; ++i)
        fx.script.Execute();
    EXPECT_EQ(fx.result(), QStringLiteral("3"));  // globals start empty on every run

    // The compiled program runs in another script that holds a variable of the same name.
    Fixture other;
    other.script.SetProgram(fx.script.Program());
    other.script.FindLocal(QStringLiteral("R"))->Value = 10;
    other.script.Execute();
    EXPECT_EQ(other.result(), QStringLiteral("11"));
}

TEST(ScriptEngine, CachedProgramOutlivesTheScriptThatCompiledIt)
{
    std::shared_ptr<TScriptProgram> program;
    {
        TScript first(TScript::GlobalUnit());
        first.AddMethod(QStringLiteral("function Local(X: Integer): Integer"),
                        [](TScript*, const QString&, Variant& p) { return Variant(p[0].ToInt() + 1); });
        TScriptClass* c = first.AddClass(QStringLiteral("TLocal"), QStringLiteral("TTestBase"));
        Q_UNUSED(c);
        first.AddVariable(QStringLiteral("R"), QStringLiteral("Variant"), Variant());
        first.SetText(QStringLiteral("begin R := Local(41); end."));
        ASSERT_TRUE(first.Compile()) << first.ErrorMsg.toStdString();
        program = first.Program();
    }
    TScript second(TScript::GlobalUnit());
    second.AddVariable(QStringLiteral("R"), QStringLiteral("Variant"), Variant());
    second.SetProgram(program);
    second.Execute();
    EXPECT_EQ(second.FindLocal(QStringLiteral("R"))->Value.ToInt(), 42);
}

TEST(ScriptEngine, RunTimeErrorInsideAUnitNamesTheUnit)
{
    Fixture fx;
    fx.script.OnGetUnit = [](TScript*, const QString&, QString& text) {
        text = QStringLiteral("procedure Boom;\nbegin\n  raise Exception.Create('boom');\nend;\n");
        return true;
    };
    fx.script.SetText(QStringLiteral("uses Bombs;\nbegin\n  Boom;\nend."));
    ASSERT_TRUE(fx.script.Compile()) << fx.script.ErrorMsg.toStdString();
    EXPECT_THROW(fx.script.Execute(), Exception);
    EXPECT_EQ(fx.script.RunErrorUnit, QStringLiteral("Bombs"));
    EXPECT_EQ(fx.script.RunErrorPos, QStringLiteral("3:3"));
}

TEST(ScriptEngine, ExecuteFromInsideItselfIsRefused)
{
    Fixture fx;
    fx.unit.AddMethod(QStringLiteral("procedure Again"), [&](TScript*, const QString&, Variant&) {
        fx.script.Execute();
        return Variant();
    });
    fx.script.SetText(QStringLiteral("var s: string; begin s := 'keep'; try Again; except R := ExceptionMessage + s; end; end."));
    ASSERT_TRUE(fx.script.Compile());
    fx.script.Execute();
    EXPECT_EQ(fx.result(), QStringLiteral("The script is already runningkeep"));
}

TEST(ScriptEngine, RecursionThroughEvaluateEndsInAnError)
{
    Fixture fx;
    fx.unit.AddMethod(QStringLiteral("function Eval(const S: string): Variant"),
                      [](TScript* caller, const QString&, Variant& p) { return caller->Evaluate(p[0].ToString()); });
    fx.script.SetText(QStringLiteral("function F: Integer; begin Result := Eval('F'); end; begin R := F; end."));
    ASSERT_TRUE(fx.script.Compile());
    try {
        fx.script.Execute();
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Stack overflow"));
    }
}

TEST(ScriptEngine, RunawayStringGrowthEndsInAnError)
{
    Fixture fx;
    fx.script.SetText(QStringLiteral("var s: string; begin s := 'x'; while True do s := s + s; end."));
    ASSERT_TRUE(fx.script.Compile());
    EXPECT_THROW(fx.script.Execute(), Exception);
}

TEST(ScriptEngine, ProgramRunInScriptWithoutTheVariableFails)
{
    Fixture fx;
    fx.script.SetText(QStringLiteral("begin R := 1; end."));
    ASSERT_TRUE(fx.script.Compile());
    TScript bare(TScript::GlobalUnit());
    bare.SetProgram(fx.script.Program());
    EXPECT_THROW(bare.Execute(), EScriptError);
}

TEST(ScriptEngine, EvaluateSeesScriptVariablesAndRoutines)
{
    Fixture fx;
    fx.script.SetText(QStringLiteral("var Base: Integer; function Sq(X: Integer): Integer; begin Result := X * X; end;"
                                     " begin Base := 4; end."));
    ASSERT_TRUE(fx.script.Compile());
    fx.script.Execute();
    EXPECT_EQ(fx.script.Evaluate(QStringLiteral("Sq(Base) + Obj.Add(1, 1)")).ToInt(), 18);
    EXPECT_EQ(fx.script.Evaluate(QStringLiteral("'a' + 'b'")).ToString(), QStringLiteral("ab"));
    EXPECT_THROW(fx.script.Evaluate(QStringLiteral("Nope + 1")), EScriptError);
}

TEST(ScriptEngine, CallFunctionByNameWithArguments)
{
    Fixture fx;
    fx.script.SetText(QStringLiteral("function Mul(A, B: Integer): Integer; begin Result := A * B; end;\n"
                                     "procedure SetR(V: string); begin R := V; end;\nbegin end."));
    ASSERT_TRUE(fx.script.Compile());
    EXPECT_EQ(fx.script.CallFunction(QStringLiteral("mul"), Variant{6, 7}).ToInt(), 42);
    fx.script.CallFunction(QStringLiteral("SetR"), Variant(QStringLiteral("x")));
    EXPECT_EQ(fx.result(), QStringLiteral("x"));
    EXPECT_THROW(fx.script.CallFunction(QStringLiteral("Missing"), Variant()), Exception);
}

TEST(ScriptEngine, TerminateStopsAnEndlessLoop)
{
    Fixture fx;
    fx.script.SetText(QStringLiteral("begin try while True do R := 1; except R := 'swallowed'; end; end."));
    ASSERT_TRUE(fx.script.Compile());
    std::thread stopper([&] {
        QThread::msleep(50);
        fx.script.Terminate();
    });
    EXPECT_THROW(fx.script.Execute(), EAbort);
    stopper.join();
    EXPECT_EQ(fx.result(), QStringLiteral("1")) << "a script cannot catch its termination";
}

TEST(ScriptEngine, CancelHookStopsAnEndlessLoop)
{
    Fixture fx;
    int asked = 0;
    fx.script.OnCancelCheck = [&](TScript*) { return ++asked == 3; };
    fx.script.SetText(QStringLiteral("var i: Integer; begin repeat i := i + 1; until False; end."));
    ASSERT_TRUE(fx.script.Compile());
    EXPECT_THROW(fx.script.Execute(), EAbort);
    EXPECT_EQ(asked, 3);
}

TEST(ScriptEngine, LineHookAndBreakpoints)
{
    Fixture fx;
    std::vector<int> lines;
    std::vector<int> stops;
    fx.script.OnRunLine = [&](TScript* s, const QString&, int line, int) {
        lines.push_back(line);
        EXPECT_EQ(s->CurrentLine(), line);
    };
    fx.script.OnBreakpoint = [&](TScript*, const QString&, int line) { stops.push_back(line); };
    fx.script.AddBreakpoint(QString(), 4);
    fx.script.SetText(QStringLiteral("var i: Integer;\nbegin\n  for i := 1 to 2 do\n    R := i;\nend."));
    ASSERT_TRUE(fx.script.Compile());
    fx.script.Execute();
    EXPECT_EQ(lines, (std::vector<int>{2, 3, 4, 4}));
    EXPECT_EQ(stops, (std::vector<int>{4, 4}));
}

TEST(ScriptEngine, RunErrorHookGetsThePosition)
{
    Fixture fx;
    QString pos;
    fx.script.OnRunError = [&](TScript*, const QString& p) { pos = p; };
    fx.script.SetText(QStringLiteral("begin\n  R := 1;\n    raise Exception.Create('x');\nend."));
    ASSERT_TRUE(fx.script.Compile());
    EXPECT_THROW(fx.script.Execute(), Exception);
    EXPECT_EQ(pos, QStringLiteral("3:5"));
}

TEST(ScriptEngine, SignaturesFromDeclarationStrings)
{
    const TScriptSignature s = TScriptSignature::Parse(
        QStringLiteral("function FToStrSymb(Value: Extended; Decimals, DecimRnd: integer; Format: integer; const Symb: string;"
                       " RndSymb: boolean = False): string"));
    EXPECT_EQ(s.Name, QStringLiteral("FToStrSymb"));
    EXPECT_TRUE(s.IsFunction);
    ASSERT_EQ(s.Params.size(), 6u);
    EXPECT_EQ(s.Params[2].Name, QStringLiteral("DecimRnd"));
    EXPECT_EQ(s.Params[2].TypeName, QStringLiteral("integer"));
    EXPECT_EQ(s.Params[4].PassMode, TScriptParam::Const);
    EXPECT_TRUE(s.Params[5].HasDefault);
    EXPECT_EQ(s.RequiredCount(), 5);
    EXPECT_EQ(s.ResultType, QStringLiteral("string"));
    const TScriptSignature p = TScriptSignature::Parse(QStringLiteral("procedure ExtractStr( const S: string; var P: integer );"));
    EXPECT_FALSE(p.IsFunction);
    EXPECT_EQ(p.Params[1].PassMode, TScriptParam::Var);
    const TScriptSignature x = TScriptSignature::Parse(QStringLiteral("function XMLValue(const SrcURL: string; const ArrtName: string=''): Variant"));
    EXPECT_EQ(x.Params[1].Default.ToString(), QString());
    EXPECT_TRUE(x.Params[1].HasDefault);
    const TScriptSignature o = TScriptSignature::Parse(QStringLiteral(
        "function OpenFileDlg(const AInitialDir, AFilter: string; var AFileName: string; AllowMultiSelect: boolean = false): boolean;"));
    EXPECT_EQ(o.Params.size(), 4u);
    EXPECT_FALSE(o.Params[3].Default.ToBool());
    EXPECT_EQ(TScriptSignature::Parse(QStringLiteral("function AppFileVer: string")).Params.size(), 0u);
    EXPECT_THROW(TScriptSignature::Parse(QStringLiteral("function NoResult(A: Integer)")), EScriptError);
    EXPECT_THROW(TScriptSignature::Parse(QStringLiteral("Broken(")), EScriptError);
}

TEST(ScriptEngine, DeclarationListOfTheProgram)
{
    Fixture fx;
    fx.script.SetText(QStringLiteral("type TK = (kA, kB); var Total: Double;\n"
                                     "function Calc(const A: Integer; var B: string): Boolean; begin end;\nbegin end."));
    ASSERT_TRUE(fx.script.Compile());
    QStringList syntax;
    for (const auto& d : fx.script.ProgramDeclarations())
        syntax << d.Syntax;
    EXPECT_TRUE(syntax.contains(QStringLiteral("function Calc(const A: Integer; var B: String): Boolean")))
        << syntax.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(syntax.contains(QStringLiteral("var Total:Double")));
    EXPECT_TRUE(syntax.contains(QStringLiteral("type TK = (kA, kB)")));
    TScriptClass* c = fx.unit.FindClass(QStringLiteral("ttestobj"));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->FindMember(QStringLiteral("value"))->Syntax(), QStringLiteral("property Value: Integer"));
    EXPECT_EQ(c->DefaultProperty()->Syntax(), QStringLiteral("property Items[Key: string]: Variant"));
}

TEST(ScriptEngine, ScriptsReachNothingTheHostDidNotRegister)
{
    // No file, process or network routine is part of the language.
    for (const char* name : {"AssignFile", "Exec", "ShellExecute", "CreateOleObject", "LoadLibrary", "FileExists",
                             "DeleteFile", "WinExec"}) {
        TScript s(TScript::GlobalUnit());
        s.SetText(QStringLiteral("begin %1('x'); end.").arg(QLatin1String(name)));
        EXPECT_FALSE(s.Compile()) << name;
        EXPECT_TRUE(s.ErrorMsg.startsWith(QStringLiteral("Undeclared identifier"))) << name;
    }
}

}  // namespace

TEST(ScriptEngine, TerminateStopsAScriptThatOnlyRecurses)
{
    Fixture fx;
    fx.script.SetText(QStringLiteral("function F(N: Integer): Integer; begin if N = 0 then Result := 1 "
                                     "else Result := F(N - 1) + F(N - 1); end; begin R := F(60); end."));
    ASSERT_TRUE(fx.script.Compile());
    std::thread stopper([&] {
        QThread::msleep(50);
        fx.script.Terminate();
    });
    const auto started = std::chrono::steady_clock::now();
    EXPECT_THROW(fx.script.Execute(), EAbort);
    stopper.join();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
}

TEST(ScriptEngine, RaisedAbortIsTheSilentAbort)
{
    Fixture fx;
    fx.script.SetText(QStringLiteral("begin R := 1; raise EAbort.Create('quiet'); R := 2; end."));
    ASSERT_TRUE(fx.script.Compile());
    EXPECT_THROW(fx.script.Execute(), EAbort);
    EXPECT_EQ(fx.result(), QStringLiteral("1"));
}

// Whatever the shape of the text, compiling, running and freeing stay on a small native stack: what is too deep ends
// in an error of the script.
TEST(ScriptEngine, HostileShapesStayWithinASmallStack)
{
    auto repeat = [](const char* piece, int n) {
        QString s;
        for (int i = 0; i < n; ++i)
            s += QLatin1String(piece);
        return s;
    };
    const struct {
        const char* name;
        QString source;
        const char* error;  // the start of the message; empty when the script runs
    } cases[] = {
        {"LongOperatorChain", QStringLiteral("var x: Integer; begin R := x") + repeat(" + x", 300000) + QStringLiteral("; end."),
         "Expression or statement nested too deeply"},
        {"LongChainWithinTheLimit", QStringLiteral("var x: Integer; begin x := 1; R := x") + repeat(" + x", 150) +
                                        QStringLiteral("; end."),
         ""},
        {"DeepParentheses", QStringLiteral("begin R := ") + repeat("(", 100000) + QStringLiteral("1") + repeat(")", 100000) +
                                QStringLiteral("; end."),
         "Expression or statement nested too deeply"},
        {"LongElseIfChain", QStringLiteral("var x: Integer; begin ") + repeat("if x = 1 then x := 2 else ", 100000) +
                                QStringLiteral("x := 3; end."),
         "Expression or statement nested too deeply"},
        {"LongSelectorChain", QStringLiteral("begin R := AnyObj") + repeat(".Value", 100000) + QStringLiteral("; end."),
         "Expression or statement nested too deeply"},
        {"DeepRecursion", QStringLiteral("function F(N: Integer): Integer; begin if N = 0 then Result := 0 "
                                         "else Result := F(N - 1) + 1; end; begin R := F(100000); end."),
         "Stack overflow"},
    };
    for (const auto& c : cases) {
        QString message;
        bool ran = false;
        std::unique_ptr<QThread> t(QThread::create([&] {
            Fixture fx;
            fx.script.SetText(c.source);
            if (!fx.script.Compile()) {
                message = fx.script.ErrorMsg;
                return;
            }
            try {
                fx.script.Execute();
                ran = true;
            } catch (const Exception& e) {
                message = e.Message();
            }
        }));
        t->setStackSize(1024 * 1024);
        t->start();
        t->wait();
        // The native stack check may stop a deep compilation before the depth budget does; both are the script's errors.
        if (*c.error)
            EXPECT_TRUE(message.startsWith(QLatin1String(c.error)) || message == QLatin1String("Stack overflow"))
                << c.name << ": " << message.toStdString();
        else
            EXPECT_TRUE(ran) << c.name << ": " << message.toStdString();
    }
}
