#include "SysStr.h"

#include "CodePages.h"
#include "Format.h"
#include "SysServ.h"

namespace {
bool sameText(QStringView a, QStringView b, bool ignoreCase)
{
    return a.compare(b, ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive) == 0;
}
}  // namespace

int AnsiCode(QChar ch)
{
    return CodePage1251().ToCode(ch);
}

QChar AnsiChar(uint8_t code)
{
    return CodePage1251().ToChar(code);
}

TSysCharSet::TSysCharSet(std::initializer_list<char16_t> chars)
{
    for (char16_t c : chars)
        Include(QChar(c));
}

TSysCharSet TSysCharSet::Of(QStringView chars)
{
    TSysCharSet r;
    for (QChar c : chars)
        r.Include(c);
    return r;
}

TSysCharSet TSysCharSet::Range(uint8_t from, uint8_t to)
{
    TSysCharSet r;
    for (int c = from; c <= to; ++c)
        r.IncludeByte(uint8_t(c));
    return r;
}

bool TSysCharSet::Contains(QChar ch) const
{
    const int code = AnsiCode(ch);
    return code >= 0 && ContainsByte(uint8_t(code));
}

TSysCharSet& TSysCharSet::Include(QChar ch)
{
    const int code = AnsiCode(ch);
    if (code >= 0)
        IncludeByte(uint8_t(code));
    return *this;
}

// ---- Padding and trimming

QString PadCh(const QString& s, QChar ch, int width)
{
    if (s.size() >= width)
        return s.left(std::max(width, 0));
    return s + QString(width - s.size(), ch);
}

QString PadLeftCh(const QString& s, QChar ch, int width)
{
    if (s.size() >= width)
        return s.left(std::max(width, 0));
    return QString(width - s.size(), ch) + s;
}

QString CenterCh(const QString& s, QChar ch, int width)
{
    if (s.size() >= width)
        return s;
    const int left = int(s.size()) + (width - int(s.size())) / 2;
    return PadCh(PadLeftCh(s, ch, left), ch, width);
}

QString TrimLeftCh(const QString& s, const TSysCharSet& chars)
{
    qsizetype i = 0;
    while (i < s.size() && chars.Contains(s[i]))
        ++i;
    return s.mid(i);
}

QString TrimRightCh(const QString& s, const TSysCharSet& chars)
{
    qsizetype n = s.size();
    while (n > 0 && chars.Contains(s[n - 1]))
        --n;
    return s.left(n);
}

QString TrimCh(const QString& s, const TSysCharSet& chars)
{
    return TrimLeftCh(TrimRightCh(s, chars), chars);
}

void TrimLastChar(QString& s)
{
    if (!s.isEmpty())
        s.chop(1);
}

QString NormSpaces(const QString& s)
{
    return s.split(u' ', Qt::SkipEmptyParts).join(u' ');
}

// ---- Characters

bool CharInSet(QChar ch, const TSysCharSet& chars)
{
    return chars.Contains(ch);
}

QString DelCh(const QString& s, const TSysCharSet& chars)
{
    QString r;
    r.reserve(s.size());
    for (QChar c : s)
        if (!chars.Contains(c))
            r += c;
    return r;
}

QString DelCh(const QString& s, const QString& chars)
{
    QString r;
    r.reserve(s.size());
    for (QChar c : s)
        if (!chars.contains(c))
            r += c;
    return r;
}

QString CharsReplace(const QString& s, const TSysCharSet& chars, QChar ch)
{
    QString r = s;
    for (QChar& c : r)
        if (chars.Contains(c))
            c = ch;
    return r;
}

int CharCount(const QString& s, QChar ch)
{
    return int(s.count(ch));
}

bool ExistChars(const QString& s, const TSysCharSet& chars)
{
    return PosCh(s, chars) > 0;
}

int PosCh(const QString& s, const TSysCharSet& chars)
{
    for (qsizetype i = 0; i < s.size(); ++i)
        if (chars.Contains(s[i]))
            return int(i + 1);
    return 0;
}

int PosCh(const QString& s, QChar ch)
{
    return int(s.indexOf(ch) + 1);
}

bool IsFLCh(const QString& s, QChar first, QChar last)
{
    return s.size() >= 2 && s.front() == first && s.back() == last;
}

bool IsFLCh(const QString& s, const TSysCharSet& chars)
{
    return s.size() >= 2 && chars.Contains(s.front()) && chars.Contains(s.back());
}

QString DelFLCh(const QString& s)
{
    return s.size() <= 2 ? QString() : s.mid(1, s.size() - 2);
}

QString DelFLCh(const QString& s, QChar first, QChar last)
{
    return IsFLCh(s, first, last) ? DelFLCh(s) : s;
}

