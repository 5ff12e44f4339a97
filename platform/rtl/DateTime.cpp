#include "DateTime.h"

#include "Exceptions.h"

#include <cmath>

namespace {
const QDate kEpoch(1899, 12, 30);

double timeFraction(int hour, int min, int sec, int msec)
{
    return (((hour * 60.0 + min) * 60.0 + sec) * 1000.0 + msec) / MSecsPerDay;
}

// Milliseconds of the day, rounded to the nearest when a time is decoded.
qint64 msecOfDay(TDateTime dt)
{
    const double days = std::trunc(dt.Value);
    const double frac = std::fabs(dt.Value - days);
    return std::min<qint64>(qint64(std::llround(frac * MSecsPerDay)), qint64(MSecsPerDay) - 1);
}
}  // namespace

TDateTime TDateTime::FromQDate(const QDate& d)
{
    return TDateTime(double(kEpoch.daysTo(d)));
}

TDateTime TDateTime::FromQDateTime(const QDateTime& dt)
{
    const QTime t = dt.time();
    const double days = double(kEpoch.daysTo(dt.date()));
    const double frac = timeFraction(t.hour(), t.minute(), t.second(), t.msec());
    return TDateTime(days >= 0 ? days + frac : days - frac);
}

QDate TDateTime::ToQDate() const
{
    return kEpoch.addDays(qint64(std::trunc(Value)));
}

QTime TDateTime::ToQTime() const
{
    return QTime::fromMSecsSinceStartOfDay(int(msecOfDay(*this)));
}

QDateTime TDateTime::ToQDateTime() const
{
    return QDateTime(ToQDate(), ToQTime());
}

bool IsLeapYear(int year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysInAMonth(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

bool TryEncodeDate(int year, int month, int day, TDateTime& result)
{
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInAMonth(year, month))
        return false;
    result = TDateTime::FromQDate(QDate(year, month, day));
    return true;
}

bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& result)
{
    if (hour < 0 || hour > 23 || min < 0 || min > 59 || sec < 0 || sec > 59 || msec < 0 || msec > 999)
        return false;
    result = TDateTime(timeFraction(hour, min, sec, msec));
    return true;
}

TDateTime EncodeDate(int year, int month, int day)
{
    TDateTime r;
    if (!TryEncodeDate(year, month, day, r))
        throw EConvertError(QStringLiteral("Invalid argument to date encode"));
    return r;
}

TDateTime EncodeTime(int hour, int min, int sec, int msec)
{
    TDateTime r;
    if (!TryEncodeTime(hour, min, sec, msec, r))
        throw EConvertError(QStringLiteral("Invalid argument to time encode"));
    return r;
}

void DecodeDate(TDateTime dt, int& year, int& month, int& day)
{
    dt.ToQDate().getDate(&year, &month, &day);
}

void DecodeTime(TDateTime dt, int& hour, int& min, int& sec, int& msec)
{
    qint64 ms = msecOfDay(dt);
    msec = int(ms % 1000);
    ms /= 1000;
    sec = int(ms % 60);
    ms /= 60;
    min = int(ms % 60);
    hour = int(ms / 60);
}

TDateTime Now()
{
    return TDateTime::FromQDateTime(QDateTime::currentDateTime());
}

TDateTime Date()
{
    return TDateTime::FromQDate(QDate::currentDate());
}

TDateTime DateOf(TDateTime dt)
{
    return TDateTime(std::trunc(dt.Value));
}

TDateTime TimeOf(TDateTime dt)
{
    return TDateTime(std::fabs(dt.Value - std::trunc(dt.Value)));
}
