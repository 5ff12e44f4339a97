#include "FilterExpr_p.h"
#include "Format.h"

#include <cmath>

namespace memexpr {
using namespace memstore;

namespace {

enum class Tok { End, Ident, Number, String, Op, LParen, RParen, Comma, Star };

struct Token {
    Tok kind = Tok::End;
    QString text;
    int pos = 0;  // 1-based
};

class Parser {
public:
    Parser(const QString& text, const FieldResolver& resolver, bool aggregates)
        : src_(text), resolver_(resolver), aggregates_(aggregates)
    {
        Advance();
    }

    std::unique_ptr<Node> ParseAll()
    {
        auto n = ParseOr();
        if (tok_.kind != Tok::End)
            Fail(QStringLiteral("unexpected '%1'").arg(tok_.text));
        return n;
    }

private:
    [[noreturn]] void Fail(const QString& what, int pos = -1) const
    {
        throw EFilterError(QStringLiteral("Error in expression \"%1\" at position %2: %3")
                               .arg(src_)
                               .arg(pos < 0 ? tok_.pos : pos)
                               .arg(what));
    }

    void Advance()
    {
        while (i_ < src_.size() && src_[i_].isSpace())
            ++i_;
        tok_ = Token();
        tok_.pos = int(i_) + 1;
        if (i_ >= src_.size())
            return;
        const QChar c = src_[i_];
        if (c.isDigit() || (c == u'.' && i_ + 1 < src_.size() && src_[i_ + 1].isDigit())) {
            qsizetype j = i_;
            while (j < src_.size() && (src_[j].isDigit() || src_[j] == u'.'))
                ++j;
            if (j < src_.size() && (src_[j] == u'e' || src_[j] == u'E')) {
                qsizetype k = j + 1;
                if (k < src_.size() && (src_[k] == u'+' || src_[k] == u'-'))
                    ++k;
                if (k < src_.size() && src_[k].isDigit()) {
                    j = k;
                    while (j < src_.size() && src_[j].isDigit())
                        ++j;
                }
            }
            tok_.kind = Tok::Number;
            tok_.text = src_.mid(i_, j - i_);
            i_ = j;
            return;
        }
        if (c.isLetter() || c == u'_') {
            qsizetype j = i_;
            while (j < src_.size() && (src_[j].isLetterOrNumber() || src_[j] == u'_' || src_[j] == u'$' ||
                                       src_[j] == u'.'))
                ++j;
            tok_.kind = Tok::Ident;
            tok_.text = src_.mid(i_, j - i_);
            i_ = j;
            return;
        }
        if (c == u'\'') {
            QString s;
            qsizetype j = i_ + 1;
            for (;;) {
                if (j >= src_.size())
                    Fail(QStringLiteral("unterminated string"));
                if (src_[j] == u'\'') {
                    if (j + 1 < src_.size() && src_[j + 1] == u'\'') {
                        s += u'\'';
                        j += 2;
                        continue;
                    }
                    break;
                }
                s += src_[j++];
            }
            tok_.kind = Tok::String;
            tok_.text = s;
            i_ = j + 1;
            return;
        }
        if (c == u'"' || c == u'[') {
            const QChar close = c == u'"' ? u'"' : u']';
            const qsizetype j = src_.indexOf(close, i_ + 1);
            if (j < 0)
                Fail(QStringLiteral("unterminated field name"));
            tok_.kind = Tok::Ident;
            tok_.text = src_.mid(i_ + 1, j - i_ - 1);
            quotedIdent_ = true;
            i_ = j + 1;
            return;
        }
        quotedIdent_ = false;
        static const char* const ops[] = {"<>", "!=", "<=", ">=", "=", "<", ">", "+", "-", "/"};
        for (const char* op : ops) {
            const QLatin1String o(op);
            if (src_.mid(i_, o.size()) == o) {
                tok_.kind = Tok::Op;
                tok_.text = o;
                i_ += o.size();
                return;
            }
        }
        tok_.text = c;
        ++i_;
        switch (c.unicode()) {
        case '(': tok_.kind = Tok::LParen; return;
        case ')': tok_.kind = Tok::RParen; return;
        case ',': tok_.kind = Tok::Comma; return;
        case '*': tok_.kind = Tok::Star; return;
        default: Fail(QStringLiteral("unexpected character '%1'").arg(c), int(i_));
        }
    }

