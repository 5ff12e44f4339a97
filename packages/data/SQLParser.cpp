#include "SQLParser.h"

#include <QRegularExpression>

#include "SysServ.h"

#include <QStringList>

#include <array>
#include <vector>

namespace {

inline bool isBlank(QChar c) { return c.unicode() >= 1 && c.unicode() <= 32; }
inline bool isEnd(QChar c) { return c.unicode() == 0; }
inline bool isQuote(QChar c) { return c == u'"' || c == u'\'' || c == u'`'; }
inline bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }
inline bool same(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }
inline QString span(TSQLCursor from, TSQLCursor to) { return QString(from, int(to - from)); }

bool isDelimiter(QChar c)
{
    switch (c.unicode()) {
    case '(': case ')': case ',': case '.': case ';': case '*': case '+': case '|': case '-': case '/':
    case '<': case '=': case '>': case '[':
        return true;
    default:
        return false;
    }
}

bool isJoinWord(const QString& t)
{
    return same(t, u"inner"_qs) || same(t, u"left"_qs) || same(t, u"right"_qs) || same(t, u"full"_qs) ||
           same(t, u"join"_qs);
}

// Characters that end a word or begin something else: the end of the text, white space, quotes and delimiters.
constexpr std::array<bool, 128> kSpecial = [] {
    std::array<bool, 128> table{};
    for (int c = 0; c <= 32; ++c)
        table[size_t(c)] = true;
    for (const char* c = "\"'`()[],.;*+|-/<=>"; *c; ++c)
        table[size_t(*c)] = true;
    return table;
}();
inline bool plainWordChar(QChar c) { return c.unicode() >= 128 || !kSpecial[c.unicode()]; }

const char* const kSections[] = {"SELECT", "FROM", "WHERE", "GROUP BY", "HAVING", "PLAN", "ORDER BY", "UNION", "SET"};

} // namespace

TSQLCursor TfxSQLPr::SkipSpaces(TSQLCursor p)
{
    while (isBlank(*p))
        ++p;
    return p;
}