QString DelFLCh(const QString& s, const TSysCharSet& chars)
{
    QString r = s;
    if (!r.isEmpty() && chars.Contains(r.front()))
        r.remove(0, 1);
    if (!r.isEmpty() && chars.Contains(r.back()))
        r.chop(1);
    return r;
}

QString AddLCh(const QString& s, QChar ch)
{
    return s.isEmpty() || s.back() == ch ? s : s + ch;
}

QChar UpChar(QChar ch)
{
    return ch.toUpper();
}

QString UpperCaseFirstCh(const QString& s)
{
    if (s.isEmpty())
        return s;
    return s.left(1).toUpper() + s.mid(1).toLower();
}

// ---- Joining

void StrJoin(QString& s, const QString& part, const QString& delim)
{
    if (part.isEmpty())
        return;
    if (s.isEmpty())
        s = part;
    else
        s += delim + part;
}

void JoinStr(QString& s, const QString& part, const QString& delim)
{
    StrJoin(s, part, delim);
}

QString StrAdd(const QString& s, const QString& part, const QString& delim)
{
    QString r = s;
    StrJoin(r, part, delim);
    return r;
}

QString StrDef(const QString& s, const QString& def)
{
    const QString t = s.trimmed();
    return t.isEmpty() ? def : t;
}

QString ConcatCh(const QStringList& parts, QChar ch)
{
    QString r;
    for (const QString& p : parts)
        StrJoin(r, p, QString(ch));
    return r;
}

// ---- Splitting

void SkipDivChar(const QString& s, int& pos, const TSysCharSet& delims)
{
    while (pos >= 1 && pos <= s.size() && delims.Contains(s[pos - 1]))
        ++pos;
}

void GetSubStr(const QString& s, int& pos, const TSysCharSet& delims, QString& part)
{
    const int start = pos;
    while (pos >= 1 && pos <= s.size() && !delims.Contains(s[pos - 1]))
        ++pos;
    part = start >= 1 && pos > start ? s.mid(start - 1, pos - start) : QString();
}

bool ExtractStr(const QString& s, int& pos, const TSysCharSet& delims, QString& part)
{
    if (pos <= 0)
        pos = 1;
    SkipDivChar(s, pos, delims);
    GetSubStr(s, pos, delims, part);
    return !part.isEmpty();
}

QString ExtractStr(const QString& s, int& pos, const TSysCharSet& delims)
{
    QString part;
    ExtractStr(s, pos, delims, part);
    return part;
}

void GetSubTxt(const QString& s, int& pos, const TSysCharSet& delims, QString& part, const TSysCharSet& quotes)
{
    const int start = pos;
    QChar quote;
    bool quoted = false;
    while (pos >= 1 && pos <= s.size()) {
        const QChar c = s[pos - 1];
        if (quoted) {
            if (c == quote)
                quoted = false;
        } else if (quotes.Contains(c)) {
            quoted = true;
            quote = c;
        } else if (delims.Contains(c)) {
            break;
        }
        ++pos;
    }
    part = start >= 1 && pos > start ? s.mid(start - 1, pos - start) : QString();
}

bool ExtractTxt(const QString& s, int& pos, const TSysCharSet& delims, QString& part, const TSysCharSet& quotes)
{
    if (pos <= 0)
        pos = 1;
    SkipDivChar(s, pos, delims);
    GetSubTxt(s, pos, delims, part, quotes);
    return !part.isEmpty();
}

int PosCh(const QString& s, const TSysCharSet& chars, const TSysCharSet& quotes)
{
    QChar quote;
    bool quoted = false;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (quoted) {
            if (c == quote)
                quoted = false;
        } else if (quotes.Contains(c)) {
            quoted = true;
            quote = c;
        } else if (chars.Contains(c)) {
            return int(i + 1);
        }
    }
    return 0;
}

QString StrDiv(const QString& s, QString& rest, QChar ch)
{
    const qsizetype i = s.indexOf(ch);
    if (i < 0) {
        rest.clear();
        return s.trimmed();
    }
    rest = s.mid(i + 1).trimmed();
    return s.left(i).trimmed();
}

namespace {
struct WordSpan {
    qsizetype start;  // 0-based
    qsizetype end;    // one past the last character
};

std::vector<WordSpan> words(const QString& s, const TSysCharSet& delims)
{
    std::vector<WordSpan> r;
    qsizetype i = 0;
    while (i < s.size()) {
        while (i < s.size() && delims.Contains(s[i]))
            ++i;
        const qsizetype start = i;
        while (i < s.size() && !delims.Contains(s[i]))
            ++i;
        if (i > start)
            r.push_back({start, i});
    }
    return r;
}
}  // namespace

