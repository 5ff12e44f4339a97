#include "ScriptOps.h"

#include "Exceptions.h"
#include "Format.h"
#include "ObjectRTTI.h"

#include <QHash>
#include <cmath>

namespace scr {

void runError(const QString& message)
{
    throw Exception(message);
}

namespace {


bool isFloatKind(TVarType t)
{
    return t == varDouble || t == varSingle || t == varCurrency || t == varDecimal || t == varDate;
}

[[noreturn]] void intDivByZero()
{
    raiseScriptException(QStringLiteral("EDivByZero"), QStringLiteral("Division by zero"));
}

[[noreturn]] void floatDivByZero()
{
    throw EZeroDivide(QStringLiteral("Floating point division by zero"));
}

[[noreturn]] void badOperands(Op op, const Variant& a, const Variant& b)
{
    Q_UNUSED(op);
    runError(QStringLiteral("Invalid variant operation (%1, %2)").arg(a.TypeName(), b.TypeName()));
}

bool isTextLike(const Variant& v)
{
    return v.IsStr();
}

// A number out of an operand of arithmetic: empty is 0, text is parsed.
bool numericOf(const Variant& v, bool& isFloat, qint64& i, double& d)
{
    const TVarType t = v.VarType();
    if (t == varInteger || t == varInt64 || t == varSmallint || t == varShortInt || t == varByte || t == varWord ||
        t == varLongWord) {
        isFloat = false;
        i = v.RawInt64();
        return true;
    }
    if (t == varBoolean) {
        isFloat = false;
        i = v.RawBool() ? -1 : 0;
        return true;
    }
    if (t == varEmpty) {
        isFloat = false;
        i = 0;
        return true;
    }
    if (isFloatKind(t)) {
        isFloat = true;
        d = v.ToDouble();
        return true;
    }
    if (v.IsStr()) {
        qint64 iv = 0;
        if (TryStrToInt64(v.ToString().trimmed(), iv)) {
            isFloat = false;
            i = iv;
            return true;
        }
        isFloat = true;
        d = v.ToDouble();  // raises the conversion error for text that is no number
        return true;
    }
    if (t == varUInt64) {
        isFloat = false;
        i = v.ToInt64();
        return true;
    }
    return false;
}

}  // namespace

void binaryOp(Op op, const Variant& a, const Variant& b, Variant& out)
{
    if (a.IsNull() || b.IsNull()) {
        if (op == Op::Add || op == Op::Sub || op == Op::Mul || op == Op::Div || op == Op::IntDiv || op == Op::Mod ||
            op == Op::And || op == Op::Or || op == Op::Xor) {
            out = Variant(Null);
            return;
        }
    }
    // Text concatenation: both texts, or a text and an empty value.
    if (op == Op::Add && ((isTextLike(a) && (isTextLike(b) || b.IsEmpty())) || (a.IsEmpty() && isTextLike(b)))) {
        if (a.IsEmpty()) {
            out.Assign(b);
        } else if (b.IsEmpty()) {
            out.Assign(a);
        } else {
            QString s = a.ToString();
            const QString t = b.ToString();
            // A script that doubles a string in a loop stops with an error instead of exhausting memory.
            checkLength(qint64(s.size()) + t.size());
            s += t;
            out = Variant(std::move(s));
        }
        return;
    }
    if (op == Op::And || op == Op::Or || op == Op::Xor) {
        if (a.VarType() == varBoolean || b.VarType() == varBoolean) {
            const bool x = a.ToBool(), y = b.ToBool();
            out.SetBool(op == Op::And ? (x && y) : op == Op::Or ? (x || y) : (x != y));
            return;
        }
        const qint64 x = a.ToInt64(), y = b.ToInt64();
        out.SetInt64(op == Op::And ? (x & y) : op == Op::Or ? (x | y) : (x ^ y));
        return;
    }
    if (op == Op::Shl || op == Op::Shr) {
        const qint64 x = a.ToInt64(), y = b.ToInt64();
        if (y < 0 || y > 63) {
            out.SetInt64(0);
            return;
        }
        out.SetInt64(op == Op::Shl ? qint64(quint64(x) << y) : qint64(quint64(x) >> y));
        return;
    }
    bool fa = false, fb = false;
    qint64 ia = 0, ib = 0;
    double da = 0, db = 0;
    if (!numericOf(a, fa, ia, da) || !numericOf(b, fb, ib, db))
        badOperands(op, a, b);
    if (op == Op::IntDiv || op == Op::Mod) {
        if (fa)
            ia = Variant(da).ToInt64();
        if (fb)
            ib = Variant(db).ToInt64();
        if (ib == 0)
            intDivByZero();
        if (ib == -1) {
            if (op == Op::IntDiv && ia == INT64_MIN)
                throw EIntOverflow(QStringLiteral("Integer overflow"));
            out.SetInt64(op == Op::IntDiv ? -ia : 0);
            return;
        }
        out.SetInt64(op == Op::IntDiv ? ia / ib : ia % ib);
        return;
    }
    if (!fa && !fb && op != Op::Div) {
        qint64 r = 0;
        bool overflow = false;
        switch (op) {
        case Op::Add: overflow = __builtin_add_overflow(ia, ib, &r); break;
        case Op::Sub: overflow = __builtin_sub_overflow(ia, ib, &r); break;
        case Op::Mul: overflow = __builtin_mul_overflow(ia, ib, &r); break;
        default: break;
        }
        if (overflow)
            throw EIntOverflow(QStringLiteral("Integer overflow"));
        out.SetInt64(r);
        return;
    }
    if (!fa)
        da = double(ia);
    if (!fb)
        db = double(ib);
    double r = 0;
    switch (op) {
    case Op::Add: r = da + db; break;
    case Op::Sub: r = da - db; break;
    case Op::Mul: r = da * db; break;
    case Op::Div:
        if (db == 0)
            floatDivByZero();
        r = da / db;
        break;
    default: break;
    }
    if (!std::isfinite(r) && std::isfinite(da) && std::isfinite(db))
        raiseScriptException(QStringLiteral("EOverflow"), QStringLiteral("Floating point overflow"));
    // A date moved by a number of days stays a date; the distance between two dates is a number.
    const bool dateA = a.VarType() == varDate, dateB = b.VarType() == varDate;
    if ((op == Op::Add && (dateA != dateB)) || (op == Op::Sub && dateA && !dateB))
        out = Variant(TDateTime(r));
    else
        out.SetDouble(r);
}

namespace {

IUnknown* identity(const Variant& v)
{
    IPtr<IUnknown> p = v.ToInterface();
    if (!p)
        return nullptr;
    return p.query<IUnknown>().get();
}

int cmp3(const Variant& a, const Variant& b, bool& unordered)
{
    unordered = false;
    const TVarType ta = a.VarType(), tb = b.VarType();
    if (a.IsInterface() || b.IsInterface()) {
        const bool nilA = a.IsEmptyOrNull() || (a.IsInterface() && !a.ToInterface());
        const bool nilB = b.IsEmptyOrNull() || (b.IsInterface() && !b.ToInterface());
        if (nilA || nilB)
            return nilA == nilB ? 0 : 1;
        unordered = true;
        return identity(a) == identity(b) ? 0 : 1;
    }
    if (a.IsArray() || b.IsArray())
        runError(QStringLiteral("Invalid variant operation (%1, %2)").arg(a.TypeName(), b.TypeName()));
    if (a.IsStr() && (b.IsStr() || b.IsEmpty())) {
        const int c = a.ToString().compare(b.IsEmpty() ? QString() : b.ToString());
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    if (a.IsEmpty() && b.IsStr()) {
        const int c = QString().compare(b.ToString());
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    if (ta == varBoolean && tb == varBoolean)
        return int(a.RawBool()) - int(b.RawBool());
    bool fa = false, fb = false;
    qint64 ia = 0, ib = 0;
    double da = 0, db = 0;
    if (!numericOf(a, fa, ia, da) || !numericOf(b, fb, ib, db))
        runError(QStringLiteral("Invalid variant operation (%1, %2)").arg(a.TypeName(), b.TypeName()));
    if (!fa && !fb)
        return ia < ib ? -1 : ia > ib ? 1 : 0;
    if (!fa)
        da = double(ia);
    if (!fb)
        db = double(ib);
    return da < db ? -1 : da > db ? 1 : 0;
}

}  // namespace

bool compareOp(Op op, const Variant& a, const Variant& b)
{
    if (a.IsNull() || b.IsNull()) {
        const bool both = a.IsNull() && b.IsNull();
        if (op == Op::Eq)
            return both;
        if (op == Op::Ne)
            return !both;
        return false;
    }
    bool unordered = false;
    const int c = cmp3(a, b, unordered);
    switch (op) {
    case Op::Eq: return c == 0;
    case Op::Ne: return c != 0;
    default: break;
    }
    if (unordered)
        runError(QStringLiteral("Invalid variant operation"));
    switch (op) {
    case Op::Lt: return c < 0;
    case Op::Le: return c <= 0;
    case Op::Gt: return c > 0;
    case Op::Ge: return c >= 0;
    default: return false;
    }
}

void negate(const Variant& a, Variant& out)
{
    if (a.IsNull()) {
        out = Variant(Null);
        return;
    }
    bool f = false;
    qint64 i = 0;
    double d = 0;
    if (!numericOf(a, f, i, d))
        runError(QStringLiteral("Invalid variant operation (%1)").arg(a.TypeName()));
    if (f)
        out.SetDouble(-d);
    else if (i == INT64_MIN)
        throw EIntOverflow(QStringLiteral("Integer overflow"));
    else
        out.SetInt64(-i);
}

void notOp(const Variant& a, Variant& out)
{
    if (a.IsNull()) {
        out = Variant(Null);
        return;
    }
    if (a.VarType() == varBoolean)
        out.SetBool(!a.RawBool());
    else
        out.SetInt64(~a.ToInt64());
}

void coerceInto(TK kind, const Variant& src, Variant& dst)
{
    switch (kind) {
    case TK::Integer:
    case TK::Enum:
    case TK::Set:
        if (isInt(src))
            dst.SetInt64(src.RawInt64());
        else if (src.VarType() == varBoolean)
            dst.SetInt64(src.RawBool() ? -1 : 0);
        else
            dst.SetInt64(src.ToInt64());
        return;
    case TK::Float:
        if (isInt(src))
            dst.SetDouble(double(src.RawInt64()));
        else if (src.VarType() == varDouble)
            dst.SetDouble(src.RawDouble());
        else
            dst.SetDouble(src.ToDouble());
        return;
    case TK::Boolean:
        dst.SetBool(truthy(src));
        return;
    case TK::String:
    case TK::Char:
        if (src.IsStr())
            dst.Assign(src);
        else
            dst = Variant(src.IsEmptyOrNull() ? QString() : src.ToString());
        return;
    case TK::DateTime:
        if (src.VarType() == varDate)
            dst.Assign(src);
        else
            dst = Variant(src.ToDateTime());
        return;
    case TK::Currency:
        dst = Variant(src.ToCurrency());
        return;
    default:
        dst.Assign(src);
        return;
    }
}

void notAnObject(const Variant& v)
{
    if (v.IsInterface() || v.IsEmptyOrNull())
        runError(QStringLiteral("Access to a nil object"));
    runError(QStringLiteral("Could not convert variant of type (%1) into type (Object)").arg(v.TypeName()));
}

// ---- Exceptions as script objects

namespace {

// What a script holds after "Exception.Create" or in "on E: Exception do": the class name and the message.
class TScriptExceptionObject : public Implements<TInterfacedObject, IObjectReference, IObjectRTTI> {
public:
    TScriptExceptionObject(QString className, QString message)
        : className_(std::move(className)), message_(std::move(message))
    {
    }
    TObject* GetInstance() override { return this; }
    Variant GetProp(TObject*, const QString&, const QString& name) override
    {
        if (name == QLatin1String("MESSAGE"))
            return message_;
        return {};
    }
    void SetProp(TObject*, const QString&, const QString& name, const Variant& value) override
    {
        if (name == QLatin1String("MESSAGE"))
            message_ = value.ToString();
    }
    Variant CallMethod(TObject*, const QString&, const QString&, Variant&) override { return {}; }
    QString className_;
    QString message_;
};

// The exception classes scripts know, each with its ancestor.
const char* const kExceptionClasses[][2] = {
    {"EAbort", "Exception"},        {"EConvertError", "Exception"}, {"EVariantError", "Exception"},
    {"EListError", "Exception"},    {"EIntError", "Exception"},     {"EDivByZero", "EIntError"},
    {"EIntOverflow", "EIntError"},  {"EMathError", "Exception"},    {"EZeroDivide", "EMathError"},
    {"EOverflow", "EMathError"},    {"EInvalidOp", "EMathError"},   {"EOutOfMemory", "Exception"},
};

}  // namespace

ScriptException::ScriptException(QString className, const QString& message)
    : Exception(message), className_(std::move(className))
{
}

ScriptException::~ScriptException() = default;

void raiseScriptException(const QString& className, const QString& message)
{
    if (className.compare(QLatin1String("EAbort"), Qt::CaseInsensitive) == 0)
        throw EAbort();
    if (className.compare(QLatin1String("EConvertError"), Qt::CaseInsensitive) == 0)
        throw EConvertError(message);
    if (className.compare(QLatin1String("EZeroDivide"), Qt::CaseInsensitive) == 0)
        throw EZeroDivide(message);
    if (className.compare(QLatin1String("EIntOverflow"), Qt::CaseInsensitive) == 0)
        throw EIntOverflow(message);
    if (className.compare(QLatin1String("EVariantError"), Qt::CaseInsensitive) == 0)
        throw EVariantError(message);
    if (className.compare(QLatin1String("EListError"), Qt::CaseInsensitive) == 0)
        throw EListError(message);
    if (className.isEmpty() || className.compare(QLatin1String("Exception"), Qt::CaseInsensitive) == 0)
        throw Exception(message);
    throw ScriptException(className, message);
}

TScriptClass* classOfObject(IUnknown* obj, TScript* script)
{
    TObject* o = InstanceOf(obj);
    if (!o || !script)
        return nullptr;
    if (auto* ex = dynamic_cast<TScriptExceptionObject*>(o))
        return script->FindClass(ex->className_);
    return script->FindClass(o->ClassName());
}

QString classNameOfObject(IUnknown* obj)
{
    TObject* o = InstanceOf(obj);
    if (auto* ex = dynamic_cast<TScriptExceptionObject*>(o))
        return ex->className_;
    return o ? o->ClassName() : QString();
}

Variant makeExceptionObject(const QString& className, const QString& message)
{
    return Variant(make_intf<TScriptExceptionObject, IObjectRTTI>(className, message));
}

bool exceptionOfObject(IUnknown* obj, QString& className, QString& message)
{
    auto* ex = dynamic_cast<TScriptExceptionObject*>(InstanceOf(obj));
    if (!ex)
        return false;
    className = ex->className_;
    message = ex->message_;
    return true;
}

QString exceptionClassName(const std::exception& e)
{
    if (auto* se = dynamic_cast<const ScriptException*>(&e))
        return se->ClassName();
    if (dynamic_cast<const EAbort*>(&e))
        return QStringLiteral("EAbort");
    if (dynamic_cast<const EZeroDivide*>(&e))
        return QStringLiteral("EZeroDivide");
    if (dynamic_cast<const EConvertError*>(&e))
        return QStringLiteral("EConvertError");
    if (dynamic_cast<const EIntOverflow*>(&e))
        return QStringLiteral("EIntOverflow");
    if (dynamic_cast<const EVariantError*>(&e))
        return QStringLiteral("EVariantError");
    if (dynamic_cast<const EListError*>(&e))
        return QStringLiteral("EListError");
    if (dynamic_cast<const std::bad_alloc*>(&e))
        return QStringLiteral("EOutOfMemory");
    return QStringLiteral("Exception");
}

void registerSystemClasses(TScript* unit)
{
    TScriptClass* obj = unit->AddClass(QStringLiteral("TObject"), QString());
    // Objects go when their last reference does; Free only ends the script's use of the object.
    obj->AddMethod(QStringLiteral("procedure Free"),
                   [](IUnknown*, TScriptClass*, const QString&, Variant&) { return Variant(); });
    obj->AddMethod(QStringLiteral("function ClassName: string"),
                   [](IUnknown* instance, TScriptClass* cls, const QString&, Variant&) {
                       const QString name = classNameOfObject(instance);
                       return Variant(name.isEmpty() ? cls->Name() : name);
                   });
    TScriptClass* ex = unit->AddClass(QStringLiteral("Exception"), QStringLiteral("TObject"));
    ex->AddProperty(QStringLiteral("Message"), QStringLiteral("string"));
    ex->AddConstructor(QStringLiteral("constructor Create(const Msg: string)"),
                       [](IUnknown*, TScriptClass* cls, const QString&, Variant& params) {
                           return makeExceptionObject(cls->Name(), params[0].ToString());
                       });
    ex->AddConstructor(QStringLiteral("constructor CreateFmt(const Msg: string; Args: array of const)"),
                       [](IUnknown*, TScriptClass* cls, const QString&, Variant& params) {
                           QList<FormatArg> args;
                           const Variant& a = params[1];
                           if (a.IsArray())
                               for (int i = a.ArrayLowBound(); i <= a.ArrayHighBound(); ++i)
                                   args.append(FormatArg(a.At(i)));
                           return makeExceptionObject(cls->Name(), cappedFormat(params[0].ToString(), args));
                       });
    for (const auto& c : kExceptionClasses)
        unit->AddClass(QString::fromLatin1(c[0]), QString::fromLatin1(c[1]));
}

// ---- Built-in routines

void checkLength(qint64 length)
{
    if (length > kMaxStringLength)
        runError(QStringLiteral("Out of memory"));
}

QString cappedFormat(const QString& format, const QList<FormatArg>& args)
{
    // What one directive can produce: its width or precision (given in the text or taken from an argument by "*"),
    // else the longest argument's text. The sum bounds the result before anything is built.
    qint64 longest = 64;
    for (const FormatArg& a : args) {
        if (a.kind() == FormatArg::Kind::String)
            longest = std::max<qint64>(longest, a.stringValue().size());
        else if (a.kind() == FormatArg::Kind::Variant && a.variantValue().IsStr())
            longest = std::max<qint64>(longest, a.variantValue().ToString().size());
    }
    qint64 bound = format.size();
    qsizetype next = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (format[i] != QLatin1Char('%'))
            continue;
        if (++i < format.size() && format[i] == QLatin1Char('%'))
            continue;
        qint64 widest = 0;
        for (; i < format.size() && QStringLiteral("0123456789*:-.").contains(format[i]); ++i) {
            if (format[i] == QLatin1Char('*')) {
                qint64 w = 0;
                if (next < args.size()) {
                    const FormatArg& arg = args[next];
                    w = arg.kind() != FormatArg::Kind::Variant ? arg.intValue()
                        : isInt(arg.variantValue())            ? arg.variantValue().RawInt64()
                                                               : 0;
                }
                w = w == INT64_MIN ? INT64_MAX : std::llabs(w);
                widest = std::max(widest, w);
                ++next;
            } else if (format[i].isDigit()) {
                qint64 w = 0;
                while (i < format.size() && format[i].isDigit() && w <= kMaxStringLength)
                    w = w * 10 + format[i++].digitValue();
                --i;
                widest = std::max(widest, w);
            }
        }
        ++next;
        bound += std::max(widest, longest);
        checkLength(bound);
    }
    QString r = Format(format, args);
    checkLength(r.size());
    return r;
}

namespace {

// A floating result of finite operands that is no longer finite is an overflow.
double finiteResult(double r)
{
    if (!std::isfinite(r))
        raiseScriptException(QStringLiteral("EOverflow"), QStringLiteral("Floating point overflow"));
    return r;
}

// A text a routine built, checked against the cap on text length.
Variant capped(QString s)
{
    checkLength(s.size());
    return Variant(std::move(s));
}

QString str(const Variant& v)
{
    return v.IsEmptyOrNull() ? QString() : v.ToString();
}

void bLength(Frame&, const Variant* const* a, int, Variant& out)
{
    const Variant& v = *a[0];
    if (v.IsArray())
        out.SetInt64(v.ArrayCount());
    else
        out.SetInt64(str(v).size());
}
void bCopy(Frame&, const Variant* const* a, int n, Variant& out)
{
    const QString s = str(*a[0]);
    qint64 index = a[1]->ToInt64();
    qint64 count = n > 2 ? a[2]->ToInt64() : s.size();
    if (index < 1)
        index = 1;
    if (index > s.size() || count <= 0) {
        out = Variant(QString());
        return;
    }
    count = std::min<qint64>(count, s.size() - index + 1);
    out = Variant(s.mid(index - 1, count));
}
void bPos(Frame&, const Variant* const* a, int, Variant& out)
{
    const QString sub = str(*a[0]);
    out.SetInt64(sub.isEmpty() ? 0 : str(*a[1]).indexOf(sub) + 1);
}
void bUpper(Frame&, const Variant* const* a, int, Variant& out) { out = capped(str(*a[0]).toUpper()); }
void bLower(Frame&, const Variant* const* a, int, Variant& out) { out = capped(str(*a[0]).toLower()); }
void bTrim(Frame&, const Variant* const* a, int, Variant& out) { out = Variant(str(*a[0]).trimmed()); }
void bTrimLeft(Frame&, const Variant* const* a, int, Variant& out)
{
    const QString s = str(*a[0]);
    qsizetype i = 0;
    while (i < s.size() && s[i] <= QLatin1Char(' '))
        ++i;
    out = Variant(s.mid(i));
}
void bTrimRight(Frame&, const Variant* const* a, int, Variant& out)
{
    QString s = str(*a[0]);
    while (!s.isEmpty() && s.back() <= QLatin1Char(' '))
        s.chop(1);
    out = Variant(s);
}
void bIntToStr(Frame&, const Variant* const* a, int, Variant& out) { out = Variant(IntToStr(a[0]->ToInt64())); }
void bStrToInt(Frame&, const Variant* const* a, int, Variant& out) { out.SetInt64(StrToInt64(str(*a[0]))); }
void bStrToIntDef(Frame&, const Variant* const* a, int, Variant& out)
{
    qint64 v = 0;
    out.SetInt64(TryStrToInt64(str(*a[0]), v) ? v : a[1]->ToInt64());
}
void bFloatToStr(Frame&, const Variant* const* a, int, Variant& out) { out = Variant(FloatToStr(a[0]->ToDouble())); }
void bStrToFloat(Frame&, const Variant* const* a, int, Variant& out) { out.SetDouble(StrToFloat(str(*a[0]))); }
void bFormat(Frame&, const Variant* const* a, int n, Variant& out)
{
    QList<FormatArg> args;
    if (n > 1) {
        const Variant& v = *a[1];
        if (v.IsArray()) {
            for (int i = v.ArrayLowBound(); i <= v.ArrayHighBound(); ++i)
                args.append(FormatArg(v.At(i)));
        } else {
            args.append(FormatArg(v));
        }
    }
    out = Variant(cappedFormat(str(*a[0]), args));
}
void bChr(Frame&, const Variant* const* a, int, Variant& out)
{
    const qint64 c = a[0]->ToInt64();
    if (c < 0 || c > 0xFFFF)
        runError(QStringLiteral("Range check error"));
    out = Variant(QString(QChar(char16_t(c))));
}
void bOrd(Frame&, const Variant* const* a, int, Variant& out)
{
    const Variant& v = *a[0];
    if (v.IsStr()) {
        const QString s = v.ToString();
        if (s.size() != 1)
            runError(QStringLiteral("Ord expects a single character"));
        out.SetInt64(s[0].unicode());
    } else if (v.VarType() == varBoolean) {
        out.SetInt64(v.RawBool() ? 1 : 0);
    } else {
        out.SetInt64(v.ToInt64());
    }
}
void bAbs(Frame&, const Variant* const* a, int, Variant& out)
{
    if (isInt(*a[0]) && a[0]->RawInt64() != INT64_MIN)
        out.SetInt64(std::llabs(a[0]->RawInt64()));
    else
        out.SetDouble(std::fabs(a[0]->ToDouble()));
}
void bRound(Frame&, const Variant* const* a, int, Variant& out) { out.SetInt64(a[0]->ToInt64()); }
void bTrunc(Frame&, const Variant* const* a, int, Variant& out)
{
    const double d = a[0]->ToDouble();
    if (!std::isfinite(d) || std::fabs(d) >= 9.2e18)
        runError(QStringLiteral("Invalid floating point operation"));
    out.SetInt64(qint64(std::trunc(d)));
}
void bInt(Frame&, const Variant* const* a, int, Variant& out) { out.SetDouble(std::trunc(a[0]->ToDouble())); }
void bFrac(Frame&, const Variant* const* a, int, Variant& out)
{
    const double d = a[0]->ToDouble();
    out.SetDouble(d - std::trunc(d));
}
void bSqrt(Frame&, const Variant* const* a, int, Variant& out)
{
    const double d = a[0]->ToDouble();
    if (d < 0)
        runError(QStringLiteral("Invalid floating point operation"));
    out.SetDouble(std::sqrt(d));
}
void bSqr(Frame&, const Variant* const* a, int, Variant& out)
{
    if (isInt(*a[0])) {
        qint64 r = 0;
        if (__builtin_mul_overflow(a[0]->RawInt64(), a[0]->RawInt64(), &r))
            throw EIntOverflow(QStringLiteral("Integer overflow"));
        out.SetInt64(r);
    } else {
        const double d = a[0]->ToDouble();
        out.SetDouble(std::isfinite(d) ? finiteResult(d * d) : d * d);
    }
}
void bSin(Frame&, const Variant* const* a, int, Variant& out) { out.SetDouble(std::sin(a[0]->ToDouble())); }
void bCos(Frame&, const Variant* const* a, int, Variant& out) { out.SetDouble(std::cos(a[0]->ToDouble())); }
void bExp(Frame&, const Variant* const* a, int, Variant& out)
{
    const double d = a[0]->ToDouble();
    out.SetDouble(std::isfinite(d) ? finiteResult(std::exp(d)) : std::exp(d));
}
void bLn(Frame&, const Variant* const* a, int, Variant& out)
{
    const double d = a[0]->ToDouble();
    if (d <= 0)
        runError(QStringLiteral("Invalid floating point operation"));
    out.SetDouble(std::log(d));
}
void bPower(Frame&, const Variant* const* a, int, Variant& out)
{
    const double x = a[0]->ToDouble(), y = a[1]->ToDouble();
    if (x == 0 && y < 0)
        throw EZeroDivide(QStringLiteral("Floating point division by zero"));
    out.SetDouble(std::isfinite(x) && std::isfinite(y) ? finiteResult(std::pow(x, y)) : std::pow(x, y));
}
void bNow(Frame&, const Variant* const*, int, Variant& out) { out = Variant(Now()); }
void bDate(Frame&, const Variant* const*, int, Variant& out) { out = Variant(Date()); }
void bTime(Frame&, const Variant* const*, int, Variant& out) { out = Variant(TimeOf(Now())); }
void bEncodeDate(Frame&, const Variant* const* a, int, Variant& out)
{
    out = Variant(EncodeDate(a[0]->ToInt(), a[1]->ToInt(), a[2]->ToInt()));
}
void bEncodeTime(Frame&, const Variant* const* a, int, Variant& out)
{
    out = Variant(EncodeTime(a[0]->ToInt(), a[1]->ToInt(), a[2]->ToInt(), a[3]->ToInt()));
}
void bDateToStr(Frame&, const Variant* const* a, int, Variant& out) { out = Variant(DateToStr(a[0]->ToDateTime())); }
void bTimeToStr(Frame&, const Variant* const* a, int, Variant& out) { out = Variant(TimeToStr(a[0]->ToDateTime())); }
void bDateTimeToStr(Frame&, const Variant* const* a, int, Variant& out)
{
    out = Variant(DateTimeToStr(a[0]->ToDateTime()));
}
void bStrToDate(Frame&, const Variant* const* a, int, Variant& out) { out = Variant(StrToDate(str(*a[0]))); }
void bStrToDateTime(Frame&, const Variant* const* a, int, Variant& out) { out = Variant(StrToDateTime(str(*a[0]))); }
void bFormatDateTime(Frame&, const Variant* const* a, int, Variant& out)
{
    out = capped(FormatDateTime(str(*a[0]), a[1]->ToDateTime()));
}
void bFormatFloat(Frame&, const Variant* const* a, int, Variant& out)
{
    // The common fixed-decimals pictures ("0.00", "#,##0.00") are enough for scripts.
    const QString pic = str(*a[0]);
    const int dot = pic.indexOf(QLatin1Char('.'));
    const int decimals = dot < 0 ? 0 : int(std::min<qsizetype>(pic.size() - dot - 1, 18));
    const TFloatFormat ff = pic.contains(QLatin1Char(',')) ? TFloatFormat::ffNumber : TFloatFormat::ffFixed;
    out = Variant(FloatToStrF(a[1]->ToDouble(), ff, 18, decimals));
}
void bVarToStr(Frame&, const Variant* const* a, int, Variant& out) { out = Variant(VarToStr(*a[0])); }
void bVarIsNull(Frame&, const Variant* const* a, int, Variant& out) { out.SetBool(a[0]->IsNull()); }
void bVarIsEmpty(Frame&, const Variant* const* a, int, Variant& out) { out.SetBool(a[0]->IsEmpty()); }
void bVarArrayOf(Frame&, const Variant* const* a, int, Variant& out)
{
    if (a[0]->IsArray()) {
        out = *a[0];
    } else {
        Variant arr = Variant::Array(0, 0);
        arr[0] = *a[0];
        out = std::move(arr);
    }
}
void bVarArrayCreate(Frame&, const Variant* const* a, int, Variant& out)
{
    const Variant& b = *a[0];
    if (!b.IsArray() || b.ArrayCount() != 2)
        runError(QStringLiteral("VarArrayCreate expects the bounds [Low, High]"));
    const qint64 lo = b.At(b.ArrayLowBound()).ToInt(), hi = b.At(b.ArrayLowBound() + 1).ToInt();
    if (hi - lo + 1 > kMaxArrayLength)
        runError(QStringLiteral("Out of memory"));
    out = Variant::Array(int(lo), int(hi));
}
void bVarArrayHigh(Frame&, const Variant* const* a, int, Variant& out) { out.SetInt64(a[0]->ArrayHighBound()); }
void bVarArrayLow(Frame&, const Variant* const* a, int, Variant& out) { out.SetInt64(a[0]->ArrayLowBound()); }
void bHigh(Frame&, const Variant* const* a, int, Variant& out)
{
    if (a[0]->IsArray())
        out.SetInt64(a[0]->ArrayHighBound());
    else
        out.SetInt64(str(*a[0]).size());
}
void bLow(Frame&, const Variant* const* a, int, Variant& out)
{
    out.SetInt64(a[0]->IsArray() ? a[0]->ArrayLowBound() : 1);
}
void bAssigned(Frame&, const Variant* const* a, int, Variant& out)
{
    const Variant& v = *a[0];
    out.SetBool(v.IsInterface() ? bool(v.ToInterface()) : !v.IsEmptyOrNull());
}
void bOdd(Frame&, const Variant* const* a, int, Variant& out) { out.SetBool(a[0]->ToInt64() & 1); }
// Succ and Pred: characters step through their codes, other ordinals by one.
void stepOrdinal(const Variant& v, int step, Variant& out)
{
    if (v.IsStr()) {
        const QString c = v.ToString();
        if (c.size() != 1)
            runError(QStringLiteral("Ordinal type required"));
        const int code = c[0].unicode() + step;
        if (code < 0 || code > 0xFFFF)
            runError(QStringLiteral("Range check error"));
        out = Variant(QString(QChar(char16_t(code))));
        return;
    }
    qint64 r = 0;
    if (__builtin_add_overflow(v.ToInt64(), step, &r))
        throw EIntOverflow(QStringLiteral("Integer overflow"));
    out.SetInt64(r);
}
void bSucc(Frame&, const Variant* const* a, int, Variant& out) { stepOrdinal(*a[0], 1, out); }
void bPred(Frame&, const Variant* const* a, int, Variant& out) { stepOrdinal(*a[0], -1, out); }
void bStringOfChar(Frame&, const Variant* const* a, int, Variant& out)
{
    const QString c = str(*a[0]);
    const qint64 n = a[1]->ToInt64();
    if (c.isEmpty() || n <= 0) {
        out = Variant(QString());
        return;
    }
    checkLength(n);
    out = Variant(QString(qsizetype(n), c[0]));
}
void bIntToHex(Frame&, const Variant* const* a, int, Variant& out)
{
    checkLength(a[1]->ToInt64());
    out = Variant(IntToHex(a[0]->ToInt64(), int(std::max<qint64>(a[1]->ToInt64(), 0))));
}
void bCompareText(Frame&, const Variant* const* a, int, Variant& out)
{
    out.SetInt64(str(*a[0]).compare(str(*a[1]), Qt::CaseInsensitive));
}
void bCompareStr(Frame&, const Variant* const* a, int, Variant& out) { out.SetInt64(str(*a[0]).compare(str(*a[1]))); }
void bSameText(Frame&, const Variant* const* a, int, Variant& out)
{
    out.SetBool(str(*a[0]).compare(str(*a[1]), Qt::CaseInsensitive) == 0);
}
void bQuotedStr(Frame&, const Variant* const* a, int, Variant& out)
{
    QString s = str(*a[0]);
    checkLength(qint64(s.size()) + s.count(QLatin1Char('\'')) + 2);
    s.replace(QLatin1Char('\''), QLatin1String("''"));
    out = Variant(QLatin1Char('\'') + s + QLatin1Char('\''));
}
void bMax(Frame&, const Variant* const* a, int, Variant& out) { out.Assign(compareOp(Op::Ge, *a[0], *a[1]) ? *a[0] : *a[1]); }
void bMin(Frame&, const Variant* const* a, int, Variant& out) { out.Assign(compareOp(Op::Le, *a[0], *a[1]) ? *a[0] : *a[1]); }
void bExceptionMessage(Frame& f, const Variant* const*, int, Variant& out) { out = Variant(f.rt->lastExceptionMessage); }
void bNull(Frame&, const Variant* const*, int, Variant& out) { out = Variant(Null); }
void bUnassigned(Frame&, const Variant* const*, int, Variant& out) { out = Variant(); }
void bBoolToStr(Frame&, const Variant* const* a, int, Variant& out)
{
    out = Variant(truthy(*a[0]) ? QStringLiteral("True") : QStringLiteral("False"));
}

const Builtin kBuiltins[] = {
    {"LENGTH", 1, 1, bLength, TK::Integer},
    {"COPY", 2, 3, bCopy, TK::String},
    {"POS", 2, 2, bPos, TK::Integer},
    {"UPPERCASE", 1, 1, bUpper, TK::String},
    {"LOWERCASE", 1, 1, bLower, TK::String},
    {"ANSIUPPERCASE", 1, 1, bUpper, TK::String},
    {"ANSILOWERCASE", 1, 1, bLower, TK::String},
    {"TRIM", 1, 1, bTrim, TK::String},
    {"TRIMLEFT", 1, 1, bTrimLeft, TK::String},
    {"TRIMRIGHT", 1, 1, bTrimRight, TK::String},
    {"INTTOSTR", 1, 1, bIntToStr, TK::String},
    {"STRTOINT", 1, 1, bStrToInt, TK::Integer},
    {"STRTOINTDEF", 2, 2, bStrToIntDef, TK::Integer},
    {"FLOATTOSTR", 1, 1, bFloatToStr, TK::String},
    {"STRTOFLOAT", 1, 1, bStrToFloat, TK::Float},
    {"FORMAT", 1, 2, bFormat, TK::String},
    {"CHR", 1, 1, bChr, TK::Char},
    {"ORD", 1, 1, bOrd, TK::Integer},
    {"ABS", 1, 1, bAbs, TK::Variant},
    {"ROUND", 1, 1, bRound, TK::Integer},
    {"TRUNC", 1, 1, bTrunc, TK::Integer},
    {"INT", 1, 1, bInt, TK::Float},
    {"FRAC", 1, 1, bFrac, TK::Float},
    {"SQRT", 1, 1, bSqrt, TK::Float},
    {"SQR", 1, 1, bSqr, TK::Variant},
    {"SIN", 1, 1, bSin, TK::Float},
    {"COS", 1, 1, bCos, TK::Float},
    {"EXP", 1, 1, bExp, TK::Float},
    {"LN", 1, 1, bLn, TK::Float},
    {"POWER", 2, 2, bPower, TK::Float},
    {"NOW", 0, 0, bNow, TK::DateTime},
    {"DATE", 0, 0, bDate, TK::DateTime},
    {"TIME", 0, 0, bTime, TK::DateTime},
    {"ENCODEDATE", 3, 3, bEncodeDate, TK::DateTime},
    {"ENCODETIME", 4, 4, bEncodeTime, TK::DateTime},
    {"DATETOSTR", 1, 1, bDateToStr, TK::String},
    {"TIMETOSTR", 1, 1, bTimeToStr, TK::String},
    {"DATETIMETOSTR", 1, 1, bDateTimeToStr, TK::String},
    {"STRTODATE", 1, 1, bStrToDate, TK::DateTime},
    {"STRTODATETIME", 1, 1, bStrToDateTime, TK::DateTime},
    {"FORMATDATETIME", 2, 2, bFormatDateTime, TK::String},
    {"FORMATFLOAT", 2, 2, bFormatFloat, TK::String},
    {"VARTOSTR", 1, 1, bVarToStr, TK::String},
    {"VARISNULL", 1, 1, bVarIsNull, TK::Boolean},
    {"VARISEMPTY", 1, 1, bVarIsEmpty, TK::Boolean},
    {"VARARRAYOF", 1, 1, bVarArrayOf, TK::Variant},
    {"VARARRAYCREATE", 2, 2, bVarArrayCreate, TK::Variant},
    {"VARARRAYHIGHBOUND", 1, 2, bVarArrayHigh, TK::Integer},
    {"VARARRAYLOWBOUND", 1, 2, bVarArrayLow, TK::Integer},
    {"HIGH", 1, 1, bHigh, TK::Integer},
    {"LOW", 1, 1, bLow, TK::Integer},
    {"ASSIGNED", 1, 1, bAssigned, TK::Boolean},
    {"ODD", 1, 1, bOdd, TK::Boolean},
    {"SUCC", 1, 1, bSucc, TK::Integer},
    {"PRED", 1, 1, bPred, TK::Integer},
    {"STRINGOFCHAR", 2, 2, bStringOfChar, TK::String},
    {"INTTOHEX", 2, 2, bIntToHex, TK::String},
    {"COMPARETEXT", 2, 2, bCompareText, TK::Integer},
    {"COMPARESTR", 2, 2, bCompareStr, TK::Integer},
    {"SAMETEXT", 2, 2, bSameText, TK::Boolean},
    {"QUOTEDSTR", 1, 1, bQuotedStr, TK::String},
    {"MAX", 2, 2, bMax, TK::Variant},
    {"MIN", 2, 2, bMin, TK::Variant},
    {"EXCEPTIONMESSAGE", 0, 0, bExceptionMessage, TK::String},
    {"BOOLTOSTR", 1, 1, bBoolToStr, TK::String},
    {"NULL", 0, 0, bNull, TK::Variant},
    {"UNASSIGNED", 0, 0, bUnassigned, TK::Variant},
};

}  // namespace

const Builtin* findBuiltin(const QString& upperName)
{
    static const QHash<QString, const Builtin*> table = [] {
        QHash<QString, const Builtin*> t;
        for (const Builtin& b : kBuiltins)
            t.insert(QString::fromLatin1(b.name), &b);
        return t;
    }();
    return table.value(upperName, nullptr);
}

}  // namespace scr