namespace {

// The tokenizer proper: the kind of the next token and its text as the span [b, e) of the text, so that walks which
// only look at tokens build no strings.
int scanToken(TSQLCursor& p, bool keepQuotes, TSQLCursor& b, TSQLCursor& e)
{
    p = TfxSQLPr::SkipSpaces(p);
    b = e = p;
    TSQLCursor start = nullptr;
    for (;;) {
        const QChar c = *p;
        if (isEnd(c) || isBlank(c)) {
            if (!start)
                return tkEnd;
            b = start;
            e = p;
            return tkWord;
        }
        if (isQuote(c)) {
            TSQLCursor open = p++;
            while (!isEnd(*p) && *p != c)
                ++p;
            TSQLCursor close = p;
            if (!isEnd(*p))
                ++p;
            if (start) {
                b = start;
                e = p;
            } else if (keepQuotes) {
                b = open;
                e = p;
            } else {
                b = open + 1;
                e = close;
            }
            return tkWord;
        }
        if (start) {
            if (isDelimiter(c)) {
                b = start;
                e = p;
                return tkWord;
            }
            ++p;
            while (plainWordChar(*p))
                ++p;
            continue;
        }
        b = p;
        switch (c.unicode()) {
        case '(': case ')': case ',': case '.': case ';':
            e = ++p;
            return tkPunct;
        case '*': case '+': case '|':
            e = ++p;
            return tkOperator;
        case '-':
            if (p[1] == u'-') {
                p += 2;
                b = p;
                while (!isEnd(*p) && *p != u'\n' && *p != u'\r')
                    ++p;
                e = p;
                return tkComment;
            }
            e = ++p;
            return tkOperator;
        case '/':
            if (p[1] == u'*') {
                p += 2;
                TSQLCursor body = p;
                while (!isEnd(*p) && !(*p == u'*' && p[1] == u'/'))
                    ++p;
                TSQLCursor bodyEnd = p;
                if (!isEnd(*p))
                    p += 2;
                if (!keepQuotes) {
                    b = body;
                    e = bodyEnd;
                } else {
                    e = p;
                }
                return tkComment;
            }
            if (p[1] == u'/') {
                p += 2;
                if (!keepQuotes)
                    b = p;
                while (!isEnd(*p) && *p != u'\n' && *p != u'\r')
                    ++p;
                e = p;
                return tkComment;
            }
            e = ++p;
            return tkOperator;
        case '<': case '=': case '>':
            while (*p == u'<' || *p == u'=' || *p == u'>')
                ++p;
            e = p;
            return tkCompare;
        case '[': {
            ++p;
            QChar quote;
            while (!isEnd(*p)) {
                if (quote.unicode()) {
                    if (*p == quote)
                        quote = QChar();
                } else if (*p == u'"' || *p == u'\'') {
                    quote = *p;
                } else if (*p == u']') {
                    ++p;
                    break;
                }
                ++p;
            }
            e = p;
            return tkBracket;
        }
        default:
            if (isDigit(c)) {
                while (isDigit(*p) || *p == u'.')
                    ++p;
                e = p;
                return tkNumber;
            }
            start = p++;
            while (plainWordChar(*p))
                ++p;
        }
    }
}

// The next token that is not a comment, as a span.
int scanSignificant(TSQLCursor& p, bool keepQuotes, TSQLCursor& b, TSQLCursor& e)
{
    int kind;
    do
        kind = scanToken(p, keepQuotes, b, e);
    while (kind == tkComment);
    return kind;
}

inline QStringView view(TSQLCursor b, TSQLCursor e) { return QStringView(b, e - b); }
inline bool same(QStringView a, QLatin1StringView b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Section keywords as words: a keyword of several words matches tokens that follow each other.
struct TKeywordWords {
    QLatin1StringView first, second;
};
const TKeywordWords kSectionWords[] = {
    {QLatin1StringView("SELECT"), {}}, {QLatin1StringView("FROM"), {}},    {QLatin1StringView("WHERE"), {}},
    {QLatin1StringView("GROUP"), QLatin1StringView("BY")},             {QLatin1StringView("HAVING"), {}},
    {QLatin1StringView("PLAN"), {}},   {QLatin1StringView("ORDER"), QLatin1StringView("BY")},
    {QLatin1StringView("UNION"), {}},  {QLatin1StringView("SET"), {}},
};

// The number of the section keyword that token begins (a second word is read from the cursor, which stays after
// it), 0 when none (cursor unchanged).
int sectionOf(TSQLCursor& p, QStringView token)
{
    for (int i = 0; i < 9; ++i) {
        const TKeywordWords& k = kSectionWords[i];
        if (!same(token, k.first))
            continue;
        if (k.second.isEmpty())
            return i + 1;
        TSQLCursor q = p, b, e;
        if (scanSignificant(q, true, b, e) != tkEnd && same(view(b, e), k.second)) {
            p = q;
            return i + 1;
        }
    }
    return 0;
}

} // namespace

int TfxSQLPr::GetToken(TSQLCursor& p, QString& token, bool keepQuotes)
{
    TSQLCursor b, e;
    const int kind = scanToken(p, keepQuotes, b, e);
    token = span(b, e);
    return kind;
}

bool TfxSQLPr::ExtractComment(TSQLCursor& p, QString& text)
{
    TSQLCursor save = p;
    QString token;
    if (GetToken(p, token, false) == tkComment) {
        text = token;
        return true;
    }
    p = save;
    return false;
}

TSQLCursor TfxSQLPr::SkipComments(TSQLCursor p)
{
    for (;;) {
        p = SkipSpaces(p);
        TSQLCursor q = p, b, e;
        if (scanToken(q, false, b, e) != tkComment)
            return p;
        p = q;
    }
}

bool TfxSQLPr::ExtractCurToken(TSQLCursor& p, QString& token, bool keepQuotes)
{
    return GetToken(p, token, keepQuotes) != tkEnd;
}

bool TfxSQLPr::ExtractToken(TSQLCursor& p, QString& token, bool keepQuotes)
{
    int kind;
    do
        kind = GetToken(p, token, keepQuotes);
    while (kind == tkComment);
    return kind != tkEnd;
}

bool TfxSQLPr::ExtractToken(const QString& text, QString& token, bool keepQuotes)
{
    TSQLCursor p = text.constData();
    return ExtractToken(p, token, keepQuotes);
}

namespace {

// Balanced group at the cursor: opening and closing tokens decided by the predicates. The content runs from after
// the opening token to before the closing one (to the end of the text when it never closes); the cursor stays after
// the group. False, cursor unchanged, when no group opens here.
template <class Open, class Close>
bool skipGroup(TSQLCursor& p, TSQLCursor& contentStart, TSQLCursor& contentEnd, Open isOpen, Close isClose)
{
    TSQLCursor save = p;
    contentStart = nullptr;
    int depth = 0;
    for (;;) {
        TSQLCursor tokenStart = TfxSQLPr::SkipSpaces(p), b, e;
        const int kind = scanToken(p, true, b, e);
        if (kind == tkEnd) {
            if (!contentStart) {
                p = save;
                return false;
            }
            contentEnd = p;
            return true;
        }
        const bool open = kind != tkComment && isOpen(kind, view(b, e));
        if (!contentStart) {
            if (!open) {
                p = save;
                return false;
            }
            contentStart = p;
        }
        if (open)
            ++depth;
        else if (kind != tkComment && isClose(kind, view(b, e)))
            --depth;
        if (depth == 0) {
            contentEnd = tokenStart;
            return true;
        }
    }
}

bool skipParenthesis(TSQLCursor& p, TSQLCursor& contentStart, TSQLCursor& contentEnd)
{
    return skipGroup(
        p, contentStart, contentEnd, [](int kind, QStringView t) { return kind == tkPunct && t == u"("; },
        [](int kind, QStringView t) { return kind == tkPunct && t == u")"; });
}

} // namespace

bool TfxSQLPr::ExtractParenthesisToken(TSQLCursor& p, QString& text)
{
    TSQLCursor b, e;
    if (!skipParenthesis(p, b, e))
        return false;
    text = span(b, e);
    return true;
}

bool TfxSQLPr::ExtractBlock(TSQLCursor& p, QString& text)
{
    TSQLCursor b, e;
    if (!skipGroup(
            p, b, e,
            [](int, QStringView t) { return same(t, QLatin1StringView("begin")) || same(t, QLatin1StringView("case")); },
            [](int, QStringView t) { return same(t, QLatin1StringView("end")); }))
        return false;
    text = span(b, e);
    return true;
}

QString TfxSQLPr::TokenStr(int section)
{
    if (section < 1 || section > 9)
        return {};
    return QString::fromLatin1(kSections[section - 1]);
}

bool TfxSQLPr::IsKeyword(TSQLCursor& p, const QString& token, const QString& keyword)
{
    const QStringList words = keyword.split(u' ', Qt::SkipEmptyParts);
    if (words.isEmpty() || !same(words[0], token))
        return false;
    TSQLCursor save = p;
    QString next;
    for (int i = 1; i < words.size(); ++i) {
        if (!ExtractToken(p, next, true) || !same(next, words[i])) {
            p = save;
            return false;
        }
    }
    return true;
}

bool TfxSQLPr::IsKeyword(TSQLCursor& p, const QString& token, int& section)
{
    section = sectionOf(p, token);
    return section != 0;
}

bool TfxSQLPr::IsKeyword(TSQLCursor& p, int& section)
{
    TSQLCursor save = p, b, e;
    section = scanSignificant(p, true, b, e) == tkEnd ? 0 : sectionOf(p, view(b, e));
    if (section == 0)
        p = save;
    return section != 0;
}

bool TfxSQLPr::IsKeyword(const QString& text, int& section)
{
    TSQLCursor p = text.constData();
    return IsKeyword(p, section);
}

namespace {

// The sections of a statement as one walk finds them: each keyword 1 to 8 outside parentheses, with the start of
// the keyword and of its body, in text order. The walk stops at the first keyword after the one for section stop.
struct TSectionWalk {
    struct Keyword {
        int number, keywordStart, bodyStart;
    };
    std::vector<Keyword> keywords;
    int size = 0;

