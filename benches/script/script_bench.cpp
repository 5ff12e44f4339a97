// The script engine against Lua 5.4 on the same small programs: an arithmetic loop, string building, function calls
// and property access through a registered class. Each program is compiled once; the timed part is one run.
#include "ScriptEngine.h"
#include "ObjectRTTI.h"

#include "RatioReporter.h"
#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace {

constexpr int kLoopSteps = 10000000;
constexpr int kStringSteps = 1000000;
constexpr int kCalls = 1000000;
constexpr int kPropSteps = 1000000;

// ---- The engine

class TBenchObj : public Implements<TInterfacedObject, IObjectReference, IObjectRTTI> {
public:
    TObject* GetInstance() override { return this; }
    Variant GetProp(TObject*, const QString&, const QString& name) override
    {
        if (name == QLatin1String("VALUE"))
            return Variant(value);
        return {};
    }
    void SetProp(TObject*, const QString&, const QString& name, const Variant& v) override
    {
        if (name == QLatin1String("VALUE"))
            value = v.ToInt64();
    }
    Variant CallMethod(TObject*, const QString&, const QString&, Variant&) override { return {}; }
    qint64 value = 0;
};

struct EngineCase {
    TScript script{TScript::GlobalUnit()};
    IPtr<IObjectRTTI> obj = make_intf<TBenchObj, IObjectRTTI>();
    explicit EngineCase(const char* text)
    {
        TScript* unit = TScript::GlobalUnit();
        if (!unit->FindClass(QStringLiteral("TBenchObj"))) {
            TScriptClass* c = unit->AddClass(QStringLiteral("TBenchObj"), QStringLiteral("TObject"));
            c->AddProperty(QStringLiteral("Value"), QStringLiteral("Integer"));
        }
        script.AddVariable(QStringLiteral("R"), QStringLiteral("Variant"), Variant());
        script.AddObject(QStringLiteral("Obj"), Variant(obj), QStringLiteral("TBenchObj"));
        script.SetText(QString::fromUtf8(text));
        if (!script.Compile()) {
            std::fprintf(stderr, "compile error: %s at %s\n", qPrintable(script.ErrorMsg), qPrintable(script.ErrorPos));
            std::abort();
        }
    }
    qint64 run()
    {
        script.Execute();
        return script.FindLocal(QStringLiteral("R"))->Value.ToInt64();
    }
};

const char* const kScriptLoop =
    "var i, s: Integer;\n"
    "begin\n"
    "  s := 0;\n"
    "  for i := 1 to 10000000 do\n"
    "    s := s + i mod 7;\n"
    "  R := s;\n"
    "end.";

const char* const kScriptString =
    "var i, n: Integer; s: string;\n"
    "begin\n"
    "  n := 0;\n"
    "  for i := 1 to 1000000 do begin\n"
    "    s := 'Line ' + IntToStr(i) + ': x';\n"
    "    n := n + Length(s);\n"
    "  end;\n"
    "  R := n;\n"
    "end.";

const char* const kScriptCall =
    "function Add(A, B: Integer): Integer;\n"
    "begin\n"
    "  Result := A + B;\n"
    "end;\n"
    "var i, s: Integer;\n"
    "begin\n"
    "  s := 0;\n"
    "  for i := 1 to 1000000 do\n"
    "    s := Add(s, 1);\n"
    "  R := s;\n"
    "end.";

const char* const kScriptProp =
    "var i: Integer;\n"
    "begin\n"
    "  Obj.Value := 0;\n"
    "  for i := 1 to 1000000 do\n"
    "    Obj.Value := Obj.Value + 1;\n"
    "  R := Obj.Value;\n"
    "end.";

// ---- Lua

struct LuaObj {
    long long value = 0;
};

int luaObjIndex(lua_State* L)
{
    auto* o = static_cast<LuaObj*>(lua_touserdata(L, 1));
    const char* key = lua_tostring(L, 2);
    if (key && std::strcmp(key, "Value") == 0)
        lua_pushinteger(L, o->value);
    else
        lua_pushnil(L);
    return 1;
}

