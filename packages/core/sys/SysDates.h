#pragma once
// Calendar arithmetic of documents, schedules and reports: steps by day, week, month, quarter, half-year and year,
// bank days, the start of the period that holds a date, and the default period of reports.
#include "DateTime.h"
#include "pkg_core_global.h"

#include <QString>

// Step identities of periods.
enum : int { stepDay = 1, stepWeek = 2, stepMonth = 3, stepQuarter = 4, stepHalfYear = 5, stepYear = 6 };

PKG_CORE_EXPORT TDateTime IncTime(TDateTime dt, int hours, int minutes, int seconds, int msecs);
PKG_CORE_EXPORT TDateTime IncHour(TDateTime dt, int n = 1);
PKG_CORE_EXPORT TDateTime IncMinute(TDateTime dt, int n = 1);
PKG_CORE_EXPORT TDateTime IncSecond(TDateTime dt, int n = 1);
PKG_CORE_EXPORT TDateTime IncMSec(TDateTime dt, int n = 1);
// Months first (a day beyond the end of the target month becomes its last day), then days; the time is kept.
PKG_CORE_EXPORT TDateTime IncDate(TDateTime dt, int years, int months, int days);
// Working days are Monday to Friday. 0 gives dt when it is a working day, else the next one.
PKG_CORE_EXPORT TDateTime IncBankDay(TDateTime dt, int days);
PKG_CORE_EXPORT TDateTime NextDay(TDateTime dt);
// Compares calendar dates only.
PKG_CORE_EXPORT bool DateInRange(TDateTime dt, TDateTime from, TDateTime to, bool inclusive);
PKG_CORE_EXPORT int DaysPerMonth(int year, int month);
PKG_CORE_EXPORT int ExtractDay(TDateTime dt);
PKG_CORE_EXPORT int ExtractMonth(TDateTime dt);
PKG_CORE_EXPORT int ExtractYear(TDateTime dt);
// Day of the week, 1 Sunday to 7 Saturday.
PKG_CORE_EXPORT int DayOfWeek(TDateTime dt);

// count <= 0 gives dt; an unknown step gives 0.
PKG_CORE_EXPORT TDateTime IncDateByStepID(TDateTime dt, int stepID, int count);
// The number of step periods from `from` needed to cover `to` (at least 1).
PKG_CORE_EXPORT int CalcNumOfSteps(TDateTime from, TDateTime to, int stepID);
// The start of the step period that holds dt; weeks start on firstDay (1 Sunday to 7 Saturday).
PKG_CORE_EXPORT TDateTime GetDLoCorrect(TDateTime dt, int stepID, int firstDay);
// Today's month, quarter or year: from 00:00 of the first day to 23:59:59.999 of the last.
PKG_CORE_EXPORT void GetCurrentMonth(TDateTime& from, TDateTime& to);
PKG_CORE_EXPORT void GetCurrentQuarter(TDateTime& from, TDateTime& to);
PKG_CORE_EXPORT void GetCurrentYear(TDateTime& from, TDateTime& to);

PKG_CORE_EXPORT bool FourDigitYearFormat();
// s read with the given short date format; the process-wide settings are left as they are.
PKG_CORE_EXPORT TDateTime StrToDateFmt(const QString& format, const QString& s);

// The default period of reports: report frames offer it and store the user's last choice back.
struct TRepDates {
    TDateTime Today;   // the date when the package started
    TDateTime DateLo;  // one month before
    TDateTime DateHi;
};
PKG_CORE_EXPORT extern TRepDates RepDates;