int WordCount(const QString& s, const TSysCharSet& delims)
{
    return int(words(s, delims).size());
}

QString ExtractWord(int n, const QString& s, const TSysCharSet& delims)
{
    const auto spans = words(s, delims);
    if (n < 1 || size_t(n) > spans.size())
        return QString();
    const WordSpan& w = spans[size_t(n - 1)];
    return s.mid(w.start, w.end - w.start);
}

int SubStrIndex(const QString& s, const QString& sub, const TSysCharSet& delims)
{
    int index = 0;
    qsizetype start = 0;
    while (start < s.size()) {
        qsizetype end = start;
        while (end < s.size() && !delims.Contains(s[end]))
            ++end;
        if (QStringView(s).mid(start, end - start).compare(sub, Qt::CaseInsensitive) == 0)
            return index;
        ++index;
        start = end + 1;
    }
    return -1;
}

bool SubStrExist(const QString& s, const QString& sub, const TSysCharSet& delims)
{
    return SubStrIndex(s, sub, delims) >= 0;
}

// ---- Searching and matching

int TextPos(const QString& s, const QString& text, const TSysCharSet& delims, int& len, bool ignoreCase)
{
    const auto wanted = words(text, delims);
    if (wanted.empty())
        return 0;
    const auto found = words(s, delims);
    auto wordOf = [](const QString& str, const WordSpan& w) { return QStringView(str).mid(w.start, w.end - w.start); };
    for (size_t i = 0; i + wanted.size() <= found.size(); ++i) {
        size_t k = 0;
        while (k < wanted.size() && sameText(wordOf(s, found[i + k]), wordOf(text, wanted[k]), ignoreCase))
            ++k;
        if (k == wanted.size()) {
            len = int(found[i + k - 1].end - found[i].start);
            return int(found[i].start + 1);
        }
    }
    return 0;
}

int PosTxt(const QString& s, const QString& sub, bool ignoreCase, const TSysCharSet& quotes)
{
    const Qt::CaseSensitivity cs = ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
    auto searchStretch = [&](qsizetype from, qsizetype to) -> int {
        if (to - from < sub.size())
            return 0;
        const qsizetype i = QStringView(s).mid(from, to - from).indexOf(sub, 0, cs);
        return i < 0 ? 0 : int(from + i + 1);
    };
    qsizetype stretch = 0;
    QChar quote;
    bool quoted = false;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (quoted) {
            if (c == quote) {
                quoted = false;
                stretch = i + 1;
            }
        } else if (quotes.Contains(c)) {
            if (const int p = searchStretch(stretch, i))
                return p;
            quoted = true;
            quote = c;
        }
    }
    return quoted ? 0 : searchStretch(stretch, s.size());
}

int RPos(const QString& sub, const QString& s)
{
    if (sub.isEmpty())
        return int(s.size() + 1);
    return int(s.lastIndexOf(sub) + 1);
}

int StrPfxIndex(const QString& s, const QStringList& prefixes, bool ignoreCase)
{
    for (qsizetype i = 0; i < prefixes.size(); ++i)
        if (s.startsWith(prefixes[i], ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive))
            return int(i);
    return -1;
}

bool SameEnds(const QString& sub, const QString& s, bool ignoreCase)
{
    return !sub.isEmpty() && s.endsWith(sub, ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive);
}

int StrEnum(const QString& s, const QStringList& values, bool ignoreCase)
{
    for (qsizetype i = 0; i < values.size(); ++i)
        if (sameText(s, values[i], ignoreCase))
            return int(i);
    return -1;
}

bool StrEnum(const QString& s, const QStringList& values, int& index, bool ignoreCase)
{
    index = StrEnum(s, values, ignoreCase);
    return index >= 0;
}

bool StrCompMask(const QString& s, const QString& mask, QChar anyChars, QChar oneChar)
{
    if (mask.isEmpty())
        return true;
    const QString str = s.toUpper();
    const QString m = mask.toUpper();
    const QChar any = anyChars.toUpper(), one = oneChar.toUpper();
    qsizetype i = 0, j = 0, starJ = -1, starI = 0;
    while (i < str.size()) {
        if (j < m.size() && m[j] == any) {
            starJ = j++;
            starI = i;
        } else if (j < m.size() && (m[j] == one || m[j] == str[i])) {
            ++i;
            ++j;
        } else if (starJ >= 0) {
            // Back to the most recent wildcard, one character further.
            j = starJ + 1;
            i = ++starI;
        } else {
            return false;
        }
    }
    while (j < m.size() && m[j] == any)
        ++j;
    return j == m.size();
}