    TSectionWalk(const QString& sql, int stop)
    {
        size = int(sql.size());
        const TSQLCursor base = sql.constData();
        TSQLCursor p = base;
        bool found = false;
        for (;;) {
            // Each token is read once: comments are passed, a parenthesised group is skipped whole (nested
            // statements are never seen), anything else may be a section keyword.
            const TSQLCursor q = TfxSQLPr::SkipSpaces(p);
            TSQLCursor b, e;
            const int kind = scanToken(p, true, b, e);
            if (kind == tkEnd)
                break;
            if (kind == tkComment)
                continue;
            if (kind == tkPunct && *b == u'(') {
                p = q;
                skipParenthesis(p, b, e);
                continue;
            }
            const int number = sectionOf(p, view(b, e));
            if (number < 1 || number > 8)
                continue;
            keywords.push_back({number, int(q - base), int(p - base)});
            if (found)
                break;
            found = number == stop;
        }
    }

    // The first occurrence of a section: its keyword start, body start and last character.
    bool Find(int section, int& keywordStart, int& bodyStart, int& sectionEnd) const
    {
        for (size_t i = 0; i < keywords.size(); ++i) {
            if (keywords[i].number != section)
                continue;
            keywordStart = keywords[i].keywordStart;
            bodyStart = keywords[i].bodyStart;
            sectionEnd = (i + 1 < keywords.size() ? keywords[i + 1].keywordStart : size) - 1;
            return true;
        }
        keywordStart = bodyStart = sectionEnd = -1;
        return false;
    }
};

} // namespace

bool TfxSQLPr::GetSection(const QString& sql, int section, int& keywordStart, int& bodyStart, int& sectionEnd)
{
    return TSectionWalk(sql, section).Find(section, keywordStart, bodyStart, sectionEnd);
}

QString TfxSQLPr::GetSection(const QString& sql, int section)
{
    int keywordStart, bodyStart, sectionEnd;
    if (!GetSection(sql, section, keywordStart, bodyStart, sectionEnd))
        return {};
    return sql.mid(bodyStart, sectionEnd - bodyStart + 1).trimmed();
}

bool TfxSQLPr::SectionExists(const QString& sql, int section)
{
    int keywordStart, bodyStart, sectionEnd;
    return GetSection(sql, section, keywordStart, bodyStart, sectionEnd);
}

QString TfxSQLPr::SetSection(const QString& sql, int section, const QString& text, bool append)
{
    int keywordStart = -1, bodyStart = -1, sectionEnd = -1;
    // A walk that misses the section runs to the end and so sees every earlier one.
    const TSectionWalk walk(sql, section);
    int found = section;
    while (found >= 1 && !walk.Find(found, keywordStart, bodyStart, sectionEnd))
        --found;
    const bool present = found == section;
    if (text.trimmed().isEmpty()) {
        if (present && !append)
            return sql.left(keywordStart) + sql.mid(sectionEnd + 1);
        return sql;
    }
    QString insert = text;
    if (!isBlank(insert.front()))
        insert.prepend(u'\r');
    if (!isBlank(insert.back()))
        insert.append(u'\r');
    if (!present) {
        const int at = found >= 1 ? sectionEnd + 1 : 0;
        return sql.left(at) + u'\r' + TokenStr(section) + insert + sql.mid(at);
    }
    if (append)
        return sql.left(sectionEnd + 1) + insert + sql.mid(sectionEnd + 1);
    return sql.left(bodyStart) + insert + sql.mid(sectionEnd + 1);
}

bool TfxSQLPr::ExtractFieldInfo(TSQLCursor& p, TSQLFieldInfo& info)
{
    info = {};
    enum { Start, Head, Column, Expr, After, Alias, Annotation, End, Done } state = Start;
    TSQLCursor fieldStart = nullptr, fieldEnd = p, tokenStart = p;
    bool isExpr = false, lineBreak = false, kept = false, aliasGiven = false;
    int kind = tkEnd;
    QString token;
    while (state != Done) {
        if (!kept) {
            lineBreak = false;
            while (isBlank(*p)) {
                if (*p == u'\n' || *p == u'\r')
                    lineBreak = true;
                ++p;
            }
            fieldEnd = p;
            // The next token that is not a comment, read once.
            TSQLCursor b, e;
            do {
                tokenStart = SkipSpaces(p);
                kind = scanToken(p, false, b, e);
            } while (kind == tkComment);
            token = span(b, e);
        }
        kept = false;
        if (kind == tkEnd && state != End)
            break;
        switch (state) {
        case Start: {
            int number = 0;
            // A quoted 'from' is a value, not the end of the list.
            if (!isQuote(*tokenStart) && IsKeyword(token, number) && number >= 1 && number <= 8) {
                p = tokenStart;
                return false;
            }
            fieldStart = tokenStart;
            if (!same(token, u"distinct"_qs) && !same(token, u"all"_qs))
                kept = true;
            state = Head;
            break;
        }
        case Head:
            if (kind == tkPunct && token == u"(") {
                kept = true;
                state = Expr;
            } else if (kind == tkPunct && token == u".") {
                state = Alias;
            } else if (kind == tkWord && *p == u'.') {
                info.TableAlias = token;
                ++p;
                state = Column;
            } else {
                kept = true;
                state = Column;
            }
            break;
        case Column:
            if (same(token, u"case"_qs) || same(token, u"begin"_qs)) {
                QString block;
                p = tokenStart;
                ExtractBlock(p, block);
                isExpr = true;
            } else {
                info.Origin = token;
            }
            state = After;
            break;
        case Expr:
            if (kind == tkPunct && token == u"(") {
                QString group;
                isExpr = true;
                p = tokenStart;
                ExtractParenthesisToken(p, group);
                state = After;
            } else if (kind == tkOperator) {
                isExpr = true;
            } else {
                isExpr = true;
                state = After;
            }
            break;
        case After:
            if (kind == tkPunct && token == u"(") {
                if (!isExpr && lineBreak) {
                    state = End;
                    kept = true;
                } else {
                    kept = true;
                    state = Expr;
                }
            } else if (kind == tkWord && same(token, u"as"_qs)) {
                state = Alias;
            } else if (kind == tkOperator || (isExpr && kind == tkPunct && token == u".")) {
                state = Expr;
            } else if (kind == tkBracket) {
                kept = true;
                state = Annotation;
            } else {
                kept = true;
                state = End;
            }
            break;
        case Alias:
            info.Name = token;
            aliasGiven = true;
            state = Annotation;
            break;
        case Annotation:
            if (kind == tkBracket) {
                info.Extra = token.mid(1, token.size() - 2);
                fieldEnd = tokenStart;
                state = Done;
            } else {
                kept = true;
                state = End;
            }
            break;
        case End:
            p = tokenStart;
            state = Done;
            break;
        case Done:
            break;
        }
    }
    if (isExpr) {
        info.TableAlias.clear();
        info.Origin.clear();
    }
    if (!fieldStart)
        return false;
    while (fieldEnd > fieldStart && isBlank(fieldEnd[-1]))
        --fieldEnd;
    if (!aliasGiven)
        info.Name = info.Origin;
    info.Source = span(fieldStart, fieldEnd);
    p = SkipComments(p);
    if (*p == u',')
        ++p;
    return true;
}

bool TfxSQLPr::ExtractFieldInfo(const QString& text, TSQLFieldInfo& info)
{
    TSQLCursor p = text.constData();
    return ExtractFieldInfo(p, info);
}

bool TfxSQLPr::ExtractTableInfo(TSQLCursor& p, TSQLTableInfo& info)
{
    info = {};
    QString token;
    TSQLCursor start;
    bool any;
    do {
        p = SkipComments(p);
        start = p;
        any = ExtractToken(p, token, true);
    } while (any && token == u",");
    if (!any)
        return false;
    auto next = [&] { return ExtractToken(p, token, true); };
    if (isJoinWord(token) && !same(token, u"join"_qs)) {
        info.JoinType = token;
        next();
        if (same(token, u"outer"_qs))
            next();
    }
    if (same(token, u"join"_qs)) {
        if (info.JoinType.isEmpty())
            info.JoinType = u"inner"_qs;
        next();
    }
    info.Name = token;
    if (*p == u'(') {
        QString args;
        ExtractParenthesisToken(p, args);
        info.Name += u'(' + args + u')';
    }
    if (info.JoinType.isEmpty()) {
        TSQLCursor save = p;
        TSQLCursor after = SkipComments(p);
        if (*after != u',' && ExtractToken(p, token, true)) {
            if (isJoinWord(token) || token == u",")
                p = save;
            else
                info.Alias = token;
        }
    } else {
        TSQLCursor save = p;
        if (ExtractToken(p, token, true) && !same(token, u"on"_qs)) {
            info.Alias = token;
            save = p;
            if (!ExtractToken(p, token, true) || !same(token, u"on"_qs))
                p = save;
        }
        if (same(token, u"on"_qs)) {
            TSQLCursor condStart = p;
            for (;;) {
                TSQLCursor q = SkipComments(p);
                if (!ExtractToken(p, token, true)) {
                    info.JoinCond = span(condStart, p);
                    break;
                }
                if (isJoinWord(token)) {
                    p = q;
                    info.JoinCond = span(condStart, q);
                    break;
                }
            }
        }
    }
    info.Source = span(start, p).trimmed();
    return !info.Name.isEmpty();
}

bool TfxSQLPr::ExtractTableInfo(const QString& text, TSQLTableInfo& info)
{
    TSQLCursor p = text.constData();
    return ExtractTableInfo(p, info);
}

bool TfxSQLPr::GetTableInfoFromSQL(const QString& sql, const QString& name, bool byAlias, TSQLTableInfo& info)
{
    const QString from = GetSection(sql, sqlFrom);
    TSQLCursor p = from.constData();
    TSQLTableInfo item;
    while (ExtractTableInfo(p, item)) {
        if (name.isEmpty() || same(byAlias ? item.Alias : item.Name, name)) {
            info = item;
            return true;
        }
    }
    info = {};
    return false;
}

QString TfxSQLPr::GetTableAlias(const QString& sql, const QString& tableName, bool nameWhenNoAlias)
{
    TSQLTableInfo info;
    if (!GetTableInfoFromSQL(sql, tableName, false, info))
        return {};
    if (info.Alias.isEmpty() && nameWhenNoAlias)
        return info.Name;
    return info.Alias;
}

QString TfxSQLPr::GetTableNameByAlias(const QString& sql, const QString& alias)
{
    TSQLTableInfo info;
    GetTableInfoFromSQL(sql, alias, true, info);
    return info.Name;
}

bool TfxSQLPr::GetFieldInfoFromSQL(const QString& sql, const QString& name, TSQLFieldInfo& fieldInfo,
                                   TSQLTableInfo& tableInfo)
{
    fieldInfo = {};
    tableInfo = {};
    int keywordStart, bodyStart, sectionEnd;
    const TSQLCursor base = sql.constData();
    TSQLCursor p = GetSection(sql, sqlSelect, keywordStart, bodyStart, sectionEnd) ? base + bodyStart : base;
    TSQLFieldInfo item;
    while (ExtractFieldInfo(p, item)) {
        if (same(item.Name, name)) {
            fieldInfo = item;
            GetTableInfoFromSQL(sql, item.TableAlias, true, tableInfo);
            return true;
        }
    }
    return false;
}

bool TfxSQLPr::ExtractSqlFromScript(TSQLCursor& p, QString& terminator, QString& statement)
{
    const TSQLCursor begin = p;
    statement.clear();
    p = SkipComments(p);
    if (terminator.isEmpty())
        terminator = u";"_qs;
    const TSQLCursor start = p;
    TSQLCursor stop = nullptr;
    int depth = 0;
    bool declare = false;
    QString token;
    while (!stop) {
        p = SkipSpaces(p);
        TSQLCursor tokenStart = p;
        int kind = GetToken(p, token, true);
        if (kind == tkEnd) {
            stop = p;
            break;
        }
        if (kind == tkComment)
            continue;
        if (declare) {
            if (token != u";")
                continue;
            if (view(start, tokenStart).startsWith(QLatin1StringView("declare"), Qt::CaseInsensitive)) {
                stop = tokenStart;
                break;
            }
            // the ";" closes a variable declaration of a block or procedure, not the statement
            declare = false;
            continue;
        }
        if (same(token, u"declare"_qs)) {
            declare = true;
            continue;
        }
        if (depth == 0 && same(token, terminator)) {
            stop = tokenStart;
            break;
        }
        if (token.size() > terminator.size() &&
            token.endsWith(terminator, Qt::CaseInsensitive)) {
            // "end^": the word and the terminator glued together; read the terminator on the next turn.
            p -= terminator.size();
            token.chop(terminator.size());
        }
        if (same(token, u"begin"_qs) || same(token, u"case"_qs))
            ++depth;
        else if (same(token, u"end"_qs) && depth > 0)
            --depth;
    }
    statement = span(start, stop);
    // "set term X" switches the terminator for the statements that follow.
    TSQLCursor s = statement.constData();
    QString w1, w2, w3, w4;
    if (ExtractToken(s, w1, true) && same(w1, u"set"_qs) && ExtractToken(s, w2, true) && same(w2, u"term"_qs) &&
        ExtractToken(s, w3, true) && !ExtractToken(s, w4, true))
        terminator = w3;
    return p != begin;
}

QString TfxSQLPr::OrIDs(const QString& field, IfxIDList* ids, int& count)
{
    count = 0;
    if (!ids || ids->get_Count() == 0)
        return {};
    ids->Sort();
    QStringList parts;
    const int n = ids->get_Count();
    for (int i = 0; i < n;) {
        const int a = ids->get_ID(i);
        int j = i;
        while (j + 1 < n && ids->get_ID(j + 1) <= ids->get_ID(j) + 1)
            ++j;
        const int b = ids->get_ID(j);
        const QString sa = QString::number(a), sb = QString::number(b);
        if (a == b) {
            parts << u'(' + field + u'=' + sa + u')';
            count += 1;
        } else if (b == a + 1) {
            parts << u'(' + field + u'=' + sa + u")or("_qs + field + u'=' + sb + u')';
            count += 2;
        } else {
            parts << u'(' + field + u" between "_qs + sa + u" and "_qs + sb + u')';
            count += 1;
        }
        i = j + 1;
    }
    return parts.join(u"or"_qs);
}

bool TfxSQLPr::FindSQLFault(const QString& sql, QString& what, qsizetype& at)
{
    const TSQLCursor base = sql.constData();
    auto fault = [&](const QString& text, TSQLCursor where) {
        what = text;
        at = where - base;
        return true;
    };
    std::vector<TSQLCursor> open;
    TSQLCursor p = base;
    for (;;) {
        TSQLCursor b, e;
        const int kind = scanToken(p, true, b, e);
        if (kind == tkEnd)
            break;
        const QStringView token = view(b, e);
        if (kind == tkComment && token.startsWith(u"/*") && (token.size() < 4 || !token.endsWith(u"*/")))
            return fault(QStringLiteral("незакрытый комментарий"), b);
        if (kind == tkBracket && !token.endsWith(u']'))
            return fault(QStringLiteral("незакрытая скобка \"[\""), b);
        if (kind == tkWord) {
            // A quote opens either the token or a part glued to a word; it must be closed by the same character.
            for (qsizetype i = 0; i < token.size(); ++i) {
                const QChar c = token[i];
                if (!isQuote(c))
                    continue;
                const qsizetype close = token.indexOf(c, i + 1);
                if (close < 0)
                    return fault(QStringLiteral("незакрытая кавычка"), b + i);
                i = close;
            }
        }
        if (kind == tkPunct && token == u"(")
            open.push_back(b);
        if (kind == tkPunct && token == u")") {
            if (open.empty())
                return fault(QStringLiteral("лишняя закрывающая скобка"), b);
            open.pop_back();
        }
    }
    if (!open.empty())
        return fault(QStringLiteral("незакрытая скобка"), open.back());
    return false;
}

void TfxSQLPr::CheckSQL(const QString& sql)
{
    QString what;
    qsizetype at = 0;
    if (FindSQLFault(sql, what, at))
        SQLTextError(sql, at, what);
}

void SQLTextPlace(const QString& text, qsizetype at, int& line, int& column)
{
    line = 1;
    column = 1;
    const QChar* c = text.constData();
    for (const QChar* end = c + std::min(at, text.size()); c < end; ++c) {
        if (*c == u'\n') {
            ++line;
            column = 1;
        } else if (*c != u'\r') {
            ++column;
        }
    }
}

void SQLTextError(const QString& text, qsizetype at, const QString& what)
{
    int line = 0, column = 0;
    SQLTextPlace(text, at, line, column);
    DIE(QStringLiteral("Ошибка в тексте SQL: %s (строка %d, позиция %d)"), {what, line, column});
}

// ---------------------------------------------------------------------------------------------------------------
// TSQLText

struct TSQLText::Data {
    QString text;
    bool read = false;
    std::vector<TSQLNameRef> macros, params;
    QString fault;
    qsizetype faultAt = -1;

