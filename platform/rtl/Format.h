#pragma once
// Text forms of numbers and dates with the system's regional settings, and the format routine:
// "%" [index ":"] ["-"] [width] ["." precision] type, types d u e f g n m p s x, "*" for width/precision.
#include "Currency.h"
#include "DateTime.h"
#include "platform_rtl_global.h"

#include <QString>
#include <QStringList>
#include <initializer_list>

class Variant;

// The regional settings of the suite. They default to the Russian conventions the suite is written for, whatever the
// machine's locale; code that writes machine-readable text passes InvariantFormatSettings() instead of changing these.
struct RTL_EXPORT TFormatSettings {
    QChar DecimalSeparator = u',';
    QChar ThousandSeparator = QChar(0x00A0);
    QChar DateSeparator = u'.';
    QChar TimeSeparator = u':';
    QString ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    QString LongDateFormat = QStringLiteral("d mmmm yyyy");
    QString ShortTimeFormat = QStringLiteral("h:nn");
    QString LongTimeFormat = QStringLiteral("h:nn:ss");
    QString CurrencyString = QStringLiteral("р.");
    int CurrencyDecimals = 2;
    QStringList ShortMonthNames;
    QStringList LongMonthNames;
    QStringList GenitiveMonthNames;  // lower case, as a date in words writes them: "15 октября 2024"
    QStringList ShortDayNames;  // Sunday first
    QStringList LongDayNames;

    TFormatSettings();
};

RTL_EXPORT extern TFormatSettings FormatSettings;
// "." as decimal separator, no thousand separator, ISO-like date: for SQL, XML and other machine-read text.
RTL_EXPORT const TFormatSettings& InvariantFormatSettings();

// One argument of Format: an integer, a floating value, a text, a currency or a variant (converted as %-type asks).
class RTL_EXPORT FormatArg {
public:
    enum class Kind { Int, UInt, Float, Currency, String, Pointer, Variant };
    FormatArg(int v) : kind_(Kind::Int), i_(v), narrow_(true) {}
    FormatArg(long v) : kind_(Kind::Int), i_(v) {}
    FormatArg(long long v) : kind_(Kind::Int), i_(v) {}
    FormatArg(unsigned v) : kind_(Kind::UInt), i_(qint64(v)), narrow_(true) {}
    FormatArg(unsigned long v) : kind_(Kind::UInt), i_(qint64(v)) {}
    FormatArg(unsigned long long v) : kind_(Kind::UInt), i_(qint64(v)) {}
    FormatArg(double v) : kind_(Kind::Float), d_(v) {}
    FormatArg(::Currency v) : kind_(Kind::Currency), i_(v.Scaled) {}
    FormatArg(const QString& v) : kind_(Kind::String), s_(v) {}
    FormatArg(const char* v) : kind_(Kind::String), s_(QString::fromUtf8(v)) {}
    FormatArg(QChar v) : kind_(Kind::String), s_(v) {}
    FormatArg(const void* v) : kind_(Kind::Pointer), i_(qint64(quintptr(v))) {}
    FormatArg(const ::Variant& v);
    FormatArg(const FormatArg&);
    ~FormatArg();

    Kind kind() const { return kind_; }
    qint64 intValue() const { return i_; }
    bool isNarrow() const { return narrow_; }  // a 32-bit integer: %x shows its 32 bits
    double floatValue() const { return d_; }
    const QString& stringValue() const { return s_; }
    const ::Variant& variantValue() const { return *v_; }

private:
    Kind kind_;
    qint64 i_ = 0;
    double d_ = 0;
    QString s_;
    ::Variant* v_ = nullptr;
    bool narrow_ = false;
};

using FormatArgs = std::initializer_list<FormatArg>;

// EConvertError "Format '%s' invalid or incompatible with argument" on a mismatch or a missing argument.
RTL_EXPORT QString Format(const QString& fmt, FormatArgs args);
RTL_EXPORT QString Format(const QString& fmt, FormatArgs args, const TFormatSettings& settings);
RTL_EXPORT QString Format(const QString& fmt, const QList<FormatArg>& args, const TFormatSettings& settings = FormatSettings);

