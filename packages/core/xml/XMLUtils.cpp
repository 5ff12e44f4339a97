#include "XMLUtils.h"

#include "Format.h"
#include "XMLPr.h"

#include <cmath>

namespace {
QString pad(int v, int width)
{
    return QString::number(v).rightJustified(width, u'0');
}

[[noreturn]] void dtError()
{
    throw Exception(QStringLiteral("XML2DT Error"));
}

// Reads an unsigned decimal field of 1..maxLen digits at pos.
bool field(QStringView s, qsizetype& pos, int maxLen, int& out)
{
    qsizetype start = pos;
    out = 0;
    while (pos < s.size() && pos - start < maxLen && s[pos].isDigit())
        out = out * 10 + s[pos++].digitValue();
    return pos > start;
}
}  // namespace

QString DT2XML(TDateTime value)
{
    int y, m, d;
    DecodeDate(value, y, m, d);
    QString text = pad(y, 4) + u'-' + pad(m, 2) + u'-' + pad(d, 2);
    if (value.Value != std::trunc(value.Value)) {
        int h, n, s, z;
        DecodeTime(value, h, n, s, z);
        text += u'T' + pad(h, 2) + u':' + pad(n, 2) + u':' + pad(s, 2) + u'.' + pad(z, 3);
    }
    return text;
}

TDateTime XML2DT(const Variant& value)
{
    if (value.IsNull())
        return TDateTime(0);
    QString text;
    try {
        text = value.ToString();
    } catch (const Exception&) {
        dtError();
    }
    const qsizetype t = text.indexOf(u'T');
    if (t >= 0)
        text[t] = u' ';
    const QString s = text.trimmed();
    qsizetype pos = 0;
    int y, m, d;
    if (!field(s, pos, 4, y) || pos >= s.size() || s[pos++] != u'-' || !field(s, pos, 2, m) || pos >= s.size()
        || s[pos++] != u'-' || !field(s, pos, 2, d))
        dtError();
    TDateTime date;
    if (!TryEncodeDate(y, m, d, date))
        dtError();
    if (pos == s.size())
        return date;
    if (s[pos++] != u' ')
        dtError();
    while (pos < s.size() && s[pos] == u' ')
        ++pos;
    int h = 0, n = 0, sec = 0, ms = 0;
    if (!field(s, pos, 2, h) || pos >= s.size() || s[pos++] != u':' || !field(s, pos, 2, n))
        dtError();
    if (pos < s.size() && s[pos] == u':') {
        ++pos;
        if (!field(s, pos, 2, sec))
            dtError();
        if (pos < s.size() && s[pos] == u'.') {
            ++pos;
            const qsizetype start = pos;
            if (!field(s, pos, 3, ms))
                dtError();
            for (qsizetype k = pos - start; k < 3; ++k)
                ms *= 10;
        }
    }
    if (pos != s.size())
        dtError();
    TDateTime time;
    if (!TryEncodeTime(h, n, sec, ms, time))
        dtError();
    return TDateTime(date.Value >= 0 ? date.Value + time.Value : date.Value - time.Value);
}

QString FLOAT2XML(double value)
{
    return FloatToStr(value, InvariantFormatSettings());
}

double XML2FLOAT(const Variant& value)
{
    if (value.IsNull())
        return 0;
    return StrToFloat(value.ToString(), InvariantFormatSettings());
}

QString BOOL2XML(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

bool XML2BOOL(const Variant& value)
{
    if (value.IsNull())
        return false;
    try {
        return value.ToString().toLower() == QLatin1String("true");
    } catch (const Exception&) {
        return false;
    }
}

QString Var2XML(const Variant& value, bool encodeLineBreaks)
{
    switch (value.VarType()) {
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
        return QString::number(value.ToInt64());
    case varSingle:
    case varDouble:
    case varCurrency:
        return FLOAT2XML(value.ToDouble());
    case varDecimal:
        return value.ToDecimal().ToString();  // every digit, "." as separator
    case varDate:
        return DT2XML(value.ToDateTime());
    case varString:
    case varUString:
    case varOleStr:
        return TfxXMLPr::Encode(value.ToString(), encodeLineBreaks);
    case varBoolean:
        return BOOL2XML(value.ToBool());
    default:
        throw Exception(QStringLiteral("Var2XML: invalid variant type conversion"));
    }
}

Variant XMLCast(const Variant& value, TVarType varType)
{
    if (value.IsNull())
        return value;
    switch (varType) {
    case varSmallint:
    case varInteger:
    case varByte:
        return Variant(StrToInt(VarToStr(value)));
    case varSingle:
    case varDouble:
    case varCurrency:
        return Variant(XML2FLOAT(value));
    case varDate:
        return Variant(XML2DT(value));
    case varBoolean:
        return Variant(XML2BOOL(value));
    default:
        return value;
    }
}
