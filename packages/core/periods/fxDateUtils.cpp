#include "fxDateUtils.h"

#include "LcLib.h"
#include "Exceptions.h"
#include "Format.h"
#include "SysServ.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Period words pass through the interface-language translator (default domain).
QString tr_(const char* text)
{
    return _(text);
}

int yearOf(TDateTime d)
{
    int y, m, day;
    DecodeDate(d, y, m, day);
    return y;
}

int monthOf(TDateTime d)
{
    int y, m, day;
    DecodeDate(d, y, m, day);
    return m;
}

// Keeps the day of month or clamps it to the month's end, and keeps the time of day.
TDateTime incMonth(TDateTime d, int months)
{
    const QDate shifted = d.ToQDate().addMonths(months);
    const double time = std::fabs(d.Value - std::trunc(d.Value));
    const TDateTime day = TDateTime::FromQDate(shifted);
    return TDateTime(day.Value >= 0 ? day.Value + time : day.Value - time);
}

TDateTime startOfMonth(int year, int month)
{
    return EncodeDate(year, month, 1);
}

TDateTime endOfMonth(int year, int month)
{
    return EncodeDate(year, month, DaysInAMonth(year, month));
}

// Whole days between two moments, as the class library counts them.
int daysBetween(TDateTime a, TDateTime b)
{
    return int(std::trunc(std::fabs(b.Value - a.Value) + 1e-9));
}

int calendarDays(double lo, double hi)
{
    return int(DateOf(TDateTime(hi)).Value - DateOf(TDateTime(lo)).Value) + 1;
}

int ceilDays(double seconds)
{
    return int(std::ceil(std::round(seconds) / 86400.0));
}

}  // namespace

TDateTime MinDate()
{
    return EncodeDate(100, 1, 1);
}

TDateTime MaxDate()
{
    return EncodeDate(9999, 12, 31);
}

int QuarterOf(TDateTime d)
{
    return (monthOf(d) - 1) / 3 + 1;
}

int QuarterOfMonth(int month)
{
    return (month - 1) / 3 + 1;
}

int HalfYearOf(TDateTime d)
{
    return (monthOf(d) - 1) / 6 + 1;
}

TDateTime StartOfTheQuarter(TDateTime d)
{
    return startOfMonth(yearOf(d), 3 * QuarterOf(d) - 2);
}

TDateTime EndOfTheQuarter(TDateTime d)
{
    return endOfMonth(yearOf(d), 3 * QuarterOf(d)) + EncodeTime(23, 59, 59, 999).Value;
}

QString LockDateFormat(const QString& shortFormat, const QString& longFormat, QChar separator)
{
    const QString saved = FormatSettings.ShortDateFormat + QChar(0) + FormatSettings.LongDateFormat + QChar(0) +
                          FormatSettings.DateSeparator;
    if (!shortFormat.isEmpty())
        FormatSettings.ShortDateFormat = shortFormat;
    if (!longFormat.isEmpty())
        FormatSettings.LongDateFormat = longFormat;
    if (!separator.isNull())
        FormatSettings.DateSeparator = separator;
    return saved;
}

void UnlockDateFormat(const QString& saved)
{
    const QStringList parts = saved.split(QChar(0));
    if (parts.size() > 0 && !parts[0].isEmpty())
        FormatSettings.ShortDateFormat = parts[0];
    if (parts.size() > 1 && !parts[1].isEmpty())
        FormatSettings.LongDateFormat = parts[1];
    if (parts.size() > 2 && !parts[2].isEmpty())
        FormatSettings.DateSeparator = parts[2].at(0);
}

// ---------------------------------------------------------------------------------------------------------------------
// Period rules