    bool IsWord(const char* w) const
    {
        return tok_.kind == Tok::Ident && !quotedIdent_ && tok_.text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
    }

    static std::unique_ptr<Node> Make(Op op, std::unique_ptr<Node> a = nullptr, std::unique_ptr<Node> b = nullptr)
    {
        auto n = std::make_unique<Node>();
        n->op = op;
        if (a)
            n->kids.push_back(std::move(a));
        if (b)
            n->kids.push_back(std::move(b));
        return n;
    }

    std::unique_ptr<Node> ParseOr()
    {
        auto left = ParseAnd();
        while (IsWord("OR")) {
            Advance();
            left = Make(Op::Or, std::move(left), ParseAnd());
        }
        return left;
    }

    std::unique_ptr<Node> ParseAnd()
    {
        auto left = ParseNot();
        while (IsWord("AND")) {
            Advance();
            left = Make(Op::And, std::move(left), ParseNot());
        }
        return left;
    }

    std::unique_ptr<Node> ParseNot()
    {
        if (IsWord("NOT")) {
            Advance();
            return Make(Op::Not, ParseNot());
        }
        return ParseCompare();
    }

    std::unique_ptr<Node> ParseCompare()
    {
        const int pos = tok_.pos;
        auto left = ParseAdd();
        if (IsWord("IS")) {
            Advance();
            bool negate = false;
            if (IsWord("NOT")) {
                negate = true;
                Advance();
            }
            if (!IsWord("NULL"))
                Fail(QStringLiteral("NULL expected"));
            Advance();
            return Make(negate ? Op::IsNotNull : Op::IsNull, std::move(left));
        }
        bool negate = false;
        if (IsWord("NOT")) {
            negate = true;
            Advance();
            if (!IsWord("LIKE") && !IsWord("IN"))
                Fail(QStringLiteral("LIKE or IN expected"));
        }
        if (IsWord("LIKE")) {
            Advance();
            auto n = Make(Op::Like, std::move(left), ParseAdd());
            return negate ? Make(Op::Not, std::move(n)) : std::move(n);
        }
        if (IsWord("IN")) {
            Advance();
            if (tok_.kind != Tok::LParen)
                Fail(QStringLiteral("'(' expected"));
            Advance();
            auto n = Make(Op::In, std::move(left));
            for (;;) {
                auto item = ParseAdd();
                Coerce(n->kids[0].get(), item.get(), pos);
                n->kids.push_back(std::move(item));
                if (tok_.kind == Tok::Comma) {
                    Advance();
                    continue;
                }
                if (tok_.kind != Tok::RParen)
                    Fail(QStringLiteral("')' expected"));
                Advance();
                break;
            }
            return negate ? Make(Op::Not, std::move(n)) : std::move(n);
        }
        if (tok_.kind == Tok::Op) {
            static const std::pair<const char*, Op> cmp[] = {{"=", Op::Eq},  {"<>", Op::Ne}, {"!=", Op::Ne},
                                                              {"<", Op::Lt},  {">", Op::Gt},  {"<=", Op::Le},
                                                              {">=", Op::Ge}};
            for (const auto& [text, op] : cmp)
                if (tok_.text == QLatin1String(text)) {
                    const int opPos = tok_.pos;
                    Advance();
                    auto right = ParseAdd();
                    Coerce(left.get(), right.get(), opPos);
                    Coerce(right.get(), left.get(), opPos);
                    auto n = Make(op, std::move(left), std::move(right));
                    MarkFieldVsConst(n.get());
                    return n;
                }
        }
        return left;
    }

