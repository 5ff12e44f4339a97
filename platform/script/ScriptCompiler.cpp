// The compiler: one pass over the tokens builds the node tree with every name resolved.
#include "ScriptExec.h"
#include "ScriptLexer.h"

#include <optional>

namespace scr {

// ---- Types

TypeRef basicType(TK kind)
{
    static const TypeRef types[] = {
        std::make_shared<TypeInfo>(TypeInfo{TK::Variant, QStringLiteral("Variant")}),
        std::make_shared<TypeInfo>(TypeInfo{TK::Integer, QStringLiteral("Integer")}),
        std::make_shared<TypeInfo>(TypeInfo{TK::Float, QStringLiteral("Double")}),
        std::make_shared<TypeInfo>(TypeInfo{TK::Boolean, QStringLiteral("Boolean")}),
        std::make_shared<TypeInfo>(TypeInfo{TK::String, QStringLiteral("String")}),
        std::make_shared<TypeInfo>(TypeInfo{TK::Char, QStringLiteral("Char")}),
        std::make_shared<TypeInfo>(TypeInfo{TK::DateTime, QStringLiteral("TDateTime")}),
        std::make_shared<TypeInfo>(TypeInfo{TK::Currency, QStringLiteral("Currency")}),
        std::make_shared<TypeInfo>(TypeInfo{TK::Class, QStringLiteral("TObject")}),
        std::make_shared<TypeInfo>(TypeInfo{TK::Enum, QStringLiteral("Enum")}),
        std::make_shared<TypeInfo>(TypeInfo{TK::Set, QStringLiteral("Set")}),
        std::make_shared<TypeInfo>(TypeInfo{TK::Array, QStringLiteral("Array")}),
        std::make_shared<TypeInfo>(TypeInfo{TK::Void, QString()}),
    };
    return types[int(kind)];
}

Variant defaultValue(const TypeRef& t)
{
    if (!t)
        return {};
    switch (t->kind) {
    case TK::Integer:
    case TK::Enum:
    case TK::Set: return Variant(0);
    case TK::Float: return Variant(0.0);
    case TK::Boolean: return Variant(false);
    case TK::String:
    case TK::Char: return Variant(QString());
    case TK::DateTime: return Variant(TDateTime(0));
    case TK::Currency: return Variant(Currency());
    case TK::Array: {
        if (t->dynamic)
            return Variant::Array(0, -1);
        Variant a = Variant::Array(t->lo, t->hi);
        const Variant e = defaultValue(t->elem);
        if (!e.IsEmpty())
            for (int i = t->lo; i <= t->hi; ++i)
                a[i] = e;
        return a;
    }
    default: return {};
    }
}

QString typeName(const TypeRef& t)
{
    return t ? t->name : QStringLiteral("Variant");
}

namespace {

TypeRef builtinTypeByName(const QString& u)
{
    static const QHash<QString, TK> names = {
        {QStringLiteral("INTEGER"), TK::Integer},   {QStringLiteral("INT64"), TK::Integer},
        {QStringLiteral("LONGINT"), TK::Integer},   {QStringLiteral("CARDINAL"), TK::Integer},
        {QStringLiteral("BYTE"), TK::Integer},      {QStringLiteral("WORD"), TK::Integer},
        {QStringLiteral("SMALLINT"), TK::Integer},  {QStringLiteral("SHORTINT"), TK::Integer},
        {QStringLiteral("LONGWORD"), TK::Integer},  {QStringLiteral("DOUBLE"), TK::Float},
        {QStringLiteral("EXTENDED"), TK::Float},    {QStringLiteral("SINGLE"), TK::Float},
        {QStringLiteral("REAL"), TK::Float},        {QStringLiteral("TFLOAT"), TK::Float},
        {QStringLiteral("CURRENCY"), TK::Currency}, {QStringLiteral("TDATETIME"), TK::DateTime},
        {QStringLiteral("TDATE"), TK::DateTime},    {QStringLiteral("TTIME"), TK::DateTime},
        {QStringLiteral("BOOLEAN"), TK::Boolean},   {QStringLiteral("STRING"), TK::String},
        {QStringLiteral("ANSISTRING"), TK::String}, {QStringLiteral("WIDESTRING"), TK::String},
        {QStringLiteral("SHORTSTRING"), TK::String}, {QStringLiteral("UNICODESTRING"), TK::String},
        {QStringLiteral("CHAR"), TK::Char},         {QStringLiteral("WIDECHAR"), TK::Char},
        {QStringLiteral("ANSICHAR"), TK::Char},     {QStringLiteral("VARIANT"), TK::Variant},
        {QStringLiteral("OLEVARIANT"), TK::Variant}, {QStringLiteral("POINTER"), TK::Variant},
        {QStringLiteral("IUNKNOWN"), TK::Variant},  {QStringLiteral("IINTERFACE"), TK::Variant},
        {QStringLiteral("IDISPATCH"), TK::Variant},
    };
    auto it = names.constFind(u);
    if (it == names.constEnd())
        return {};
    if (it.value() == TK::Integer || it.value() == TK::Float || it.value() == TK::String ||
        it.value() == TK::Variant) {
        if (u == QLatin1String("INTEGER") || u == QLatin1String("DOUBLE") || u == QLatin1String("STRING") ||
            u == QLatin1String("VARIANT"))
            return basicType(it.value());
        auto t = std::make_shared<TypeInfo>(*basicType(it.value()));
        t->name = u.at(0) + u.mid(1).toLower();
        return t;
    }
    return basicType(it.value());
}

TypeRef enumType(const QString& name, const QStringList& values)
{
    auto t = std::make_shared<TypeInfo>();
    t->kind = TK::Enum;
    t->name = name;
    t->enumNames = values;
    return t;
}

TypeRef classType(TScriptClass* cls)
{
    cls->ResolveAncestors();
    auto t = std::make_shared<TypeInfo>();
    t->kind = TK::Class;
    t->name = cls->Name();
    t->cls = cls;
    return t;
}

TypeRef typeFromItem(TScript* script, TScriptItem* item, int depth = 0)
{
    if (!item || depth > 16)
        return {};
    switch (item->Kind) {
    case TScriptItemKind::Class: return classType(item->Class);
    case TScriptItemKind::EnumType: return enumType(item->Name, item->EnumValues);
    case TScriptItemKind::TypeAlias: {
        const QString u = item->TypeName.trimmed().toUpper();
        if (TypeRef b = builtinTypeByName(u))
            return b;
        return typeFromItem(script, script->Find(item->TypeName), depth + 1);
    }
    default: return {};
    }
}

}  // namespace

TypeRef resolveTypeName(TScript* script, const QString& name)
{
    const QString u = name.trimmed().toUpper();
    if (u.isEmpty())
        return basicType(TK::Variant);
    if (TypeRef t = builtinTypeByName(u))
        return t;
    if (u.startsWith(QLatin1String("ARRAY")) || u.startsWith(QLatin1String("SET OF")))
        return basicType(TK::Variant);
    if (script)
        if (TypeRef t = typeFromItem(script, script->Find(name.trimmed())))
            return t;
    return basicType(TK::Variant);
}

namespace {

bool isNumericKind(TK k)
{
    return k == TK::Integer || k == TK::Float || k == TK::Currency || k == TK::DateTime;
}

bool isTextKind(TK k)
{
    return k == TK::String || k == TK::Char;
}

struct CompileError {
    QString message;
    int line;
    int col;
    QString unit;
};

struct LocalVar {
    int slot;
    TypeRef type;
    bool readOnly = false;
};

struct WithEntry {
    int slot;
    TScriptClass* cls;
};

const QSet<QString>& reservedWords()
{
    static const QSet<QString> words = {
        QStringLiteral("AND"),     QStringLiteral("ARRAY"),     QStringLiteral("BEGIN"),   QStringLiteral("CASE"),
        QStringLiteral("CONST"),   QStringLiteral("DIV"),       QStringLiteral("DO"),      QStringLiteral("DOWNTO"),
        QStringLiteral("ELSE"),    QStringLiteral("END"),       QStringLiteral("EXCEPT"),  QStringLiteral("FINALLY"),
        QStringLiteral("FOR"),     QStringLiteral("FUNCTION"),  QStringLiteral("IF"),      QStringLiteral("IN"),
        QStringLiteral("MOD"),     QStringLiteral("NIL"),       QStringLiteral("NOT"),     QStringLiteral("OF"),
        QStringLiteral("OR"),      QStringLiteral("PROCEDURE"), QStringLiteral("PROGRAM"), QStringLiteral("RAISE"),
        QStringLiteral("REPEAT"),  QStringLiteral("SET"),       QStringLiteral("SHL"),     QStringLiteral("SHR"),
        QStringLiteral("THEN"),    QStringLiteral("TO"),        QStringLiteral("TRY"),     QStringLiteral("TYPE"),
        QStringLiteral("UNTIL"),   QStringLiteral("USES"),      QStringLiteral("VAR"),     QStringLiteral("WHILE"),
        QStringLiteral("WITH"),    QStringLiteral("XOR"),       QStringLiteral("CONSTRUCTOR"),
    };
    return words;
}

// The depth budget of one compilation. Every nested construct costs kNestCost and every further operand of an
// operator chain or selector chain costs one, so the trees that compiling, running and freeing walk recursively stay
// within a bounded depth whatever the shape of the text.
constexpr int kMaxNesting = 1000;
constexpr int kNestCost = 5;

class Compiler {
public:
    Compiler(TScript* script, TScriptProgram* prog) : script_(script), prog_(prog) {}

