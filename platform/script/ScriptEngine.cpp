#include "ScriptEngine.h"

#include "ScriptExec.h"
#include "ScriptLexer.h"
#include "ObjectRTTI.h"

#include <mutex>

using namespace scr;

// ---- Errors

EScriptError::EScriptError(const QString& message, const QString& unitName, int line, int column)
    : Exception(message), unit_(unitName), line_(line), column_(column)
{
}

EScriptError::~EScriptError() = default;

QString EScriptError::Pos() const
{
    return QStringLiteral("%1:%2").arg(line_).arg(column_);
}

TScriptItem::~TScriptItem() = default;
TScriptModule::~TScriptModule() = default;

// ---- Declarations parsed from headings

int TScriptSignature::RequiredCount() const
{
    int n = 0;
    for (const TScriptParam& p : Params)
        if (!p.HasDefault)
            ++n;
    return n;
}

TScriptSignature TScriptSignature::Parse(const QString& syntax)
{
    TScriptSignature sig;
    sig.Syntax = syntax.trimmed();
    std::vector<Token> t;
    try {
        t = tokenize(syntax, true);
    } catch (const LexError& e) {
        throw EScriptError(e.message, QString(), e.line, e.col);
    }
    size_t i = 0;
    auto at = [&]() -> const Token& { return t[std::min(i, t.size() - 1)]; };
    auto fail = [&](const QString& what) {
        throw EScriptError(QStringLiteral("Invalid declaration \"%1\": %2").arg(syntax, what), QString(), at().line,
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
            TScriptParam::Mode mode = TScriptParam::Value;
            if (at().kind == Tok::Ident) {
                if (at().upper == QLatin1String("CONST"))
                    mode = TScriptParam::Const, ++i;
                else if (at().upper == QLatin1String("VAR"))
                    mode = TScriptParam::Var, ++i;
                else if (at().upper == QLatin1String("OUT"))
                    mode = TScriptParam::Out, ++i;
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
                sig.Params.push_back(TScriptParam{n, type, mode, hasDefault, def});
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

QString TScriptMember::Syntax() const
{
    switch (MemberKind) {
    case Property: return QStringLiteral("property %1: %2").arg(Name, TypeName);
    case IndexedProperty: {
        QStringList ps;
        for (const TScriptParam& p : Signature.Params)
            ps << QStringLiteral("%1: %2").arg(p.Name, p.TypeName);
        return QStringLiteral("property %1[%2]: %3").arg(Name, ps.join(QStringLiteral("; ")), TypeName);
    }
    default: return Signature.Syntax;
    }
}

// ---- Classes

TScriptClass::TScriptClass(TScript* owner, const QString& name, const QString& ancestorName)
    : owner_(owner), name_(name), ancestorName_(ancestorName)
{
}

TScriptClass::~TScriptClass() = default;

TScriptClass* TScriptClass::lookUpAncestor() const
{
    if (ancestorName_.isEmpty() || ancestorName_.compare(name_, Qt::CaseInsensitive) == 0)
        return nullptr;
    ancestor_ = owner_->FindClass(ancestorName_);  // classes stay registered, so a found one is kept
    return ancestor_;
}

bool TScriptClass::InheritsFrom(const QString& className) const
{
    int guard = 0;
    for (const TScriptClass* c = this; c && guard < 64; c = c->Ancestor(), ++guard)
        if (c->name_.compare(className, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void TScriptClass::ResolveAncestors()
{
    int guard = 0;
    for (TScriptClass* c = this; c && guard < 64; ++guard) {
        TScriptClass* a = c->Ancestor();
        c->ancestorSettled_ = true;
        c = a;
    }
}

TScriptMember* TScriptClass::AddProperty(const QString& name, const QString& typeName, bool readOnly)
{
    auto m = std::make_unique<TScriptMember>();
    m->MemberKind = TScriptMember::Property;
    m->Name = name.trimmed();
    m->UpperName = m->Name.toUpper();
    m->TypeName = typeName.trimmed();
    m->ReadOnly = readOnly;
    TScriptMember* r = m.get();
    byName_.insert(r->UpperName, r);
    members_.push_back(std::move(m));
    return r;
}

TScriptMember* TScriptClass::AddIndexProperty(const QString& name, const QString& indexParams, const QString& typeName,
                                           bool readOnly)
{
    TScriptMember* m = AddProperty(name, typeName, readOnly);
    m->MemberKind = TScriptMember::IndexedProperty;
    m->Signature = TScriptSignature::Parse(QStringLiteral("function %1(%2): %3").arg(m->Name, indexParams, typeName));
    return m;
}

void TScriptClass::AddDefaultProperty(const QString& name, const QString& indexParams, const QString& typeName,
                                  bool readOnly)
{
    default_ = AddIndexProperty(name, indexParams, typeName, readOnly);
}

TScriptMember* TScriptClass::AddMethod(const QString& syntax, TScriptClassCallMethod handler)
{
    auto m = std::make_unique<TScriptMember>();
    m->Signature = TScriptSignature::Parse(syntax);
    m->MemberKind = m->Signature.IsConstructor ? TScriptMember::Constructor : TScriptMember::Method;
    m->Name = m->Signature.Name;
    m->UpperName = m->Name.toUpper();
    m->TypeName = m->Signature.ResultType;
    m->Handler = std::move(handler);
    TScriptMember* r = m.get();
    byName_.insert(r->UpperName, r);
    members_.push_back(std::move(m));
    return r;
}

TScriptMember* TScriptClass::AddConstructor(const QString& syntax, TScriptClassCallMethod handler)
{
    TScriptMember* m = AddMethod(syntax, std::move(handler));
    m->MemberKind = TScriptMember::Constructor;
    return m;
}

TScriptMember* TScriptClass::FindMember(const QString& name) const
{
    const QString u = name.toUpper();
    int guard = 0;
    for (const TScriptClass* c = this; c && guard < 64; c = c->Ancestor(), ++guard)
        if (TScriptMember* m = c->byName_.value(u, nullptr))
            return m;
    return nullptr;
}

TScriptMember* TScriptClass::DefaultProperty() const
{
    int guard = 0;
    for (const TScriptClass* c = this; c && guard < 64; c = c->Ancestor(), ++guard)
        if (c->default_)
            return c->default_;
    return nullptr;
}

namespace {

template <class F>
const F* findHandler(TScriptClass* cls, F TScriptClass::*field)
{
    int guard = 0;
    for (TScriptClass* c = cls; c && guard < 64; c = c->Ancestor(), ++guard)
        if (c->*field)
            return &(c->*field);
    return nullptr;
}

}  // namespace

Variant TScriptClass::GetProp(IUnknown* instance, const QString& upperName)
{
    if (const TScriptGetProp* h = findHandler(this, &TScriptClass::OnGetProp))
        return (*h)(instance, this, upperName);
    const ObjectBinding b = BindingOf(instance);
    if (!b.rtti)
        return {};
    return b.rtti->GetProp(b.instance, name_, upperName);
}

void TScriptClass::SetProp(IUnknown* instance, const QString& upperName, const Variant& value)
{
    if (const TScriptSetProp* h = findHandler(this, &TScriptClass::OnSetProp)) {
        (*h)(instance, this, upperName, value);
        return;
    }
    const ObjectBinding b = BindingOf(instance);
    if (b.rtti)
        b.rtti->SetProp(b.instance, name_, upperName, value);
}

Variant TScriptClass::CallMethod(IUnknown* instance, const QString& upperName, Variant& params, TScriptMember* member)
{
    if (member && member->Handler)
        return member->Handler(instance, this, upperName, params);
    if (const TScriptClassCallMethod* h = findHandler(this, &TScriptClass::OnCallMethod))
        return (*h)(instance, this, upperName, params);
    if (!instance) {
        int guard = 0;
        for (TScriptClass* c = this; c && guard < 64; c = c->Ancestor(), ++guard) {
            if (c->Binding) {
                if (IObjectRTTI* b = c->Binding())
                    return b->CallMethod(nullptr, name_, upperName, params);
            }
        }
        scr::runError(QStringLiteral("Class '%1' cannot create objects").arg(name_));
    }
    const ObjectBinding b = BindingOf(instance);
    if (!b.rtti)
        return {};
    return b.rtti->CallMethod(b.instance, name_, upperName, params);
}

// ---- The script object's run-time state

struct TScript::Impl {
    Runtime rt;
    Ctx ctx;
    std::vector<Variant> globals;
    TScriptProgram* bound = nullptr;
    QSet<QString> breakpoints;  // "UNIT:line", unit upper-cased
    int curLine = 0;
    int curCol = 0;
    QString curUnit;
    std::vector<std::unique_ptr<TScript>> evaluators;
};

namespace scr {

void reportLine(TScript* script, const Pos& p)
{
    TScript::Impl* impl = script->impl();
    impl->curLine = p.line;
    impl->curCol = p.col;
    TScriptProgram* prog = impl->bound;
    impl->curUnit = prog && size_t(p.unit) < prog->units.size() ? prog->units[size_t(p.unit)] : QString();
    if (script->OnRunLine)
        script->OnRunLine(script, impl->curUnit, p.line, p.col);
    if (!impl->breakpoints.isEmpty() && script->OnBreakpoint &&
        impl->breakpoints.contains(impl->curUnit.toUpper() + QLatin1Char(':') + QString::number(p.line)))
        script->OnBreakpoint(script, impl->curUnit, p.line);
}

}  // namespace scr

// Marks a script as running for the length of a call and restores the run-time state afterwards.
struct RunScope {
    DepthGuard depth{10};  // a nested run costs more stack than a call
    TScript* s;
    explicit RunScope(TScript* script) : s(script)
    {
        TScript::Impl* impl = s->impl();
        if (s->running_++ == 0) {
            s->terminated_.store(false, std::memory_order_relaxed);
            Runtime& rt = impl->rt;
            rt.script = s;
            rt.terminated = &s->terminated_;
            // A nested script stops with the script that runs it.
            for (TScript* p = s->Parent(); p; p = p->Parent())
                if (p->IsRunning()) {
                    rt.terminated = p->impl()->rt.terminated;
                    break;
                }
            rt.cancelOwner = nullptr;
            for (TScript* p = s; p; p = p->Parent())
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

TScript::TScript(TScript* parent) : parent_(parent), impl_(std::make_unique<Impl>()) {}

TScript::~TScript() = default;

void TScript::SetText(const QString& text)
{
    Lines = text.split(QLatin1Char('\n'));
    for (QString& l : Lines)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
}

// ---- Registration

namespace {

TScriptItem* addItem(std::vector<std::shared_ptr<TScriptItem>>& items, QHash<QString, TScriptItem*>& byName,
                 std::shared_ptr<TScriptItem> item)
{
    const QString u = item->Name.toUpper();
    if (TScriptItem* old = byName.value(u, nullptr)) {
        // A later registration of the same name replaces the earlier one.
        for (auto it = items.begin(); it != items.end(); ++it)
            if (it->get() == old) {
                items.erase(it);
                break;
            }
    }
    TScriptItem* r = item.get();
    byName.insert(u, r);
    items.push_back(std::move(item));
    return r;
}

}  // namespace

TScriptClass* TScript::AddClass(const QString& name, const QString& ancestorName)
{
    if (FindLocal(name))
        return nullptr;
    return AddClass(std::make_shared<TScriptClass>(this, name, ancestorName));
}

TScriptClass* TScript::AddClass(std::shared_ptr<TScriptClass> cls)
{
    if (!cls || FindLocal(cls->Name()))
        return nullptr;
    auto item = std::make_unique<TScriptItem>();
    item->Kind = TScriptItemKind::Class;
    item->Name = cls->Name();
    item->TypeName = cls->Name();
    item->Class = cls.get();
    classes_.push_back(cls);
    addItem(items_, byName_, std::move(item));
    return cls.get();
}

TScriptItem* TScript::AddMethod(const QString& syntax, TScriptCallMethod handler, const QString& category,
                              const QString& description)
{
    auto item = std::make_unique<TScriptItem>();
    item->Kind = TScriptItemKind::Function;
    item->Signature = TScriptSignature::Parse(syntax);
    item->Name = item->Signature.Name;
    item->TypeName = item->Signature.ResultType;
    item->Handler = std::move(handler);
    item->Category = category;
    item->Description = description;
    return addItem(items_, byName_, std::move(item));
}

TScriptItem* TScript::AddConst(const QString& name, const QString& typeName, const Variant& value)
{
    auto item = std::make_unique<TScriptItem>();
    item->Kind = TScriptItemKind::Constant;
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

TScriptItem* TScript::AddVariable(const QString& name, const QString& typeName, const Variant& value)
{
    auto item = std::make_unique<TScriptItem>();
    item->Kind = TScriptItemKind::Variable;
    item->Name = name;
    item->TypeName = typeName;
    item->Value = value;
    return addItem(items_, byName_, std::move(item));
}

TScriptItem* TScript::AddObject(const QString& name, const Variant& intf, const QString& className)
{
    return AddVariable(name, className, intf);
}

TScriptItem* TScript::AddEnum(const QString& typeName, const QString& names)
{
    auto item = std::make_unique<TScriptItem>();
    item->Kind = TScriptItemKind::EnumType;
    item->Name = typeName;
    item->TypeName = typeName;
    for (const QString& n : names.split(QLatin1Char(','), Qt::SkipEmptyParts))
        item->EnumValues << n.trimmed();
    const QStringList values = item->EnumValues;
    TScriptItem* r = addItem(items_, byName_, std::move(item));
    for (int i = 0; i < values.size(); ++i) {
        auto c = std::make_unique<TScriptItem>();
        c->Kind = TScriptItemKind::EnumConstant;
        c->Name = values[i];
        c->TypeName = typeName;
        c->Value = Variant(i);
        c->ReadOnly = true;
        addItem(items_, byName_, std::move(c));
    }
    return r;
}

TScriptItem* TScript::AddType(const QString& typeName, const QString& baseTypeName)
{
    auto item = std::make_unique<TScriptItem>();
    item->Kind = TScriptItemKind::TypeAlias;
    item->Name = typeName;
    item->TypeName = baseTypeName;
    return addItem(items_, byName_, std::move(item));
}

TScriptItem* TScript::FindLocal(const QString& name) const
{
    return byName_.value(name.toUpper(), nullptr);
}

TScriptItem* TScript::Find(const QString& name) const
{
    const QString u = name.toUpper();
    int guard = 0;
    for (const TScript* s = this; s && guard < 256; s = s->parent_, ++guard)
        if (TScriptItem* item = s->byName_.value(u, nullptr))
            return item;
    return nullptr;
}

TScriptClass* TScript::FindClass(const QString& name) const
{
    TScriptItem* item = Find(name);
    return item && item->Kind == TScriptItemKind::Class ? item->Class : nullptr;
}

void TScript::RemoveItem(const QString& name)
{
    const QString u = name.toUpper();
    TScriptItem* item = byName_.take(u);
    if (!item)
        return;
    for (auto it = items_.begin(); it != items_.end(); ++it)
        if (it->get() == item) {
            items_.erase(it);
            break;
        }
}

void TScript::ClearItems()
{
    byName_.clear();
    items_.clear();
}

// ---- Compile and run

bool TScript::Compile()
{
    ErrorMsg.clear();
    ErrorPos.clear();
    ErrorUnit.clear();
    program_.reset();
    impl_->bound = nullptr;
    try {
        program_ = compileProgram(this, Text(), false);
        return true;
    } catch (const EScriptError& e) {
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

void TScript::SetProgram(std::shared_ptr<TScriptProgram> program)
{
    program_ = std::move(program);
    impl_->bound = nullptr;
    ErrorMsg.clear();
    ErrorPos.clear();
    ErrorUnit.clear();
}

void TScript::ClearProgram()
{
    program_.reset();
    impl_->bound = nullptr;
    impl_->globals.clear();
}

void TScript::bindProgram()
{
    Impl& im = *impl_;
    TScriptProgram* prog = program_.get();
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
        for (TScript* s = this; s && !found && guard < 256; s = s->parent_, ++guard) {
            if (TScriptItem* item = s->byName_.value(name, nullptr)) {
                if (item->Kind == TScriptItemKind::Variable)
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
            throw EScriptError(QStringLiteral("Undeclared identifier: '%1'").arg(name), QString(), 0, 0);
        im.ctx.imports[i] = found;
    }
    im.ctx.foreign.assign(prog->foreignProgs.size(), nullptr);
    for (size_t i = 0; i < prog->foreignProgs.size(); ++i) {
        int guard = 0;
        for (TScript* s = parent_; s && guard < 256; s = s->parent_, ++guard)
            if (s->program_.get() == prog->foreignProgs[i]) {
                if (s->impl_->bound != s->program_.get()) {
                    s->bindProgram();
                    s->impl_->bound = s->program_.get();
                }
                im.ctx.foreign[i] = &s->impl_->ctx;
                break;
            }
        if (!im.ctx.foreign[i])
            throw EScriptError(QStringLiteral("The script that declares a called routine is gone"), QString(), 0, 0);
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

void TScript::Execute()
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
        try {
            bindProgram();
            MainFrame mf(im.rt, program_->main->frameSize);
            Frame f{mf.regs, &im.ctx, &im.rt};
            for (const StmtPtr& s : program_->initBlocks)
                if (s->exec(f) == Flow::Exit)
                    break;
            program_->main->body->exec(f);
        } catch (const std::bad_alloc&) {
            outOfMemory();
        }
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

bool TScript::Run()
{
    if (!Compile())
        return false;
    Execute();
    return true;
}

Variant TScript::Evaluate(const QString& expression)
{
    // The expression is compiled as a child of this script, so it sees this script's variables and routines.
    auto child = std::make_unique<TScript>(this);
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

Variant TScript::CallFunction(const QString& name, const Variant& args)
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

void TScript::AddBreakpoint(const QString& unitName, int line)
{
    impl_->breakpoints.insert(unitName.toUpper() + QLatin1Char(':') + QString::number(line));
}

void TScript::ClearBreakpoints()
{
    impl_->breakpoints.clear();
}

int TScript::CurrentLine() const
{
    return impl_->curLine;
}

int TScript::CurrentColumn() const
{
    return impl_->curCol;
}

QString TScript::CurrentUnit() const
{
    return impl_->curUnit;
}

std::vector<TScript::Declaration> TScript::ProgramDeclarations() const
{
    std::vector<Declaration> out;
    if (!program_)
        return out;
    for (const auto& f : program_->funcs)
        if (f.get() != program_->main)
            out.push_back({TScriptItemKind::Function, f->name, typeName(f->result), f->syntax});
    for (const auto& g : program_->globals)
        out.push_back({TScriptItemKind::Variable, g.name, typeName(g.type),
                       QStringLiteral("var %1:%2").arg(g.name, typeName(g.type))});
    for (auto it = program_->types.constBegin(); it != program_->types.constEnd(); ++it) {
        const TypeRef& t = it.value();
        if (t->kind == TK::Enum)
            out.push_back({TScriptItemKind::EnumType, t->name, t->name,
                           QStringLiteral("type %1 = (%2)").arg(t->name, t->enumNames.join(QStringLiteral(", ")))});
        else
            out.push_back({TScriptItemKind::TypeAlias, it.key(), t->name, QString()});
    }
    return out;
}

// ---- The global unit and its modules

namespace {

struct ModuleEntry {
    QString name;
    TScriptModuleFactory factory;
    std::unique_ptr<TScriptModule> instance;
};

struct GlobalState {
    std::recursive_mutex lock;
    std::unique_ptr<TScript> unit;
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

TScript* TScript::GlobalUnit()
{
    GlobalState& g = globalState();
    std::lock_guard lock(g.lock);
    if (!g.unit) {
        g.unit = std::make_unique<TScript>(nullptr);
        g.unit->Name = QStringLiteral("GlobalUnit");
        g.unit->ExtendedCharset = true;
        registerSystemClasses(g.unit.get());
        for (ModuleEntry& m : g.modules)
            if (!m.instance)
                m.instance = m.factory(g.unit.get());
    }
    return g.unit.get();
}

void RegisterScriptModule(const QString& name, TScriptModuleFactory factory)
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

void UnregisterScriptModule(const QString& name)
{
    GlobalState& g = globalState();
    std::lock_guard lock(g.lock);
    for (auto it = g.modules.begin(); it != g.modules.end(); ++it)
        if (it->name == name) {
            g.modules.erase(it);
            return;
        }
}

QStringList ScriptModuleNames()
{
    GlobalState& g = globalState();
    std::lock_guard lock(g.lock);
    QStringList names;
    for (const ModuleEntry& m : g.modules)
        names << m.name;
    return names;
}