    std::unique_ptr<Node> ParseAdd()
    {
        auto left = ParseMul();
        while (tok_.kind == Tok::Op && (tok_.text == u"+" || tok_.text == u"-")) {
            const Op op = tok_.text == u"+" ? Op::Add : Op::Sub;
            Advance();
            left = Make(op, std::move(left), ParseMul());
        }
        return left;
    }

    std::unique_ptr<Node> ParseMul()
    {
        auto left = ParseUnary();
        while (tok_.kind == Tok::Star || (tok_.kind == Tok::Op && tok_.text == u"/")) {
            const Op op = tok_.kind == Tok::Star ? Op::Mul : Op::Div;
            Advance();
            left = Make(op, std::move(left), ParseUnary());
        }
        return left;
    }

    std::unique_ptr<Node> ParseUnary()
    {
        if (tok_.kind == Tok::Op && tok_.text == u"-") {
            Advance();
            return Make(Op::Neg, ParseUnary());
        }
        if (tok_.kind == Tok::Op && tok_.text == u"+") {
            Advance();
            return ParseUnary();
        }
        return ParsePrimary();
    }

    std::unique_ptr<Node> ParsePrimary()
    {
        const Token t = tok_;
        switch (t.kind) {
        case Tok::Number: {
            Advance();
            auto n = Make(Op::Const);
            bool ok = false;
            const qlonglong iv = t.text.toLongLong(&ok);
            if (ok) {
                n->val.t = T::Int;
                n->val.i = iv;
            } else {
                const double d = t.text.toDouble(&ok);
                if (!ok)
                    Fail(QStringLiteral("bad number '%1'").arg(t.text), t.pos);
                n->val.t = T::Float;
                n->val.d = d;
                if (Decimal::TryParse(t.text, n->val.dec))
                    n->val.t = T::Dec;
            }
            return n;
        }
        case Tok::String: {
            Advance();
            auto n = Make(Op::Const);
            n->text = t.text.toStdString();
            n->val.t = T::Str;
            n->val.s = n->text.data();
            n->val.n = uint32_t(n->text.size());
            return n;
        }
        case Tok::LParen: {
            Advance();
            auto n = ParseOr();
            if (tok_.kind != Tok::RParen)
                Fail(QStringLiteral("')' expected"));
            Advance();
            return n;
        }
        case Tok::Ident: {
            if (!quotedIdent_) {
                if (IsWord("NULL")) {
                    Advance();
                    return Make(Op::Const);
                }
                if (IsWord("TRUE") || IsWord("FALSE")) {
                    auto n = Make(Op::Const);
                    n->val.t = T::Bool;
                    n->val.i = IsWord("TRUE") ? 1 : 0;
                    Advance();
                    return n;
                }
            }
            const bool quoted = quotedIdent_;
            Advance();
            if (!quoted && tok_.kind == Tok::LParen)
                return ParseCall(t);
            TFieldType type = ftUnknown;
            const int col = resolver_.resolve(t.text, type);
            if (col < 0)
                throw EFilterError(QStringLiteral("Field '%1' not found (expression \"%2\", position %3)")
                                       .arg(t.text, src_)
                                       .arg(t.pos));
            auto n = Make(Op::Field);
            n->col = col;
            n->dateCol = type == ftDate || type == ftDateTime || type == ftTime || type == ftTimeStamp;
            return n;
        }
        case Tok::End: Fail(QStringLiteral("unexpected end of expression"));
        default: Fail(QStringLiteral("unexpected '%1'").arg(t.text));
        }
    }

