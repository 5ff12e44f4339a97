#include "ScriptLexer.h"

namespace scr {

namespace {

bool isIdentStart(QChar c, bool extended)
{
    if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
        c == QLatin1Char('_'))
        return true;
    return extended && c.unicode() > 127 && c.isLetter();
}

bool isIdentChar(QChar c, bool extended)
{
    return isIdentStart(c, extended) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

int hexValue(QChar c)
{
    if (isDigit(c))
        return c.unicode() - '0';
    if (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
        return c.unicode() - 'a' + 10;
    if (c >= QLatin1Char('A') && c <= QLatin1Char('F'))
        return c.unicode() - 'A' + 10;
    return -1;
}

}  // namespace

std::vector<Token> tokenize(const QString& text, bool extended)
{
    std::vector<Token> out;
    const qsizetype n = text.size();
    qsizetype i = 0;
    int line = 1;
    qsizetype lineStart = 0;
    auto col = [&](qsizetype at) { return int(at - lineStart + 1); };
    auto newline = [&](qsizetype at) {
        ++line;
        lineStart = at + 1;
    };
    while (i < n) {
        const QChar c = text[i];
        if (c == QLatin1Char('\n')) {
            newline(i);
            ++i;
            continue;
        }
        if (c.isSpace()) {
            ++i;
            continue;
        }
        // Comments: { ... }, (* ... *), // to the end of the line.
        if (c == QLatin1Char('{')) {
            const int l = line, cc = col(i);
            ++i;
            while (i < n && text[i] != QLatin1Char('}')) {
                if (text[i] == QLatin1Char('\n'))
                    newline(i);
                ++i;
            }
            if (i >= n)
                throw LexError{QStringLiteral("Unterminated comment"), l, cc};
            ++i;
            continue;
        }
        if (c == QLatin1Char('(') && i + 1 < n && text[i + 1] == QLatin1Char('*')) {
            const int l = line, cc = col(i);
            i += 2;
            while (i < n && !(text[i] == QLatin1Char('*') && i + 1 < n && text[i + 1] == QLatin1Char(')'))) {
                if (text[i] == QLatin1Char('\n'))
                    newline(i);
                ++i;
            }
            if (i >= n)
                throw LexError{QStringLiteral("Unterminated comment"), l, cc};
            i += 2;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && text[i + 1] == QLatin1Char('/')) {
            while (i < n && text[i] != QLatin1Char('\n'))
                ++i;
            continue;
        }
        Token t;
        t.line = line;
        t.col = col(i);
        if (isIdentStart(c, extended)) {
            const qsizetype s = i;
            while (i < n && isIdentChar(text[i], extended))
                ++i;
            t.kind = Tok::Ident;
            t.text = text.mid(s, i - s);
            t.upper = t.text.toUpper();
            out.push_back(std::move(t));
            continue;
        }
        if (isDigit(c) || (c == QLatin1Char('$') && i + 1 < n && hexValue(text[i + 1]) >= 0)) {
            if (c == QLatin1Char('$')) {
                ++i;
                quint64 v = 0;
                while (i < n && hexValue(text[i]) >= 0) {
                    if (v >> 60)
                        throw LexError{QStringLiteral("Number too large"), t.line, t.col};
                    v = v * 16 + quint64(hexValue(text[i]));
                    ++i;
                }
                t.kind = Tok::Int;
                t.ival = qint64(v);
                out.push_back(std::move(t));
                continue;
            }
            const qsizetype s = i;
            while (i < n && isDigit(text[i]))
                ++i;
            bool isFloat = false;
            if (i + 1 < n && text[i] == QLatin1Char('.') && isDigit(text[i + 1])) {
                isFloat = true;
                ++i;
                while (i < n && isDigit(text[i]))
                    ++i;
            }
            if (i < n && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
                qsizetype j = i + 1;
                if (j < n && (text[j] == QLatin1Char('+') || text[j] == QLatin1Char('-')))
                    ++j;
                if (j < n && isDigit(text[j])) {
                    isFloat = true;
                    i = j;
                    while (i < n && isDigit(text[i]))
                        ++i;
                }
            }
            const QString num = text.mid(s, i - s);
            bool ok = false;
            if (isFloat) {
                t.kind = Tok::Float;
                t.fval = num.toDouble(&ok);
            } else {
                t.kind = Tok::Int;
                t.ival = num.toLongLong(&ok);
                if (!ok) {
                    t.kind = Tok::Float;
                    t.fval = num.toDouble(&ok);
                }
            }
            if (!ok)
                throw LexError{QStringLiteral("Invalid number '%1'").arg(num), t.line, t.col};
            out.push_back(std::move(t));
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('#')) {
            QString value;
            while (i < n && (text[i] == QLatin1Char('\'') || text[i] == QLatin1Char('#'))) {
                if (text[i] == QLatin1Char('\'')) {
                    ++i;
                    for (;;) {
                        if (i >= n || text[i] == QLatin1Char('\n'))
                            throw LexError{QStringLiteral("Unterminated string"), t.line, t.col};
                        if (text[i] == QLatin1Char('\'')) {
                            if (i + 1 < n && text[i + 1] == QLatin1Char('\'')) {
                                value += QLatin1Char('\'');
                                i += 2;
                                continue;
                            }
                            ++i;
                            break;
                        }
                        value += text[i++];
                    }
                } else {
                    ++i;
                    qint64 code = 0;
                    bool any = false;
                    if (i < n && text[i] == QLatin1Char('$')) {
                        ++i;
                        while (i < n && hexValue(text[i]) >= 0 && code <= 0xFFFF) {
                            code = code * 16 + hexValue(text[i++]);
                            any = true;
                        }
                    } else {
                        while (i < n && isDigit(text[i]) && code <= 0xFFFF) {
                            code = code * 10 + (text[i++].unicode() - '0');
                            any = true;
                        }
                    }
                    if (!any || code > 0xFFFF)
                        throw LexError{QStringLiteral("Invalid character code"), t.line, t.col};
                    value += QChar(char16_t(code));
                }
            }
            t.kind = Tok::Str;
            t.text = value;
            out.push_back(std::move(t));
            continue;
        }
        // Symbols, the two-character ones first.
        static const char* const two[] = {":=", "<=", ">=", "<>", ".."};
        bool matched = false;
        if (i + 1 < n) {
            for (const char* s : two) {
                if (text[i] == QLatin1Char(s[0]) && text[i + 1] == QLatin1Char(s[1])) {
                    t.kind = Tok::Sym;
                    t.text = t.upper = QString::fromLatin1(s);
                    i += 2;
                    matched = true;
                    break;
                }
            }
        }
        if (matched) {
            out.push_back(std::move(t));
            continue;
        }
        if (QStringLiteral("+-*/=<>()[],;:.^@").contains(c)) {
            t.kind = Tok::Sym;
            t.text = t.upper = QString(c);
            ++i;
            out.push_back(std::move(t));
            continue;
        }
        throw LexError{QStringLiteral("Illegal character in input file: '%1'").arg(c), t.line, t.col};
    }
    Token end;
    end.kind = Tok::End;
    end.line = line;
    end.col = col(i);
    out.push_back(end);
    return out;
}

}  // namespace scr
