#include "ScriptEngine.h"

#include "ScriptExec.h"
#include "ScriptLexer.h"
#include "SysClasses.h"
#include "SysIntf.h"

#include <mutex>

using namespace fs;

// ---- Errors

EfsError::EfsError(const QString& message, const QString& unitName, int line, int column)
    : Exception(message), unit_(unitName), line_(line), column_(column)
{
}

EfsError::~EfsError() = default;

QString EfsError::Pos() const
{
    return QStringLiteral("%1:%2").arg(line_).arg(column_);
}

TfsItem::~TfsItem() = default;
TfsRTTIModule::~TfsRTTIModule() = default;

// ---- Declarations parsed from headings

int TfsSignature::RequiredCount() const
{
    int n = 0;
    for (const TfsParam& p : Params)
        if (!p.HasDefault)
            ++n;
    return n;
}

TfsSignature TfsSignature::Parse(const QString& syntax)
{
    TfsSignature sig;
    sig.Syntax = syntax.trimmed();
    std::vector<Token> t;
    try {
        t = tokenize(syntax, true);
    } catch (const LexError& e) {
        throw EfsError(e.message, QString(), e.line, e.col);
    }
    size_t i = 0;
    auto at = [&]() -> const Token& { return t[std::min(i, t.size() - 1)]; };
    auto fail = [&](const QString& what) {
        throw EfsError(QStringLiteral("Invalid declaration \"%1\": %2").arg(syntax, what), QString(), at().line,
                       at().col);
    };
    auto isSym = [&](const char* s) { return at().kind == Tok::Sym && at().text == QLatin1String(s); };
    if (at().kind == Tok::Ident && at().upper == QLatin1String("CLASS"))
        ++i;
    if (at().kind != Tok::Ident)
        fail(QStringLiteral("'function' or 'procedure' expected"));
    const QString kind = at().upper;
    if (kind == QLatin1String("FUNCTION"))
        sig.IsFunction = true;
    else if (kind == QLatin1String("CONSTRUCTOR"))
        sig.IsConstructor = true;
    else if (kind != QLatin1String("PROCEDURE"))
        fail(QStringLiteral("'function' or 'procedure' expected"));
    ++i;
    if (at().kind != Tok::Ident)
        fail(QStringLiteral("name expected"));
    sig.Name = at().text;
    ++i;
    auto typeText = [&]() {
        QStringList parts;
        while (at().kind == Tok::Ident)
            parts << at().text, ++i;
        if (parts.isEmpty())
            fail(QStringLiteral("type expected"));
        return parts.join(QLatin1Char(' '));
    };
    if (isSym("(")) {
        ++i;
        while (!isSym(")")) {
            TfsParam::Mode mode = TfsParam::Value;
            if (at().kind == Tok::Ident) {
                if (at().upper == QLatin1String("CONST"))
                    mode = TfsParam::Const, ++i;
                else if (at().upper == QLatin1String("VAR"))
                    mode = TfsParam::Var, ++i;
                else if (at().upper == QLatin1String("OUT"))
                    mode = TfsParam::Out, ++i;
            }
            QStringList names;
            for (;;) {
                if (at().kind != Tok::Ident)
                    fail(QStringLiteral("parameter name expected"));
                names << at().text;
                ++i;
                if (!isSym(","))
                    break;
                ++i;
            }
            QString type;
            if (isSym(":")) {
                ++i;
                type = typeText();
            }
            bool hasDefault = false;
            Variant def;
            if (isSym("=")) {
                ++i;
                hasDefault = true;
                bool negative = false;
                if (isSym("-"))
                    negative = true, ++i;
                const Token& v = at();
                if (v.kind == Tok::Int)
                    def = negative ? Variant(-v.ival) : Variant(v.ival);
                else if (v.kind == Tok::Float)
                    def = Variant(negative ? -v.fval : v.fval);
                else if (v.kind == Tok::Str)
                    def = Variant(v.text);
                else if (v.kind == Tok::Ident && v.upper == QLatin1String("TRUE"))
                    def = Variant(true);
                else if (v.kind == Tok::Ident && v.upper == QLatin1String("FALSE"))
                    def = Variant(false);
                else if (v.kind == Tok::Ident && v.upper == QLatin1String("NIL"))
                    def = Variant(static_cast<IUnknown*>(nullptr));
                else
                    fail(QStringLiteral("default value expected"));
                if (def.VarType() == varInt64 && def.ToInt64() >= INT32_MIN && def.ToInt64() <= INT32_MAX)
                    def = Variant(int(def.ToInt64()));
                ++i;
            }
            for (const QString& n : names)
                sig.Params.push_back(TfsParam{n, type, mode, hasDefault, def});
            if (isSym(";")) {
                ++i;
                continue;
            }
            if (!isSym(")"))
                fail(QStringLiteral("')' expected"));
        }
        ++i;
    }
    if (isSym(":")) {
        ++i;
        sig.ResultType = typeText();
        if (!sig.IsFunction)
            fail(QStringLiteral("a procedure has no result"));
    } else if (sig.IsFunction) {
        fail(QStringLiteral("result type expected"));
    }
    if (isSym(";"))
        ++i;
    if (at().kind != Tok::End)
        fail(QStringLiteral("unexpected '%1'").arg(at().text));
    return sig;
}

