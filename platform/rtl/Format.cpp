#include "Format.h"

#include "Exceptions.h"
#include "Variant.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

TFormatSettings::TFormatSettings()
{
    ShortMonthNames = {u"янв"_qs, u"фев"_qs, u"мар"_qs, u"апр"_qs, u"май"_qs, u"июн"_qs,
                       u"июл"_qs, u"авг"_qs, u"сен"_qs, u"окт"_qs, u"ноя"_qs, u"дек"_qs};
    LongMonthNames = {u"Январь"_qs, u"Февраль"_qs, u"Март"_qs,    u"Апрель"_qs,  u"Май"_qs,    u"Июнь"_qs,
                      u"Июль"_qs,   u"Август"_qs,  u"Сентябрь"_qs, u"Октябрь"_qs, u"Ноябрь"_qs, u"Декабрь"_qs};
    GenitiveMonthNames = {u"января"_qs, u"февраля"_qs, u"марта"_qs,    u"апреля"_qs,  u"мая"_qs,    u"июня"_qs,
                          u"июля"_qs,   u"августа"_qs, u"сентября"_qs, u"октября"_qs, u"ноября"_qs, u"декабря"_qs};
    ShortDayNames = {u"Вс"_qs, u"Пн"_qs, u"Вт"_qs, u"Ср"_qs, u"Чт"_qs, u"Пт"_qs, u"Сб"_qs};
    LongDayNames = {u"воскресенье"_qs, u"понедельник"_qs, u"вторник"_qs, u"среда"_qs,
                    u"четверг"_qs,     u"пятница"_qs,     u"суббота"_qs};
}

TFormatSettings FormatSettings;

const TFormatSettings& InvariantFormatSettings()
{
    static const TFormatSettings invariant = [] {
        TFormatSettings s;
        s.DecimalSeparator = u'.';
        s.ThousandSeparator = QChar();
        s.DateSeparator = u'-';
        s.ShortDateFormat = QStringLiteral("yyyy/mm/dd");
        s.LongTimeFormat = QStringLiteral("hh:nn:ss");
        return s;
    }();
    return invariant;
}

FormatArg::FormatArg(const ::Variant& v) : kind_(Kind::Variant), v_(new ::Variant(v)) {}
FormatArg::FormatArg(const FormatArg& o)
    : kind_(o.kind_), i_(o.i_), d_(o.d_), s_(o.s_), v_(o.v_ ? new ::Variant(*o.v_) : nullptr), narrow_(o.narrow_)
{
}
FormatArg::~FormatArg()
{
    delete v_;
}

// ---------------------------------------------------------------------------------------------------------------
// Numbers

QString IntToStr(qint64 value)
{
    return QString::number(value);
}

QString IntToHex(qint64 value, int digits)
{
    return QString::number(quint64(value), 16).toUpper().rightJustified(digits, u'0');
}

namespace {

// A number as decimal digits: the value is 0.d1d2...dn x 10^point; digits has neither leading nor trailing zeros, and
// is empty for zero. Floating values enter as the shortest decimal that reads back to the same double (2.675 is read
// as 2.675, not as the binary 2.67499...), currency and text exactly; so every rounding below rounds the decimal value
// a person wrote, ties half away from zero.
struct TDecimal {
    bool negative = false;
    std::string digits;
    int point = 0;

    bool isZero() const { return digits.empty(); }
    char digit(int i) const { return i >= 0 && i < int(digits.size()) ? digits[size_t(i)] : '0'; }

    void normalize()
    {
        const size_t first = digits.find_first_not_of('0');
        if (first == std::string::npos) {
            digits.clear();
            point = 0;
            return;
        }
        digits.erase(0, first);
        point -= int(first);
        digits.erase(digits.find_last_not_of('0') + 1);
    }

