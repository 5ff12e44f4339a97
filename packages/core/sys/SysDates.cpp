#include "SysDates.h"

#include "Format.h"

#include <cmath>

namespace {
// The date-time of a day number and a time fraction: before the origin the fraction counts the other way.
TDateTime compose(double day, double time)
{
    return TDateTime(day >= 0 ? day + time : day - time);
}

TDateTime incMonth(TDateTime dt, int months)
{
    const QDate date = dt.ToQDate().addMonths(months);
    return compose(TDateTime::FromQDate(date).Value, TimeOf(dt).Value);
}

bool isWorkingDay(TDateTime dt)
{
    const int day = DayOfWeek(dt);
    return day != 1 && day != 7;
}

const TDateTime MinDateTime(-693593.0);           // 0001-01-01
const TDateTime MaxDateTime(2958465.99999999);    // 9999-12-31 23:59:59.999

void periodOf(int firstMonth, int months, TDateTime& from, TDateTime& to)
{
    const QDate today = QDate::currentDate();
    const QDate first(today.year(), firstMonth, 1);
    from = TDateTime::FromQDate(first);
    to = TDateTime::FromQDate(first.addMonths(months).addDays(-1)) + EncodeTime(23, 59, 59, 999).Value;
}
}  // namespace

TRepDates RepDates = [] {
    TRepDates dates;
    dates.Today = Date();
    dates.DateLo = IncDate(dates.Today, 0, -1, 0);
    dates.DateHi = dates.Today;
    return dates;
}();

TDateTime IncTime(TDateTime dt, int hours, int minutes, int seconds, int msecs)
{
    double result = dt.Value + hours / 24
                    + (double(hours % 24) * 3600000.0 + double(minutes) * 60000.0 + double(seconds) * 1000.0 + msecs)
                          / MSecsPerDay;
    if (result < 0)
        result += 1;
    return TDateTime(result);
}

TDateTime IncHour(TDateTime dt, int n)
{
    return IncTime(dt, n, 0, 0, 0);
}

TDateTime IncMinute(TDateTime dt, int n)
{
    return IncTime(dt, 0, n, 0, 0);
}

TDateTime IncSecond(TDateTime dt, int n)
{
    return IncTime(dt, 0, 0, n, 0);
}

TDateTime IncMSec(TDateTime dt, int n)
{
    return IncTime(dt, 0, 0, 0, n);
}

TDateTime IncDate(TDateTime dt, int years, int months, int days)
{
    return incMonth(dt, years * 12 + months) + days;
}

TDateTime IncBankDay(TDateTime dt, int days)
{
    const int step = days >= 0 ? 1 : -1;
    TDateTime current = dt;
    for (;;) {
        if (isWorkingDay(current)) {
            if (days == 0)
                return current;
            days -= step;
        }
        current = current + step;
    }
}

TDateTime NextDay(TDateTime dt)
{
    const TDateTime next = dt + 1;
    return next < MinDateTime || next > MaxDateTime ? dt : next;
}

bool DateInRange(TDateTime dt, TDateTime from, TDateTime to, bool inclusive)
{
    const double d = std::trunc(dt.Value), lo = std::trunc(from.Value), hi = std::trunc(to.Value);
    return inclusive ? lo <= d && d <= hi : lo < d && d < hi;
}

int DaysPerMonth(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

int ExtractDay(TDateTime dt)
{
    return dt.ToQDate().day();
}

int ExtractMonth(TDateTime dt)
{
    return dt.ToQDate().month();
}

int ExtractYear(TDateTime dt)
{
    return dt.ToQDate().year();
}

int DayOfWeek(TDateTime dt)
{
    return dt.ToQDate().dayOfWeek() % 7 + 1;
}

TDateTime IncDateByStepID(TDateTime dt, int stepID, int count)
{
    if (count <= 0)
        return dt;
    switch (stepID) {
    case stepDay: return dt + count;
    case stepWeek: return dt + 7.0 * count;
    case stepMonth: return incMonth(dt, count);
    case stepQuarter: return incMonth(dt, 3 * count);
    case stepHalfYear: return incMonth(dt, 6 * count);
    case stepYear: return incMonth(dt, 12 * count);
    default: return TDateTime(0);
    }
}

int CalcNumOfSteps(TDateTime from, TDateTime to, int stepID)
{
    // Callers pass the six steps only; anything else (or a date that is not a number) covers nothing.
    if (stepID < stepDay || stepID > stepYear || std::isnan(to.Value) || std::isnan(from.Value))
        return 0;
    int n = 1;
    while (IncDateByStepID(from, stepID, n).Value - 1 < to.Value)
        ++n;
    return n;
}

TDateTime GetDLoCorrect(TDateTime dt, int stepID, int firstDay)
{
    const QDate date = dt.ToQDate();
    switch (stepID) {
    case stepWeek: {
        const int back = (DayOfWeek(dt) - firstDay + 7) % 7;
        return dt - back;
    }
    case stepMonth: return TDateTime::FromQDate(QDate(date.year(), date.month(), 1));
    case stepQuarter: return TDateTime::FromQDate(QDate(date.year(), (date.month() - 1) / 3 * 3 + 1, 1));
    case stepHalfYear: return TDateTime::FromQDate(QDate(date.year(), date.month() <= 6 ? 1 : 7, 1));
    case stepYear: return TDateTime::FromQDate(QDate(date.year(), 1, 1));
    default: return dt;
    }
}

void GetCurrentMonth(TDateTime& from, TDateTime& to)
{
    periodOf(QDate::currentDate().month(), 1, from, to);
}

void GetCurrentQuarter(TDateTime& from, TDateTime& to)
{
    periodOf((QDate::currentDate().month() - 1) / 3 * 3 + 1, 3, from, to);
}

void GetCurrentYear(TDateTime& from, TDateTime& to)
{
    periodOf(1, 12, from, to);
}

bool FourDigitYearFormat()
{
    return FormatSettings.ShortDateFormat.toUpper().contains(QLatin1String("YYYY"));
}

TDateTime StrToDateFmt(const QString& format, const QString& s)
{
    TFormatSettings settings = FormatSettings;
    settings.ShortDateFormat = format;
    return StrToDate(s, settings);
}
