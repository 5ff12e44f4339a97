#include "SQLParser.h"

#include <QRegularExpression>

#include "SysServ.h"

#include <QStringList>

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

const char* const kSections[] = {"SELECT", "FROM", "WHERE", "GROUP BY", "HAVING", "PLAN", "ORDER BY", "UNION", "SET"};

} // namespace

TSQLCursor TfxSQLPr::SkipSpaces(TSQLCursor p)
{
    while (isBlank(*p))
        ++p;
    return p;
}

int TfxSQLPr::GetToken(TSQLCursor& p, QString& token, bool keepQuotes)
{
    token.clear();
    p = SkipSpaces(p);
    TSQLCursor start = nullptr;
    for (;;) {
        const QChar c = *p;
        if (isEnd(c) || isBlank(c)) {
            if (!start)
                return tkEnd;
            token = span(start, p);
            return tkWord;
        }
        if (isQuote(c)) {
            TSQLCursor open = p++;
            while (!isEnd(*p) && *p != c)
                ++p;
            TSQLCursor close = p;
            if (!isEnd(*p))
                ++p;
            if (start)
                token = span(start, p);
            else
                token = keepQuotes ? span(open, p) : span(open + 1, close);
            return tkWord;
        }
        if (start) {
            if (isDelimiter(c)) {
                token = span(start, p);
                return tkWord;
            }
            ++p;
            continue;
        }
        switch (c.unicode()) {
        case '(': case ')': case ',': case '.': case ';':
            token = c;
            ++p;
            return tkPunct;
        case '*': case '+': case '|':
            token = c;
            ++p;
            return tkOperator;
        case '-':
            if (p[1] == u'-') {
                p += 2;
                TSQLCursor s = p;
                while (!isEnd(*p) && *p != u'\n' && *p != u'\r')
                    ++p;
                token = span(s, p);
                return tkComment;
            }
            token = c;
            ++p;
            return tkOperator;
        case '/':
            if (p[1] == u'*') {
                TSQLCursor s = p;
                p += 2;
                TSQLCursor body = p;
                while (!isEnd(*p) && !(*p == u'*' && p[1] == u'/'))
                    ++p;
                TSQLCursor bodyEnd = p;
                if (!isEnd(*p))
                    p += 2;
                token = keepQuotes ? span(s, p) : span(body, bodyEnd);
                return tkComment;
            }
            if (p[1] == u'/') {
                TSQLCursor s = p;
                p += 2;
                TSQLCursor body = p;
                while (!isEnd(*p) && *p != u'\n' && *p != u'\r')
                    ++p;
                token = keepQuotes ? span(s, p) : span(body, p);
                return tkComment;
            }
            token = c;
            ++p;
            return tkOperator;
        case '<': case '=': case '>': {
            TSQLCursor s = p;
            while (*p == u'<' || *p == u'=' || *p == u'>')
                ++p;
            token = span(s, p);
            return tkCompare;
        }
        case '[': {
            TSQLCursor s = p++;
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
            token = span(s, p);
            return tkBracket;
        }
        default:
            if (isDigit(c)) {
                TSQLCursor s = p;
                while (isDigit(*p) || *p == u'.')
                    ++p;
                token = span(s, p);
                return tkNumber;
            }
            start = p++;
        }
    }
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
    p = SkipSpaces(p);
    QString text;
    while (ExtractComment(p, text))
        p = SkipSpaces(p);
    return SkipSpaces(p);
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

// Balanced group at the cursor: opening and closing tokens decided by the predicates.
template <class Open, class Close>
bool extractGroup(TSQLCursor& p, QString& text, Open isOpen, Close isClose)
{
    TSQLCursor save = p;
    TSQLCursor contentStart = nullptr;
    int depth = 0;
    QString token;
    for (;;) {
        TSQLCursor tokenStart = TfxSQLPr::SkipSpaces(p);
        int kind = TfxSQLPr::GetToken(p, token, true);
        if (kind == tkEnd) {
            if (!contentStart) {
                p = save;
                return false;
            }
            text = span(contentStart, p);
            return true;
        }
        const bool open = kind != tkComment && isOpen(token);
        if (!contentStart) {
            if (!open) {
                p = save;
                return false;
            }
            contentStart = p;
        }
        if (open)
            ++depth;
        else if (kind != tkComment && isClose(token))
            --depth;
        if (depth == 0) {
            text = span(contentStart, tokenStart);
            return true;
        }
    }
}

} // namespace