    // Keeps the first `keep` digits and rounds by the next one, half away from zero.
    void roundAt(int keep)
    {
        if (keep >= int(digits.size()))
            return;
        const bool up = keep >= 0 && digits[size_t(keep)] >= '5';
        digits.resize(size_t(std::max(keep, 0)));
        if (up) {
            int i = int(digits.size()) - 1;
            while (i >= 0 && digits[size_t(i)] == '9')
                digits[size_t(i--)] = '0';
            if (i >= 0) {
                ++digits[size_t(i)];
            } else {
                digits.insert(digits.begin(), '1');
                ++point;
            }
        }
        normalize();
    }
    void roundToDecimals(int decimals) { roundAt(point + decimals); }
    void roundToSignificant(int precision) { roundAt(precision); }
};

TDecimal decimalOf(double value)
{
    TDecimal d;
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    const std::string_view text(buf, size_t(r.ptr - buf));
    size_t i = 0;
    if (i < text.size() && text[i] == '-') {
        d.negative = true;
        ++i;
    }
    const size_t e = text.find('e');
    for (; i < e; ++i)
        if (text[i] != '.')
            d.digits += text[i];
    d.point = std::atoi(std::string(text.substr(e + 1)).c_str()) + 1;
    d.normalize();
    return d;
}

TDecimal decimalOf(qint64 scaled, int scale)
{
    TDecimal d;
    d.negative = scaled < 0;
    const quint64 abs = d.negative ? quint64(0) - quint64(scaled) : quint64(scaled);
    d.digits = std::to_string(abs);
    d.point = int(d.digits.size()) - scale;
    d.normalize();
    return d;
}

// "[+-]digits[sep digits][e[+-]digits]" with "." or the settings' decimal separator; false for any other text.
bool decimalOf(QStringView text, QChar separator, TDecimal& d)
{
    text = text.trimmed();
    d = TDecimal();
    qsizetype i = 0;
    const qsizetype n = text.size();
    if (i < n && (text[i] == u'-' || text[i] == u'+'))
        d.negative = text[i++] == u'-';
    bool any = false, dot = false;
    for (; i < n; ++i) {
        const QChar c = text[i];
        if (c >= u'0' && c <= u'9') {
            d.digits += char(c.unicode());
            if (!dot)
                ++d.point;
            any = true;
        } else if (!dot && (c == u'.' || c == separator)) {
            dot = true;
        } else {
            break;
        }
    }
    if (!any)
        return false;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        bool negative = false;
        if (i < n && (text[i] == u'-' || text[i] == u'+'))
            negative = text[i++] == u'-';
        int exp = 0;
        const qsizetype from = i;
        for (; i < n && text[i] >= u'0' && text[i] <= u'9'; ++i)
            exp = std::min(exp * 10 + (text[i].unicode() - u'0'), 100000);
        if (i == from)
            return false;
        d.point += negative ? -exp : exp;
    }
    if (i != n)
        return false;
    d.normalize();
    return true;
}

QString groupThousands(const QString& digits, const TFormatSettings& settings)
{
    if (settings.ThousandSeparator.isNull())
        return digits;
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += settings.ThousandSeparator;
        out += digits[i];
    }
    return out;
}

// The digits before the point ("0" for none) and `decimals` digits after it of an already rounded value.
QString intDigits(const TDecimal& d)
{
    QString s;
    for (int i = 0; i < d.point; ++i)
        s += QChar(d.digit(i));
    return s.isEmpty() ? QStringLiteral("0") : s;
}

QString fracDigits(const TDecimal& d, int decimals)
{
    QString s;
    for (int i = 0; i < decimals; ++i)
        s += QChar(d.digit(d.point + i));
    return s;
}

QString nonFinite(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
}

QString fixedFormat(TDecimal d, int digits, bool thousands, const TFormatSettings& settings)
{
    digits = std::clamp(digits, 0, 18);
    d.roundToDecimals(digits);
    QString out = intDigits(d);
    if (thousands)
        out = groupThousands(out, settings);
    if (digits > 0)
        out += settings.DecimalSeparator + fracDigits(d, digits);
    // "-0.00" is shown without its sign
    return d.negative && !d.isZero() ? u'-' + out : out;
}

// Mantissa d.ddd with `decimals` decimals (trailing zeros dropped when `trim`) and the exponent "E-5", "E+005".
QString scientific(const TDecimal& d, int decimals, bool trim, int expDigits, bool plusSign,
                   const TFormatSettings& settings)
{
    QString frac;
    for (int i = 1; i <= decimals; ++i)
        frac += QChar(d.digit(i));
    if (trim)
        while (frac.endsWith(u'0'))
            frac.chop(1);
    QString out = QChar(d.isZero() ? '0' : d.digit(0));
    if (!frac.isEmpty())
        out += settings.DecimalSeparator + frac;
    const int exp = d.isZero() ? 0 : d.point - 1;
    out += u'E';
    if (exp < 0)
        out += u'-';
    else if (plusSign)
        out += u'+';
    out += QString::number(std::abs(exp)).rightJustified(std::max(expDigits, 1), u'0');
    return d.negative && !d.isZero() ? u'-' + out : out;
}