    std::unique_ptr<Node> ParseCall(const Token& name)
    {
        Advance();  // '('
        const QString fn = name.text.toUpper();
        static const std::pair<const char*, AggKind> aggs[] = {{"SUM", AggKind::Sum},
                                                                {"COUNT", AggKind::Count},
                                                                {"AVG", AggKind::Avg},
                                                                {"MIN", AggKind::Min},
                                                                {"MAX", AggKind::Max}};
        for (const auto& [text, kind] : aggs)
            if (fn == QLatin1String(text)) {
                if (!aggregates_)
                    Fail(QStringLiteral("aggregate %1 is not allowed here").arg(fn), name.pos);
                if (inAggregate_)
                    Fail(QStringLiteral("aggregates cannot be nested"), name.pos);
                auto n = Make(Op::Agg);
                n->agg = kind;
                if (tok_.kind == Tok::Star && kind == AggKind::Count) {
                    n->star = true;
                    Advance();
                } else {
                    inAggregate_ = true;
                    n->kids.push_back(ParseOr());
                    inAggregate_ = false;
                }
                if (tok_.kind != Tok::RParen)
                    Fail(QStringLiteral("')' expected"));
                Advance();
                hasAggregate_ = true;
                return n;
            }
        Op op;
        if (fn == u"UPPER")
            op = Op::Upper;
        else if (fn == u"LOWER")
            op = Op::Lower;
        else if (fn == u"TRIM")
            op = Op::Trim;
        else
            Fail(QStringLiteral("unknown function %1").arg(name.text), name.pos);
        auto n = Make(op, ParseOr());
        if (tok_.kind != Tok::RParen)
            Fail(QStringLiteral("')' expected"));
        Advance();
        return n;
    }

    // FIELD op constant (either way round) on a column that compares natively is evaluated in place.
    void MarkFieldVsConst(Node* n)
    {
        Node* a = n->kids[0].get();
        Node* b = n->kids[1].get();
        if (a->op == Op::Const && b->op == Op::Field) {
            std::swap(n->kids[0], n->kids[1]);
            switch (n->op) {
            case Op::Lt: n->op = Op::Gt; break;
            case Op::Gt: n->op = Op::Lt; break;
            case Op::Le: n->op = Op::Ge; break;
            case Op::Ge: n->op = Op::Le; break;
            default: break;
            }
            a = n->kids[0].get();
            b = n->kids[1].get();
        }
        if (a->op != Op::Field || b->op != Op::Const || b->val.t == T::Null)
            return;
        const Kind k = colKind(a->col);
        if (k == Kind::Var)
            return;
        const bool strCol = k == Kind::Str;
        if (strCol != (b->val.t == T::Str))
            return;
        n->fieldVsConst = true;
    }