int luaObjNewIndex(lua_State* L)
{
    auto* o = static_cast<LuaObj*>(lua_touserdata(L, 1));
    const char* key = lua_tostring(L, 2);
    if (key && std::strcmp(key, "Value") == 0)
        o->value = lua_tointeger(L, 3);
    return 0;
}

struct LuaCase {
    lua_State* L = luaL_newstate();
    int fn = LUA_NOREF;
    explicit LuaCase(const char* text)
    {
        luaL_openlibs(L);
        auto* o = static_cast<LuaObj*>(lua_newuserdatauv(L, sizeof(LuaObj), 0));
        new (o) LuaObj;
        lua_newtable(L);
        lua_pushcfunction(L, luaObjIndex);
        lua_setfield(L, -2, "__index");
        lua_pushcfunction(L, luaObjNewIndex);
        lua_setfield(L, -2, "__newindex");
        lua_setmetatable(L, -2);
        lua_setglobal(L, "Obj");
        if (luaL_loadstring(L, text) != LUA_OK) {
            std::fprintf(stderr, "lua: %s\n", lua_tostring(L, -1));
            std::abort();
        }
        fn = luaL_ref(L, LUA_REGISTRYINDEX);
    }
    ~LuaCase() { lua_close(L); }
    long long run()
    {
        lua_rawgeti(L, LUA_REGISTRYINDEX, fn);
        if (lua_pcall(L, 0, 1, 0) != LUA_OK) {
            std::fprintf(stderr, "lua: %s\n", lua_tostring(L, -1));
            std::abort();
        }
        const long long r = lua_tointeger(L, -1);
        lua_pop(L, 1);
        return r;
    }
};

const char* const kLuaLoop =
    "local s = 0\n"
    "for i = 1, 10000000 do\n"
    "  s = s + i % 7\n"
    "end\n"
    "return s";

const char* const kLuaString =
    "local n = 0\n"
    "local s\n"
    "for i = 1, 1000000 do\n"
    "  s = 'Line ' .. tostring(i) .. ': x'\n"
    "  n = n + #s\n"
    "end\n"
    "return n";

const char* const kLuaCall =
    "local function Add(a, b)\n"
    "  return a + b\n"
    "end\n"
    "local s = 0\n"
    "for i = 1, 1000000 do\n"
    "  s = Add(s, 1)\n"
    "end\n"
    "return s";

const char* const kLuaProp =
    "Obj.Value = 0\n"
    "for i = 1, 1000000 do\n"
    "  Obj.Value = Obj.Value + 1\n"
    "end\n"
    "return Obj.Value";

template <class Case>
void runCase(benchmark::State& state, const char* text, long long expected)
{
    Case c(text);
    for (auto _ : state) {
        const long long r = c.run();
        if (r != expected) {
            state.SkipWithError("wrong result");
            break;
        }
    }
}

void BM_script_loop(benchmark::State& s) { runCase<EngineCase>(s, kScriptLoop, 29999997); }
void BM_lua_loop(benchmark::State& s) { runCase<LuaCase>(s, kLuaLoop, 29999997); }
void BM_script_string(benchmark::State& s) { runCase<EngineCase>(s, kScriptString, 13888896); }
void BM_lua_string(benchmark::State& s) { runCase<LuaCase>(s, kLuaString, 13888896); }
void BM_script_call(benchmark::State& s) { runCase<EngineCase>(s, kScriptCall, kCalls); }
void BM_lua_call(benchmark::State& s) { runCase<LuaCase>(s, kLuaCall, kCalls); }
void BM_script_prop(benchmark::State& s) { runCase<EngineCase>(s, kScriptProp, kPropSteps); }
void BM_lua_prop(benchmark::State& s) { runCase<LuaCase>(s, kLuaProp, kPropSteps); }

BENCHMARK(BM_script_loop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_lua_loop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_script_string)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_lua_string)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_script_call)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_lua_call)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_script_prop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_lua_prop)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    static_assert(kLoopSteps == 10000000 && kStringSteps == 1000000);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* name : {"loop", "string", "call", "prop"})
        reporter.PrintRatio(("script_" + std::string(name)).c_str(), std::string("BM_script_") + name,
                            std::string("BM_lua_") + name);
    benchmark::Shutdown();
    return 0;
}
