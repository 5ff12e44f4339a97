#pragma once
// Internal: the compiled form of a script. Every name is resolved by the compiler: locals and temporaries are slots of
// the frame, globals slots of the program's context, host variables entries of the import table bound once per run.
// Expressions hand back a reference to their value (a variable's own slot or the node's temporary), so the hot paths
// copy no Variant they do not have to.
#include "Exceptions.h"
#include "ScriptEngine.h"

#include <QHash>
#include <cstdint>
#include <exception>
#include <new>
#include <memory>
#include <vector>

namespace scr {

struct Pos {
    int line = 0;
    int col = 0;
    int unit = 0;  // index into TScriptProgram::units
};

enum class TK : uint8_t { Variant, Integer, Float, Boolean, String, Char, DateTime, Currency, Class, Enum, Set, Array, Void };

struct TypeInfo;
using TypeRef = std::shared_ptr<const TypeInfo>;

struct TypeInfo {
    TK kind = TK::Variant;
    QString name;
    TScriptClass* cls = nullptr;  // Class
    QStringList enumNames;    // Enum
    TypeRef elem;             // Array element, Set base
    int lo = 0, hi = -1;      // static array bounds
    bool dynamic = false;     // dynamic array
};

TypeRef basicType(TK kind);
Variant defaultValue(const TypeRef& t);
QString typeName(const TypeRef& t);

struct Runtime;
struct Ctx;
struct FuncDef;

struct Frame {
    Variant* regs;
    Ctx* ctx;
    Runtime* rt;
};

enum class Flow : uint8_t { Normal, Break, Continue, Exit };

struct Ctx {
    TScript* script = nullptr;
    TScriptProgram* prog = nullptr;
    Variant* globals = nullptr;
    std::vector<Variant*> imports;  // host and parent-script variables
    std::vector<Ctx*> foreign;      // contexts of parent scripts whose functions this program calls
};

// One stack of frames per script object; frames are carved from chunks that never move.
struct Runtime {
    struct Chunk {
        std::unique_ptr<Variant[]> data;
        int size = 0;
        int used = 0;
    };
    std::vector<Chunk> chunks;
    int cur = 0;
    TScript* script = nullptr;
    TScript* cancelOwner = nullptr;  // the nearest script with a cancel hook
    std::atomic<bool>* terminated = nullptr;
    bool debug = false;
    bool errPosSet = false;
    Pos errPos;
    unsigned loopTick = 0;
    QString lastExceptionMessage;
    std::vector<std::exception_ptr> pending;  // exceptions whose handlers are running, for a bare "raise"

    struct Mark {
        int chunk;
        int used;
    };
    Variant* alloc(int n, Mark& mark);
    void release(Variant* regs, int n, const Mark& mark);
    // Cancellation, every loop step: the flag is a plain load, the host's hook is asked now and then.
    void checkLoop()
    {
        if (terminated->load(std::memory_order_relaxed) || (++loopTick & 4095u) == 0) [[unlikely]]
            checkLoopSlow();
    }
    void checkLoopSlow();
    void notePos(const Pos& p)
    {
        if (!errPosSet) {
            errPosSet = true;
            errPos = p;
        }
    }
    void onLine(const Pos& p);
};

inline constexpr int kMaxDepth = 1000;  // nested script calls
// Calls nest across scripts too (Evaluate, ExecScript, host functions that run scripts), so the count is per thread.
inline thread_local int callDepth = 0;
struct DepthGuard {
    explicit DepthGuard(int weight = 1);
    ~DepthGuard() { callDepth -= weight_; }
    int weight_;
};
void reportLine(TScript* script, const Pos& p);
// Raises "Stack overflow" when the thread's native stack is nearly used up; compiling and calling ask it.
void checkNativeStack();
// Raises the script's out-of-memory error.
[[noreturn]] void outOfMemory();

struct Expr {
    Pos pos;
    TypeRef type;
    virtual ~Expr() = default;
    virtual const Variant& get(Frame& f) = 0;
    // The address of a variable's storage, for assignment into parts of it; nullptr when not a variable.
    virtual Variant* ref(Frame& f) { return nullptr; }
    virtual bool assignable() const { return false; }
    virtual void set(Frame& f, const Variant& v);
    virtual bool isConst() const { return false; }
};
using ExprPtr = std::unique_ptr<Expr>;

struct Stmt {
    Pos pos;
    virtual ~Stmt() = default;
    virtual Flow run(Frame& f) = 0;
    Flow exec(Frame& f)
    {
        if (f.rt->debug)
            f.rt->onLine(pos);
        try {
            return run(f);
        } catch (const std::bad_alloc&) {
            f.rt->notePos(pos);
            outOfMemory();
        } catch (...) {
            f.rt->notePos(pos);
            throw;
        }
    }
};
using StmtPtr = std::unique_ptr<Stmt>;

struct ParamDef {
    QString name;
    TypeRef type;
    TScriptParam::Mode mode = TScriptParam::Value;
    bool hasDefault = false;
    Variant def;
    int slot = 0;
};

struct LocalInit {
    int slot;
    TypeRef type;
    Variant value;  // the type's empty value, made once
};

struct FuncDef {
    QString name;
    QString syntax;
    bool isFunction = false;
    TypeRef result;
    std::vector<ParamDef> params;
    std::vector<LocalInit> inits;  // Result and locals, set to their type's empty value at entry
    int frameSize = 1;
    StmtPtr body;
    TScriptProgram* owner = nullptr;
    bool defined = false;
    Pos pos;
    int required() const;
};

// Compiles a script's text (or one expression) against what the script and its parents hold; raises EScriptError.
std::shared_ptr<TScriptProgram> compileProgram(TScript* script, const QString& text, bool expression);
// Runs a routine of a program in the given context with argument values; returns its result.
Variant invokeFunction(FuncDef* fn, Ctx* ctx, Runtime* rt, const Variant* args, int n);
// Raised to stop a script from outside; scripts cannot catch it.
class TerminatedSignal : public EAbort {
public:
    ~TerminatedSignal() override;
};
TypeRef resolveTypeName(TScript* script, const QString& name);

}  // namespace scr

// A compiled script: owned through shared_ptr so a cached program outlives the script that compiled it.
struct TScriptProgram {
    std::vector<QString> units;  // unit names; 0 is the script's own text ("")
    std::vector<std::unique_ptr<scr::FuncDef>> funcs;
    QHash<QString, scr::FuncDef*> funcByName;  // upper-case names of the program's own routines
    struct GlobalVar {
        QString name;
        scr::TypeRef type;
        int slot;
    };
    std::vector<GlobalVar> globals;
    QHash<QString, int> globalByName;
    struct Import {
        QString name;  // upper case
    };
    std::vector<Import> imports;
    std::vector<TScriptProgram*> foreignProgs;  // parent programs whose routines are called
    std::vector<std::shared_ptr<TScriptProgram>> keepAlive;
    std::vector<std::shared_ptr<void>> consts;  // types and other compile-time objects the nodes point to
    QHash<QString, scr::TypeRef> types;          // the program's own types (upper-case names)
    QHash<QString, Variant> constants;          // the program's own constants
    std::vector<scr::StmtPtr> initBlocks;        // main blocks of used units, in order
    scr::FuncDef* main = nullptr;
    bool isExpression = false;
};