bool TfxDateIntervalPr::GetPeriod(int kind, TDateTime d, TDateTime& dtLo, TDateTime& dtHi)
{
    TDateTime lo = dtLo, hi = dtHi;
    switch (kind) {
    case dtiDay:
        lo = hi = d;
        break;
    case dtiWeek: {
        const int dow = d.ToQDate().dayOfWeek();  // Monday 1
        lo = DateOf(d) - (dow - 1);
        hi = lo + 6;
        break;
    }
    case dtiMonth:
        lo = startOfMonth(yearOf(d), monthOf(d));
        hi = endOfMonth(yearOf(d), monthOf(d));
        break;
    case dtiQuarter:
        lo = startOfMonth(yearOf(d), 3 * QuarterOf(d) - 2);
        hi = endOfMonth(yearOf(d), 3 * QuarterOf(d));
        break;
    case dtiHalfYear:
        lo = startOfMonth(yearOf(d), 6 * HalfYearOf(d) - 5);
        hi = endOfMonth(yearOf(d), 6 * HalfYearOf(d));
        break;
    case dtiYear:
        lo = EncodeDate(yearOf(d), 1, 1);
        hi = EncodeDate(yearOf(d), 12, 31);
        break;
    case dtiDateLo:
        if (d.Value != 0)
            lo = d;
        hi = MaxDate();
        break;
    case dtiDateHi:
        lo = MinDate();
        if (d.Value != 0)
            hi = d;
        break;
    case dtiAll:
        lo = MinDate();
        hi = MaxDate();
        break;
    default:
        return false;
    }
    dtLo = DateOf(lo);
    dtHi = DateOf(hi);
    return true;
}

TDateTime TfxDateIntervalPr::GetNearDT(TDateTime dtLo, TDateTime dtHi, bool preferToday)
{
    const TDateTime today = Date();
    if (today > dtHi)
        return dtHi;
    if (today < dtLo)
        return dtLo;
    if (preferToday)
        return today;
    constexpr double infinite = std::numeric_limits<double>::infinity();
    const double toLo = dtLo == MinDate() ? infinite : double(daysBetween(today, dtLo));
    const double toHi = dtHi == MaxDate() ? infinite : double(daysBetween(today, dtHi));
    if (toLo < toHi)
        return dtLo;
    if (toHi < toLo)
        return dtHi;
    return today;
}

void TfxDateIntervalPr::CheckPeriod(int kind, int oldKind, TDateTime& dtLo, TDateTime& dtHi)
{
    if (kind == dtiCustom) {
        if (dtLo > dtHi)
            std::swap(dtLo, dtHi);
        return;
    }
    const TDateTime anchor = kind == dtiAll ? TDateTime(0) : GetNearDT(dtLo, dtHi, kind < 6 && kind < oldKind);
    GetPeriod(kind, anchor, dtLo, dtHi);
}

TDateTime TfxDateIntervalPr::IncDT(int kind, int n, TDateTime d)
{
    switch (kind) {
    case dtiDay:
    case dtiCustom:
    case dtiDateLo:
    case dtiDateHi:
        return d + n;
    case dtiWeek:
        return d + 7.0 * n;
    case dtiMonth:
        return incMonth(d, n);
    case dtiQuarter:
        return incMonth(d, 3 * n);
    case dtiHalfYear:
        return incMonth(d, 6 * n);
    case dtiYear:
        return incMonth(d, 12 * n);
    default:
        return d;
    }
}

void TfxDateIntervalPr::IncPeriod(int kind, int n, TDateTime dtLo, TDateTime dtHi, TDateTime& newLo, TDateTime& newHi)
{
    switch (kind) {
    case dtiDay:
    case dtiWeek:
    case dtiMonth:
    case dtiQuarter:
    case dtiHalfYear:
    case dtiYear:
        newLo = IncDT(kind, n, dtLo);
        newHi = IncDT(kind, n, dtHi);
        // Stepping keeps the day of month, so 31.01 -> 29.02 -> 29.03 would shrink a whole month; a period that was
        // a whole month (quarter, ...) stays a whole one.
        if (kind >= dtiMonth) {
            TDateTime lo, hi;
            if (GetPeriod(kind, dtLo, lo, hi) && lo == dtLo && hi == dtHi)
                GetPeriod(kind, newLo, newLo, newHi);
        }
        break;
    case dtiCustom:
        newLo = dtLo;
        newHi = dtHi;
        if (n > 0)
            newHi = dtHi + n;
        else
            newLo = dtLo + (-n);
        break;
    case dtiDateLo:
        newLo = dtLo + n;
        newHi = MaxDate();
        break;
    case dtiDateHi:
        newLo = MinDate();
        newHi = dtHi + n;
        break;
    default:
        newLo = dtLo;
        newHi = dtHi;
        break;
    }
}

