#pragma once
// Internal: the operators of the language on Variants, the conversions of typed assignment, object member access and
// the built-in routines.
#include "Format.h"
#include "ScriptNodes.h"

namespace scr {

enum class Op : uint8_t { Add, Sub, Mul, Div, IntDiv, Mod, And, Or, Xor, Shl, Shr, Eq, Ne, Lt, Le, Gt, Ge };

[[noreturn]] void runError(const QString& message);

// What one script may allocate in one value, so a runaway script ends in an error rather than exhausting memory.
inline constexpr qsizetype kMaxStringLength = 64 * 1024 * 1024;
inline constexpr qint64 kMaxArrayLength = 10 * 1000 * 1000;

void binaryOp(Op op, const Variant& a, const Variant& b, Variant& out);
bool compareOp(Op op, const Variant& a, const Variant& b);
void negate(const Variant& a, Variant& out);
void notOp(const Variant& a, Variant& out);
inline bool truthy(const Variant& v)
{
    return v.VarType() == varBoolean ? v.RawBool() : v.ToBool();
}
// Converts a value for storage in a variable of the given kind.
void coerceInto(TK kind, const Variant& src, Variant& dst);

inline bool isInt(const Variant& v)
{
    return v.VarType() == varInteger || v.VarType() == varInt64;
}

// The object behind a value, raising for nil and for values that are not objects.
[[noreturn]] void notAnObject(const Variant& v);
inline IUnknown* objectOf(const Variant& v)
{
    IUnknown* p = v.IsInterface() ? v.RawUnknown() : nullptr;  // the value keeps its reference
    if (!p) [[unlikely]]
        notAnObject(v);
    return p;
}
// The registered class of the object's implementation (nullptr when none is known), looked up from `script`.
TScriptClass* classOfObject(IUnknown* obj, TScript* script);

// Built-in routines that take and return values only.
using BuiltinFn = void (*)(Frame& f, const Variant* const* args, int n, Variant& out);
struct Builtin {
    const char* name;
    int minArgs;
    int maxArgs;
    BuiltinFn fn;
    TK result;
};
const Builtin* findBuiltin(const QString& upperName);

// An exception of a script class that has no class of its own among the run-time library's exceptions.
class ScriptException : public Exception {
public:
    ScriptException(QString className, const QString& message);
    ~ScriptException() override;
    const QString& ClassName() const { return className_; }

private:
    QString className_;
};
// Raises the exception of a script class: the library's own class where there is one (EAbort is the silent abort).
[[noreturn]] void raiseScriptException(const QString& className, const QString& message);
// The script object of an exception caught by "on E: Exception do".
Variant makeExceptionObject(const QString& className, const QString& message);
// The class name and message of an object made by makeExceptionObject; false for any other object.
bool exceptionOfObject(IUnknown* obj, QString& className, QString& message);
QString exceptionClassName(const std::exception& e);
// The class name an object answers to ClassName.
QString classNameOfObject(IUnknown* obj);
// Format with the length cap on what it may produce.
QString cappedFormat(const QString& format, const QList<FormatArg>& args);
// Raises "Out of memory" when a text of that length would pass the cap.
void checkLength(qint64 length);
void registerSystemClasses(TScript* globalUnit);

}  // namespace scr