enum class TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };

RTL_EXPORT QString IntToStr(qint64 value);
RTL_EXPORT QString IntToHex(qint64 value, int digits);
RTL_EXPORT QString FloatToStr(double value, const TFormatSettings& settings = FormatSettings);  // 15 significant digits
// Every number routine rounds the decimal value half away from zero (0.125 to two decimals is 0.13, -2.5 to none is
// -3). A floating value counts as the shortest decimal that reads back to it, so 2.675 rounds to 2.68 although its
// binary form lies below; a currency, an integer or a decimal text is taken exactly.
RTL_EXPORT QString FloatToStrF(double value, TFloatFormat format, int precision, int digits,
                               const TFormatSettings& settings = FormatSettings);
RTL_EXPORT QString CurrToStrF(Currency value, TFloatFormat format, int digits,
                              const TFormatSettings& settings = FormatSettings);
// A number by a picture such as "0.00", "#,##0.###" or "0.00;(0.00);-" (positive, negative and zero sections): "0" a
// digit always written, "#" one written when needed, "." the decimal separator, "," thousands grouping, quoted or other
// text as it stands. The value may be a floating value, an integer, a currency, a variant or a decimal text ("10.125");
// an empty picture gives the general form.
RTL_EXPORT QString FormatFloat(const QString& format, const FormatArg& value,
                               const TFormatSettings& settings = FormatSettings);
RTL_EXPORT QString CurrToStr(Currency value, const TFormatSettings& settings = FormatSettings);
RTL_EXPORT QString DateToStr(TDateTime value, const TFormatSettings& settings = FormatSettings);
RTL_EXPORT QString TimeToStr(TDateTime value, const TFormatSettings& settings = FormatSettings);
RTL_EXPORT QString DateTimeToStr(TDateTime value, const TFormatSettings& settings = FormatSettings);
// Format tokens: d dd ddd dddd m mm mmm mmmm yy yyyy h hh n nn s ss z zzz c t tt am/pm ampm, "/" ":" and quoted text.
RTL_EXPORT QString FormatDateTime(const QString& format, TDateTime value, const TFormatSettings& settings = FormatSettings);

// Parsing: leading and trailing blanks are allowed; hexadecimal integers as "$FF" or "0xFF". The Str* forms raise
// EConvertError ("'x' is not a valid integer value" and the like).
RTL_EXPORT bool TryStrToInt(const QString& s, int& value);
RTL_EXPORT bool TryStrToInt64(const QString& s, qint64& value);
RTL_EXPORT int StrToInt(const QString& s);
RTL_EXPORT qint64 StrToInt64(const QString& s);
RTL_EXPORT int StrToIntDef(const QString& s, int def);
// Accepts the settings' decimal separator and also "." (what people and files actually write).
RTL_EXPORT bool TryStrToFloat(const QString& s, double& value, const TFormatSettings& settings = FormatSettings);
RTL_EXPORT double StrToFloat(const QString& s, const TFormatSettings& settings = FormatSettings);
RTL_EXPORT bool TryStrToCurr(const QString& s, Currency& value, const TFormatSettings& settings = FormatSettings);
// Dates as day, month, year in the order of ShortDateFormat with any of ". / -" between; times as h:n[:s[.z]].
RTL_EXPORT bool TryStrToDate(const QString& s, TDateTime& value, const TFormatSettings& settings = FormatSettings);
RTL_EXPORT bool TryStrToTime(const QString& s, TDateTime& value, const TFormatSettings& settings = FormatSettings);
RTL_EXPORT bool TryStrToDateTime(const QString& s, TDateTime& value, const TFormatSettings& settings = FormatSettings);
RTL_EXPORT TDateTime StrToDate(const QString& s, const TFormatSettings& settings = FormatSettings);
RTL_EXPORT TDateTime StrToDateTime(const QString& s, const TFormatSettings& settings = FormatSettings);