    const Data& Read()
    {
        if (!read) {
            read = true;
            TfxSQLPr::FindSQLFault(text, fault, faultAt);
            if (text.contains(u'%'))
                macros = ScanSQLNames(text, u'%');
            if (text.contains(u':'))
                params = ScanSQLNames(text, u':');
        }
        return *this;
    }
};

TSQLText::TSQLText() : TSQLText(QString()) {}
TSQLText::TSQLText(const QString& text) : d_(std::make_shared<Data>()) { d_->text = text; }
TSQLText::TSQLText(const char* text) : TSQLText(QString::fromUtf8(text)) {}
TSQLText::~TSQLText() = default;
TSQLText::TSQLText(const TSQLText&) = default;
TSQLText& TSQLText::operator=(const TSQLText&) = default;

const QString& TSQLText::Text() const { return d_->text; }
const std::vector<TSQLNameRef>& TSQLText::Macros() const { return d_->Read().macros; }
const std::vector<TSQLNameRef>& TSQLText::Params() const { return d_->Read().params; }
const QString& TSQLText::Fault() const { return d_->Read().fault; }
qsizetype TSQLText::FaultAt() const { return d_->Read().faultAt; }

void TSQLText::Check() const
{
    if (!Fault().isEmpty())
        Fail(FaultAt(), Fault());
}

QStringList SplitSQLLines(const QString& sql)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    return sql.split(lineBreak);
}