    void compile(const QString& text, bool expression);

private:
    // ---- tokens
    const Token& tok() const { return toks_[pos_]; }
    const Token& peek(int k = 1) const { return toks_[std::min(pos_ + size_t(k), toks_.size() - 1)]; }
    void next()
    {
        if (pos_ + 1 < toks_.size())
            ++pos_;
    }
    bool isKw(const char* kw) const { return tok().kind == Tok::Ident && tok().upper == QLatin1String(kw); }
    bool isSym(const char* s) const { return tok().kind == Tok::Sym && tok().text == QLatin1String(s); }
    bool acceptKw(const char* kw)
    {
        if (!isKw(kw))
            return false;
        next();
        return true;
    }
    bool acceptSym(const char* s)
    {
        if (!isSym(s))
            return false;
        next();
        return true;
    }
    QString unitName(int u) const { return u >= 0 && size_t(u) < prog_->units.size() ? prog_->units[size_t(u)] : QString(); }
    [[noreturn]] void fail(const QString& message) const
    {
        throw CompileError{message, tok().line, tok().col, unitName(unit_)};
    }
    [[noreturn]] void failAt(const Pos& p, const QString& message) const
    {
        throw CompileError{message, p.line, p.col, unitName(p.unit)};
    }
    void expectKw(const char* kw)
    {
        if (!acceptKw(kw))
            fail(QStringLiteral("'%1' expected").arg(QLatin1String(kw)));
    }
    void expectSym(const char* s)
    {
        if (!acceptSym(s))
            fail(QStringLiteral("'%1' expected").arg(QLatin1String(s)));
    }
    Pos here() const { return Pos{tok().line, tok().col, unit_}; }
    QString expectIdent()
    {
        if (tok().kind != Tok::Ident || reservedWords().contains(tok().upper))
            fail(QStringLiteral("Identifier expected"));
        QString s = tok().text;
        next();
        return s;
    }

    // ---- frames
    FuncDef* frameFn() const { return fn_ ? fn_ : prog_->main; }
    int newTemp() { return frameFn()->frameSize++; }

    template <class T>
    std::unique_ptr<T> node(const Pos& p)
    {
        auto n = std::make_unique<T>();
        n->pos = p;
        return n;
    }

    // ---- program structure
    void parseProgram();
    void parseUses();
    void compileUnit(const QString& name, const Pos& at);
    void parseDeclarations(bool inRoutine);
    void parseVarSection(bool inRoutine);
    void parseConstSection(bool inRoutine);
    void parseTypeSection(bool inRoutine);
    void parseRoutine();
    void declareName(const QString& name, bool inRoutine);
    TypeRef parseType();
    TypeRef findType(const QString& name);

    // ---- statements
    StmtPtr parseStatement();
    StmtPtr parseCompound();
    std::unique_ptr<BlockS> parseStatementList(const char* end1, const char* end2 = nullptr, const char* end3 = nullptr);
    StmtPtr parseIf();
    StmtPtr parseWhile();
    StmtPtr parseRepeat();
    StmtPtr parseFor();
    StmtPtr parseCase();
    StmtPtr parseTry();
    StmtPtr parseWith();
    StmtPtr parseRaise();
    StmtPtr parseSpecialProc(const QString& upper);
    StmtPtr makeAssign(ExprPtr target, ExprPtr value, const Pos& p);
    template <bool Global>
    StmtPtr makeUpdate(Op op, int slot, TK kind, ExprPtr rest, const Pos& p);

    // ---- expressions
    ExprPtr parseExpr();
    ExprPtr parseSimple();
    ExprPtr parseTerm();
    ExprPtr parseFactor();
    ExprPtr parseDesignator();
    ExprPtr parseIdentifier();
    ExprPtr parseSelectors(ExprPtr e);
    ExprPtr parseSetCtor();
    TScriptClass* classOperand();
    std::vector<ExprPtr> parseArgs();
    ExprPtr makeBinary(Op op, ExprPtr l, ExprPtr r, const Pos& p);
    std::unique_ptr<BinE> fixedBinary(Op op, Expr* l, Expr* r);
    ExprPtr makeConst(const Variant& v, const TypeRef& t, const Pos& p);
    ExprPtr memberAccess(ExprPtr obj, TScriptClass* cls, const QString& name, const Pos& p);
    ExprPtr callScriptFunc(FuncDef* fn, int foreign, const Pos& p);
    ExprPtr callHost(TScriptItem* item, const Pos& p);
    void checkArgs(const std::vector<ExprPtr>& args, const TScriptSignature& sig, const Pos& p);
    void checkAssign(const TypeRef& target, const TypeRef& value, const Pos& p);
    Variant constValue(ExprPtr& e, const Pos& p);
    int foreignIndex(TScriptProgram* p);
    int importIndex(const QString& upperName);

    struct Guard {
        Compiler* c;
        int saved;
        Guard(Compiler* comp) : c(comp), saved(comp->nesting_) { grow(kNestCost); }
        ~Guard() { c->nesting_ = saved; }
        // One more operand of a chain built in the guarded routine.
        void grow(int cost = 1)
        {
            c->nesting_ += cost;
            if (c->nesting_ > kMaxNesting)
                c->fail(QStringLiteral("Expression or statement nested too deeply"));
            checkNativeStack();
        }
    };