QString generalFormat(TDecimal d, int precision, const TFormatSettings& settings)
{
    if (precision <= 0 || precision > 18)
        precision = 15;
    d.roundToSignificant(precision);
    const int exp = d.isZero() ? 0 : d.point - 1;
    if (exp >= precision || exp < -4)
        return scientific(d, precision - 1, true, 1, false, settings);
    QString out = intDigits(d);
    const int decimals = std::max(int(d.digits.size()) - d.point, 0);
    if (decimals > 0)
        out += settings.DecimalSeparator + fracDigits(d, decimals);
    return d.negative && !d.isZero() ? u'-' + out : out;
}

QString exponentFormat(TDecimal d, int precision, int digits, const TFormatSettings& settings)
{
    precision = std::clamp(precision <= 0 ? 15 : precision, 1, 18);
    d.roundToSignificant(precision);
    return scientific(d, precision - 1, false, digits, true, settings);
}

QString floatToStrF(const TDecimal& d, TFloatFormat format, int precision, int digits, const TFormatSettings& settings)
{
    switch (format) {
    case TFloatFormat::ffGeneral:
        return generalFormat(d, precision, settings);
    case TFloatFormat::ffExponent:
        return exponentFormat(d, precision, digits, settings);
    case TFloatFormat::ffFixed:
        return fixedFormat(d, digits, false, settings);
    case TFloatFormat::ffNumber:
        return fixedFormat(d, digits, true, settings);
    case TFloatFormat::ffCurrency:
        return fixedFormat(d, digits, true, settings) + u' ' + settings.CurrencyString;
    }
    return {};
}

// The exact decimal of a number argument; false for a floating value that is not finite (`value` holds it then).
bool decimalOfArg(const FormatArg& a, TDecimal& d, double& value, const TFormatSettings& settings);

}  // namespace

QString FloatToStrF(double value, TFloatFormat format, int precision, int digits, const TFormatSettings& settings)
{
    if (!std::isfinite(value))
        return nonFinite(value);
    return floatToStrF(decimalOf(value), format, precision, digits, settings);
}

QString CurrToStrF(Currency value, TFloatFormat format, int digits, const TFormatSettings& settings)
{
    return floatToStrF(decimalOf(value.Scaled, 4), format, 18, digits, settings);
}

QString FloatToStr(double value, const TFormatSettings& settings)
{
    return FloatToStrF(value, TFloatFormat::ffGeneral, 15, 0, settings);
}

namespace {

bool decimalOfArg(const FormatArg& a, TDecimal& d, double& value, const TFormatSettings& settings)
{
    switch (a.kind()) {
    case FormatArg::Kind::Int:
        d = decimalOf(a.intValue(), 0);
        return true;
    case FormatArg::Kind::UInt:
        d = TDecimal();
        d.digits = std::to_string(quint64(a.intValue()));
        d.point = int(d.digits.size());
        d.normalize();
        return true;
    case FormatArg::Kind::Currency:
        d = decimalOf(a.intValue(), 4);
        return true;
    case FormatArg::Kind::String:
        if (decimalOf(a.stringValue(), settings.DecimalSeparator, d))
            return true;
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(a.stringValue()));
    case FormatArg::Kind::Variant: {
        const Variant& v = a.variantValue();
        if (v.VarType() == varCurrency) {
            d = decimalOf(v.ToCurrency().Scaled, 4);
            return true;
        }
        // Integers, texts and exact decimals of other kinds are read through their text, so nothing is lost to a
        // binary floating value on the way.
        const TVarType t = v.VarType();
        if (t != varDouble && t != varSingle && t != varDate && t != varBoolean && !v.IsEmptyOrNull() && !v.IsArray()
            && !v.IsInterface() && decimalOf(VarToStr(v), settings.DecimalSeparator, d))
            return true;
        value = v.ToDouble();
        break;
    }
    case FormatArg::Kind::Float:
        value = a.floatValue();
        break;
    case FormatArg::Kind::Pointer:
        throw EConvertError(QStringLiteral("Invalid argument to format a number"));
    }
    if (!std::isfinite(value))
        return false;
    d = decimalOf(value);
    return true;
}

}  // namespace