QString TfsClassMember::Syntax() const
{
    switch (MemberKind) {
    case Property: return QStringLiteral("property %1: %2").arg(Name, TypeName);
    case IndexedProperty: {
        QStringList ps;
        for (const TfsParam& p : Signature.Params)
            ps << QStringLiteral("%1: %2").arg(p.Name, p.TypeName);
        return QStringLiteral("property %1[%2]: %3").arg(Name, ps.join(QStringLiteral("; ")), TypeName);
    }
    default: return Signature.Syntax;
    }
}

// ---- Classes

TfsClass::TfsClass(TfsScript* owner, const QString& name, const QString& ancestorName)
    : owner_(owner), name_(name), ancestorName_(ancestorName)
{
}

TfsClass::~TfsClass() = default;

TfsClass* TfsClass::Ancestor() const
{
    if (ancestor_ || ancestorSettled_)
        return ancestor_;
    if (ancestorName_.isEmpty() || ancestorName_.compare(name_, Qt::CaseInsensitive) == 0)
        return nullptr;
    ancestor_ = owner_->FindClass(ancestorName_);  // classes stay registered, so a found one is kept
    return ancestor_;
}

bool TfsClass::InheritsFrom(const QString& className) const
{
    int guard = 0;
    for (const TfsClass* c = this; c && guard < 64; c = c->Ancestor(), ++guard)
        if (c->name_.compare(className, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void TfsClass::ResolveAncestors()
{
    int guard = 0;
    for (TfsClass* c = this; c && guard < 64; ++guard) {
        TfsClass* a = c->Ancestor();
        c->ancestorSettled_ = true;
        c = a;
    }
}

TfsClassMember* TfsClass::AddProperty(const QString& name, const QString& typeName, bool readOnly)
{
    auto m = std::make_unique<TfsClassMember>();
    m->MemberKind = TfsClassMember::Property;
    m->Name = name.trimmed();
    m->UpperName = m->Name.toUpper();
    m->TypeName = typeName.trimmed();
    m->ReadOnly = readOnly;
    TfsClassMember* r = m.get();
    byName_.insert(r->UpperName, r);
    members_.push_back(std::move(m));
    return r;
}

TfsClassMember* TfsClass::AddIndexProperty(const QString& name, const QString& indexParams, const QString& typeName,
                                           bool readOnly)
{
    TfsClassMember* m = AddProperty(name, typeName, readOnly);
    m->MemberKind = TfsClassMember::IndexedProperty;
    m->Signature = TfsSignature::Parse(QStringLiteral("function %1(%2): %3").arg(m->Name, indexParams, typeName));
    return m;
}

void TfsClass::AddDefaultProperty(const QString& name, const QString& indexParams, const QString& typeName,
                                  bool readOnly)
{
    default_ = AddIndexProperty(name, indexParams, typeName, readOnly);
}

TfsClassMember* TfsClass::AddMethod(const QString& syntax, TfsClassCallMethod handler)
{
    auto m = std::make_unique<TfsClassMember>();
    m->Signature = TfsSignature::Parse(syntax);
    m->MemberKind = m->Signature.IsConstructor ? TfsClassMember::Constructor : TfsClassMember::Method;
    m->Name = m->Signature.Name;
    m->UpperName = m->Name.toUpper();
    m->TypeName = m->Signature.ResultType;
    m->Handler = std::move(handler);
    TfsClassMember* r = m.get();
    byName_.insert(r->UpperName, r);
    members_.push_back(std::move(m));
    return r;
}

TfsClassMember* TfsClass::AddConstructor(const QString& syntax, TfsClassCallMethod handler)
{
    TfsClassMember* m = AddMethod(syntax, std::move(handler));
    m->MemberKind = TfsClassMember::Constructor;
    return m;
}

TfsClassMember* TfsClass::FindMember(const QString& name) const
{
    const QString u = name.toUpper();
    int guard = 0;
    for (const TfsClass* c = this; c && guard < 64; c = c->Ancestor(), ++guard)
        if (TfsClassMember* m = c->byName_.value(u, nullptr))
            return m;
    return nullptr;
}

TfsClassMember* TfsClass::DefaultProperty() const
{
    int guard = 0;
    for (const TfsClass* c = this; c && guard < 64; c = c->Ancestor(), ++guard)
        if (c->default_)
            return c->default_;
    return nullptr;
}

namespace {

template <class F>
const F* findHandler(TfsClass* cls, F TfsClass::*field)
{
    int guard = 0;
    for (TfsClass* c = cls; c && guard < 64; c = c->Ancestor(), ++guard)
        if (c->*field)
            return &(c->*field);
    return nullptr;
}

IPtr<IObjectRTTI> rttiOf(IUnknown* instance)
{
    return IPtr<IUnknown>(instance).query<IObjectRTTI>();
}

}  // namespace

Variant TfsClass::GetProp(IUnknown* instance, const QString& upperName)
{
    if (const TfsClassGetProp* h = findHandler(this, &TfsClass::OnGetProp))
        return (*h)(instance, this, upperName);
    IPtr<IObjectRTTI> r = rttiOf(instance);
    if (!r)
        return {};
    return r->GetProp(ObjRef(instance, false), name_, upperName);
}

void TfsClass::SetProp(IUnknown* instance, const QString& upperName, const Variant& value)
{
    if (const TfsClassSetProp* h = findHandler(this, &TfsClass::OnSetProp)) {
        (*h)(instance, this, upperName, value);
        return;
    }
    IPtr<IObjectRTTI> r = rttiOf(instance);
    if (r)
        r->SetProp(ObjRef(instance, false), name_, upperName, value);
}

Variant TfsClass::CallMethod(IUnknown* instance, const QString& upperName, Variant& params, TfsClassMember* member)
{
    if (member && member->Handler)
        return member->Handler(instance, this, upperName, params);
    if (const TfsClassCallMethod* h = findHandler(this, &TfsClass::OnCallMethod))
        return (*h)(instance, this, upperName, params);
    if (!instance) {
        int guard = 0;
        for (TfsClass* c = this; c && guard < 64; c = c->Ancestor(), ++guard) {
            if (c->Binding) {
                if (IObjectRTTI* b = c->Binding())
                    return b->CallMethod(nullptr, name_, upperName, params);
            }
        }
        fs::runError(QStringLiteral("Class '%1' cannot create objects").arg(name_));
    }
    IPtr<IObjectRTTI> r = rttiOf(instance);
    if (!r)
        return {};
    return r->CallMethod(ObjRef(instance, false), name_, upperName, params);
}

// ---- The script object's run-time state

struct TfsScript::Impl {
    Runtime rt;
    Ctx ctx;
    std::vector<Variant> globals;
    TfsProgram* bound = nullptr;
    QSet<QString> breakpoints;  // "UNIT:line", unit upper-cased
    int curLine = 0;
    int curCol = 0;
    QString curUnit;
    std::vector<std::unique_ptr<TfsScript>> evaluators;
};

namespace fs {

void reportLine(TfsScript* script, const Pos& p)
{
    TfsScript::Impl* impl = script->impl();
    impl->curLine = p.line;
    impl->curCol = p.col;
    TfsProgram* prog = impl->bound;
    impl->curUnit = prog && size_t(p.unit) < prog->units.size() ? prog->units[size_t(p.unit)] : QString();
    if (script->OnRunLine)
        script->OnRunLine(script, impl->curUnit, p.line, p.col);
    if (!impl->breakpoints.isEmpty() && script->OnBreakpoint &&
        impl->breakpoints.contains(impl->curUnit.toUpper() + QLatin1Char(':') + QString::number(p.line)))
        script->OnBreakpoint(script, impl->curUnit, p.line);
}

}  // namespace fs

// Marks a script as running for the length of a call and restores the run-time state afterwards.
struct RunScope {
    DepthGuard depth{10};  // a nested run costs more stack than a call
    TfsScript* s;
    explicit RunScope(TfsScript* script) : s(script)
    {
        TfsScript::Impl* impl = s->impl();
        if (s->running_++ == 0) {
            s->terminated_.store(false, std::memory_order_relaxed);
            Runtime& rt = impl->rt;
            rt.script = s;
            rt.terminated = &s->terminated_;
            // A nested script stops with the script that runs it.
            for (TfsScript* p = s->Parent(); p; p = p->Parent())
                if (p->IsRunning()) {
                    rt.terminated = p->impl()->rt.terminated;
                    break;
                }
            rt.cancelOwner = nullptr;
            for (TfsScript* p = s; p; p = p->Parent())
                if (p->OnCancelCheck) {
                    rt.cancelOwner = p;
                    break;
                }
            rt.debug = bool(s->OnRunLine) || (!impl->breakpoints.isEmpty() && s->OnBreakpoint);
            rt.errPosSet = false;
        }
    }
    ~RunScope() { --s->running_; }
};

TfsScript::TfsScript(TfsScript* parent) : parent_(parent), impl_(std::make_unique<Impl>()) {}

TfsScript::~TfsScript() = default;

void TfsScript::SetText(const QString& text)
{
    Lines = text.split(QLatin1Char('\n'));
    for (QString& l : Lines)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
}

// ---- Registration

namespace {

TfsItem* addItem(std::vector<std::shared_ptr<TfsItem>>& items, QHash<QString, TfsItem*>& byName,
                 std::shared_ptr<TfsItem> item)
{
    const QString u = item->Name.toUpper();
    if (TfsItem* old = byName.value(u, nullptr)) {
        // A later registration of the same name replaces the earlier one.
        for (auto it = items.begin(); it != items.end(); ++it)
            if (it->get() == old) {
                items.erase(it);
                break;
            }
    }
    TfsItem* r = item.get();
    byName.insert(u, r);
    items.push_back(std::move(item));
    return r;
}

}  // namespace

TfsClass* TfsScript::AddClass(const QString& name, const QString& ancestorName)
{
    if (FindLocal(name))
        return nullptr;
    return AddClass(std::make_shared<TfsClass>(this, name, ancestorName));
}

TfsClass* TfsScript::AddClass(std::shared_ptr<TfsClass> cls)
{
    if (!cls || FindLocal(cls->Name()))
        return nullptr;
    auto item = std::make_unique<TfsItem>();
    item->Kind = TfsItemKind::Class;
    item->Name = cls->Name();
    item->TypeName = cls->Name();
    item->Class = cls.get();
    classes_.push_back(cls);
    addItem(items_, byName_, std::move(item));
    return cls.get();
}

TfsItem* TfsScript::AddMethod(const QString& syntax, TfsCallMethod handler, const QString& category,
                              const QString& description)
{
    auto item = std::make_unique<TfsItem>();
    item->Kind = TfsItemKind::Function;
    item->Signature = TfsSignature::Parse(syntax);
    item->Name = item->Signature.Name;
    item->TypeName = item->Signature.ResultType;
    item->Handler = std::move(handler);
    item->Category = category;
    item->Description = description;
    return addItem(items_, byName_, std::move(item));
}

TfsItem* TfsScript::AddConst(const QString& name, const QString& typeName, const Variant& value)
{
    auto item = std::make_unique<TfsItem>();
    item->Kind = TfsItemKind::Constant;
    item->Name = name;
    item->TypeName = typeName;
    item->ReadOnly = true;
    const TypeRef t = resolveTypeName(this, typeName);
    if (t->kind != TK::Variant && t->kind != TK::Class && t->kind != TK::Array)
        coerceInto(t->kind, value, item->Value);
    else
        item->Value = value;
    return addItem(items_, byName_, std::move(item));
}

TfsItem* TfsScript::AddVariable(const QString& name, const QString& typeName, const Variant& value)
{
    auto item = std::make_unique<TfsItem>();
    item->Kind = TfsItemKind::Variable;
    item->Name = name;
    item->TypeName = typeName;
    item->Value = value;
    return addItem(items_, byName_, std::move(item));
}

TfsItem* TfsScript::AddObject(const QString& name, const Variant& intf, const QString& className)
{
    return AddVariable(name, className, intf);
}

TfsItem* TfsScript::AddEnum(const QString& typeName, const QString& names)
{
    auto item = std::make_unique<TfsItem>();
    item->Kind = TfsItemKind::EnumType;
    item->Name = typeName;
    item->TypeName = typeName;
    for (const QString& n : names.split(QLatin1Char(','), Qt::SkipEmptyParts))
        item->EnumValues << n.trimmed();
    const QStringList values = item->EnumValues;
    TfsItem* r = addItem(items_, byName_, std::move(item));
    for (int i = 0; i < values.size(); ++i) {
        auto c = std::make_unique<TfsItem>();
        c->Kind = TfsItemKind::EnumConstant;
        c->Name = values[i];
        c->TypeName = typeName;
        c->Value = Variant(i);
        c->ReadOnly = true;
        addItem(items_, byName_, std::move(c));
    }
    return r;
}

TfsItem* TfsScript::AddType(const QString& typeName, const QString& baseTypeName)
{
    auto item = std::make_unique<TfsItem>();
    item->Kind = TfsItemKind::TypeAlias;
    item->Name = typeName;
    item->TypeName = baseTypeName;
    return addItem(items_, byName_, std::move(item));
}

TfsItem* TfsScript::FindLocal(const QString& name) const
{
    return byName_.value(name.toUpper(), nullptr);
}

TfsItem* TfsScript::Find(const QString& name) const
{
    const QString u = name.toUpper();
    int guard = 0;
    for (const TfsScript* s = this; s && guard < 256; s = s->parent_, ++guard)
        if (TfsItem* item = s->byName_.value(u, nullptr))
            return item;
    return nullptr;
}

TfsClass* TfsScript::FindClass(const QString& name) const
{
    TfsItem* item = Find(name);
    return item && item->Kind == TfsItemKind::Class ? item->Class : nullptr;
}

void TfsScript::RemoveItem(const QString& name)
{
    const QString u = name.toUpper();
    TfsItem* item = byName_.take(u);
    if (!item)
        return;
    for (auto it = items_.begin(); it != items_.end(); ++it)
        if (it->get() == item) {
            items_.erase(it);
            break;
        }
}

void TfsScript::ClearItems()
{
    byName_.clear();
    items_.clear();
}

// ---- Compile and run

bool TfsScript::Compile()
{
    ErrorMsg.clear();
    ErrorPos.clear();
    ErrorUnit.clear();
    program_.reset();
    impl_->bound = nullptr;
    try {
        program_ = compileProgram(this, Text(), false);
        return true;
    } catch (const EfsError& e) {
        ErrorMsg = e.Message();
        ErrorPos = e.Pos();
        ErrorUnit = e.UnitName();
        return false;
    } catch (const Exception& e) {
        // A host registration that the compiler asked about failed.
        ErrorMsg = e.Message();
        ErrorPos = QStringLiteral("1:1");
        return false;
    }
}

void TfsScript::SetProgram(std::shared_ptr<TfsProgram> program)
{
    program_ = std::move(program);
    impl_->bound = nullptr;
    ErrorMsg.clear();
    ErrorPos.clear();
    ErrorUnit.clear();
}

void TfsScript::ClearProgram()
{
    program_.reset();
    impl_->bound = nullptr;
    impl_->globals.clear();
}

void TfsScript::bindProgram()
{
    Impl& im = *impl_;
    TfsProgram* prog = program_.get();
    im.globals.clear();
    im.globals.resize(prog->globals.size());
    for (const auto& g : prog->globals)
        im.globals[size_t(g.slot)] = defaultValue(g.type);
    im.ctx.script = this;
    im.ctx.prog = prog;
    im.ctx.globals = im.globals.data();
    im.ctx.imports.assign(prog->imports.size(), nullptr);
    for (size_t i = 0; i < prog->imports.size(); ++i) {
        const QString& name = prog->imports[i].name;
        Variant* found = nullptr;
        int guard = 0;
        for (TfsScript* s = this; s && !found && guard < 256; s = s->parent_, ++guard) {
            if (TfsItem* item = s->byName_.value(name, nullptr)) {
                if (item->Kind == TfsItemKind::Variable)
                    found = &item->Value;
                break;
            }
            if (s != this && s->program_ && s->program_->globalByName.contains(name)) {
                if (s->impl_->bound != s->program_.get()) {
                    s->bindProgram();
                    s->impl_->bound = s->program_.get();
                }
                found = &s->impl_->globals[size_t(s->program_->globalByName.value(name))];
            }
        }
        if (!found)
            throw EfsError(QStringLiteral("Undeclared identifier: '%1'").arg(name), QString(), 0, 0);
        im.ctx.imports[i] = found;
    }
    im.ctx.foreign.assign(prog->foreignProgs.size(), nullptr);
    for (size_t i = 0; i < prog->foreignProgs.size(); ++i) {
        int guard = 0;
        for (TfsScript* s = parent_; s && guard < 256; s = s->parent_, ++guard)
            if (s->program_.get() == prog->foreignProgs[i]) {
                if (s->impl_->bound != s->program_.get()) {
                    s->bindProgram();
                    s->impl_->bound = s->program_.get();
                }
                im.ctx.foreign[i] = &s->impl_->ctx;
                break;
            }
        if (!im.ctx.foreign[i])
            throw EfsError(QStringLiteral("The script that declares a called routine is gone"), QString(), 0, 0);
    }
    im.bound = prog;
}

namespace {

struct MainFrame {
    Runtime& rt;
    Variant* regs;
    int n;
    Runtime::Mark mark;
    MainFrame(Runtime& r, int size) : rt(r), n(size) { regs = rt.alloc(n, mark); }
    ~MainFrame() { rt.release(regs, n, mark); }
};

}  // namespace

void TfsScript::Execute()
{
    if (!program_)
        throw Exception(QStringLiteral("The script is not compiled"));
    // Running again from inside itself would reset the variables its frames are using.
    if (running_ > 0)
        throw Exception(QStringLiteral("The script is already running"));
    RunScope scope(this);
    Impl& im = *impl_;
    RunErrorMsg.clear();
    RunErrorPos.clear();
    RunErrorUnit.clear();
    try {
        bindProgram();
        MainFrame mf(im.rt, program_->main->frameSize);
        Frame f{mf.regs, &im.ctx, &im.rt};
        for (const StmtPtr& s : program_->initBlocks)
            if (s->exec(f) == Flow::Exit)
                break;
        program_->main->body->exec(f);
    } catch (const std::exception& e) {
        const Exception* fx = dynamic_cast<const Exception*>(&e);
        RunErrorMsg = fx ? fx->Message() : QString::fromUtf8(e.what());
        if (im.rt.errPosSet) {
            RunErrorPos = QStringLiteral("%1:%2").arg(im.rt.errPos.line).arg(im.rt.errPos.col);
            if (size_t(im.rt.errPos.unit) < program_->units.size())
                RunErrorUnit = program_->units[size_t(im.rt.errPos.unit)];
        }
        if (OnRunError && !dynamic_cast<const TerminatedSignal*>(&e))
            OnRunError(this, RunErrorPos);
        throw;
    }
}

bool TfsScript::Run()
{
    if (!Compile())
        return false;
    Execute();
    return true;
}

Variant TfsScript::Evaluate(const QString& expression)
{
    // The expression is compiled as a child of this script, so it sees this script's variables and routines.
    auto child = std::make_unique<TfsScript>(this);
    child->program_ = compileProgram(child.get(), expression, true);
    if (program_ && impl_->bound != program_.get()) {
        bindProgram();
    }
    RunScope scope(child.get());
    Impl& im = *child->impl_;
    child->bindProgram();
    MainFrame mf(im.rt, child->program_->main->frameSize);
    Frame f{mf.regs, &im.ctx, &im.rt};
    child->program_->main->body->exec(f);
    return mf.regs[0];
}

Variant TfsScript::CallFunction(const QString& name, const Variant& args)
{
    if (!program_)
        throw Exception(QStringLiteral("The script is not compiled"));
    FuncDef* fn = program_->funcByName.value(name.toUpper(), nullptr);
    if (!fn)
        throw Exception(QStringLiteral("Undeclared identifier: '%1'").arg(name));
    std::vector<Variant> values;
    if (args.IsArray()) {
        for (int i = args.ArrayLowBound(); i <= args.ArrayHighBound(); ++i)
            values.push_back(args.At(i));
    } else if (!args.IsEmpty()) {
        values.push_back(args);
    }
    RunScope scope(this);
    if (impl_->bound != program_.get())
        bindProgram();
    return invokeFunction(fn, &impl_->ctx, &impl_->rt, values.data(), int(values.size()));
}

void TfsScript::AddBreakpoint(const QString& unitName, int line)
{
    impl_->breakpoints.insert(unitName.toUpper() + QLatin1Char(':') + QString::number(line));
}

void TfsScript::ClearBreakpoints()
{
    impl_->breakpoints.clear();
}

int TfsScript::CurrentLine() const
{
    return impl_->curLine;
}

int TfsScript::CurrentColumn() const
{
    return impl_->curCol;
}

QString TfsScript::CurrentUnit() const
{
    return impl_->curUnit;
}

std::vector<TfsScript::Declaration> TfsScript::ProgramDeclarations() const
{
    std::vector<Declaration> out;
    if (!program_)
        return out;
    for (const auto& f : program_->funcs)
        if (f.get() != program_->main)
            out.push_back({TfsItemKind::Function, f->name, typeName(f->result), f->syntax});
    for (const auto& g : program_->globals)
        out.push_back({TfsItemKind::Variable, g.name, typeName(g.type),
                       QStringLiteral("var %1:%2").arg(g.name, typeName(g.type))});
    for (auto it = program_->types.constBegin(); it != program_->types.constEnd(); ++it) {
        const TypeRef& t = it.value();
        if (t->kind == TK::Enum)
            out.push_back({TfsItemKind::EnumType, t->name, t->name,
                           QStringLiteral("type %1 = (%2)").arg(t->name, t->enumNames.join(QStringLiteral(", ")))});
        else
            out.push_back({TfsItemKind::TypeAlias, it.key(), t->name, QString()});
    }
    return out;
}

// ---- The global unit and its modules

namespace {

struct ModuleEntry {
    QString name;
    TfsRTTIModuleFactory factory;
    std::unique_ptr<TfsRTTIModule> instance;
};

struct GlobalState {
    std::recursive_mutex lock;
    std::unique_ptr<TfsScript> unit;
    std::vector<ModuleEntry> modules;
    ~GlobalState()
    {
        for (auto it = modules.rbegin(); it != modules.rend(); ++it)
            it->instance.reset();
    }
};

GlobalState& globalState()
{
    static GlobalState state;
    return state;
}

}  // namespace

TfsScript* TfsScript::GlobalUnit()
{
    GlobalState& g = globalState();
    std::lock_guard lock(g.lock);
    if (!g.unit) {
        g.unit = std::make_unique<TfsScript>(nullptr);
        g.unit->Name = QStringLiteral("GlobalUnit");
        g.unit->ExtendedCharset = true;
        registerSystemClasses(g.unit.get());
        for (ModuleEntry& m : g.modules)
            if (!m.instance)
                m.instance = m.factory(g.unit.get());
    }
    return g.unit.get();
}

void fsRegisterRTTIModule(const QString& name, TfsRTTIModuleFactory factory)
{
    GlobalState& g = globalState();
    std::lock_guard lock(g.lock);
    for (const ModuleEntry& m : g.modules)
        if (m.name == name)
            return;
    g.modules.push_back({name, std::move(factory), nullptr});
    if (g.unit)
        g.modules.back().instance = g.modules.back().factory(g.unit.get());
}

void fsUnregisterRTTIModule(const QString& name)
{
    GlobalState& g = globalState();
    std::lock_guard lock(g.lock);
    for (auto it = g.modules.begin(); it != g.modules.end(); ++it)
        if (it->name == name) {
            g.modules.erase(it);
            return;
        }
}

QStringList fsRTTIModuleNames()
{
    GlobalState& g = globalState();
    std::lock_guard lock(g.lock);
    QStringList names;
    for (const ModuleEntry& m : g.modules)
        names << m.name;
    return names;
}
