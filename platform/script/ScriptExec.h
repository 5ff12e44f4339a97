#pragma once
// Internal: the node kinds the compiler builds. Variable, constant and arithmetic nodes are inline here for the hot
// paths; calls, objects and statements live in ScriptExec.cpp.
#include "ScriptOps.h"

#include <cmath>

namespace scr {

// ---- Values

struct ConstE : Expr {
    Variant value;
    const Variant& get(Frame&) override { return value; }
    bool isConst() const override { return true; }
};

struct LocalE : Expr {
    int slot = 0;
    bool readOnly = false;
    const Variant& get(Frame& f) override { return f.regs[slot]; }
    Variant* ref(Frame& f) override { return readOnly ? nullptr : &f.regs[slot]; }
    bool assignable() const override { return !readOnly; }
    void set(Frame& f, const Variant& v) override { f.regs[slot].Assign(v); }
};

struct GlobalE : Expr {
    int slot = 0;
    const Variant& get(Frame& f) override { return f.ctx->globals[slot]; }
    Variant* ref(Frame& f) override { return &f.ctx->globals[slot]; }
    bool assignable() const override { return true; }
    void set(Frame& f, const Variant& v) override { f.ctx->globals[slot].Assign(v); }
};

struct ImportE : Expr {
    int index = 0;
    bool readOnly = false;
    const Variant& get(Frame& f) override { return *f.ctx->imports[size_t(index)]; }
    Variant* ref(Frame& f) override { return readOnly ? nullptr : f.ctx->imports[size_t(index)]; }
    bool assignable() const override { return !readOnly; }
    void set(Frame& f, const Variant& v) override
    {
        if (readOnly)
            runError(QStringLiteral("Left side cannot be assigned to"));
        f.ctx->imports[size_t(index)]->Assign(v);
    }
};

// ---- Operators

// The arithmetic of two integers (without overflow) or two doubles (with a finite result) into out; false leaves
// everything else, out untouched, to binaryOp. out may be one of the operands.
Q_ALWAYS_INLINE bool arithFast(Op op, const Variant& a, const Variant& b, Variant& out)
{
    if (isInt(a) && isInt(b)) {
        const qint64 x = a.RawInt64(), y = b.RawInt64();
        qint64 z;
        switch (op) {
        case Op::Add:
            if (__builtin_add_overflow(x, y, &z))
                return false;
            break;
        case Op::Sub:
            if (__builtin_sub_overflow(x, y, &z))
                return false;
            break;
        case Op::Mul:
            if (__builtin_mul_overflow(x, y, &z))
                return false;
            break;
        case Op::Mod:
            if (y <= 0)
                return false;
            z = x % y;
            break;
        case Op::IntDiv:
            if (y <= 0)
                return false;
            z = x / y;
            break;
        default: return false;
        }
        out.SetInt64(z);
        return true;
    }
    if (a.VarType() == varDouble && b.VarType() == varDouble) {
        double z;
        switch (op) {
        case Op::Add: z = a.RawDouble() + b.RawDouble(); break;
        case Op::Sub: z = a.RawDouble() - b.RawDouble(); break;
        case Op::Mul: z = a.RawDouble() * b.RawDouble(); break;
        default: return false;
        }
        // An infinite result of finite operands is an overflow; the general path raises it.
        if (!std::isfinite(z))
            return false;
        out.SetDouble(z);
        return true;
    }
    return false;
}

struct BinE : Expr {
    Op op;
    ExprPtr l, r;
    int tmp = 0;
    // Operands that are a local's or a global's slot or a constant, read without a call (see BinOpE).
    int lslot = 0, rslot = 0;
    const Variant* rconst = nullptr;
    const Variant& get(Frame& f) override { return eval(f, op, l->get(f), r->get(f)); }
    Q_ALWAYS_INLINE const Variant& eval(Frame& f, Op op, const Variant& a, const Variant& b)
    {
        Variant& out = f.regs[tmp];
        if (!arithFast(op, a, b, out))
            binaryOp(op, a, b, out);
        return out;
    }
};

// An arithmetic operator fixed at compile time, with a left operand that is a local (LK 1), a global (3) or anything (0)
// and a right operand that is a local (RK 1), a global (3), a constant (2) or anything (0).
enum OperandKind { AnyOperand = 0, LocalOperand = 1, ConstOperand = 2, GlobalOperand = 3 };
template <Op O, int LK, int RK>
struct BinOpE final : BinE {
    const Variant& get(Frame& f) override
    {
        const Variant& a = LK == LocalOperand    ? f.regs[lslot]
                           : LK == GlobalOperand ? f.ctx->globals[lslot]
                                                 : l->get(f);
        const Variant& b = RK == LocalOperand    ? f.regs[rslot]
                           : RK == GlobalOperand ? f.ctx->globals[rslot]
                           : RK == ConstOperand  ? *rconst
                                                 : r->get(f);
        return eval(f, O, a, b);
    }
};

struct CmpE : Expr {
    Op op;
    ExprPtr l, r;
    int tmp = 0;
    const Variant& get(Frame& f) override
    {
        const Variant& a = l->get(f);
        const Variant& b = r->get(f);
        Variant& out = f.regs[tmp];
        if (isInt(a) && isInt(b)) {
            const qint64 x = a.RawInt64(), y = b.RawInt64();
            bool res = false;
            switch (op) {
            case Op::Eq: res = x == y; break;
            case Op::Ne: res = x != y; break;
            case Op::Lt: res = x < y; break;
            case Op::Le: res = x <= y; break;
            case Op::Gt: res = x > y; break;
            case Op::Ge: res = x >= y; break;
            default: break;
            }
            out.SetBool(res);
            return out;
        }
        out.SetBool(compareOp(op, a, b));
        return out;
    }
};

// Boolean "and"/"or" stop early; on integers they are bitwise.
struct LogicE : Expr {
    bool isAnd = true;
    ExprPtr l, r;
    int tmp = 0;
    const Variant& get(Frame& f) override
    {
        const Variant& a = l->get(f);
        Variant& out = f.regs[tmp];
        if (a.VarType() == varBoolean) {
            if (isAnd ? !a.RawBool() : a.RawBool()) {
                out.SetBool(!isAnd);
                return out;
            }
            const Variant& b = r->get(f);
            if (b.VarType() == varBoolean) {
                out.SetBool(b.RawBool());
                return out;
            }
            binaryOp(isAnd ? Op::And : Op::Or, Variant(a.RawBool()), b, out);
            return out;
        }
        const Variant av = a;  // the right side may reuse the slot the left one lives in
        binaryOp(isAnd ? Op::And : Op::Or, av, r->get(f), out);
        return out;
    }
};

struct UnaryE : Expr {
    bool isNot = false;
    ExprPtr a;
    int tmp = 0;
    const Variant& get(Frame& f) override
    {
        const Variant& v = a->get(f);
        if (isNot)
            notOp(v, f.regs[tmp]);
        else if (isInt(v) && v.RawInt64() != INT64_MIN)
            f.regs[tmp].SetInt64(-v.RawInt64());
        else
            negate(v, f.regs[tmp]);
        return f.regs[tmp];
    }
};

// ---- Calls

struct CallE : Expr {
    FuncDef* fn = nullptr;
    int foreign = -1;  // index of the context of a parent script's program, -1 for this program
    std::vector<ExprPtr> args;
    int tmp = 0;
    const Variant& get(Frame& f) override;
};

struct HostCallE : Expr {
    TScriptItem* item = nullptr;
    QString upperName;
    std::vector<ExprPtr> args;
    int tmp = 0;
    const Variant& get(Frame& f) override;
};

struct BuiltinE : Expr {
    const Builtin* bi = nullptr;
    std::vector<ExprPtr> args;
    int tmp = 0;
    const Variant& get(Frame& f) override;
};

// ---- Objects

struct PropE : Expr {
    ExprPtr obj;
    TScriptClass* cls = nullptr;
    TScriptMember* member = nullptr;
    int tmp = 0;
    const Variant& get(Frame& f) override;
    bool assignable() const override { return !member->ReadOnly; }
    void set(Frame& f, const Variant& v) override;
};

struct IdxPropE : Expr {
    ExprPtr obj;
    TScriptClass* cls = nullptr;
    TScriptMember* member = nullptr;
    std::vector<ExprPtr> args;
    int tmp = 0;
    const Variant& get(Frame& f) override;
    bool assignable() const override { return !member->ReadOnly; }
    void set(Frame& f, const Variant& v) override;
};

struct MethodE : Expr {
    ExprPtr obj;  // none for a constructor
    TScriptClass* cls = nullptr;
    TScriptMember* member = nullptr;
    std::vector<ExprPtr> args;
    int tmp = 0;
    const Variant& get(Frame& f) override;
};

// A member of an object whose class is known only at run time (a Variant holding an interface).
struct DynMemberE : Expr {
    ExprPtr obj;
    QString upperName;
    bool hasArgs = false;
    std::vector<ExprPtr> args;
    int tmp = 0;
    const Variant& get(Frame& f) override;
    bool assignable() const override { return true; }
    void set(Frame& f, const Variant& v) override;
};

struct IndexE : Expr {
    ExprPtr base, index;
    int tmp = 0;
    // A dynamic array: variables assigned from one another share the elements, so a write goes to the shared
    // storage; static arrays are values and copy before a write.
    bool shared = false;
    const Variant& get(Frame& f) override;
    Variant* ref(Frame& f) override;
    bool assignable() const override;
    void set(Frame& f, const Variant& v) override;
};

// "obj is TClass" and "obj as TClass", by the registered class of the object's implementation.
struct ClassTestE : Expr {
    ExprPtr obj;
    TScriptClass* cls = nullptr;
    bool cast = false;
    int tmp = 0;
    const Variant& get(Frame& f) override;
};

// ---- Sets and open arrays

struct SetCtorE : Expr {
    struct Elem {
        ExprPtr lo, hi;
    };
    std::vector<Elem> elems;
    int tmp = 0;
    const Variant& get(Frame& f) override;
};

struct ArrayCtorE : Expr {
    std::vector<ExprPtr> elems;
    int tmp = 0;
    const Variant& get(Frame& f) override;
};

struct InE : Expr {
    ExprPtr item;
    SetCtorE* literal = nullptr;  // owned by `set` when the right side is written as [..]
    ExprPtr set;
    int tmp = 0;
    const Variant& get(Frame& f) override;
};

// ---- Statements

struct BlockS : Stmt {
    std::vector<StmtPtr> body;
    Flow run(Frame& f) override;
};

struct ExprS : Stmt {
    ExprPtr e;
    Flow run(Frame& f) override
    {
        e->get(f);
        return Flow::Normal;
    }
};

struct AssignS : Stmt {
    ExprPtr target, value;
    TK kind = TK::Variant;
    Flow run(Frame& f) override;
};

// Stores a value into a variable's slot with the integer fast path.
inline void storeSlot(TK kind, const Variant& v, Variant& d)
{
    if (isInt(v) && (kind == TK::Integer || kind == TK::Variant))
        d.SetInt64(v.RawInt64());
    else if (kind == TK::Variant || kind == TK::Class || kind == TK::Array)
        d.Assign(v);
    else
        coerceInto(kind, v, d);
}

// Assignment to a local or global slot.
template <bool Global>
struct AssignSlotS : Stmt {
    int slot = 0;
    ExprPtr value;
    TK kind = TK::Variant;
    Flow run(Frame& f) override
    {
        Variant& d = Global ? f.ctx->globals[slot] : f.regs[slot];
        storeSlot(kind, value->get(f), d);
        return Flow::Normal;
    }
};

// "v := v + x" (and - and *) on a local or global slot: numbers change where they are, and text grows in place, so
// building a text piece by piece costs amortised linear time; anything else goes through the operator.
template <bool Global, Op O>
struct UpdateSlotS : Stmt {
    int slot = 0;
    ExprPtr rest;
    TK kind = TK::Variant;
    Flow run(Frame& f) override
    {
        Variant& d = Global ? f.ctx->globals[slot] : f.regs[slot];
        const Variant& r = rest->get(f);
        if (arithFast(O, d, r, d))
            return Flow::Normal;
        if (O == Op::Add && d.IsStr() && r.IsStr()) {
            const QString t = r.ToString();
            QString s = d.ToString();
            checkLength(qint64(s.size()) + t.size());
            d.Clear();  // the text is now held once and can grow where it is
            s += t;
            d = Variant(std::move(s));
            return Flow::Normal;
        }
        Variant out;
        binaryOp(O, d, r, out);
        storeSlot(kind, out, d);
        return Flow::Normal;
    }
};

struct IfS : Stmt {
    ExprPtr cond;
    StmtPtr then, otherwise;
    Flow run(Frame& f) override;
};

struct WhileS : Stmt {
    ExprPtr cond;
    StmtPtr body;
    Flow run(Frame& f) override;
};

struct RepeatS : Stmt {
    StmtPtr body;
    ExprPtr cond;
    Flow run(Frame& f) override;
};

struct ForS : Stmt {
    ExprPtr var, from, to;
    bool down = false;
    StmtPtr body;
    Flow run(Frame& f) override;
};

struct CaseS : Stmt {
    struct Branch {
        std::vector<SetCtorE::Elem> labels;
        StmtPtr body;
    };
    ExprPtr selector;
    std::vector<Branch> branches;
    StmtPtr otherwise;
    Flow run(Frame& f) override;
};

struct FlowS : Stmt {
    Flow flow = Flow::Break;
    Flow run(Frame&) override { return flow; }
};

struct TryExceptS : Stmt {
    struct Handler {
        TScriptClass* cls = nullptr;
        int slot = -1;
        StmtPtr body;
    };
    StmtPtr body;
    std::vector<Handler> handlers;
    StmtPtr otherwise;
    Flow run(Frame& f) override;
};

struct TryFinallyS : Stmt {
    StmtPtr body, finally;
    Flow run(Frame& f) override;
};

struct RaiseS : Stmt {
    ExprPtr value;
    Flow run(Frame& f) override;
};

// The object of a "with" goes into a slot once; its members are reached through that slot.
struct WithS : Stmt {
    int slot = 0;
    ExprPtr obj;
    StmtPtr body;
    Flow run(Frame& f) override
    {
        f.regs[slot] = obj->get(f);
        objectOf(f.regs[slot]);
        return body ? body->exec(f) : Flow::Normal;
    }
};

struct IncS : Stmt {
    ExprPtr target, delta;
    bool dec = false;
    Flow run(Frame& f) override;
};

struct SetProcS : Stmt {
    enum class Proc { Include, Exclude, SetLength, Delete, Insert } proc;
    ExprPtr target, a, b;
    Flow run(Frame& f) override;
};

}  // namespace scr