namespace {

// One section of a number picture: "0" a digit always written, "#" a digit written when needed, the first "." the
// decimal separator, "," between the integer placeholders thousands grouping, quoted or other text written as it
// stands (text among the placeholders follows the number).
QString pictureSection(const QString& section, TDecimal d, bool withSign, const TFormatSettings& settings)
{
    QString prefix, suffix;
    int minInt = 0, fracMax = 0, fracMin = 0;
    bool point = false, grouping = false, anyPlaceholder = false, firstZero = false;
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (c == u'"' || c == u'\'') {
            const qsizetype end = section.indexOf(c, i + 1);
            const QString text = section.mid(i + 1, (end < 0 ? section.size() : end) - i - 1);
            (anyPlaceholder ? suffix : prefix) += text;
            i = end < 0 ? section.size() : end;
        } else if (c == u'0' || c == u'#') {
            anyPlaceholder = true;
            if (point) {
                ++fracMax;
                if (c == u'0')
                    fracMin = fracMax;
            } else if (c == u'0' || firstZero) {
                firstZero = true;
                ++minInt;
            }
        } else if (c == u'.' && !point) {
            point = true;
            anyPlaceholder = true;
        } else if (c == u',' && !point) {
            grouping = true;
        } else {
            (anyPlaceholder ? suffix : prefix) += c;
        }
    }
    if (!anyPlaceholder)
        return prefix;
    d.roundToDecimals(fracMax);
    QString whole = d.point > 0 ? intDigits(d) : QString();
    if (whole.size() < minInt)
        whole = whole.rightJustified(minInt, u'0');
    if (grouping)
        whole = groupThousands(whole, settings);
    QString frac = fracDigits(d, fracMax);
    while (frac.size() > fracMin && frac.endsWith(u'0'))
        frac.chop(1);
    QString out = prefix + whole;
    if (!frac.isEmpty())
        out += settings.DecimalSeparator + frac;
    out += suffix;
    return withSign && d.negative && !d.isZero() ? u'-' + out : out;
}

QStringList pictureSections(const QString& format)
{
    QStringList sections;
    QString current;
    QChar quote;
    for (QChar c : format) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u';') {
            sections << current;
            current.clear();
            continue;
        }
        current += c;
    }
    sections << current;
    return sections;
}

}  // namespace

QString FormatFloat(const QString& format, const FormatArg& value, const TFormatSettings& settings)
{
    TDecimal d;
    double v = 0;
    if (!decimalOfArg(value, d, v, settings))
        return nonFinite(v);
    if (format.isEmpty())
        return generalFormat(d, 15, settings);
    const QStringList sections = pictureSections(format);
    const bool ownNegative = d.negative && sections.size() > 1 && !sections[1].isEmpty();
    const QString& section = ownNegative ? sections[1] : sections[0];
    // A value that the picture rounds to zero takes the zero section when there is one.
    if (sections.size() > 2 && !sections[2].isEmpty()) {
        int fracMax = 0;
        bool point = false;
        for (QChar c : section) {
            if (c == u'.')
                point = true;
            else if (point && (c == u'0' || c == u'#'))
                ++fracMax;
        }
        TDecimal rounded = d;
        rounded.roundToDecimals(fracMax);
        if (rounded.isZero())
            return pictureSection(sections[2], rounded, false, settings);
    }
    return pictureSection(section, d, !ownNegative, settings);
}

QString CurrToStr(Currency value, const TFormatSettings& settings)
{
    const bool negative = value.Scaled < 0;
    const quint64 abs = negative ? quint64(-(value.Scaled + 1)) + 1 : quint64(value.Scaled);
    QString text = QString::number(abs / 10000);
    QString frac = QString::number(abs % 10000).rightJustified(4, u'0');
    while (frac.endsWith(u'0'))
        frac.chop(1);
    if (!frac.isEmpty())
        text += settings.DecimalSeparator + frac;
    return negative ? u'-' + text : text;
}

// ---------------------------------------------------------------------------------------------------------------
// Parsing

bool TryStrToInt64(const QString& s, qint64& value)
{
    QString t = s.trimmed();
    if (t.isEmpty())
        return false;
    bool negative = false;
    if (t[0] == u'-' || t[0] == u'+') {
        negative = t[0] == u'-';
        t.remove(0, 1);
    }
    bool ok = false;
    qint64 v = 0;
    if (t.startsWith(u'$'))
        v = t.mid(1).toLongLong(&ok, 16);
    else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        v = t.mid(2).toLongLong(&ok, 16);
    else if (!t.isEmpty() && t[0].isDigit())
        v = t.toLongLong(&ok, 10);
    if (!ok)
        return false;
    value = negative ? -v : v;
    return true;
}

bool TryStrToInt(const QString& s, int& value)
{
    qint64 v = 0;
    if (!TryStrToInt64(s, v) || v < INT32_MIN || v > INT32_MAX)
        return false;
    value = int(v);
    return true;
}