bool TfxSQLPr::ExtractParenthesisToken(TSQLCursor& p, QString& text)
{
    return extractGroup(
        p, text, [](const QString& t) { return t == u"("; }, [](const QString& t) { return t == u")"; });
}

bool TfxSQLPr::ExtractBlock(TSQLCursor& p, QString& text)
{
    return extractGroup(
        p, text, [](const QString& t) { return same(t, u"begin"_qs) || same(t, u"case"_qs); },
        [](const QString& t) { return same(t, u"end"_qs); });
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
    for (int i = 1; i <= 9; ++i) {
        if (IsKeyword(p, token, TokenStr(i))) {
            section = i;
            return true;
        }
    }
    section = 0;
    return false;
}

bool TfxSQLPr::IsKeyword(TSQLCursor& p, int& section)
{
    TSQLCursor save = p;
    QString token;
    if (ExtractToken(p, token, true) && IsKeyword(p, token, section))
        return true;
    p = save;
    section = 0;
    return false;
}

bool TfxSQLPr::IsKeyword(const QString& text, int& section)
{
    TSQLCursor p = text.constData();
    return IsKeyword(p, section);
}

bool TfxSQLPr::GetSection(const QString& sql, int section, int& keywordStart, int& bodyStart, int& sectionEnd)
{
    keywordStart = bodyStart = sectionEnd = -1;
    const TSQLCursor base = sql.constData();
    TSQLCursor p = base;
    bool found = false;
    QString token;
    while (!isEnd(*p)) {
        QString group;
        p = SkipComments(p);
        if (ExtractParenthesisToken(p, group))
            continue;
        TSQLCursor q = p;
        if (!ExtractToken(p, token, true))
            break;
        int number = 0;
        if (IsKeyword(p, token, number) && number >= 1 && number <= 8) {
            if (found) {
                sectionEnd = int(q - base) - 1;
                return true;
            }
            if (number == section) {
                found = true;
                keywordStart = int(q - base);
                bodyStart = int(p - base);
            }
        }
    }
    if (found)
        sectionEnd = int(sql.size()) - 1;
    return found;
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
    int found = section;
    while (found >= 1 && !GetSection(sql, found, keywordStart, bodyStart, sectionEnd))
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
            p = SkipComments(p);
            tokenStart = p;
            kind = GetToken(p, token, false);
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
            if (span(start, tokenStart).startsWith(u"declare"_qs, Qt::CaseInsensitive)) {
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

void TfxSQLPr::CheckSQL(const QString& sql)
{
    const TSQLCursor base = sql.constData();
    auto fail = [&](const QString& what, TSQLCursor at) {
        int line = 1, column = 1;
        for (TSQLCursor c = base; c < at; ++c) {
            if (*c == u'\n') {
                ++line;
                column = 1;
            } else if (*c != u'\r') {
                ++column;
            }
        }
        DIE(QStringLiteral("Ошибка в тексте SQL: %s (строка %d, позиция %d)"), {what, line, column});
    };
    std::vector<TSQLCursor> open;
    TSQLCursor p = base;
    QString token;
    for (;;) {
        p = SkipSpaces(p);
        const TSQLCursor start = p;
        const int kind = GetToken(p, token, true);
        if (kind == tkEnd)
            break;
        if (kind == tkComment && token.startsWith(u"/*"_qs) && (token.size() < 4 || !token.endsWith(u"*/"_qs)))
            fail(QStringLiteral("незакрытый комментарий"), start);
        if (kind == tkBracket && !token.endsWith(u']'))
            fail(QStringLiteral("незакрытая скобка \"[\""), start);
        if (kind == tkWord) {
            // A quote opens either the token or a part glued to a word; it must be closed by the same character.
            for (int i = 0; i < token.size(); ++i) {
                const QChar c = token[i];
                if (!isQuote(c))
                    continue;
                const int close = token.indexOf(c, i + 1);
                if (close < 0)
                    fail(QStringLiteral("незакрытая кавычка"), start + i);
                i = close;
            }
        }
        if (kind == tkPunct && token == u"(")
            open.push_back(start);
        if (kind == tkPunct && token == u")") {
            if (open.empty())
                fail(QStringLiteral("лишняя закрывающая скобка"), start);
            open.pop_back();
        }
    }
    if (!open.empty())
        fail(QStringLiteral("незакрытая скобка"), open.back());
}

QStringList SplitSQLLines(const QString& sql)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    return sql.split(lineBreak);
}