    // A text constant compared with a number or a date becomes that number or date once, here.
    void Coerce(Node* field, Node* other, int pos)
    {
        if (other->op != Op::Const || other->val.t != T::Str || field->op != Op::Field)
            return;
        const QString text = QString::fromStdString(other->text);
        Val& v = other->val;
        if (field->dateCol) {
            TDateTime dt;
            if (!TryStrToDateTime(text, dt) && !TryStrToDateTime(text, dt, InvariantFormatSettings()))
                Fail(QStringLiteral("'%1' is not a valid date").arg(text), pos);
            v.t = T::Float;
            v.d = dt.Value;
            v.isDate = true;
            return;
        }
        const Kind k = colKind(field->col);
        if ((k == Kind::Money || k == Kind::Dec) &&
            (Decimal::TryParse(text, v.dec) || Decimal::TryParse(text, v.dec, FormatSettings.DecimalSeparator))) {
            v.t = T::Dec;
            return;
        }
        if (k == Kind::Int16 || k == Kind::Int32 || k == Kind::Int64 || k == Kind::Double || k == Kind::Money ||
            k == Kind::Dec || k == Kind::Bool) {
            double d = 0;
            if (k == Kind::Bool) {
                const QString s = text.trimmed().toLower();
                if (s != u"true" && s != u"false")
                    Fail(QStringLiteral("'%1' is not a valid boolean").arg(text), pos);
                v.t = T::Bool;
                v.i = s == u"true";
                return;
            }
            if (!TryStrToFloat(text, d, InvariantFormatSettings()) && !TryStrToFloat(text, d))
                Fail(QStringLiteral("'%1' is not a valid number").arg(text), pos);
            v.t = T::Float;
            v.d = d;
        }
    }

public:
    std::function<Kind(int)> colKind;
    bool hasAggregate_ = false;

private:
    QString src_;
    const FieldResolver& resolver_;
    bool aggregates_;
    bool inAggregate_ = false;
    bool quotedIdent_ = false;
    qsizetype i_ = 0;
    Token tok_;
};

int CompareVals(const Val& a, const Val& b)
{
    if (a.t == T::Str && b.t == T::Str) {
        const int r = std::memcmp(a.s, b.s, std::min(a.n, b.n));
        if (r)
            return r < 0 ? -1 : 1;
        return a.n < b.n ? -1 : (a.n > b.n ? 1 : 0);
    }
    if (a.t == T::Str || b.t == T::Str) {
        // a text against a number: compare as texts of both
        const QString x = a.t == T::Str ? QString::fromUtf8(a.s, a.n) : QString::number(a.num());
        const QString y = b.t == T::Str ? QString::fromUtf8(b.s, b.n) : QString::number(b.num());
        const int r = x.compare(y);
        return r < 0 ? -1 : (r > 0 ? 1 : 0);
    }
    if ((a.t == T::Int || a.t == T::Bool) && (b.t == T::Int || b.t == T::Bool))
        return a.i < b.i ? -1 : (a.i > b.i ? 1 : 0);
    if (a.exact() && b.exact())
        return Compare(a.asDec(), b.asDec());
    const double x = a.num(), y = b.num();
    return x < y ? -1 : (x > y ? 1 : 0);
}

Val MakeBool(bool v)
{
    Val r;
    r.t = T::Bool;
    r.i = v;
    return r;
}

// LIKE with % and _ over UTF-8 text (code points, not bytes).
bool LikeMatch(const QString& s, const QString& p, qsizetype si = 0, qsizetype pi = 0)
{
    while (pi < p.size()) {
        if (p[pi] == u'%') {
            while (pi < p.size() && p[pi] == u'%')
                ++pi;
            if (pi == p.size())
                return true;
            for (qsizetype k = si; k <= s.size(); ++k)
                if (LikeMatch(s, p, k, pi))
                    return true;
            return false;
        }
        if (si >= s.size())
            return false;
        if (p[pi] != u'_' && p[pi] != s[si])
            return false;
        ++si;
        ++pi;
    }
    return si == s.size();
}

}  // namespace

Val Eval(Node* n, const Store& store, uint32_t row)
{
    switch (n->op) {
    case Op::Const: return n->val;
    case Op::Field: {
        Val v;
        const Column& c = store.Col(n->col);
        if (c.nulls.get(row))
            return v;
        switch (c.kind) {
        case Kind::Int16: v.t = T::Int; v.i = c.i16[row]; break;
        case Kind::Int32: v.t = T::Int; v.i = c.i32[row]; break;
        case Kind::Day: v.t = T::Float; v.d = c.i32[row]; v.isDate = true; break;
        case Kind::Int64: v.t = T::Int; v.i = c.i64[row]; break;
        case Kind::Money: v.t = T::Dec; v.dec = Decimal(c.i64[row], 4); break;
        case Kind::Dec: v.t = T::Dec; v.dec = Decimal(c.dec[row], c.scale); break;
        case Kind::Double: v.t = T::Float; v.d = c.dbl[row]; v.isDate = n->dateCol; break;
        case Kind::Bool: v.t = T::Bool; v.i = c.b[row]; break;
        case Kind::Str: {
            const StrRef r = c.str[row];
            v.t = T::Str;
            v.s = store.arena.Data(r);
            v.n = store.arena.Len(r);
            break;
        }
        case Kind::Var: {
            const Variant& x = c.var[row];
            n->text = x.ToString().toStdString();
            v.t = T::Str;
            v.s = n->text.data();
            v.n = uint32_t(n->text.size());
            break;
        }
        }
        return v;
    }
    case Op::Neg: {
        Val v = Eval(n->kids[0].get(), store, row);
        if (v.t == T::Int)
            v.i = -v.i;
        else if (v.t == T::Float)
            v.d = -v.d;
        else if (v.t == T::Dec)
            v.dec = -v.dec;
        return v;
    }
    case Op::Not: {
        Val v = Eval(n->kids[0].get(), store, row);
        if (v.t == T::Null)
            return v;
        return MakeBool(!(v.t == T::Str ? v.n != 0 : v.num() != 0));
    }
    case Op::And: case Op::Or: {
        const bool isAnd = n->op == Op::And;
        const Val a = Eval(n->kids[0].get(), store, row);
        const bool aNull = a.t == T::Null, aTrue = !aNull && a.num() != 0;
        if (!aNull && aTrue != isAnd)
            return MakeBool(aTrue);  // false AND x, true OR x
        const Val b = Eval(n->kids[1].get(), store, row);
        const bool bNull = b.t == T::Null, bTrue = !bNull && b.num() != 0;
        if (!bNull && bTrue != isAnd)
            return MakeBool(bTrue);
        if (aNull || bNull)
            return Val();
        return MakeBool(isAnd);
    }
    case Op::Add: case Op::Sub: case Op::Mul: case Op::Div: {
        const Val a = Eval(n->kids[0].get(), store, row);
        if (a.t == T::Null)
            return a;
        const Val b = Eval(n->kids[1].get(), store, row);
        if (b.t == T::Null)
            return b;
        if (n->op == Op::Add && a.t == T::Str && b.t == T::Str) {
            n->text.assign(a.s, a.n);
            n->text.append(b.s, b.n);
            Val r;
            r.t = T::Str;
            r.s = n->text.data();
            r.n = uint32_t(n->text.size());
            return r;
        }
        Val r;
        if (a.t == T::Int && b.t == T::Int && n->op != Op::Div) {
            r.t = T::Int;
            r.i = n->op == Op::Add ? a.i + b.i : (n->op == Op::Sub ? a.i - b.i : a.i * b.i);
            return r;
        }
        if (a.exact() && b.exact() && n->op != Op::Div) {
            try {
                const Decimal x = a.asDec(), y = b.asDec();
                r.dec = n->op == Op::Add ? x + y : (n->op == Op::Sub ? x - y : x * y);
                r.t = T::Dec;
                return r;
            } catch (const EVariantOverflowError&) {
                // past the exact range: floating values below
            }
        }
        const double x = a.num(), y = b.num();
        r.t = T::Float;
        switch (n->op) {
        case Op::Add: r.d = x + y; r.isDate = a.isDate != b.isDate; break;
        case Op::Sub: r.d = x - y; r.isDate = a.isDate && !b.isDate; break;
        case Op::Mul: r.d = x * y; break;
        default:
            if (y == 0)
                return Val();  // division by zero gives null rather than stopping the whole filter
            r.d = x / y;
            break;
        }
        return r;
    }
    case Op::Eq: case Op::Ne: case Op::Lt: case Op::Gt: case Op::Le: case Op::Ge: {
        if (n->fieldVsConst) {
            // The common filter term, FIELD op constant, without building values.
            const Node* f = n->kids[0].get();
            const Val& k = n->kids[1]->val;
            const Column& c = store.Col(f->col);
            if (c.nulls.get(row) || k.t == T::Null)
                return Val();
            int cmp = 0;
            switch (c.kind) {
            case Kind::Str: {
                const StrRef r = c.str[row];
                const uint32_t len = store.arena.Len(r);
                const int x = std::memcmp(store.arena.Data(r), k.s, std::min(len, k.n));
                cmp = x ? (x < 0 ? -1 : 1) : (len < k.n ? -1 : (len > k.n ? 1 : 0));
                break;
            }
            default: {
                double x;
                switch (c.kind) {
                case Kind::Int16: x = c.i16[row]; break;
                case Kind::Int32: case Kind::Day: x = c.i32[row]; break;
                case Kind::Int64: x = double(c.i64[row]); break;
                case Kind::Money: case Kind::Dec: {
                    const Decimal stored = c.kind == Kind::Money ? Decimal(c.i64[row], 4) : Decimal(c.dec[row], c.scale);
                    if (k.exact()) {
                        cmp = Compare(stored, k.asDec());
                        goto compared;
                    }
                    x = stored.ToDouble();
                    break;
                }
                case Kind::Bool: x = c.b[row]; break;
                default: x = c.dbl[row]; break;
                }
                const double y = k.num();
                cmp = x < y ? -1 : (x > y ? 1 : 0);
                break;
            }
            }
        compared:
            switch (n->op) {
            case Op::Eq: return MakeBool(cmp == 0);
            case Op::Ne: return MakeBool(cmp != 0);
            case Op::Lt: return MakeBool(cmp < 0);
            case Op::Gt: return MakeBool(cmp > 0);
            case Op::Le: return MakeBool(cmp <= 0);
            default: return MakeBool(cmp >= 0);
            }
        }
        const Val a = Eval(n->kids[0].get(), store, row);
        if (a.t == T::Null)
            return a;
        const Val b = Eval(n->kids[1].get(), store, row);
        if (b.t == T::Null)
            return b;
        const int c = CompareVals(a, b);
        switch (n->op) {
        case Op::Eq: return MakeBool(c == 0);
        case Op::Ne: return MakeBool(c != 0);
        case Op::Lt: return MakeBool(c < 0);
        case Op::Gt: return MakeBool(c > 0);
        case Op::Le: return MakeBool(c <= 0);
        default: return MakeBool(c >= 0);
        }
    }
    case Op::IsNull: return MakeBool(Eval(n->kids[0].get(), store, row).t == T::Null);
    case Op::IsNotNull: return MakeBool(Eval(n->kids[0].get(), store, row).t != T::Null);
    case Op::Like: {
        const Val a = Eval(n->kids[0].get(), store, row);
        const Val b = Eval(n->kids[1].get(), store, row);
        if (a.t == T::Null || b.t == T::Null)
            return Val();
        const QString s = a.t == T::Str ? QString::fromUtf8(a.s, a.n) : QString::number(a.num());
        const QString p = b.t == T::Str ? QString::fromUtf8(b.s, b.n) : QString::number(b.num());
        return MakeBool(LikeMatch(s, p));
    }
    case Op::In: {
        const Val a = Eval(n->kids[0].get(), store, row);
        if (a.t == T::Null)
            return a;
        for (size_t k = 1; k < n->kids.size(); ++k) {
            const Val b = Eval(n->kids[k].get(), store, row);
            if (b.t != T::Null && CompareVals(a, b) == 0)
                return MakeBool(true);
        }
        return MakeBool(false);
    }
    case Op::Upper: case Op::Lower: case Op::Trim: {
        const Val a = Eval(n->kids[0].get(), store, row);
        if (a.t != T::Str)
            return a;
        QString s = QString::fromUtf8(a.s, a.n);
        s = n->op == Op::Upper ? s.toUpper() : (n->op == Op::Lower ? s.toLower() : s.trimmed());
        n->text = s.toStdString();
        Val r;
        r.t = T::Str;
        r.s = n->text.data();
        r.n = uint32_t(n->text.size());
        return r;
    }
    case Op::Agg: {
        Val r;
        switch (n->agg) {
        case AggKind::Sum:
            if (n->count == 0)
                return r;
            if (n->sumExact && n->sumHasDec) {
                r.t = T::Dec;
                r.dec = n->exactSum;
                return r;
            }
            r.t = T::Float;
            r.d = n->sumExact ? n->exactSum.ToDouble() : n->sum;
            return r;
        case AggKind::Count: r.t = T::Int; r.i = n->count; return r;
        case AggKind::Avg:
            if (n->count == 0)
                return r;
            r.t = T::Float;
            r.d = (n->sumExact ? n->exactSum.ToDouble() : n->sum) / double(n->count);
            return r;
        default: return n->extreme;
        }
    }
    }
    return Val();
}

void Expr::Compile(const QString& text, const FieldResolver& resolver, bool allowAggregates)
{
    text_ = text;
    root_.reset();
    aggs_.clear();
    if (text.trimmed().isEmpty())
        return;
    // The parser asks for column kinds through the resolver's types; keep them at hand.
    std::vector<std::pair<int, Kind>> kinds;
    FieldResolver typed{[&](const QString& name, TFieldType& type) {
        const int c = resolver.resolve(name, type);
        if (c >= 0)
            kinds.emplace_back(c, KindOf(type));
        return c;
    }};
    Parser q(text, typed, allowAggregates);
    q.colKind = [&kinds](int col) {
        for (auto& [c, k] : kinds)
            if (c == col)
                return k;
        return Kind::Var;
    };
    root_ = q.ParseAll();
    if (allowAggregates && !q.hasAggregate_)
        throw EFilterError(QStringLiteral("Error in expression \"%1\": an aggregate (SUM, COUNT, AVG, MIN, MAX) "
                                          "is expected")
                               .arg(text));
    std::function<void(Node*)> collect = [&](Node* n) {
        if (n->op == Op::Agg)
            aggs_.push_back(n);
        else if (allowAggregates && n->op == Op::Field)
            throw EFilterError(QStringLiteral("Error in expression \"%1\": field outside an aggregate").arg(text));
        else
            for (auto& k : n->kids)
                collect(k.get());
    };
    collect(root_.get());
}

bool Expr::Accepts(const Store& store, uint32_t row)
{
    if (!root_)
        return true;
    const Val v = Eval(root_.get(), store, row);
    if (v.t == T::Null)
        return false;
    return v.t == T::Str ? v.n != 0 : v.num() != 0;
}

void Expr::ResetAggregates()
{
    for (Node* a : aggs_) {
        a->sum = 0;
        a->exactSum = Decimal();
        a->sumExact = true;
        a->sumHasDec = false;
        a->count = 0;
        a->extreme = Val();
        a->dirty = false;
    }
}

void Expr::AddRow(const Store& store, uint32_t row, int sign)
{
    for (Node* a : aggs_) {
        if (a->star) {
            a->count += sign;
            continue;
        }
        const Val v = Eval(a->kids[0].get(), store, row);
        if (v.t == T::Null)
            continue;
        switch (a->agg) {
        case AggKind::Sum: case AggKind::Avg:
            a->sum += sign * v.num();
            a->count += sign;
            if (a->sumExact && v.exact()) {
                try {
                    a->exactSum = sign > 0 ? a->exactSum + v.asDec() : a->exactSum - v.asDec();
                    a->sumHasDec = a->sumHasDec || v.t == T::Dec;
                } catch (const EVariantOverflowError&) {
                    a->sumExact = false;
                }
            } else {
                a->sumExact = false;
            }
            break;
        case AggKind::Count: a->count += sign; break;
        case AggKind::Min: case AggKind::Max:
            if (sign < 0) {
                if (a->extreme.t != T::Null && CompareVals(v, a->extreme) == 0)
                    a->dirty = true;  // the extreme left: the next read scans again
                break;
            }
            if (a->extreme.t == T::Null ||
                (a->agg == AggKind::Min ? CompareVals(v, a->extreme) < 0 : CompareVals(v, a->extreme) > 0)) {
                a->extreme = v;
                if (v.t == T::Str) {
                    a->extremeText.assign(v.s, v.n);
                    a->extreme.s = a->extremeText.data();
                }
            }
            break;
        }
    }
}

void Expr::InvalidateAggregates()
{
    for (Node* a : aggs_)
        a->dirty = true;
}

bool Expr::NeedsRescan() const
{
    for (Node* a : aggs_)
        if (a->dirty)
            return true;
    return false;
}

Variant Expr::AggregateValue()
{
    if (!root_)
        return Null;
    // A scratch store is not needed: aggregate nodes answer from their running state and constants need no row.
    static const Store empty;
    const Val v = Eval(root_.get(), empty, 0);
    switch (v.t) {
    case T::Null: return Null;
    case T::Int: return Variant((long long)v.i);
    case T::Bool: return Variant(v.i != 0);
    case T::Float: return v.isDate ? Variant(TDateTime(v.d)) : Variant(v.d);
    case T::Dec: return VarFromDecimal(v.dec);
    case T::Str: return Variant(QString::fromUtf8(v.s, v.n));
    }
    return Null;
}

}  // namespace memexpr