qint64 StrToInt64(const QString& s)
{
    qint64 v = 0;
    if (!TryStrToInt64(s, v))
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(s));
    return v;
}

int StrToInt(const QString& s)
{
    int v = 0;
    if (!TryStrToInt(s, v))
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(s));
    return v;
}

int StrToIntDef(const QString& s, int def)
{
    int v = 0;
    return TryStrToInt(s, v) ? v : def;
}

bool TryStrToFloat(const QString& s, double& value, const TFormatSettings& settings)
{
    QString t = s.trimmed();
    if (t.isEmpty())
        return false;
    if (settings.DecimalSeparator != u'.')
        t.replace(settings.DecimalSeparator, u'.');
    // Only the plain forms: digits, one point, an optional exponent. No hex, no "inf"/"nan", no thousand separators.
    int i = 0;
    const int n = int(t.size());
    if (i < n && (t[i] == u'+' || t[i] == u'-'))
        ++i;
    int digits = 0;
    while (i < n && t[i].isDigit() && t[i].unicode() < 128) { ++i; ++digits; }
    if (i < n && t[i] == u'.') {
        ++i;
        while (i < n && t[i].isDigit() && t[i].unicode() < 128) { ++i; ++digits; }
    }
    if (digits == 0)
        return false;
    if (i < n && (t[i] == u'e' || t[i] == u'E')) {
        ++i;
        if (i < n && (t[i] == u'+' || t[i] == u'-'))
            ++i;
        int expDigits = 0;
        while (i < n && t[i].isDigit() && t[i].unicode() < 128) { ++i; ++expDigits; }
        if (expDigits == 0)
            return false;
    }
    if (i != n)
        return false;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

double StrToFloat(const QString& s, const TFormatSettings& settings)
{
    double v = 0;
    if (!TryStrToFloat(s, v, settings))
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(s));
    return v;
}

bool TryStrToCurr(const QString& s, Currency& value, const TFormatSettings& settings)
{
    double v = 0;
    if (!TryStrToFloat(s, v, settings) || std::fabs(v) >= 922337203685477.0)
        return false;
    value = Currency::FromDouble(v);
    return true;
}

namespace {
// Splits "17.12.2026" (any of . / - between) into numbers.
bool splitNumbers(const QString& s, QList<int>& parts, const QString& separators)
{
    QString cur;
    for (QChar c : s) {
        if (c.isDigit() && c.unicode() < 128) {
            cur += c;
        } else if (separators.contains(c)) {
            if (cur.isEmpty())
                return false;
            parts << cur.toInt();
            cur.clear();
        } else {
            return false;
        }
    }
    if (cur.isEmpty() || cur.size() > 4)
        return false;
    parts << cur.toInt();
    return true;
}
}  // namespace

bool TryStrToDate(const QString& s, TDateTime& value, const TFormatSettings& settings)
{
    QList<int> parts;
    const QString separators = QStringLiteral("./-") + settings.DateSeparator;
    if (!splitNumbers(s.trimmed(), parts, separators) || parts.size() < 2 || parts.size() > 3)
        return false;
    // Order of day, month and year as the short date format writes them.
    const QString fmt = settings.ShortDateFormat.toLower();
    const qsizetype dPos = fmt.indexOf(u'd'), mPos = fmt.indexOf(u'm'), yPos = fmt.indexOf(u'y');
    int day = 0, month = 0, year = 0;
    if (parts.size() == 2) {  // day and month of the current year
        year = QDate::currentDate().year();
        day = dPos < mPos ? parts[0] : parts[1];
        month = dPos < mPos ? parts[1] : parts[0];
    } else if (yPos < mPos && yPos < dPos) {
        year = parts[0];
        month = mPos < dPos ? parts[1] : parts[2];
        day = mPos < dPos ? parts[2] : parts[1];
    } else {
        day = dPos < mPos ? parts[0] : parts[1];
        month = dPos < mPos ? parts[1] : parts[0];
        year = parts[2];
    }
    if (year < 100 && parts.size() == 3) {
        // Two-digit years fall into the window of 50 years around now.
        const int current = QDate::currentDate().year();
        year += (current / 100) * 100;
        if (year > current + 50)
            year -= 100;
        else if (year < current - 50)
            year += 100;
    }
    return TryEncodeDate(year, month, day, value);
}