// ---------------------------------------------------------------------------------------------------------------------
// Period texts

QString DatePeriodToStr(TDateTime dt1, TDateTime dt2)
{
    const QChar dateSep = FormatSettings.DateSeparator;
    const QString sep = dateSep == u'-' ? QStringLiteral("..") : QStringLiteral("-");
    const int thisYear = yearOf(Date());
    const bool sameYear = yearOf(dt1) == yearOf(dt2);
    const QString yearFmt = sameYear && yearOf(dt1) == thisYear ? QStringLiteral("yy") : QStringLiteral("yyyy");
    QString dateFmt = QStringLiteral("dd/mm/") + yearFmt;
    if (!sameYear)
        return FormatDateTime(dateFmt, dt1) + sep + FormatDateTime(dateFmt, dt2);

    dateFmt.remove(u'y');
    auto trimmable = [&](QChar c) { return c == u'/' || c == dateSep || c == u' '; };
    while (!dateFmt.isEmpty() && trimmable(dateFmt.front()))
        dateFmt.remove(0, 1);
    while (!dateFmt.isEmpty() && trimmable(dateFmt.back()))
        dateFmt.chop(1);
    return FormatDateTime(dateFmt, dt1) + sep + FormatDateTime(dateFmt, dt2) + u' ' + FormatDateTime(yearFmt, dt1);
}

QString DatePeriodToStrEx(TDateTime dt1, TDateTime dt2, QChar separator)
{
    const QString saved = LockDateFormat(QString(), QString(), separator);
    try {
        QString result = DatePeriodToStr(dt1, dt2);
        UnlockDateFormat(saved);
        return result;
    } catch (...) {
        UnlockDateFormat(saved);
        throw;
    }
}

QString DatePeriodInfoStr(int kind, TDateTime dt1, TDateTime dt2, bool showDates)
{
    // The word stands quoted in a date format so that the year comes from dt1.
    auto wordAndYear = [&](int number, const char* word) {
        return FormatDateTime(IntToStr(number) + QStringLiteral(" \"") + tr_(word) + QStringLiteral("\" yyyy"), dt1);
    };
    switch (kind) {
    case dtiDay:
        if (DateOf(dt1) == Date())
            return tr_("<сегодня>");
        // A date in words names the month in the genitive: "15 октября 2024".
        return FormatDateTime(QStringLiteral("dd \"") + FormatSettings.GenitiveMonthNames.value(monthOf(dt1) - 1)
                                  + QStringLiteral("\" yyyy"),
                              dt1);
    case dtiWeek: {
        if (showDates)
            return DatePeriodToStrEx(dt1, dt2, u'.') + QStringLiteral(" (") + tr_("нед") + u')';
        // The year is the one the ISO week belongs to: 30.12.2024 starts week 1 of 2025.
        int weekYear = 0;
        const int week = dt1.ToQDate().weekNumber(&weekYear);
        return IntToStr(week) + QStringLiteral(" ") + tr_("неделя") + u' ' + IntToStr(weekYear);
    }
    case dtiMonth:
        return FormatDateTime(QStringLiteral("mmmm yyyy"), dt1);
    case dtiQuarter:
        return wordAndYear(QuarterOf(dt1), "квартал");
    case dtiHalfYear:
        return wordAndYear(HalfYearOf(dt1), "полугодие");
    case dtiYear:
        return FormatDateTime(QStringLiteral("yyyy"), dt1);
    case dtiCustom: {
        const int n = daysBetween(dt1, dt2) + 1;
        if (showDates)
            return DatePeriodToStrEx(dt1, dt2, u'.') + QStringLiteral(" (") + IntToStr(n) + u')';
        return IntToStr(n) + u' ' + tr_("дн");
    }
    case dtiDateLo:
        return tr_("с") + u' ' + DateToStr(dt1);
    case dtiDateHi:
        return tr_("до") + u' ' + DateToStr(dt2);
    case dtiAll:
        return tr_("<все>");
    default:
        return QString();
    }
}

// ---------------------------------------------------------------------------------------------------------------------
// TfxDateRanges

void TfxDateRanges::Clear()
{
    keys_.clear();
}

void TfxDateRanges::insertKey(double key)
{
    keys_.insert(std::upper_bound(keys_.begin(), keys_.end(), key), key);
}

