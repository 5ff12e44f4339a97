#pragma once
// TDateTime: days since 1899-12-30 as a double, the fraction being the time of day. A negative value counts days
// before that date; its fraction is still the time of day (-1.25 is 1899-12-29 06:00).
#include "platform_rtl_global.h"

#include <QDateTime>
#include <compare>

struct RTL_EXPORT TDateTime {
    double Value = 0;

    constexpr TDateTime() = default;
    constexpr explicit TDateTime(double value) : Value(value) {}

    static TDateTime FromQDateTime(const QDateTime& dt);
    static TDateTime FromQDate(const QDate& d);
    QDateTime ToQDateTime() const;  // local time, millisecond precision
    QDate ToQDate() const;
    QTime ToQTime() const;

    friend constexpr TDateTime operator+(TDateTime a, double days) { return TDateTime(a.Value + days); }
    friend constexpr TDateTime operator-(TDateTime a, double days) { return TDateTime(a.Value - days); }
    friend constexpr double operator-(TDateTime a, TDateTime b) { return a.Value - b.Value; }
    friend constexpr auto operator<=>(TDateTime a, TDateTime b) = default;
};

inline constexpr double MSecsPerDay = 86400000.0;

// Raise EConvertError on an invalid date or time.
RTL_EXPORT TDateTime EncodeDate(int year, int month, int day);
RTL_EXPORT TDateTime EncodeTime(int hour, int min, int sec, int msec);
RTL_EXPORT bool TryEncodeDate(int year, int month, int day, TDateTime& result);
RTL_EXPORT bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& result);
RTL_EXPORT void DecodeDate(TDateTime dt, int& year, int& month, int& day);
RTL_EXPORT void DecodeTime(TDateTime dt, int& hour, int& min, int& sec, int& msec);
RTL_EXPORT TDateTime Now();
RTL_EXPORT TDateTime Date();
RTL_EXPORT TDateTime DateOf(TDateTime dt);  // the date part
RTL_EXPORT TDateTime TimeOf(TDateTime dt);  // the time part
RTL_EXPORT bool IsLeapYear(int year);
RTL_EXPORT int DaysInAMonth(int year, int month);