bool TryStrToTime(const QString& s, TDateTime& value, const TFormatSettings& settings)
{
    QString t = s.trimmed();
    int msec = 0;
    const qsizetype dot = t.indexOf(u'.');
    if (dot > 0) {
        bool ok = false;
        const QString ms = t.mid(dot + 1);
        msec = ms.leftJustified(3, u'0').left(3).toInt(&ok);
        if (!ok || ms.isEmpty())
            return false;
        t = t.left(dot);
    }
    QList<int> parts;
    const QString separators = QStringLiteral(":") + settings.TimeSeparator;
    if (!splitNumbers(t, parts, separators) || parts.size() < 2 || parts.size() > 3)
        return false;
    return TryEncodeTime(parts[0], parts[1], parts.size() > 2 ? parts[2] : 0, msec, value);
}

bool TryStrToDateTime(const QString& s, TDateTime& value, const TFormatSettings& settings)
{
    const QString t = s.trimmed();
    qsizetype space = t.indexOf(u' ');
    if (space < 0)
        space = t.indexOf(u'T');
    if (space < 0) {
        if (t.contains(u':'))
            return TryStrToTime(t, value, settings);
        return TryStrToDate(t, value, settings);
    }
    TDateTime d, tm;
    if (!TryStrToDate(t.left(space), d, settings) || !TryStrToTime(t.mid(space + 1), tm, settings))
        return false;
    value = TDateTime(d.Value >= 0 ? d.Value + tm.Value : d.Value - tm.Value);
    return true;
}

TDateTime StrToDate(const QString& s, const TFormatSettings& settings)
{
    TDateTime v;
    if (!TryStrToDate(s, v, settings))
        throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(s));
    return v;
}

TDateTime StrToDateTime(const QString& s, const TFormatSettings& settings)
{
    TDateTime v;
    if (!TryStrToDateTime(s, v, settings))
        throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(s));
    return v;
}

// ---------------------------------------------------------------------------------------------------------------
// Dates to text