void TfxDateRanges::checkIndex(int index) const
{
    if (index < 0 || index >= get_Count())
        ListIndexError(index);
}

void TfxDateRanges::Add(TDateTime lo, TDateTime hi)
{
    insertKey(lo.Value);
    insertKey(hi.Value);
}

bool TfxDateRanges::FindRange(TDateTime d, int& index) const
{
    if (keys_.empty()) {
        index = -1;
        return false;
    }
    const int count = get_Count();
    for (int i = 0; i < count; ++i) {
        if (d.Value < keys_[2 * i]) {
            index = i;
            return false;
        }
        if (d.Value <= keys_[2 * i + 1]) {
            index = i;
            return true;
        }
    }
    index = count;
    return false;
}

bool TfxDateRanges::GetRange(int index, TDateTime& lo, TDateTime& hi) const
{
    if (index < 0 || index >= get_Count())
        return false;
    lo = TDateTime(keys_[2 * index]);
    hi = TDateTime(keys_[2 * index + 1]);
    return true;
}

void TfxDateRanges::DeleteRange(int index)
{
    checkIndex(index);
    keys_.erase(keys_.begin() + 2 * index, keys_.begin() + 2 * index + 2);
}

void TfxDateRanges::SetDTLo(int index, TDateTime d)
{
    checkIndex(index);
    keys_.erase(keys_.begin() + 2 * index);
    insertKey(d.Value);
}

void TfxDateRanges::SetDTHi(int index, TDateTime d)
{
    checkIndex(index);
    keys_.erase(keys_.begin() + 2 * index + 1);
    insertKey(d.Value);
}

TDateTime TfxDateRanges::get_DTLo() const
{
    if (keys_.empty())
        ListIndexError(0);
    return TDateTime(keys_.front());
}

TDateTime TfxDateRanges::get_DTHi() const
{
    if (keys_.empty())
        ListIndexError(0);
    return TDateTime(keys_.back());
}

// Range index's high bound is set; every following range that starts at or before it is swallowed.
void TfxDateRanges::absorbFollowing(int index)
{
    double hi = keys_[2 * index + 1];
    while (index + 1 < get_Count() && keys_[2 * (index + 1)] <= hi) {
        hi = std::max(hi, keys_[2 * (index + 1) + 1]);
        keys_.erase(keys_.begin() + 2 * (index + 1), keys_.begin() + 2 * (index + 1) + 2);
    }
    keys_[2 * index + 1] = hi;
}

void TfxDateRanges::AddRange(TDateTime dt1, TDateTime dt2)
{
    const double lo = std::min(dt1.Value, dt2.Value);
    const double hi = std::max(dt1.Value, dt2.Value);
    if (keys_.empty()) {
        Add(TDateTime(lo), TDateTime(hi));
        return;
    }
    int i = -1;
    if (FindRange(TDateTime(lo), i)) {
        if (hi <= keys_[2 * i + 1])
            return;
        keys_[2 * i + 1] = hi;
        absorbFollowing(i);
    } else if (i < get_Count() && hi >= keys_[2 * i]) {
        keys_[2 * i] = lo;
        keys_[2 * i + 1] = std::max(keys_[2 * i + 1], hi);
        absorbFollowing(i);
    } else {
        Add(TDateTime(lo), TDateTime(hi));
    }
}

int TfxDateRanges::GetDaysCount(bool exact) const
{
    if (keys_.empty())
        return 0;
    if (exact)
        return ceilDays((keys_.back() - keys_.front()) * 86400.0);
    return calendarDays(keys_.front(), keys_.back());
}

int TfxDateRanges::GetWorkDaysCount(bool exact) const
{
    if (keys_.empty())
        return 0;
    double seconds = 0;
    int days = 0;
    for (int i = 0; i < get_Count(); ++i) {
        seconds += (keys_[2 * i + 1] - keys_[2 * i]) * 86400.0;
        days += calendarDays(keys_[2 * i], keys_[2 * i + 1]);
    }
    return exact ? ceilDays(seconds) : days;
}

void TfxDateRanges::ShowRanges(const QString& caption) const
{
    QString text = caption + u'\n';
    for (double key : keys_)
        text += DateToStr(TDateTime(key)) + u'\n';
    Alert(text);
}
