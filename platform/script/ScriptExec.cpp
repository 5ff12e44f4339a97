// The node kinds of compiled scripts and how they run.
#include "ScriptExec.h"

#include "ObjectRTTI.h"

#include <pthread.h>

namespace scr {

TerminatedSignal::~TerminatedSignal() = default;

void Expr::set(Frame&, const Variant&)
{
    runError(QStringLiteral("Left side cannot be assigned to"));
}

int FuncDef::required() const
{
    int r = 0;
    for (const ParamDef& p : params)
        if (!p.hasDefault)
            ++r;
    return r;
}

// ---- Runtime

Variant* Runtime::alloc(int n, Mark& mark)
{
    mark = {cur, chunks.empty() ? 0 : chunks[size_t(cur)].used};
    if (chunks.empty()) {
        chunks.push_back({});
        chunks[0].size = std::max(n, 1024);
        chunks[0].data.reset(new Variant[size_t(chunks[0].size)]);
        mark = {0, 0};
    }
    Chunk* c = &chunks[size_t(cur)];
    if (c->used + n > c->size) {
        ++cur;
        if (size_t(cur) == chunks.size()) {
            chunks.push_back({});
            chunks.back().size = std::max(n, 4096);
            chunks.back().data.reset(new Variant[size_t(chunks.back().size)]);
        } else if (chunks[size_t(cur)].size < n) {
            chunks[size_t(cur)].size = n;
            chunks[size_t(cur)].data.reset(new Variant[size_t(n)]);
        }
        c = &chunks[size_t(cur)];
        c->used = 0;
    }
    Variant* r = c->data.get() + c->used;
    c->used += n;
    return r;
}

void Runtime::release(Variant* regs, int n, const Mark& mark)
{
    for (int i = 0; i < n; ++i)
        if (!regs[i].IsPlain())
            regs[i].Clear();
    chunks[size_t(cur)].used -= n;
    cur = mark.chunk;
    chunks[size_t(cur)].used = mark.used;
}

void Runtime::checkLoopSlow()
{
    if (terminated->load(std::memory_order_relaxed))
        throw TerminatedSignal();
    if (cancelOwner && cancelOwner->OnCancelCheck(cancelOwner)) {
        terminated->store(true, std::memory_order_relaxed);
        throw TerminatedSignal();
    }
}

void Runtime::onLine(const Pos& p)
{
    if (terminated->load(std::memory_order_relaxed))
        throw TerminatedSignal();
    reportLine(script, p);
}

// ---- Calls

DepthGuard::DepthGuard(int weight) : weight_(weight)
{
    if (callDepth + weight > kMaxDepth)
        runError(QStringLiteral("Stack overflow"));
    checkNativeStack();
    callDepth += weight;
}

void checkNativeStack()
{
    // What is kept free below the deepest check: enough for the deepest expression or statement tree the compiler
    // lets through, run and freed between two checks.
    constexpr size_t kReserve = 256 * 1024;
    thread_local const char* low = [] {
        pthread_attr_t attr;
        void* addr = nullptr;
        size_t size = 0;
        if (pthread_getattr_np(pthread_self(), &attr) != 0)
            return static_cast<const char*>(nullptr);
        pthread_attr_getstack(&attr, &addr, &size);
        pthread_attr_destroy(&attr);
        return size > 2 * kReserve ? static_cast<const char*>(addr) + kReserve
                                   : static_cast<const char*>(addr) + size / 2;
    }();
    if (low && static_cast<const char*>(__builtin_frame_address(0)) < low)
        runError(QStringLiteral("Stack overflow"));
}

void outOfMemory()
{
    raiseScriptException(QStringLiteral("EOutOfMemory"), QStringLiteral("Out of memory"));
}

namespace {

struct FrameGuard {
    DepthGuard depth;
    Runtime* rt;
    Variant* regs;
    int n;
    Runtime::Mark mark;
    FrameGuard(Runtime* r, int size) : rt(r), n(size)
    {
        regs = rt->alloc(n, mark);
    }
    ~FrameGuard()
    {
        rt->release(regs, n, mark);
    }
};

void initLocals(FuncDef* fn, Variant* regs)
{
    for (const LocalInit& li : fn->inits)
        regs[li.slot].Assign(li.value);
}

inline void storeParam(const ParamDef& p, const Variant& v, Variant& slot)
{
    if (isInt(v) && p.type && (p.type->kind == TK::Integer || p.type->kind == TK::Variant)) {
        slot.SetInt64(v.RawInt64());
        return;
    }
    if (p.type && p.type->kind != TK::Variant && p.type->kind != TK::Class && p.type->kind != TK::Array)
        coerceInto(p.type->kind, v, slot);
    else
        slot.Assign(v);
}

}  // namespace

Variant invokeFunction(FuncDef* fn, Ctx* ctx, Runtime* rt, const Variant* args, int n)
{
    if (!fn->body)
        runError(QStringLiteral("Unsatisfied forward or external declaration: '%1'").arg(fn->name));
    if (n < fn->required() || n > int(fn->params.size()))
        runError(QStringLiteral("Not enough actual parameters"));
    FrameGuard g(rt, fn->frameSize);
    initLocals(fn, g.regs);
    for (size_t i = 0; i < fn->params.size(); ++i) {
        const ParamDef& p = fn->params[i];
        storeParam(p, int(i) < n ? args[i] : p.def, g.regs[p.slot]);
    }
    Frame nf{g.regs, ctx, rt};
    fn->body->exec(nf);
    return std::move(g.regs[0]);
}

const Variant& CallE::get(Frame& f)
{
    // A script that only recurses reaches no loop step: its calls check for a stop.
    f.rt->checkLoop();
    Ctx* ctx = foreign < 0 ? f.ctx : f.ctx->foreign[size_t(foreign)];
    Variant& out = f.regs[tmp];
    {
        FrameGuard g(f.rt, fn->frameSize);
        initLocals(fn, g.regs);
        const size_t n = args.size();
        for (size_t i = 0; i < fn->params.size(); ++i) {
            const ParamDef& p = fn->params[i];
            if (i < n)
                storeParam(p, args[i]->get(f), g.regs[p.slot]);
            else
                storeParam(p, p.def, g.regs[p.slot]);
        }
        Frame nf{g.regs, ctx, f.rt};
        if (!fn->body)
            runError(QStringLiteral("Unsatisfied forward or external declaration: '%1'").arg(fn->name));
        fn->body->exec(nf);
        for (size_t i = 0; i < n; ++i) {
            const ParamDef& p = fn->params[i];
            if (p.mode == TScriptParam::Var || p.mode == TScriptParam::Out)
                args[i]->set(f, g.regs[p.slot]);
        }
        if (fn->isFunction) {
            Variant& r = g.regs[0];
            if (r.IsPlain())
                out.Assign(r);
            else
                out = std::move(r);
        }
    }
    return out;
}

namespace {

Variant buildParams(Frame& f, const std::vector<ExprPtr>& args, const TScriptSignature* sig, int extra)
{
    const int declared = sig ? int(sig->Params.size()) : int(args.size());
    const int n = std::max(declared, int(args.size()));
    Variant params = Variant::Array(0, n - 1 + extra);
    for (int i = 0; i < n; ++i) {
        if (i < int(args.size()))
            params[i] = args[size_t(i)]->get(f);
        else if (sig && sig->Params[size_t(i)].HasDefault)
            params[i] = sig->Params[size_t(i)].Default;
    }
    return params;
}

void writeBack(Frame& f, const std::vector<ExprPtr>& args, const TScriptSignature* sig, const Variant& params)
{
    if (!sig)
        return;
    for (size_t i = 0; i < args.size() && i < sig->Params.size(); ++i) {
        const TScriptParam::Mode m = sig->Params[i].PassMode;
        if ((m == TScriptParam::Var || m == TScriptParam::Out) && args[i]->assignable())
            args[i]->set(f, params.At(int(i)));
    }
}

}  // namespace

const Variant& HostCallE::get(Frame& f)
{
    Variant params = buildParams(f, args, &item->Signature, 0);
    Variant r = item->Handler ? item->Handler(f.ctx->script, upperName, params) : Variant();
    writeBack(f, args, &item->Signature, params);
    f.regs[tmp] = std::move(r);
    return f.regs[tmp];
}

const Variant& BuiltinE::get(Frame& f)
{
    const Variant* argv[8];
    const int n = int(args.size());
    for (int i = 0; i < n; ++i)
        argv[i] = &args[size_t(i)]->get(f);
    bi->fn(f, argv, n, f.regs[tmp]);
    return f.regs[tmp];
}

// ---- Objects

const Variant& PropE::get(Frame& f)
{
    IUnknown* o = objectOf(obj->get(f));
    Variant r = cls->GetProp(o, member->UpperName);
    Variant& out = f.regs[tmp];
    if (r.IsPlain())
        out.Assign(r);
    else
        out = std::move(r);
    return out;
}

void PropE::set(Frame& f, const Variant& v)
{
    if (member->ReadOnly)
        runError(QStringLiteral("Cannot assign to a read-only property"));
    IUnknown* o = objectOf(obj->get(f));
    cls->SetProp(o, member->UpperName, v);
}

const Variant& IdxPropE::get(Frame& f)
{
    IUnknown* o = objectOf(obj->get(f));
    Variant params = buildParams(f, args, nullptr, 0);
    f.regs[tmp] = cls->CallMethod(o, member->UpperName + QLatin1String(".GET"), params, member);
    return f.regs[tmp];
}

void IdxPropE::set(Frame& f, const Variant& v)
{
    if (member->ReadOnly)
        runError(QStringLiteral("Cannot assign to a read-only property"));
    IUnknown* o = objectOf(obj->get(f));
    Variant params = buildParams(f, args, nullptr, 1);
    params[int(args.size())] = v;
    cls->CallMethod(o, member->UpperName + QLatin1String(".SET"), params, member);
}

const Variant& MethodE::get(Frame& f)
{
    IUnknown* o = obj ? objectOf(obj->get(f)) : nullptr;
    Variant params = buildParams(f, args, &member->Signature, 0);
    Variant r = cls->CallMethod(o, member->UpperName, params, member);
    writeBack(f, args, &member->Signature, params);
    f.regs[tmp] = std::move(r);
    return f.regs[tmp];
}

namespace {

Variant rttiGet(IUnknown* o, const QString& name)
{
    const ObjectBinding b = BindingOf(o);
    if (!b.rtti)
        return {};
    return b.rtti->GetProp(b.instance, b.instance ? b.instance->ClassName() : QString(), name);
}

Variant rttiCall(IUnknown* o, const QString& name, Variant& params)
{
    const ObjectBinding b = BindingOf(o);
    if (!b.rtti)
        return {};
    return b.rtti->CallMethod(b.instance, b.instance ? b.instance->ClassName() : QString(), name, params);
}

}  // namespace

const Variant& DynMemberE::get(Frame& f)
{
    const Variant objValue = obj->get(f);  // kept: the call may change the variable that holds it
    IUnknown* o = objectOf(objValue);
    TScriptClass* cls = classOfObject(o, f.ctx->script);
    TScriptMember* m = cls ? cls->FindMember(upperName) : nullptr;
    if (!m && f.ctx->script) {
        // What every object answers (ClassName, Free), also when its class is not registered.
        if (TScriptClass* root = f.ctx->script->FindClass(QStringLiteral("TObject")); root && (m = root->FindMember(upperName)))
            cls = root;
    }
    Variant r;
    if (m && m->MemberKind == TScriptMember::Property && !hasArgs) {
        r = cls->GetProp(o, m->UpperName);
    } else if (m && m->MemberKind == TScriptMember::IndexedProperty) {
        Variant params = buildParams(f, args, nullptr, 0);
        r = cls->CallMethod(o, m->UpperName + QLatin1String(".GET"), params, m);
    } else if (m) {
        Variant params = buildParams(f, args, &m->Signature, 0);
        r = cls->CallMethod(o, m->UpperName, params, m);
        writeBack(f, args, &m->Signature, params);
    } else if (hasArgs) {
        Variant params = buildParams(f, args, nullptr, 0);
        r = rttiCall(o, upperName, params);
    } else {
        r = rttiGet(o, upperName);
    }
    f.regs[tmp] = std::move(r);
    return f.regs[tmp];
}

void DynMemberE::set(Frame& f, const Variant& v)
{
    const Variant objValue = obj->get(f);
    IUnknown* o = objectOf(objValue);
    TScriptClass* cls = classOfObject(o, f.ctx->script);
    TScriptMember* m = cls ? cls->FindMember(upperName) : nullptr;
    if (m && m->MemberKind == TScriptMember::IndexedProperty) {
        Variant params = buildParams(f, args, nullptr, 1);
        params[int(args.size())] = v;
        cls->CallMethod(o, m->UpperName + QLatin1String(".SET"), params, m);
        return;
    }
    if (m && m->ReadOnly)
        runError(QStringLiteral("Cannot assign to a read-only property"));
    if (cls) {
        cls->SetProp(o, m ? m->UpperName : upperName, v);
        return;
    }
    const ObjectBinding b = BindingOf(o);
    if (b.rtti)
        b.rtti->SetProp(b.instance, b.instance ? b.instance->ClassName() : QString(), upperName, v);
}

const Variant& ClassTestE::get(Frame& f)
{
    const Variant& v = obj->get(f);
    const bool nil = v.IsEmptyOrNull() || (v.IsInterface() && !v.RawUnknown());
    TScriptClass* actual = nil || !v.IsInterface() ? nullptr : classOfObject(v.RawUnknown(), f.ctx->script);
    const bool match = actual && actual->InheritsFrom(cls->Name());
    if (!cast) {
        f.regs[tmp].SetBool(match);
        return f.regs[tmp];
    }
    if (!nil && !match)
        runError(QStringLiteral("Invalid class typecast"));
    f.regs[tmp] = v;
    return f.regs[tmp];
}

// ---- Indexing

namespace {

int indexOf(const Variant& v)
{
    return int(v.ToInt64());
}

}  // namespace

const Variant& IndexE::get(Frame& f)
{
    const Variant& b = base->get(f);
    const Variant& i = index->get(f);
    if (b.IsArray()) {
        f.regs[tmp] = b.At(indexOf(i));
        return f.regs[tmp];
    }
    if (b.IsStr()) {
        const QString s = b.ToString();
        const qint64 k = i.ToInt64();
        if (k < 1 || k > s.size())
            runError(QStringLiteral("Range check error"));
        f.regs[tmp] = Variant(QString(s[qsizetype(k - 1)]));
        return f.regs[tmp];
    }
    if (b.IsInterface()) {
        const Variant objValue = b;
        IUnknown* o = objectOf(objValue);
        TScriptClass* cls = classOfObject(o, f.ctx->script);
        TScriptMember* m = cls ? cls->DefaultProperty() : nullptr;
        if (!m)
            runError(QStringLiteral("Class does not have a default property"));
        Variant params = Variant::Array(0, 0);
        params[0] = i;
        f.regs[tmp] = cls->CallMethod(o, m->UpperName + QLatin1String(".GET"), params, m);
        return f.regs[tmp];
    }
    runError(QStringLiteral("Array type required"));
}

Variant* IndexE::ref(Frame& f)
{
    Variant* b = base->ref(f);
    if (!b || !b->IsArray())
        return nullptr;
    const int k = indexOf(index->get(f));
    if (shared)
        return &const_cast<Variant&>(b->At(k));
    (void)b->At(k);  // bounds check before detaching
    return &(*b)[k];
}

bool IndexE::assignable() const
{
    return true;
}

void IndexE::set(Frame& f, const Variant& v)
{
    Variant* b = base->ref(f);
    if (b && b->IsArray()) {
        const int k = indexOf(index->get(f));
        if (shared) {
            const_cast<Variant&>(b->At(k)) = v;
            return;
        }
        (void)b->At(k);
        (*b)[k] = v;
        return;
    }
    if (b && b->IsStr()) {
        QString s = b->ToString();
        const qint64 k = index->get(f).ToInt64();
        if (k < 1 || k > s.size())
            runError(QStringLiteral("Range check error"));
        const QString c = v.IsStr() ? v.ToString() : QString();
        if (c.size() != 1)
            runError(QStringLiteral("Incompatible types: 'Char' and '%1'").arg(v.TypeName()));
        s[qsizetype(k - 1)] = c[0];
        *b = Variant(std::move(s));
        return;
    }
    const Variant bv = base->get(f);
    if (bv.IsInterface()) {
        IUnknown* o = objectOf(bv);
        TScriptClass* cls = classOfObject(o, f.ctx->script);
        TScriptMember* m = cls ? cls->DefaultProperty() : nullptr;
        if (!m)
            runError(QStringLiteral("Class does not have a default property"));
        Variant params = Variant::Array(0, 1);
        params[0] = index->get(f);
        params[1] = v;
        cls->CallMethod(o, m->UpperName + QLatin1String(".SET"), params, m);
        return;
    }
    runError(QStringLiteral("Left side cannot be assigned to"));
}

// ---- Sets

const Variant& SetCtorE::get(Frame& f)
{
    qint64 mask = 0;
    for (const Elem& e : elems) {
        const qint64 lo = e.lo->get(f).ToInt64();
        const qint64 hi = e.hi ? e.hi->get(f).ToInt64() : lo;
        for (qint64 k = lo; k <= hi; ++k) {
            if (k < 0 || k > 63)
                runError(QStringLiteral("Set element out of range"));
            mask |= qint64(1) << k;
        }
    }
    f.regs[tmp].SetInt64(mask);
    return f.regs[tmp];
}

const Variant& ArrayCtorE::get(Frame& f)
{
    Variant a = Variant::Array(0, int(elems.size()) - 1);
    for (size_t i = 0; i < elems.size(); ++i)
        a[int(i)] = elems[i]->get(f);
    f.regs[tmp] = std::move(a);
    return f.regs[tmp];
}

const Variant& InE::get(Frame& f)
{
    const Variant x = item->get(f);
    bool found = false;
    if (literal) {
        for (const SetCtorE::Elem& e : literal->elems) {
            if (e.hi) {
                if (compareOp(Op::Ge, x, e.lo->get(f)) && compareOp(Op::Le, x, e.hi->get(f))) {
                    found = true;
                    break;
                }
            } else if (compareOp(Op::Eq, x, e.lo->get(f))) {
                found = true;
                break;
            }
        }
    } else {
        const Variant& s = set->get(f);
        if (s.IsArray()) {
            for (int i = s.ArrayLowBound(); i <= s.ArrayHighBound() && !found; ++i)
                found = compareOp(Op::Eq, x, s.At(i));
        } else {
            const qint64 k = x.ToInt64();
            found = k >= 0 && k < 64 && ((s.ToInt64() >> k) & 1);
        }
    }
    f.regs[tmp].SetBool(found);
    return f.regs[tmp];
}

// ---- Statements

Flow BlockS::run(Frame& f)
{
    for (const StmtPtr& s : body) {
        const Flow fl = s->exec(f);
        if (fl != Flow::Normal)
            return fl;
    }
    return Flow::Normal;
}

Flow AssignS::run(Frame& f)
{
    const Variant& v = value->get(f);
    if (kind == TK::Variant || kind == TK::Class || kind == TK::Array || kind == TK::Void) {
        target->set(f, v);
        return Flow::Normal;
    }
    if (Variant* d = target->ref(f)) {
        coerceInto(kind, v, *d);
        return Flow::Normal;
    }
    Variant tmpv;
    coerceInto(kind, v, tmpv);
    target->set(f, tmpv);
    return Flow::Normal;
}

Flow IfS::run(Frame& f)
{
    if (truthy(cond->get(f)))
        return then ? then->exec(f) : Flow::Normal;
    return otherwise ? otherwise->exec(f) : Flow::Normal;
}

Flow WhileS::run(Frame& f)
{
    while (truthy(cond->get(f))) {
        f.rt->checkLoop();
        if (body) {
            const Flow fl = body->exec(f);
            if (fl == Flow::Break)
                break;
            if (fl == Flow::Exit)
                return fl;
        }
    }
    return Flow::Normal;
}

Flow RepeatS::run(Frame& f)
{
    for (;;) {
        f.rt->checkLoop();
        const Flow fl = body->exec(f);
        if (fl == Flow::Break)
            break;
        if (fl == Flow::Exit)
            return fl;
        if (truthy(cond->get(f)))
            break;
    }
    return Flow::Normal;
}

Flow ForS::run(Frame& f)
{
    // Characters count by their codes: for c := 'a' to 'z'.
    auto ordinal = [](const Variant& x, bool& isChar) {
        isChar = x.IsStr();
        if (!isChar)
            return x.ToInt64();
        const QString t = x.ToString();
        if (t.size() != 1)
            runError(QStringLiteral("Ordinal type required"));
        return qint64(t[0].unicode());
    };
    bool chars = false, charsTo = false;
    qint64 i = ordinal(from->get(f), chars);
    const qint64 e = ordinal(to->get(f), charsTo);
    if (chars != charsTo)
        runError(QStringLiteral("Incompatible types: 'Char' and 'Integer'"));
    if (down ? i < e : i > e)
        return Flow::Normal;
    // The control variable is a plain slot whose address holds for the whole loop.
    Variant* const v = var->ref(f);
    for (;;) {
        f.rt->checkLoop();
        if (chars)
            var->set(f, Variant(QString(QChar(char16_t(i)))));
        else if (v)
            v->SetInt64(i);
        else
            var->set(f, Variant(i));
        if (body) {
            const Flow fl = body->exec(f);
            if (fl == Flow::Break)
                break;
            if (fl == Flow::Exit)
                return fl;
        }
        if (i == e)
            break;
        i += down ? -1 : 1;
    }
    return Flow::Normal;
}

Flow CaseS::run(Frame& f)
{
    const Variant sel = selector->get(f);
    for (const Branch& b : branches) {
        for (const SetCtorE::Elem& e : b.labels) {
            const bool hit = e.hi ? (compareOp(Op::Ge, sel, e.lo->get(f)) && compareOp(Op::Le, sel, e.hi->get(f)))
                                  : compareOp(Op::Eq, sel, e.lo->get(f));
            if (hit)
                return b.body ? b.body->exec(f) : Flow::Normal;
        }
    }
    return otherwise ? otherwise->exec(f) : Flow::Normal;
}

Flow TryExceptS::run(Frame& f)
{
    try {
        return body ? body->exec(f) : Flow::Normal;
    } catch (const TerminatedSignal&) {
        throw;
    } catch (const std::exception& ex) {
        std::exception_ptr current = std::current_exception();
        f.rt->errPosSet = false;
        const Exception* fx = dynamic_cast<const Exception*>(&ex);
        const QString message = fx ? fx->Message() : QString::fromUtf8(ex.what());
        const QString className = exceptionClassName(ex);
        f.rt->lastExceptionMessage = message;
        // Keep the exception for a bare "raise" inside the handler.
        f.rt->pending.push_back(current);
        struct Pop {
            Runtime* rt;
            ~Pop() { rt->pending.pop_back(); }
        } pop{f.rt};
        if (handlers.empty())
            return otherwise ? otherwise->exec(f) : Flow::Normal;
        for (const Handler& h : handlers) {
            TScriptClass* hc = h.cls;
            bool match = !hc || hc->Name().compare(QLatin1String("Exception"), Qt::CaseInsensitive) == 0 ||
                         hc->Name().compare(className, Qt::CaseInsensitive) == 0;
            if (!match && className != QLatin1String("Exception")) {
                TScriptClass* thrown = f.ctx->script ? f.ctx->script->FindClass(className) : nullptr;
                match = thrown && thrown->InheritsFrom(hc->Name());
            }
            if (match) {
                if (h.slot >= 0)
                    f.regs[h.slot] = makeExceptionObject(className, message);
                return h.body ? h.body->exec(f) : Flow::Normal;
            }
        }
        if (otherwise)
            return otherwise->exec(f);
        std::rethrow_exception(current);
    }
}

Flow TryFinallyS::run(Frame& f)
{
    Flow fl = Flow::Normal;
    try {
        fl = body ? body->exec(f) : Flow::Normal;
    } catch (...) {
        // The finally part runs with the error still pending; its own flow does not replace the error.
        const bool saved = f.rt->errPosSet;
        const Pos savedPos = f.rt->errPos;
        if (finally)
            finally->exec(f);
        f.rt->errPosSet = saved;
        f.rt->errPos = savedPos;
        throw;
    }
    if (finally) {
        const Flow ff = finally->exec(f);
        if (ff != Flow::Normal)
            return ff;
    }
    return fl;
}

Flow RaiseS::run(Frame& f)
{
    if (!value) {
        if (f.rt->pending.empty())
            runError(QStringLiteral("Re-raising an exception only allowed in exception handler"));
        std::rethrow_exception(f.rt->pending.back());
    }
    const Variant v = value->get(f);
    if (v.IsStr())
        throw Exception(v.ToString());
    IUnknown* o = objectOf(v);
    QString className, message;
    if (!exceptionOfObject(o, className, message)) {
        const ObjectBinding b = BindingOf(o);
        message = b.rtti ? VarToStr(b.rtti->GetProp(b.instance, QString(), QStringLiteral("MESSAGE"))) : QString();
        className = classNameOfObject(o);
    }
    raiseScriptException(className, message);
}

Flow IncS::run(Frame& f)
{
    const qint64 d = delta ? delta->get(f).ToInt64() : 1;
    if (Variant* v = target->ref(f)) {
        if (isInt(*v)) {
            qint64 r = 0;
            if (__builtin_add_overflow(v->RawInt64(), dec ? -d : d, &r))
                throw EIntOverflow(QStringLiteral("Integer overflow"));
            v->SetInt64(r);
            return Flow::Normal;
        }
    }
    Variant cur = target->get(f);
    Variant out;
    binaryOp(dec ? Op::Sub : Op::Add, cur, Variant(d), out);
    target->set(f, out);
    return Flow::Normal;
}

Flow SetProcS::run(Frame& f)
{
    Variant cur = target->get(f);
    switch (proc) {
    case Proc::Include:
    case Proc::Exclude: {
        const qint64 k = a->get(f).ToInt64();
        if (k < 0 || k > 63)
            runError(QStringLiteral("Set element out of range"));
        const qint64 m = cur.ToInt64();
        cur.SetInt64(proc == Proc::Include ? (m | (qint64(1) << k)) : (m & ~(qint64(1) << k)));
        break;
    }
    case Proc::SetLength: {
        const qint64 n = a->get(f).ToInt64();
        if (n < 0)
            runError(QStringLiteral("Range check error"));
        if (n > (cur.IsArray() ? kMaxArrayLength : kMaxStringLength))
            runError(QStringLiteral("Out of memory"));
        if (cur.IsArray()) {
            cur.ArrayRedim(cur.ArrayLowBound() + int(n) - 1);
        } else if (cur.IsStr() || cur.IsEmpty()) {
            QString s = cur.IsEmpty() ? QString() : cur.ToString();
            s.resize(qsizetype(n), QLatin1Char(' '));
            cur = Variant(std::move(s));
        } else {
            runError(QStringLiteral("Array type required"));
        }
        break;
    }
    case Proc::Delete: {
        QString s = VarToStr(cur);
        const qint64 index = a->get(f).ToInt64();
        const qint64 count = b->get(f).ToInt64();
        if (index >= 1 && index <= s.size() && count > 0)
            s.remove(qsizetype(index - 1), qsizetype(std::min<qint64>(count, s.size() - index + 1)));
        cur = Variant(std::move(s));
        break;
    }
    case Proc::Insert: {
        // Insert(Source, var S, Index): the target is the second argument.
        QString s = VarToStr(cur);
        const QString sub = VarToStr(a->get(f));
        if (s.size() + sub.size() > kMaxStringLength)
            runError(QStringLiteral("Out of memory"));
        qint64 index = b->get(f).ToInt64();
        index = std::clamp<qint64>(index, 1, s.size() + 1);
        s.insert(qsizetype(index - 1), sub);
        cur = Variant(std::move(s));
        break;
    }
    }
    target->set(f, cur);
    return Flow::Normal;
}

}  // namespace scr