QString FormatDateTime(const QString& format, TDateTime value, const TFormatSettings& settings)
{
    int year, month, day, hour, min, sec, msec;
    DecodeDate(value, year, month, day);
    DecodeTime(value, hour, min, sec, msec);
    const int dow = value.ToQDate().dayOfWeek() % 7;  // 0 = Sunday
    QString out;
    const QString f = format;
    const int n = int(f.size());
    auto count = [&](int i, QChar c) {
        int k = 0;
        while (i + k < n && f[i + k].toLower() == c)
            ++k;
        return k;
    };
    bool lastWasHour = false;
    for (int i = 0; i < n;) {
        const QChar c = f[i];
        const QChar lc = c.toLower();
        if (c == u'"' || c == u'\'') {
            const qsizetype end = f.indexOf(c, i + 1);
            out += f.mid(i + 1, (end < 0 ? n : end) - i - 1);
            i = end < 0 ? n : int(end) + 1;
            continue;
        }
        if (c == u'/') { out += settings.DateSeparator; ++i; continue; }
        if (c == u':') { out += settings.TimeSeparator; ++i; continue; }
        if (lc == u'd') {
            const int k = count(i, u'd');
            if (k == 1) out += QString::number(day);
            else if (k == 2) out += QString::number(day).rightJustified(2, u'0');
            else if (k == 3) out += settings.ShortDayNames.value(dow);
            else if (k == 4) out += settings.LongDayNames.value(dow);
            else if (k == 5) out += FormatDateTime(settings.ShortDateFormat, value, settings);
            else out += FormatDateTime(settings.LongDateFormat, value, settings);
            i += k;
            lastWasHour = false;
            continue;
        }
        if (lc == u'y') {
            const int k = count(i, u'y');
            out += k <= 2 ? QString::number(year % 100).rightJustified(2, u'0') : QString::number(year).rightJustified(4, u'0');
            i += k;
            continue;
        }
        if (lc == u'm') {
            const int k = count(i, u'm');
            if (lastWasHour && k <= 2) {  // "hh:mm" means minutes
                out += k == 1 ? QString::number(min) : QString::number(min).rightJustified(2, u'0');
            } else if (k == 1) out += QString::number(month);
            else if (k == 2) out += QString::number(month).rightJustified(2, u'0');
            else if (k == 3) out += settings.ShortMonthNames.value(month - 1);
            else out += settings.LongMonthNames.value(month - 1);
            i += k;
            lastWasHour = false;
            continue;
        }
        if (lc == u'h') {
            const int k = count(i, u'h');
            const bool ampm = f.mid(i).contains(QLatin1String("am/pm"), Qt::CaseInsensitive)
                              || f.mid(i).contains(QLatin1String("ampm"), Qt::CaseInsensitive);
            int h = hour;
            if (ampm) {
                h = hour % 12;
                if (h == 0)
                    h = 12;
            }
            out += k == 1 ? QString::number(h) : QString::number(h).rightJustified(2, u'0');
            i += k;
            lastWasHour = true;
            continue;
        }
        if (lc == u'n') {
            const int k = count(i, u'n');
            out += k == 1 ? QString::number(min) : QString::number(min).rightJustified(2, u'0');
            i += k;
            continue;
        }
        if (lc == u's') {
            const int k = count(i, u's');
            out += k == 1 ? QString::number(sec) : QString::number(sec).rightJustified(2, u'0');
            i += k;
            continue;
        }
        if (lc == u'z') {
            const int k = count(i, u'z');
            out += k >= 3 ? QString::number(msec).rightJustified(3, u'0') : QString::number(msec);
            i += k;
            continue;
        }
        if (lc == u'a' && f.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0) {
            out += hour < 12 ? QStringLiteral("am") : QStringLiteral("pm");
            i += 5;
            continue;
        }
        if (lc == u'a' && f.mid(i, 4).compare(QLatin1String("ampm"), Qt::CaseInsensitive) == 0) {
            out += hour < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
            i += 4;
            continue;
        }
        if (lc == u'c' && count(i, u'c') == 1) {
            out += FormatDateTime(settings.ShortDateFormat, value, settings);
            if (TimeOf(value).Value != 0)
                out += u' ' + FormatDateTime(settings.LongTimeFormat, value, settings);
            ++i;
            continue;
        }
        if (lc == u't') {
            const int k = count(i, u't');
            out += FormatDateTime(k >= 2 ? settings.LongTimeFormat : settings.ShortTimeFormat, value, settings);
            i += k;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

QString DateToStr(TDateTime value, const TFormatSettings& settings)
{
    return FormatDateTime(settings.ShortDateFormat, value, settings);
}

QString TimeToStr(TDateTime value, const TFormatSettings& settings)
{
    return FormatDateTime(settings.LongTimeFormat, value, settings);
}

QString DateTimeToStr(TDateTime value, const TFormatSettings& settings)
{
    return FormatDateTime(QStringLiteral("c"), value, settings);
}

// ---------------------------------------------------------------------------------------------------------------
// Format

namespace {

[[noreturn]] void formatError(const QString& fmt)
{
    throw EConvertError(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(fmt));
}

[[noreturn]] void noArgument(const QString& fmt)
{
    throw EConvertError(QStringLiteral("No argument for format '%1'").arg(fmt));
}

qint64 argAsInt(const FormatArg& a, const QString& fmt)
{
    switch (a.kind()) {
    case FormatArg::Kind::Int:
    case FormatArg::Kind::UInt:
        return a.intValue();
    case FormatArg::Kind::Variant:
        try {
            return a.variantValue().ToInt64();
        } catch (const EVariantError&) {
            formatError(fmt);
        }
    default:
        formatError(fmt);
    }
}

// A number argument (a floating value, a currency or a variant) through `render`; any other kind, or a variant that
// holds no number, is a format error.
template <class F>
QString numberPiece(const FormatArg& a, const QString& fmt, const TFormatSettings& settings, F render)
{
    const FormatArg::Kind k = a.kind();
    if (k != FormatArg::Kind::Float && k != FormatArg::Kind::Currency && k != FormatArg::Kind::Variant)
        formatError(fmt);
    TDecimal d;
    double value = 0;
    try {
        if (!decimalOfArg(a, d, value, settings))
            return nonFinite(value);
    } catch (const EVariantError&) {
        formatError(fmt);
    }
    return render(d);
}

QString argAsString(const FormatArg& a, const QString& fmt)
{
    switch (a.kind()) {
    case FormatArg::Kind::String:
        return a.stringValue();
    case FormatArg::Kind::Variant:
        return VarToStr(a.variantValue());
    default:
        formatError(fmt);
    }
}

}  // namespace

QString Format(const QString& fmt, FormatArgs args)
{
    return Format(fmt, QList<FormatArg>(args), FormatSettings);
}

QString Format(const QString& fmt, FormatArgs args, const TFormatSettings& settings)
{
    return Format(fmt, QList<FormatArg>(args), settings);
}

QString Format(const QString& fmt, const QList<FormatArg>& args, const TFormatSettings& settings)
{
    QString out;
    out.reserve(fmt.size() + 16);
    int argIndex = 0;
    const int n = int(fmt.size());
    auto nextArg = [&]() -> const FormatArg& {
        if (argIndex >= args.size())
            noArgument(fmt);
        return args[argIndex++];
    };
    for (int i = 0; i < n; ++i) {
        const QChar c = fmt[i];
        if (c != u'%') {
            out += c;
            continue;
        }
        if (++i >= n)
            formatError(fmt);
        if (fmt[i] == u'%') {
            out += u'%';
            continue;
        }
        // [index ":"] ["-"] [width] ["." prec] type
        auto readNumber = [&](int& value) -> bool {
            if (i < n && fmt[i] == u'*') {
                value = int(argAsInt(nextArg(), fmt));
                ++i;
                return true;
            }
            bool any = false;
            value = 0;
            while (i < n && fmt[i].isDigit() && fmt[i].unicode() < 128) {
                value = value * 10 + fmt[i].digitValue();
                if (value > 100000)
                    formatError(fmt);
                ++i;
                any = true;
            }
            return any;
        };
        // An index is digits followed by ":"; "*" is never an index.
        int j = i, number = 0;
        while (j < n && fmt[j].isDigit() && fmt[j].unicode() < 128 && number <= 100000)
            number = number * 10 + fmt[j++].digitValue();
        if (j > i && j < n && fmt[j] == u':') {
            argIndex = number;
            i = j + 1;
        }
        bool left = false;
        if (i < n && fmt[i] == u'-') {
            left = true;
            ++i;
        }
        int width = -1;
        if (!readNumber(width))
            width = -1;
        int prec = -1;
        if (i < n && fmt[i] == u'.') {
            ++i;
            if (!readNumber(prec))
                prec = 0;
        }
        if (i >= n)
            formatError(fmt);
        const QChar type = fmt[i].toLower();
        QString piece;
        switch (type.unicode()) {
        case 'd':
        case 'u': {
            const FormatArg& a = nextArg();
            qint64 v = argAsInt(a, fmt);
            bool negative = false;
            QString digits;
            if (type == u'u' || a.kind() == FormatArg::Kind::UInt)
                digits = QString::number(quint64(type == u'u' ? quint32(v) : quint64(v)));
            else {
                negative = v < 0;
                digits = negative ? QString::number(quint64(0) - quint64(v)) : QString::number(v);
            }
            if (prec > 0)
                digits = digits.rightJustified(prec, u'0');
            piece = negative ? u'-' + digits : digits;
            break;
        }
        case 'x': {
            const FormatArg& a = nextArg();
            const qint64 v = argAsInt(a, fmt);
            piece = QString::number(a.isNarrow() ? quint64(quint32(v)) : quint64(v), 16).toUpper();
            if (prec > 0)
                piece = piece.rightJustified(prec, u'0');
            break;
        }
        case 'f':
            piece = numberPiece(nextArg(), fmt, settings,
                                [&](const TDecimal& d) { return fixedFormat(d, prec < 0 ? 2 : prec, false, settings); });
            break;
        case 'n':
            piece = numberPiece(nextArg(), fmt, settings,
                                [&](const TDecimal& d) { return fixedFormat(d, prec < 0 ? 2 : prec, true, settings); });
            break;
        case 'm':
            piece = numberPiece(nextArg(), fmt, settings, [&](const TDecimal& d) {
                return fixedFormat(d, prec < 0 ? settings.CurrencyDecimals : prec, true, settings) + u' '
                       + settings.CurrencyString;
            });
            break;
        case 'e':
            piece = numberPiece(nextArg(), fmt, settings,
                                [&](const TDecimal& d) { return exponentFormat(d, prec < 0 ? 15 : prec, 3, settings); });
            break;
        case 'g':
            piece = numberPiece(nextArg(), fmt, settings,
                                [&](const TDecimal& d) { return generalFormat(d, prec < 0 ? 15 : prec, settings); });
            break;
        case 'p': {
            const FormatArg& a = nextArg();
            if (a.kind() != FormatArg::Kind::Pointer)
                formatError(fmt);
            piece = QString::number(quint64(a.intValue()), 16).toUpper().rightJustified(8, u'0');
            break;
        }
        case 's':
            piece = argAsString(nextArg(), fmt);
            if (prec >= 0 && piece.size() > prec)
                piece.truncate(prec);
            break;
        default:
            formatError(fmt);
        }
        if (width > piece.size())
            piece = left ? piece.leftJustified(width, u' ') : piece.rightJustified(width, u' ');
        out += piece;
    }
    return out;
}