    TScript* script_;
    TScriptProgram* prog_;
    std::vector<Token> toks_;
    size_t pos_ = 0;
    int unit_ = 0;
    FuncDef* fn_ = nullptr;
    QHash<QString, LocalVar> locals_;
    QHash<QString, std::pair<Variant, TypeRef>> localConsts_;
    QHash<QString, TypeRef> localTypes_;
    QHash<QString, TypeRef> constTypes_;  // types of the program's constants
    std::vector<WithEntry> withs_;
    QStringList unitStack_;
    int nesting_ = 0;
    int loopDepth_ = 0;
    bool extended_ = false;
};

// ---- Program structure

void Compiler::compile(const QString& text, bool expression)
{
    extended_ = false;
    for (TScript* s = script_; s; s = s->Parent())
        extended_ = extended_ || s->ExtendedCharset;
    try {
        toks_ = tokenize(text, extended_);
    } catch (const LexError& e) {
        throw CompileError{e.message, e.line, e.col, QString()};
    }
    pos_ = 0;
    prog_->units.push_back(QString());
    prog_->funcs.push_back(std::make_unique<FuncDef>());
    prog_->main = prog_->funcs.back().get();
    prog_->main->name = QStringLiteral("main");
    prog_->main->owner = prog_;
    prog_->main->isFunction = true;
    prog_->isExpression = expression;
    if (expression) {
        const Pos p = here();
        ExprPtr e = parseExpr();
        if (tok().kind != Tok::End)
            fail(QStringLiteral("Unexpected '%1'").arg(tok().text));
        auto st = node<AssignSlotS<false>>(p);
        st->slot = 0;
        st->value = std::move(e);
        auto block = node<BlockS>(p);
        block->body.push_back(std::move(st));
        prog_->main->body = std::move(block);
        return;
    }
    parseProgram();
}

void Compiler::parseProgram()
{
    if (acceptKw("PROGRAM")) {
        expectIdent();
        expectSym(";");
    }
    if (isKw("USES"))
        parseUses();
    parseDeclarations(false);
    const Pos p = here();
    if (acceptKw("BEGIN")) {
        auto body = parseStatementList("END");
        body->pos = p;
        expectKw("END");
        acceptSym(".");
        prog_->main->body = std::move(body);
    } else if (tok().kind == Tok::End) {
        prog_->main->body = node<BlockS>(p);
    } else {
        fail(QStringLiteral("'BEGIN' expected"));
    }
    if (tok().kind != Tok::End)
        fail(QStringLiteral("Unexpected text after the end of the script"));
    for (const auto& f : prog_->funcs)
        if (!f->body && f.get() != prog_->main)
            failAt(f->pos, QStringLiteral("Unsatisfied forward or external declaration: '%1'").arg(f->name));
}

void Compiler::parseUses()
{
    expectKw("USES");
    for (;;) {
        const Pos p = here();
        QString name;
        if (tok().kind == Tok::Str) {
            name = tok().text;
            next();
        } else {
            name = expectIdent();
            while (acceptSym("."))
                name += QLatin1Char('.') + expectIdent();
        }
        compileUnit(name, p);
        if (!acceptSym(","))
            break;
    }
    expectSym(";");
}

void Compiler::compileUnit(const QString& name, const Pos& at)
{
    for (const QString& u : prog_->units)
        if (u.compare(name, Qt::CaseInsensitive) == 0)
            return;  // already part of the program
    if (unitStack_.contains(name, Qt::CaseInsensitive))
        failAt(at, QStringLiteral("Circular unit reference to '%1'").arg(name));
    QString text;
    bool found = false;
    for (TScript* s = script_; s && !found; s = s->Parent())
        if (s->OnGetUnit)
            found = s->OnGetUnit(script_, name, text);
    if (!found)
        failAt(at, QStringLiteral("Unit '%1' not found").arg(name));
    std::vector<Token> saved = std::move(toks_);
    const size_t savedPos = pos_;
    const int savedUnit = unit_;
    try {
        toks_ = tokenize(text, extended_);
    } catch (const LexError& e) {
        prog_->units.push_back(name);
        throw CompileError{e.message, e.line, e.col, name};
    }
    pos_ = 0;
    prog_->units.push_back(name);
    unit_ = int(prog_->units.size()) - 1;
    unitStack_.push_back(name);
    if (acceptKw("UNIT")) {
        expectIdent();
        expectSym(";");
    }
    if (isKw("USES"))
        parseUses();
    parseDeclarations(false);
    if (acceptKw("BEGIN")) {
        prog_->initBlocks.push_back(parseStatementList("END"));
        expectKw("END");
        acceptSym(".");
    } else {
        acceptKw("END");
        acceptSym(".");
    }
    if (tok().kind != Tok::End)
        fail(QStringLiteral("Unexpected text after the end of the unit"));
    unitStack_.pop_back();
    toks_ = std::move(saved);
    pos_ = savedPos;
    unit_ = savedUnit;
}

void Compiler::parseDeclarations(bool inRoutine)
{
    for (;;) {
        if (isKw("VAR"))
            parseVarSection(inRoutine);
        else if (isKw("CONST"))
            parseConstSection(inRoutine);
        else if (isKw("TYPE"))
            parseTypeSection(inRoutine);
        else if (isKw("PROCEDURE") || isKw("FUNCTION")) {
            if (inRoutine)
                fail(QStringLiteral("Nested routines are not supported"));
            parseRoutine();
        } else
            break;
    }
}

void Compiler::declareName(const QString& name, bool inRoutine)
{
    const QString u = name.toUpper();
    if (inRoutine) {
        if (locals_.contains(u) || localConsts_.contains(u) || localTypes_.contains(u))
            fail(QStringLiteral("Identifier redeclared: '%1'").arg(name));
    } else if (prog_->globalByName.contains(u) || prog_->constants.contains(u) || prog_->types.contains(u) ||
               prog_->funcByName.contains(u)) {
        fail(QStringLiteral("Identifier redeclared: '%1'").arg(name));
    }
}

void Compiler::parseVarSection(bool inRoutine)
{
    expectKw("VAR");
    do {
        std::vector<std::pair<QString, Pos>> names;
        do {
            const Pos p = here();
            names.push_back({expectIdent(), p});
        } while (acceptSym(","));
        expectSym(":");
        const TypeRef t = parseType();
        ExprPtr init;
        if (acceptSym("="))
            init = parseExpr();
        expectSym(";");
        for (auto& [name, p] : names) {
            declareName(name, inRoutine);
            const QString u = name.toUpper();
            if (inRoutine) {
                const int slot = fn_->frameSize++;
                locals_.insert(u, LocalVar{slot, t});
                fn_->inits.push_back({slot, t, defaultValue(t)});
                if (init)
                    failAt(p, QStringLiteral("Cannot initialize local variables"));
            } else {
                const int slot = int(prog_->globals.size());
                prog_->globals.push_back({name, t, slot});
                prog_->globalByName.insert(u, slot);
                if (init) {
                    ExprPtr copy = std::move(init);
                    Variant v = constValue(copy, p);
                    prog_->consts.push_back(std::make_shared<Variant>(v));
                    // Globals with an initial value keep it in the init list of the program.
                    auto st = node<AssignSlotS<true>>(p);
                    st->slot = slot;
                    st->kind = t->kind;
                    auto c = node<ConstE>(p);
                    c->value = v;
                    st->value = std::move(c);
                    prog_->initBlocks.insert(prog_->initBlocks.begin(), std::move(st));
                    init = nullptr;
                }
            }
        }
    } while (tok().kind == Tok::Ident && !reservedWords().contains(tok().upper) && !isKw("FUNCTION"));
}

void Compiler::parseConstSection(bool inRoutine)
{
    expectKw("CONST");
    do {
        const Pos p = here();
        const QString name = expectIdent();
        TypeRef t;
        if (acceptSym(":"))
            t = parseType();
        expectSym("=");
        ExprPtr e = parseExpr();
        const TypeRef et = e->type;
        Variant v = constValue(e, p);
        if (t) {
            Variant c;
            coerceInto(t->kind, v, c);
            v = c;
        } else {
            t = et ? et : basicType(TK::Variant);
        }
        expectSym(";");
        declareName(name, inRoutine);
        if (inRoutine)
            localConsts_.insert(name.toUpper(), {v, t});
        else {
            prog_->constants.insert(name.toUpper(), v);
            constTypes_.insert(name.toUpper(), t);
        }
    } while (tok().kind == Tok::Ident && !reservedWords().contains(tok().upper));
}

void Compiler::parseTypeSection(bool inRoutine)
{
    expectKw("TYPE");
    do {
        const QString name = expectIdent();
        expectSym("=");
        TypeRef t;
        if (isSym("(")) {
            next();
            QStringList values;
            do {
                values << expectIdent();
            } while (acceptSym(","));
            expectSym(")");
            if (values.size() > 64)
                fail(QStringLiteral("Too many enumeration values"));
            t = enumType(name, values);
            for (int i = 0; i < values.size(); ++i) {
                declareName(values[i], inRoutine);
                if (inRoutine)
                    localConsts_.insert(values[i].toUpper(), {Variant(i), t});
                else {
                    prog_->constants.insert(values[i].toUpper(), Variant(i));
                    constTypes_.insert(values[i].toUpper(), t);
                }
            }
        } else {
            TypeRef base = parseType();
            auto named = std::make_shared<TypeInfo>(*base);
            if (base->kind != TK::Class && base->kind != TK::Enum)
                named->name = name;
            t = named;
        }
        expectSym(";");
        declareName(name, inRoutine);
        if (inRoutine)
            localTypes_.insert(name.toUpper(), t);
        else
            prog_->types.insert(name.toUpper(), t);
    } while (tok().kind == Tok::Ident && !reservedWords().contains(tok().upper));
}

TypeRef Compiler::findType(const QString& name)
{
    const QString u = name.toUpper();
    if (auto it = localTypes_.constFind(u); it != localTypes_.constEnd())
        return it.value();
    if (auto it = prog_->types.constFind(u); it != prog_->types.constEnd())
        return it.value();
    if (TypeRef t = builtinTypeByName(u))
        return t;
    for (TScript* s = script_; s; s = s->Parent()) {
        if (TScriptItem* item = s->FindLocal(name))
            if (TypeRef t = typeFromItem(s, item))
                return t;
        if (s != script_ && s->Program())
            if (auto it = s->Program()->types.constFind(u); it != s->Program()->types.constEnd())
                return it.value();
    }
    return {};
}

TypeRef Compiler::parseType()
{
    Guard g(this);
    const Pos start = here();
    if (acceptKw("ARRAY")) {
        auto t = std::make_shared<TypeInfo>();
        t->kind = TK::Array;
        if (acceptSym("[")) {
            std::vector<std::pair<int, int>> dims;
            qint64 total = 1;
            do {
                const Pos p = here();
                ExprPtr lo = parseSimple();
                expectSym("..");
                ExprPtr hi = parseSimple();
                const qint64 l = constValue(lo, p).ToInt64(), h = constValue(hi, p).ToInt64();
                if (h < l || h - l >= kMaxArrayLength || l < INT32_MIN || h > INT32_MAX)
                    failAt(p, QStringLiteral("Invalid array bounds"));
                total *= h - l + 1;
                if (total > kMaxArrayLength)
                    failAt(p, QStringLiteral("Data type too large"));
                dims.push_back({int(l), int(h)});
            } while (acceptSym(","));
            expectSym("]");
            expectKw("OF");
            TypeRef elem = parseType();
            // array[a..b, c..d] of T is array[a..b] of array[c..d] of T.
            for (size_t i = dims.size(); i-- > 1;) {
                auto inner = std::make_shared<TypeInfo>();
                inner->kind = TK::Array;
                inner->lo = dims[i].first;
                inner->hi = dims[i].second;
                inner->elem = elem;
                inner->name = QStringLiteral("array of ") + typeName(elem);
                elem = inner;
            }
            t->lo = dims[0].first;
            t->hi = dims[0].second;
            t->elem = elem;
        } else {
            expectKw("OF");
            t->dynamic = true;
            if (acceptKw("CONST"))
                t->elem = basicType(TK::Variant);
            else
                t->elem = parseType();
        }
        t->name = QStringLiteral("array of ") + typeName(t->elem);
        // Every element of a static array exists from the start, nested ones included.
        qint64 cells = 1;
        for (const TypeInfo* a = t.get(); a && a->kind == TK::Array && !a->dynamic; a = a->elem.get()) {
            cells *= qint64(a->hi) - a->lo + 1;
            if (cells > kMaxArrayLength)
                failAt(start, QStringLiteral("Data type too large"));
        }
        return t;
    }
    if (acceptKw("SET")) {
        expectKw("OF");
        TypeRef base = parseType();
        if (base->kind != TK::Enum)
            fail(QStringLiteral("Sets are supported over enumerations"));
        auto t = std::make_shared<TypeInfo>();
        t->kind = TK::Set;
        t->elem = base;
        t->name = QStringLiteral("set of ") + base->name;
        return t;
    }
    const Pos p = here();
    const QString name = expectIdent();
    TypeRef t = findType(name);
    if (!t)
        failAt(p, QStringLiteral("Undeclared identifier: '%1'").arg(name));
    return t;
}

void Compiler::parseRoutine()
{
    const bool isFunction = isKw("FUNCTION");
    next();
    const Pos namePos = here();
    const QString name = expectIdent();
    const QString upper = name.toUpper();
    auto def = std::make_unique<FuncDef>();
    def->name = name;
    def->isFunction = isFunction;
    def->owner = prog_;
    def->pos = namePos;
    def->frameSize = 1;
    QHash<QString, LocalVar> params;
    if (acceptSym("(")) {
        if (!isSym(")")) {
            do {
                TScriptParam::Mode mode = TScriptParam::Value;
                if (acceptKw("VAR"))
                    mode = TScriptParam::Var;
                else if (acceptKw("CONST"))
                    mode = TScriptParam::Const;
                else if (tok().kind == Tok::Ident && tok().upper == QLatin1String("OUT")) {
                    next();
                    mode = TScriptParam::Out;
                }
                QStringList names;
                do {
                    names << expectIdent();
                } while (acceptSym(","));
                TypeRef t = basicType(TK::Variant);
                if (acceptSym(":"))
                    t = parseType();
                bool hasDef = false;
                Variant defv;
                if (acceptSym("=")) {
                    const Pos p = here();
                    ExprPtr e = parseExpr();
                    defv = constValue(e, p);
                    hasDef = true;
                }
                for (const QString& n : names) {
                    if (params.contains(n.toUpper()))
                        fail(QStringLiteral("Identifier redeclared: '%1'").arg(n));
                    ParamDef pd;
                    pd.name = n;
                    pd.type = t;
                    pd.mode = mode;
                    pd.hasDefault = hasDef;
                    pd.def = defv;
                    pd.slot = def->frameSize++;
                    params.insert(n.toUpper(), LocalVar{pd.slot, t, mode == TScriptParam::Const});
                    def->params.push_back(pd);
                }
            } while (acceptSym(";"));
        }
        expectSym(")");
    }
    if (isFunction) {
        expectSym(":");
        def->result = parseType();
    } else {
        def->result = basicType(TK::Void);
    }
    expectSym(";");
    {
        QString syntax = (isFunction ? QStringLiteral("function ") : QStringLiteral("procedure ")) + name;
        QStringList ps;
        for (const ParamDef& pd : def->params)
            ps << QStringLiteral("%1%2: %3")
                      .arg(pd.mode == TScriptParam::Var     ? QStringLiteral("var ")
                           : pd.mode == TScriptParam::Const ? QStringLiteral("const ")
                           : pd.mode == TScriptParam::Out   ? QStringLiteral("out ")
                                                        : QString(),
                           pd.name, typeName(pd.type));
        if (!ps.isEmpty())
            syntax += QLatin1Char('(') + ps.join(QStringLiteral("; ")) + QLatin1Char(')');
        if (isFunction)
            syntax += QStringLiteral(": ") + typeName(def->result);
        def->syntax = syntax;
    }
    FuncDef* fn = nullptr;
    if (FuncDef* existing = prog_->funcByName.value(upper, nullptr)) {
        if (existing->defined)
            failAt(namePos, QStringLiteral("Identifier redeclared: '%1'").arg(name));
        if (existing->params.size() != def->params.size() || existing->isFunction != isFunction)
            failAt(namePos, QStringLiteral("Declaration of '%1' differs from previous declaration").arg(name));
        fn = existing;
    } else {
        if (prog_->globalByName.contains(upper) || prog_->constants.contains(upper) || prog_->types.contains(upper))
            failAt(namePos, QStringLiteral("Identifier redeclared: '%1'").arg(name));
        fn = def.get();
        prog_->funcs.push_back(std::move(def));
        prog_->funcByName.insert(upper, fn);
    }
    if (isKw("FORWARD")) {
        next();
        expectSym(";");
        return;
    }
    fn->defined = true;
    if (fn != def.get() && def) {
        // The body follows a forward declaration: take the parameter names of this heading.
        fn->params = def->params;
        fn->frameSize = def->frameSize;
    }
    fn_ = fn;
    locals_ = params;
    localConsts_.clear();
    localTypes_.clear();
    fn->inits.clear();
    if (isFunction)
        fn->inits.push_back({0, fn->result, defaultValue(fn->result)});
    parseDeclarations(true);
    const Pos bodyPos = here();
    expectKw("BEGIN");
    auto body = parseStatementList("END");
    body->pos = bodyPos;
    expectKw("END");
    expectSym(";");
    fn->body = std::move(body);
    fn_ = nullptr;
    locals_.clear();
    localConsts_.clear();
    localTypes_.clear();
}

// ---- Statements

std::unique_ptr<BlockS> Compiler::parseStatementList(const char* end1, const char* end2, const char* end3)
{
    auto block = node<BlockS>(here());
    for (;;) {
        if (isKw(end1) || (end2 && isKw(end2)) || (end3 && isKw(end3)))
            break;
        if (tok().kind == Tok::End)
            fail(QStringLiteral("'%1' expected").arg(QLatin1String(end1)));
        if (acceptSym(";"))
            continue;
        if (StmtPtr s = parseStatement())
            block->body.push_back(std::move(s));
        if (isKw(end1) || (end2 && isKw(end2)) || (end3 && isKw(end3)))
            break;
        expectSym(";");
    }
    return block;
}

StmtPtr Compiler::parseCompound()
{
    expectKw("BEGIN");
    auto b = parseStatementList("END");
    expectKw("END");
    return b;
}

StmtPtr Compiler::parseStatement()
{
    Guard g(this);
    if (isSym(";") || isKw("END") || isKw("ELSE") || isKw("UNTIL") || isKw("EXCEPT") || isKw("FINALLY"))
        return nullptr;
    if (tok().kind == Tok::Ident) {
        const QString& u = tok().upper;
        if (u == QLatin1String("BEGIN"))
            return parseCompound();
        if (u == QLatin1String("IF"))
            return parseIf();
        if (u == QLatin1String("WHILE"))
            return parseWhile();
        if (u == QLatin1String("REPEAT"))
            return parseRepeat();
        if (u == QLatin1String("FOR"))
            return parseFor();
        if (u == QLatin1String("CASE"))
            return parseCase();
        if (u == QLatin1String("TRY"))
            return parseTry();
        if (u == QLatin1String("WITH"))
            return parseWith();
        if (u == QLatin1String("RAISE"))
            return parseRaise();
        if (StmtPtr s = parseSpecialProc(u))
            return s;
    }
    const Pos p = here();
    ExprPtr target = parseDesignator();
    if (acceptSym(":=")) {
        ExprPtr value = parseExpr();
        return makeAssign(std::move(target), std::move(value), p);
    }
    if (auto* dyn = dynamic_cast<DynMemberE*>(target.get()))
        dyn->hasArgs = true;  // "obj.Refresh;" calls the method
    const bool isCall = dynamic_cast<CallE*>(target.get()) || dynamic_cast<HostCallE*>(target.get()) ||
                        dynamic_cast<BuiltinE*>(target.get()) || dynamic_cast<MethodE*>(target.get()) ||
                        dynamic_cast<DynMemberE*>(target.get());
    if (!isCall)
        failAt(p, QStringLiteral("Statement expected"));
    auto s = node<ExprS>(p);
    s->e = std::move(target);
    return s;
}

template <bool Global>
StmtPtr Compiler::makeUpdate(Op op, int slot, TK kind, ExprPtr rest, const Pos& p)
{
    auto fill = [&](auto s) -> StmtPtr {
        s->slot = slot;
        s->kind = kind;
        s->rest = std::move(rest);
        return s;
    };
    switch (op) {
    case Op::Sub: return fill(node<UpdateSlotS<Global, Op::Sub>>(p));
    case Op::Mul: return fill(node<UpdateSlotS<Global, Op::Mul>>(p));
    default: return fill(node<UpdateSlotS<Global, Op::Add>>(p));
    }
}

StmtPtr Compiler::makeAssign(ExprPtr target, ExprPtr value, const Pos& p)
{
    if (!target->assignable())
        failAt(p, QStringLiteral("Left side cannot be assigned to"));
    checkAssign(target->type, value->type, p);
    const TK kind = target->type ? target->type->kind : TK::Variant;
    // "v := v + x" (and - and *) on a variable changes it in place: text appends, numbers skip the temporary.
    if (auto* bin = dynamic_cast<BinE*>(value.get());
        bin && (bin->op == Op::Add || ((bin->op == Op::Sub || bin->op == Op::Mul) && kind != TK::String)) &&
        (kind == TK::String || kind == TK::Variant || kind == TK::Integer || kind == TK::Float)) {
        auto* tl = dynamic_cast<LocalE*>(target.get());
        auto* vl = dynamic_cast<LocalE*>(bin->l.get());
        auto* tg = dynamic_cast<GlobalE*>(target.get());
        auto* vg = dynamic_cast<GlobalE*>(bin->l.get());
        if (tl && vl && tl->slot == vl->slot)
            return makeUpdate<false>(bin->op, tl->slot, kind, std::move(bin->r), p);
        if (tg && vg && tg->slot == vg->slot)
            return makeUpdate<true>(bin->op, tg->slot, kind, std::move(bin->r), p);
    }
    if (auto* l = dynamic_cast<LocalE*>(target.get())) {
        auto s = node<AssignSlotS<false>>(p);
        s->slot = l->slot;
        s->kind = kind;
        s->value = std::move(value);
        return s;
    }
    if (auto* gl = dynamic_cast<GlobalE*>(target.get())) {
        auto s = node<AssignSlotS<true>>(p);
        s->slot = gl->slot;
        s->kind = kind;
        s->value = std::move(value);
        return s;
    }
    auto s = node<AssignS>(p);
    s->kind = (dynamic_cast<PropE*>(target.get()) || dynamic_cast<IdxPropE*>(target.get()) ||
               dynamic_cast<DynMemberE*>(target.get()))
                  ? TK::Variant
                  : kind;
    s->target = std::move(target);
    s->value = std::move(value);
    return s;
}

void Compiler::checkAssign(const TypeRef& target, const TypeRef& value, const Pos& p)
{
    if (!target || !value)
        return;
    const TK t = target->kind, v = value->kind;
    bool bad = false;
    if ((t == TK::Integer || t == TK::Enum) && (isTextKind(v) || v == TK::Float || v == TK::Boolean))
        bad = true;
    if ((t == TK::Float || t == TK::Currency || t == TK::DateTime) && (isTextKind(v) || v == TK::Boolean))
        bad = true;
    if (isTextKind(t) && (isNumericKind(v) || v == TK::Boolean || v == TK::Class))
        bad = true;
    if (t == TK::Boolean && (isNumericKind(v) || isTextKind(v)))
        bad = true;
    if (t == TK::Class && (isNumericKind(v) || isTextKind(v) || v == TK::Boolean))
        bad = true;
    if (t == TK::Char && v == TK::String)
        bad = false;
    if (bad)
        failAt(p, QStringLiteral("Incompatible types: '%1' and '%2'").arg(target->name, value->name));
}

StmtPtr Compiler::parseIf()
{
    const Pos p = here();
    expectKw("IF");
    auto s = node<IfS>(p);
    s->cond = parseExpr();
    expectKw("THEN");
    s->then = parseStatement();
    if (acceptKw("ELSE"))
        s->otherwise = parseStatement();
    return s;
}

StmtPtr Compiler::parseWhile()
{
    const Pos p = here();
    expectKw("WHILE");
    auto s = node<WhileS>(p);
    s->cond = parseExpr();
    expectKw("DO");
    ++loopDepth_;
    s->body = parseStatement();
    --loopDepth_;
    return s;
}

StmtPtr Compiler::parseRepeat()
{
    const Pos p = here();
    expectKw("REPEAT");
    auto s = node<RepeatS>(p);
    ++loopDepth_;
    s->body = parseStatementList("UNTIL");
    --loopDepth_;
    expectKw("UNTIL");
    s->cond = parseExpr();
    return s;
}

StmtPtr Compiler::parseFor()
{
    const Pos p = here();
    expectKw("FOR");
    auto s = node<ForS>(p);
    const Pos vp = here();
    s->var = parseDesignator();
    if (!dynamic_cast<LocalE*>(s->var.get()) && !dynamic_cast<GlobalE*>(s->var.get()) &&
        !dynamic_cast<ImportE*>(s->var.get()))
        failAt(vp, QStringLiteral("For loop control variable must be simple local variable"));
    if (!s->var->assignable())
        failAt(vp, QStringLiteral("Left side cannot be assigned to"));
    if (s->var->type && s->var->type->kind != TK::Integer && s->var->type->kind != TK::Variant &&
        s->var->type->kind != TK::Enum && s->var->type->kind != TK::Char)
        failAt(vp, QStringLiteral("For loop control variable must have ordinal type"));
    expectSym(":=");
    s->from = parseExpr();
    if (acceptKw("DOWNTO"))
        s->down = true;
    else
        expectKw("TO");
    s->to = parseExpr();
    expectKw("DO");
    ++loopDepth_;
    s->body = parseStatement();
    --loopDepth_;
    return s;
}

StmtPtr Compiler::parseCase()
{
    const Pos p = here();
    expectKw("CASE");
    auto s = node<CaseS>(p);
    s->selector = parseExpr();
    expectKw("OF");
    while (!isKw("ELSE") && !isKw("END")) {
        if (tok().kind == Tok::End)
            fail(QStringLiteral("'END' expected"));
        CaseS::Branch b;
        do {
            SetCtorE::Elem e;
            e.lo = parseExpr();
            if (acceptSym(".."))
                e.hi = parseExpr();
            b.labels.push_back(std::move(e));
        } while (acceptSym(","));
        expectSym(":");
        b.body = parseStatement();
        s->branches.push_back(std::move(b));
        if (!acceptSym(";"))
            break;
    }
    if (acceptKw("ELSE"))
        s->otherwise = parseStatementList("END");
    expectKw("END");
    return s;
}

StmtPtr Compiler::parseTry()
{
    const Pos p = here();
    expectKw("TRY");
    StmtPtr body = parseStatementList("EXCEPT", "FINALLY");
    if (acceptKw("FINALLY")) {
        auto s = node<TryFinallyS>(p);
        s->body = std::move(body);
        s->finally = parseStatementList("END");
        expectKw("END");
        return s;
    }
    expectKw("EXCEPT");
    auto s = node<TryExceptS>(p);
    s->body = std::move(body);
    if (tok().kind == Tok::Ident && tok().upper == QLatin1String("ON")) {
        while (tok().kind == Tok::Ident && tok().upper == QLatin1String("ON")) {
            next();
            TryExceptS::Handler h;
            QString varName;
            const Pos hp = here();
            QString className = expectIdent();
            if (acceptSym(":")) {
                varName = className;
                className = expectIdent();
            }
            h.cls = script_->FindClass(className);
            if (!h.cls)
                failAt(hp, QStringLiteral("Undeclared identifier: '%1'").arg(className));
            prog_->consts.push_back(h.cls->shared_from_this());
            expectKw("DO");
            std::optional<LocalVar> shadowed;
            const QString vu = varName.toUpper();
            if (!varName.isEmpty()) {
                h.slot = newTemp();
                if (fn_ && locals_.contains(vu))
                    shadowed = locals_.value(vu);
                // A slot of the current frame (the main block's frame outside routines).
                locals_.insert(vu, LocalVar{h.slot, classType(h.cls), true});
            }
            h.body = parseStatement();
            if (!varName.isEmpty()) {
                locals_.remove(vu);
                if (shadowed)
                    locals_.insert(vu, *shadowed);
            }
            s->handlers.push_back(std::move(h));
            acceptSym(";");
        }
        if (acceptKw("ELSE"))
            s->otherwise = parseStatementList("END");
    } else {
        s->otherwise = parseStatementList("END");
    }
    expectKw("END");
    return s;
}

StmtPtr Compiler::parseWith()
{
    const Pos p = here();
    expectKw("WITH");
    std::vector<std::unique_ptr<WithS>> chain;
    do {
        const Pos op = here();
        auto w = node<WithS>(op);
        w->obj = parseExpr();
        if (!w->obj->type || w->obj->type->kind != TK::Class || !w->obj->type->cls)
            failAt(op, QStringLiteral("Object of a registered class expected"));
        w->slot = newTemp();
        withs_.push_back({w->slot, w->obj->type->cls});
        chain.push_back(std::move(w));
    } while (acceptSym(","));
    expectKw("DO");
    StmtPtr body = parseStatement();
    for (size_t i = chain.size(); i-- > 0;) {
        chain[i]->body = std::move(body);
        body = std::move(chain[i]);
        withs_.pop_back();
    }
    body->pos = p;
    return body;
}

StmtPtr Compiler::parseRaise()
{
    const Pos p = here();
    expectKw("RAISE");
    auto s = node<RaiseS>(p);
    if (!isSym(";") && !isKw("END") && !isKw("ELSE") && !isKw("UNTIL") && !isKw("EXCEPT") && !isKw("FINALLY"))
        s->value = parseExpr();
    return s;
}

StmtPtr Compiler::parseSpecialProc(const QString& u)
{
    const Pos p = here();
    // Names the script itself declared win over the built-in procedures.
    if (locals_.contains(u) || prog_->funcByName.contains(u) || prog_->globalByName.contains(u))
        return nullptr;
    if (u == QLatin1String("BREAK") || u == QLatin1String("CONTINUE")) {
        if (loopDepth_ == 0)
            fail(QStringLiteral("BREAK or CONTINUE outside of loop"));
        next();
        auto s = node<FlowS>(p);
        s->flow = u == QLatin1String("BREAK") ? Flow::Break : Flow::Continue;
        return s;
    }
    if (u == QLatin1String("EXIT")) {
        next();
        auto block = node<BlockS>(p);
        if (acceptSym("(")) {
            if (!fn_ || !fn_->isFunction)
                fail(QStringLiteral("Exit with a value outside of a function"));
            auto l = node<LocalE>(p);
            l->slot = 0;
            l->type = fn_->result;
            block->body.push_back(makeAssign(std::move(l), parseExpr(), p));
            expectSym(")");
        }
        auto s = node<FlowS>(p);
        s->flow = Flow::Exit;
        block->body.push_back(std::move(s));
        return block;
    }
    auto lvalue = [&]() {
        const Pos ap = here();
        ExprPtr e = parseDesignator();
        if (!e->assignable())
            failAt(ap, QStringLiteral("Variable required"));
        return e;
    };
    if (u == QLatin1String("INC") || u == QLatin1String("DEC")) {
        next();
        expectSym("(");
        auto s = node<IncS>(p);
        s->dec = u == QLatin1String("DEC");
        s->target = lvalue();
        if (acceptSym(","))
            s->delta = parseExpr();
        expectSym(")");
        return s;
    }
    static const QHash<QString, SetProcS::Proc> procs = {
        {QStringLiteral("INCLUDE"), SetProcS::Proc::Include},
        {QStringLiteral("EXCLUDE"), SetProcS::Proc::Exclude},
        {QStringLiteral("SETLENGTH"), SetProcS::Proc::SetLength},
        {QStringLiteral("DELETE"), SetProcS::Proc::Delete},
        {QStringLiteral("INSERT"), SetProcS::Proc::Insert},
    };
    auto it = procs.constFind(u);
    if (it == procs.constEnd() || !peek().text.startsWith(QLatin1Char('(')))
        return nullptr;
    // A host function of the same name is called instead.
    for (TScript* s = script_; s; s = s->Parent())
        if (TScriptItem* item = s->FindLocal(tok().text); item && item->Kind == TScriptItemKind::Function)
            return nullptr;
    next();
    expectSym("(");
    auto s = node<SetProcS>(p);
    s->proc = it.value();
    if (s->proc == SetProcS::Proc::Insert) {
        s->a = parseExpr();
        expectSym(",");
        s->target = lvalue();
        expectSym(",");
        s->b = parseExpr();
    } else {
        s->target = lvalue();
        expectSym(",");
        s->a = parseExpr();
        if (s->proc == SetProcS::Proc::Delete) {
            expectSym(",");
            s->b = parseExpr();
        }
    }
    expectSym(")");
    return s;
}

// ---- Expressions

ExprPtr Compiler::makeConst(const Variant& v, const TypeRef& t, const Pos& p)
{
    auto c = node<ConstE>(p);
    c->value = v;
    c->type = t;
    return c;
}

Variant Compiler::constValue(ExprPtr& e, const Pos& p)
{
    if (!e->isConst())
        failAt(p, QStringLiteral("Constant expression expected"));
    return static_cast<ConstE*>(e.get())->value;
}

ExprPtr Compiler::parseExpr()
{
    Guard g(this);
    const Pos p = here();
    ExprPtr l = parseSimple();
    for (;;) {
        Op op;
        if (isSym("="))
            op = Op::Eq;
        else if (isSym("<>"))
            op = Op::Ne;
        else if (isSym("<"))
            op = Op::Lt;
        else if (isSym("<="))
            op = Op::Le;
        else if (isSym(">"))
            op = Op::Gt;
        else if (isSym(">="))
            op = Op::Ge;
        else if (isKw("IN")) {
            next();
            g.grow();
            auto in = node<InE>(p);
            in->item = std::move(l);
            ExprPtr r = parseSimple();
            in->literal = dynamic_cast<SetCtorE*>(r.get());
            in->set = std::move(r);
            in->tmp = newTemp();
            in->type = basicType(TK::Boolean);
            l = std::move(in);
            continue;
        } else if (tok().kind == Tok::Ident && tok().upper == QLatin1String("IS")) {
            next();
            g.grow();
            auto is = node<ClassTestE>(p);
            is->obj = std::move(l);
            is->cls = classOperand();
            is->tmp = newTemp();
            is->type = basicType(TK::Boolean);
            l = std::move(is);
            continue;
        } else
            break;
        next();
        g.grow();
        ExprPtr r = parseSimple();
        l = makeBinary(op, std::move(l), std::move(r), p);
    }
    return l;
}

ExprPtr Compiler::parseSimple()
{
    Guard g(this);
    const Pos p = here();
    ExprPtr l;
    if (isSym("-")) {
        next();
        ExprPtr a = parseTerm();
        if (a->isConst()) {
            Variant out;
            negate(static_cast<ConstE*>(a.get())->value, out);
            l = makeConst(out, a->type, p);
        } else {
            auto u = node<UnaryE>(p);
            u->type = a->type && isNumericKind(a->type->kind) ? a->type : basicType(TK::Variant);
            u->a = std::move(a);
            u->tmp = newTemp();
            l = std::move(u);
        }
    } else {
        acceptSym("+");
        l = parseTerm();
    }
    for (;;) {
        Op op;
        if (isSym("+"))
            op = Op::Add;
        else if (isSym("-"))
            op = Op::Sub;
        else if (isKw("OR"))
            op = Op::Or;
        else if (isKw("XOR"))
            op = Op::Xor;
        else
            break;
        next();
        g.grow();
        ExprPtr r = parseTerm();
        l = makeBinary(op, std::move(l), std::move(r), p);
    }
    return l;
}

ExprPtr Compiler::parseTerm()
{
    Guard g(this);
    const Pos p = here();
    ExprPtr l = parseFactor();
    for (;;) {
        Op op;
        if (isSym("*"))
            op = Op::Mul;
        else if (isSym("/"))
            op = Op::Div;
        else if (isKw("DIV"))
            op = Op::IntDiv;
        else if (isKw("MOD"))
            op = Op::Mod;
        else if (isKw("AND"))
            op = Op::And;
        else if (isKw("SHL"))
            op = Op::Shl;
        else if (isKw("SHR"))
            op = Op::Shr;
        else if (tok().kind == Tok::Ident && tok().upper == QLatin1String("AS")) {
            // "x as TClass": checked at run time, typed by the class from here on.
            next();
            g.grow();
            auto as = node<ClassTestE>(p);
            as->obj = std::move(l);
            as->cls = classOperand();
            as->cast = true;
            as->tmp = newTemp();
            as->type = classType(as->cls);
            l = parseSelectors(std::move(as));
            continue;
        } else
            break;
        next();
        g.grow();
        ExprPtr r = parseFactor();
        l = makeBinary(op, std::move(l), std::move(r), p);
    }
    return l;
}

ExprPtr Compiler::makeBinary(Op op, ExprPtr l, ExprPtr r, const Pos& p)
{
    const TK lk = l->type ? l->type->kind : TK::Variant;
    const TK rk = r->type ? r->type->kind : TK::Variant;
    // Sets: union, difference, intersection of bit masks.
    if (lk == TK::Set || rk == TK::Set || (dynamic_cast<SetCtorE*>(l.get()) && dynamic_cast<SetCtorE*>(r.get()))) {
        if (op == Op::Add || op == Op::Sub || op == Op::Mul) {
            const TypeRef st = lk == TK::Set ? l->type : r->type;
            if (op == Op::Sub) {
                auto notR = node<UnaryE>(p);
                notR->isNot = true;
                notR->a = std::move(r);
                notR->tmp = newTemp();
                r = std::move(notR);
            }
            auto b = node<BinE>(p);
            b->op = op == Op::Add ? Op::Or : Op::And;
            b->l = std::move(l);
            b->r = std::move(r);
            b->tmp = newTemp();
            b->type = st ? st : basicType(TK::Set);
            return b;
        }
    }
    TypeRef t;
    const bool cmp = op == Op::Eq || op == Op::Ne || op == Op::Lt || op == Op::Le || op == Op::Gt || op == Op::Ge;
    if (cmp) {
        t = basicType(TK::Boolean);
        if ((isTextKind(lk) && isNumericKind(rk)) || (isNumericKind(lk) && isTextKind(rk)))
            failAt(p, QStringLiteral("Incompatible types: '%1' and '%2'").arg(l->type->name, r->type->name));
    } else if (op == Op::Div) {
        t = basicType(TK::Float);
    } else if (op == Op::And || op == Op::Or || op == Op::Xor) {
        t = (lk == TK::Boolean || rk == TK::Boolean) ? basicType(TK::Boolean)
            : (lk == TK::Integer && rk == TK::Integer) ? basicType(TK::Integer)
                                                       : basicType(TK::Variant);
    } else if (op == Op::IntDiv || op == Op::Mod || op == Op::Shl || op == Op::Shr) {
        t = basicType(TK::Integer);
    } else if (lk == TK::Integer && rk == TK::Integer) {
        t = basicType(TK::Integer);
    } else if (isNumericKind(lk) && isNumericKind(rk)) {
        t = (lk == TK::DateTime || rk == TK::DateTime) ? basicType(TK::Variant) : basicType(TK::Float);
    } else if (op == Op::Add && isTextKind(lk) && isTextKind(rk)) {
        t = basicType(TK::String);
    } else {
        if (op == Op::Add && ((isTextKind(lk) && (isNumericKind(rk) || rk == TK::Boolean)) ||
                              ((isNumericKind(lk) || lk == TK::Boolean) && isTextKind(rk))))
            failAt(p, QStringLiteral("Incompatible types: '%1' and '%2'").arg(l->type->name, r->type->name));
        t = basicType(TK::Variant);
    }
    // Constant folding keeps "const" declarations and literals cheap.
    if (l->isConst() && r->isConst()) {
        const Variant& a = static_cast<ConstE*>(l.get())->value;
        const Variant& b = static_cast<ConstE*>(r.get())->value;
        Variant out;
        try {
            if (cmp)
                out = Variant(compareOp(op, a, b));
            else
                binaryOp(op, a, b, out);
        } catch (const Exception& e) {
            failAt(p, e.Message());
        }
        return makeConst(out, t, p);
    }
    if (cmp) {
        auto c = node<CmpE>(p);
        c->op = op;
        c->l = std::move(l);
        c->r = std::move(r);
        c->tmp = newTemp();
        c->type = t;
        return c;
    }
    if ((op == Op::And || op == Op::Or) && t->kind != TK::Integer) {
        auto c = node<LogicE>(p);
        c->isAnd = op == Op::And;
        c->l = std::move(l);
        c->r = std::move(r);
        c->tmp = newTemp();
        c->type = t;
        return c;
    }
    std::unique_ptr<BinE> b = fixedBinary(op, l.get(), r.get());
    if (!b)
        b = std::make_unique<BinE>();
    b->pos = p;
    b->op = op;
    b->l = std::move(l);
    b->r = std::move(r);
    b->tmp = newTemp();
    b->type = t;
    return b;
}

namespace {

template <Op O, int LK>
std::unique_ptr<BinE> fixedBinaryR(int rk)
{
    switch (rk) {
    case LocalOperand: return std::make_unique<BinOpE<O, LK, LocalOperand>>();
    case ConstOperand: return std::make_unique<BinOpE<O, LK, ConstOperand>>();
    case GlobalOperand: return std::make_unique<BinOpE<O, LK, GlobalOperand>>();
    default: return std::make_unique<BinOpE<O, LK, AnyOperand>>();
    }
}

template <Op O>
std::unique_ptr<BinE> fixedBinaryL(int lk, int rk)
{
    switch (lk) {
    case LocalOperand: return fixedBinaryR<O, LocalOperand>(rk);
    case GlobalOperand: return fixedBinaryR<O, GlobalOperand>(rk);
    default: return fixedBinaryR<O, AnyOperand>(rk);
    }
}

}  // namespace

// The arithmetic operators get a node with the operator and the operand access fixed, for the hot loops.
std::unique_ptr<BinE> Compiler::fixedBinary(Op op, Expr* l, Expr* r)
{
    auto* ll = dynamic_cast<LocalE*>(l);
    auto* rl = dynamic_cast<LocalE*>(r);
    auto* lg = dynamic_cast<GlobalE*>(l);
    auto* rg = dynamic_cast<GlobalE*>(r);
    auto* rc = dynamic_cast<ConstE*>(r);
    const int lk = ll ? LocalOperand : lg ? GlobalOperand : AnyOperand;
    const int rk = rl ? LocalOperand : rg ? GlobalOperand : rc ? ConstOperand : AnyOperand;
    std::unique_ptr<BinE> b;
    switch (op) {
    case Op::Add: b = fixedBinaryL<Op::Add>(lk, rk); break;
    case Op::Sub: b = fixedBinaryL<Op::Sub>(lk, rk); break;
    case Op::Mul: b = fixedBinaryL<Op::Mul>(lk, rk); break;
    case Op::Mod: b = fixedBinaryL<Op::Mod>(lk, rk); break;
    case Op::IntDiv: b = fixedBinaryL<Op::IntDiv>(lk, rk); break;
    default: return nullptr;
    }
    if (ll || lg)
        b->lslot = ll ? ll->slot : lg->slot;
    if (rl || rg)
        b->rslot = rl ? rl->slot : rg->slot;
    if (rc)
        b->rconst = &rc->value;
    return b;
}

ExprPtr Compiler::parseFactor()
{
    Guard g(this);
    const Pos p = here();
    const Token& t = tok();
    switch (t.kind) {
    case Tok::Int: {
        const qint64 v = t.ival;
        next();
        return makeConst(v >= INT32_MIN && v <= INT32_MAX ? Variant(int(v)) : Variant(v), basicType(TK::Integer), p);
    }
    case Tok::Float: {
        const double v = t.fval;
        next();
        return makeConst(Variant(v), basicType(TK::Float), p);
    }
    case Tok::Str: {
        const QString v = t.text;
        next();
        return parseSelectors(makeConst(Variant(v), basicType(v.size() == 1 ? TK::Char : TK::String), p));
    }
    case Tok::End: fail(QStringLiteral("Unexpected end of text"));
    default: break;
    }
    if (acceptSym("(")) {
        ExprPtr e = parseExpr();
        expectSym(")");
        return parseSelectors(std::move(e));
    }
    if (isSym("["))
        return parseSetCtor();
    if (acceptKw("NOT")) {
        ExprPtr a = parseFactor();
        if (a->isConst()) {
            Variant out;
            notOp(static_cast<ConstE*>(a.get())->value, out);
            return makeConst(out, a->type, p);
        }
        auto u = node<UnaryE>(p);
        u->isNot = true;
        u->type = a->type && (a->type->kind == TK::Boolean || a->type->kind == TK::Integer) ? a->type
                                                                                           : basicType(TK::Variant);
        u->a = std::move(a);
        u->tmp = newTemp();
        return u;
    }
    if (isSym("-") || isSym("+")) {
        // A sign inside a term, as in "2 * -3".
        const bool minus = isSym("-");
        next();
        ExprPtr a = parseFactor();
        if (!minus)
            return a;
        if (a->isConst()) {
            Variant out;
            negate(static_cast<ConstE*>(a.get())->value, out);
            return makeConst(out, a->type, p);
        }
        auto u = node<UnaryE>(p);
        u->type = a->type && isNumericKind(a->type->kind) ? a->type : basicType(TK::Variant);
        u->a = std::move(a);
        u->tmp = newTemp();
        return u;
    }
    if (isSym("@") || isSym("^"))
        fail(QStringLiteral("Pointers are not supported"));
    if (acceptKw("NIL"))
        return makeConst(Variant(static_cast<IUnknown*>(nullptr)), basicType(TK::Class), p);
    if (t.kind == Tok::Ident) {
        if (t.upper == QLatin1String("TRUE") || t.upper == QLatin1String("FALSE")) {
            const bool v = t.upper == QLatin1String("TRUE");
            if (!locals_.contains(t.upper) && !prog_->constants.contains(t.upper)) {
                next();
                return makeConst(Variant(v), basicType(TK::Boolean), p);
            }
        }
        if (reservedWords().contains(t.upper))
            fail(QStringLiteral("Expression expected but '%1' found").arg(t.text));
        return parseDesignator();
    }
    fail(QStringLiteral("Expression expected but '%1' found").arg(t.text));
}

TScriptClass* Compiler::classOperand()
{
    const Pos p = here();
    const QString name = expectIdent();
    TScriptClass* cls = script_->FindClass(name);
    if (!cls)
        failAt(p, QStringLiteral("Undeclared identifier: '%1'").arg(name));
    cls->ResolveAncestors();
    prog_->consts.push_back(cls->shared_from_this());
    return cls;
}

ExprPtr Compiler::parseSetCtor()
{
    const Pos p = here();
    expectSym("[");
    std::vector<SetCtorE::Elem> elems;
    bool anyRange = false;
    bool allEnum = true;
    if (!isSym("]")) {
        do {
            SetCtorE::Elem e;
            e.lo = parseExpr();
            if (acceptSym("..")) {
                e.hi = parseExpr();
                anyRange = true;
            }
            if (!e.lo->type || e.lo->type->kind != TK::Enum)
                allEnum = false;
            elems.push_back(std::move(e));
        } while (acceptSym(","));
    }
    expectSym("]");
    // A list of enumeration values (or the empty list) is a set; anything else is an open array of values, which
    // "in" tests element by element.
    if (allEnum || anyRange) {
        auto s = node<SetCtorE>(p);
        TypeRef base = !elems.empty() && elems[0].lo->type && elems[0].lo->type->kind == TK::Enum ? elems[0].lo->type
                                                                                                 : TypeRef();
        auto st = std::make_shared<TypeInfo>();
        st->kind = TK::Set;
        st->elem = base;
        st->name = base ? QStringLiteral("set of ") + base->name : QStringLiteral("Set");
        s->type = st;
        s->elems = std::move(elems);
        s->tmp = newTemp();
        return s;
    }
    auto a = node<ArrayCtorE>(p);
    for (auto& e : elems)
        a->elems.push_back(std::move(e.lo));
    a->tmp = newTemp();
    a->type = basicType(TK::Variant);
    return a;
}

std::vector<ExprPtr> Compiler::parseArgs()
{
    std::vector<ExprPtr> args;
    if (!acceptSym("("))
        return args;
    if (!isSym(")")) {
        do {
            args.push_back(parseExpr());
        } while (acceptSym(","));
    }
    expectSym(")");
    return args;
}

void Compiler::checkArgs(const std::vector<ExprPtr>& args, const TScriptSignature& sig, const Pos& p)
{
    if (int(args.size()) < sig.RequiredCount())
        failAt(p, QStringLiteral("Not enough actual parameters"));
    if (args.size() > sig.Params.size())
        failAt(p, QStringLiteral("Too many actual parameters"));
    for (size_t i = 0; i < args.size(); ++i) {
        const TScriptParam::Mode m = sig.Params[i].PassMode;
        if ((m == TScriptParam::Var || m == TScriptParam::Out) && !args[i]->assignable())
            failAt(args[i]->pos, QStringLiteral("Types of actual and formal var parameters must be identical"));
    }
}

int Compiler::foreignIndex(TScriptProgram* p)
{
    for (size_t i = 0; i < prog_->foreignProgs.size(); ++i)
        if (prog_->foreignProgs[i] == p)
            return int(i);
    prog_->foreignProgs.push_back(p);
    return int(prog_->foreignProgs.size()) - 1;
}

int Compiler::importIndex(const QString& upperName)
{
    for (size_t i = 0; i < prog_->imports.size(); ++i)
        if (prog_->imports[i].name == upperName)
            return int(i);
    prog_->imports.push_back({upperName});
    return int(prog_->imports.size()) - 1;
}

ExprPtr Compiler::callScriptFunc(FuncDef* fn, int foreign, const Pos& p)
{
    auto c = node<CallE>(p);
    c->fn = fn;
    c->foreign = foreign;
    c->args = parseArgs();
    const int required = fn->required();
    if (int(c->args.size()) < required)
        failAt(p, QStringLiteral("Not enough actual parameters"));
    if (c->args.size() > fn->params.size())
        failAt(p, QStringLiteral("Too many actual parameters"));
    for (size_t i = 0; i < c->args.size(); ++i) {
        const ParamDef& pd = fn->params[i];
        if ((pd.mode == TScriptParam::Var || pd.mode == TScriptParam::Out) && !c->args[i]->assignable())
            failAt(c->args[i]->pos, QStringLiteral("Types of actual and formal var parameters must be identical"));
        checkAssign(pd.type, c->args[i]->type, c->args[i]->pos);
    }
    c->tmp = newTemp();
    c->type = fn->isFunction ? fn->result : basicType(TK::Void);
    return c;
}

ExprPtr Compiler::callHost(TScriptItem* item, const Pos& p)
{
    prog_->consts.push_back(item->shared_from_this());
    auto c = node<HostCallE>(p);
    c->item = item;
    c->upperName = item->Signature.Name.toUpper();
    c->args = parseArgs();
    checkArgs(c->args, item->Signature, p);
    c->tmp = newTemp();
    c->type = item->Signature.IsFunction ? resolveTypeName(script_, item->Signature.ResultType) : basicType(TK::Void);
    return c;
}

ExprPtr Compiler::memberAccess(ExprPtr obj, TScriptClass* cls, const QString& name, const Pos& p)
{
    // The program keeps the class and its ancestors, whoever registered them.
    int guard = 0;
    for (TScriptClass* c = cls; c && guard < 64; c = c->Ancestor(), ++guard) {
        c->ResolveAncestors();
        prog_->consts.push_back(c->shared_from_this());
    }
    TScriptMember* m = cls->FindMember(name);
    if (!m && obj) {
        // What every object answers (ClassName, Free), also when its class does not descend from TObject.
        if (TScriptClass* root = script_->FindClass(QStringLiteral("TObject")); root && (m = root->FindMember(name))) {
            prog_->consts.push_back(root->shared_from_this());
            cls = root;
        }
    }
    if (!m)
        failAt(p, QStringLiteral("Undeclared identifier: '%1'").arg(name));
    switch (m->MemberKind) {
    case TScriptMember::Property: {
        auto e = node<PropE>(p);
        e->obj = std::move(obj);
        e->cls = cls;
        e->member = m;
        e->tmp = newTemp();
        e->type = resolveTypeName(script_, m->TypeName);
        return e;
    }
    case TScriptMember::IndexedProperty: {
        auto e = node<IdxPropE>(p);
        e->obj = std::move(obj);
        e->cls = cls;
        e->member = m;
        expectSym("[");
        do {
            e->args.push_back(parseExpr());
        } while (acceptSym(","));
        expectSym("]");
        if (e->args.size() != m->Signature.Params.size() && !m->Signature.Params.empty())
            failAt(p, QStringLiteral("Wrong number of indexes for '%1'").arg(name));
        e->tmp = newTemp();
        e->type = resolveTypeName(script_, m->TypeName);
        return e;
    }
    case TScriptMember::Method:
    case TScriptMember::Constructor: {
        auto e = node<MethodE>(p);
        e->cls = cls;
        e->member = m;
        if (m->MemberKind == TScriptMember::Method)
            e->obj = std::move(obj);
        e->args = parseArgs();
        checkArgs(e->args, m->Signature, p);
        e->tmp = newTemp();
        e->type = m->MemberKind == TScriptMember::Constructor ? classType(cls)
                  : m->Signature.IsFunction                   ? resolveTypeName(script_, m->Signature.ResultType)
                                                              : basicType(TK::Void);
        return e;
    }
    }
    failAt(p, QStringLiteral("Undeclared identifier: '%1'").arg(name));
}

ExprPtr Compiler::parseDesignator()
{
    return parseSelectors(parseIdentifier());
}

ExprPtr Compiler::parseIdentifier()
{
    const Pos p = here();
    if (tok().kind != Tok::Ident || reservedWords().contains(tok().upper))
        fail(QStringLiteral("Identifier expected"));
    const QString name = tok().text;
    const QString u = tok().upper;
    next();
    // Members of the objects of enclosing "with" statements.
    for (size_t i = withs_.size(); i-- > 0;) {
        if (withs_[i].cls->FindMember(u)) {
            auto l = node<LocalE>(p);
            l->slot = withs_[i].slot;
            l->readOnly = true;
            l->type = classType(withs_[i].cls);
            return memberAccess(std::move(l), withs_[i].cls, name, p);
        }
    }
    if (fn_) {
        if (auto it = locals_.constFind(u); it != locals_.constEnd()) {
            auto l = node<LocalE>(p);
            l->slot = it->slot;
            l->readOnly = it->readOnly;
            l->type = it->type;
            return l;
        }
        if ((u == QLatin1String("RESULT") || u == fn_->name.toUpper()) && fn_->isFunction && !isSym("(")) {
            if (u == QLatin1String("RESULT") || isSym(":=")) {
                auto l = node<LocalE>(p);
                l->slot = 0;
                l->type = fn_->result;
                return l;
            }
        }
        if (auto it = localConsts_.constFind(u); it != localConsts_.constEnd())
            return makeConst(it->first, it->second, p);
    } else if (auto it = locals_.constFind(u); it != locals_.constEnd()) {
        // Handler variables of the main block.
        auto l = node<LocalE>(p);
        l->slot = it->slot;
        l->readOnly = it->readOnly;
        l->type = it->type;
        return l;
    }
    if (auto it = prog_->globalByName.constFind(u); it != prog_->globalByName.constEnd()) {
        auto g = node<GlobalE>(p);
        g->slot = it.value();
        g->type = prog_->globals[size_t(it.value())].type;
        return g;
    }
    if (auto it = prog_->constants.constFind(u); it != prog_->constants.constEnd())
        return makeConst(it.value(), constTypes_.value(u), p);
    if (FuncDef* fn = prog_->funcByName.value(u, nullptr))
        return callScriptFunc(fn, -1, p);
    if (auto it = prog_->types.constFind(u); it != prog_->types.constEnd())
        fail(QStringLiteral("Type '%1' cannot be used as a value").arg(name));
    // What the script, its parents and the global unit hold.
    for (TScript* s = script_; s; s = s->Parent()) {
        if (TScriptItem* item = s->FindLocal(name)) {
            switch (item->Kind) {
            case TScriptItemKind::Variable: {
                auto e = node<ImportE>(p);
                e->index = importIndex(u);
                e->type = resolveTypeName(s, item->TypeName);
                return e;
            }
            case TScriptItemKind::Constant:
            case TScriptItemKind::EnumConstant: {
                return makeConst(item->Value, resolveTypeName(s, item->TypeName), p);
            }
            case TScriptItemKind::Function: return callHost(item, p);
            case TScriptItemKind::Class: {
                // Class.Create(...) and the other constructors.
                TScriptClass* cls = item->Class;
                if (!isSym("."))
                    fail(QStringLiteral("'.' expected"));
                next();
                const Pos mp = here();
                const QString member = expectIdent();
                TScriptMember* m = cls->FindMember(member);
                if (!m || m->MemberKind != TScriptMember::Constructor)
                    failAt(mp, QStringLiteral("Constructor expected: '%1'").arg(member));
                return memberAccess(nullptr, cls, member, mp);
            }
            case TScriptItemKind::EnumType:
            case TScriptItemKind::TypeAlias: fail(QStringLiteral("Type '%1' cannot be used as a value").arg(name));
            }
        }
        if (s != script_ && s->Program()) {
            TScriptProgram* pp = s->Program().get();
            if (pp->globalByName.contains(u)) {
                auto e = node<ImportE>(p);
                e->index = importIndex(u);
                e->type = pp->globals[size_t(pp->globalByName.value(u))].type;
                return e;
            }
            if (pp->constants.contains(u))
                return makeConst(pp->constants.value(u), basicType(TK::Variant), p);
            if (FuncDef* fn = pp->funcByName.value(u, nullptr)) {
                prog_->keepAlive.push_back(s->Program());
                return callScriptFunc(fn, foreignIndex(pp), p);
            }
        }
    }
    if (const Builtin* bi = findBuiltin(u)) {
        // Low and High of an enumeration type are its first and last constants.
        if ((u == QLatin1String("LOW") || u == QLatin1String("HIGH")) && isSym("(") && pos_ + 2 < toks_.size() &&
            toks_[pos_ + 1].kind == Tok::Ident && toks_[pos_ + 2].kind == Tok::Sym && toks_[pos_ + 2].text == QLatin1String(")")) {
            const TypeRef t = findType(toks_[pos_ + 1].text);
            if (t && t->kind == TK::Enum) {
                next();
                next();
                next();
                if (t->enumNames.isEmpty())
                    failAt(p, QStringLiteral("Ordinal type required"));
                return makeConst(Variant(qint64(u == QLatin1String("LOW") ? 0 : t->enumNames.size() - 1)), t, p);
            }
        }
        auto c = node<BuiltinE>(p);
        c->bi = bi;
        c->args = parseArgs();
        if (int(c->args.size()) < bi->minArgs)
            failAt(p, QStringLiteral("Not enough actual parameters"));
        if (int(c->args.size()) > bi->maxArgs)
            failAt(p, QStringLiteral("Too many actual parameters"));
        c->tmp = newTemp();
        c->type = basicType(bi->result);
        // Succ and Pred keep the kind of their argument: a character stays a character, an enumeration its type.
        if ((u == QLatin1String("SUCC") || u == QLatin1String("PRED")) && c->args[0]->type &&
            (c->args[0]->type->kind == TK::Char || c->args[0]->type->kind == TK::Enum))
            c->type = c->args[0]->type;
        return c;
    }
    failAt(p, QStringLiteral("Undeclared identifier: '%1'").arg(name));
}

ExprPtr Compiler::parseSelectors(ExprPtr e)
{
    Guard g(this);
    for (;;) {
        g.grow();
        Pos p = here();
        if (acceptSym(".")) {
            p = here();
            const QString name = expectIdent();
            if (e->type && e->type->kind == TK::Class && e->type->cls) {
                TScriptClass* cls = e->type->cls;
                e = memberAccess(std::move(e), cls, name, p);
                continue;
            }
            if (e->type && e->type->kind != TK::Variant && e->type->kind != TK::Class)
                failAt(p, QStringLiteral("Object of a registered class expected"));
            auto d = node<DynMemberE>(p);
            d->obj = std::move(e);
            d->upperName = name.toUpper();
            if (isSym("(")) {
                d->hasArgs = true;
                d->args = parseArgs();
            } else if (isSym("[")) {
                next();
                do {
                    d->args.push_back(parseExpr());
                } while (acceptSym(","));
                expectSym("]");
            }
            d->tmp = newTemp();
            d->type = basicType(TK::Variant);
            e = std::move(d);
            continue;
        }
        if (isSym("[")) {
            next();
            std::vector<ExprPtr> idx;
            do {
                idx.push_back(parseExpr());
            } while (acceptSym(","));
            expectSym("]");
            if (e->type && e->type->kind == TK::Class && e->type->cls) {
                TScriptMember* m = e->type->cls->DefaultProperty();
                if (!m)
                    failAt(p, QStringLiteral("Class does not have a default property"));
                auto ip = node<IdxPropE>(p);
                ip->cls = e->type->cls;
                ip->member = m;
                ip->obj = std::move(e);
                ip->args = std::move(idx);
                ip->tmp = newTemp();
                ip->type = resolveTypeName(script_, m->TypeName);
                e = std::move(ip);
                continue;
            }
            for (ExprPtr& i : idx) {
                auto ie = node<IndexE>(p);
                TypeRef elem;
                if (e->type && e->type->kind == TK::Array) {
                    elem = e->type->elem;
                    ie->shared = e->type->dynamic;
                } else if (e->type && isTextKind(e->type->kind))
                    elem = basicType(TK::Char);
                else if (e->type && e->type->kind != TK::Variant)
                    failAt(p, QStringLiteral("Array type required"));
                ie->base = std::move(e);
                ie->index = std::move(i);
                ie->tmp = newTemp();
                ie->type = elem ? elem : basicType(TK::Variant);
                e = std::move(ie);
            }
            continue;
        }
        break;
    }
    return e;
}

}  // namespace

std::shared_ptr<TScriptProgram> compileProgram(TScript* script, const QString& text, bool expression)
{
    auto prog = std::make_shared<TScriptProgram>();
    Compiler c(script, prog.get());
    try {
        c.compile(text, expression);
    } catch (const CompileError& e) {
        throw EScriptError(e.message, e.unit, e.line, e.col);
    }
    return prog;
}

}  // namespace scr