int WideCompareStartsText(const QString& prefix, const QString& s)
{
    if (s.size() < prefix.size())
        return 1;
    const int c = QStringView(prefix).compare(QStringView(s).left(prefix.size()), Qt::CaseInsensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// ---- Code pages and escaping

QByteArray StrToOem(const QString& s)
{
    return CodePage866().Encode(s);
}

QString OemToStr(const QByteArray& s)
{
    return CodePage866().Decode(s);
}

QString HtmlEncode(const QString& s)
{
    QString r;
    r.reserve(s.size());
    for (QChar c : s) {
        switch (c.unicode()) {
        case u'"': r += u"&quot;"; break;
        case u'&': r += u"&amp;"; break;
        case u'<': r += u"&lt;"; break;
        case u'>': r += u"&gt;"; break;
        default: r += c;
        }
    }
    return r;
}

QString CutGUID(const QString& s, int len)
{
    if (s.size() <= len)
        return s;
    QString r = DelCh(s, TSysCharSet{u'-', u'{', u'}'});
    if (r.size() > len)
        r = r.right(std::max(len, 0));
    return r;
}

QString GUID31(const QString& s)
{
    return CutGUID(s, 31);
}

// ---- Parameters in text

namespace {
bool isNameChar(QChar c)
{
    const char16_t u = c.unicode();
    return u == u'$' || u == u'_' || (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
}
}  // namespace

QString ParseParams(const QString& text, IDump* params, QChar paramChar, bool strict)
{
    qsizetype n = text.indexOf(QChar(0));
    if (n < 0)
        n = text.size();
    QString out;
    out.reserve(n);

    // Writes the replacement of the reference text[start, end) whose name is name.
    auto finishRef = [&](qsizetype start, qsizetype end, const QString& name) {
        const int index = params ? params->IndexOf(name) : -1;
        if (index < 0) {
            if (strict)
                DIE(QStringLiteral("Parameter \"%s\" not found"), {name});
            if (params)
                params->set_ByName(name, Variant());
            out += QStringView(text).mid(start, end - start);
            return;
        }
        const Variant value = params->get_Value(index);
        if (value.IsEmpty()) {
            if (strict)
                DIE(QStringLiteral("Value of parameter \"%s\" is empty"), {name});
            out += QStringView(text).mid(start, end - start);
            return;
        }
        out += VarToStr(value);
    };

    qsizetype i = 0;
    while (i < n) {
        const QChar c = text[i];
        if (c == paramChar) {
            if (i + 1 < n && text[i + 1] == paramChar) {
                out += paramChar;
                i += 2;
                continue;
            }
            const qsizetype start = i++;
            QString name;
            if (i < n && text[i] == u'"') {
                const qsizetype close = text.indexOf(u'"', i + 1);
                const qsizetype stop = close < 0 || close >= n ? n : close;
                name = text.mid(i + 1, stop - i - 1);
                i = stop < n ? stop + 1 : n;
            } else {
                while (i < n && isNameChar(text[i]))
                    name += text[i++];
            }
            finishRef(start, i, name);
            continue;
        }
        out += c;
        ++i;
        if (c == u'"' || c == u'\'') {
            while (i < n && text[i] != c)
                out += text[i++];
            if (i < n)
                out += text[i++];
        }
    }
    return out;
}

QString ReplaceParams(const QString& text, IDump* params, QChar paramChar, bool strict)
{
    return ParseParams(text, params, paramChar, strict);
}

// ---- TfxStrPr

void TfxStrPr::PadLtCh(QString& s, QChar ch, int width)
{
    s = PadLeftCh(s, ch, width);
}

void TfxStrPr::PadRtCh(QString& s, QChar ch, int width)
{
    s = PadCh(s, ch, width);
}

void TfxStrPr::CenterCh(QString& s, QChar ch, int width)
{
    s = ::CenterCh(s, ch, width);
}

void TfxStrPr::CutLen(QString& s, int n)
{
    if (n > 0)
        s.chop(std::min<qsizetype>(n, s.size()));
}

void TfxStrPr::TrimLtCh(QString& s, const TSysCharSet& chars)
{
    s = TrimLeftCh(s, chars);
}

void TfxStrPr::TrimRtCh(QString& s, const TSysCharSet& chars)
{
    s = TrimRightCh(s, chars);
}

void TfxStrPr::TrimCh(QString& s, const TSysCharSet& chars)
{
    s = ::TrimCh(s, chars);
}

QString TfxStrPr::GetDelimitedText(const QStringList& parts, const QString& delim)
{
    return parts.join(delim);
}

QString TfxStrPr::GetDelimitedTextInt(const std::vector<int>& values, const QString& delim)
{
    QStringList parts;
    for (int v : values)
        parts << QString::number(v);
    return parts.join(delim);
}
