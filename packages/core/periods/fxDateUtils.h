#pragma once
// Date periods: the calendar rules behind the period kinds (a period around a date, stepping it, re-fitting it when the
// kind changes), the texts that name a period, quarter and half-year helpers, and sets of disjoint date ranges.
#include "DateTime.h"
#include "pkg_core_global.h"

#include <QString>
#include <vector>

// The period kinds; the routines take them as integers.
enum TfxDateIntervalType : int {
    dtiDay = 0,
    dtiWeek = 1,
    dtiMonth = 2,
    dtiQuarter = 3,
    dtiHalfYear = 4,
    dtiYear = 5,
    dtiCustom = 6,
    dtiDateLo = 7,
    dtiDateHi = 8,
    dtiAll = 9,
};

// The open ends of a period: 01.01.0100 and 31.12.9999.
PKG_CORE_EXPORT TDateTime MinDate();
PKG_CORE_EXPORT TDateTime MaxDate();

PKG_CORE_EXPORT int QuarterOf(TDateTime d);
PKG_CORE_EXPORT int QuarterOfMonth(int month);
PKG_CORE_EXPORT int HalfYearOf(TDateTime d);
PKG_CORE_EXPORT TDateTime StartOfTheQuarter(TDateTime d);
PKG_CORE_EXPORT TDateTime EndOfTheQuarter(TDateTime d);  // 23:59:59.999 of the quarter's last day

// Installs the given date formats (empty ones and a null separator are left as they are) and returns the previous
// ones as one string for UnlockDateFormat.
PKG_CORE_EXPORT QString LockDateFormat(const QString& shortFormat, const QString& longFormat, QChar separator);
PKG_CORE_EXPORT void UnlockDateFormat(const QString& saved);

class PKG_CORE_EXPORT TfxDateIntervalPr {
public:
    TfxDateIntervalPr() = delete;

    // The period of the kind around d, both bounds without time; false (nothing changed) for dtiCustom and unknown kinds.
    static bool GetPeriod(int kind, TDateTime d, TDateTime& dtLo, TDateTime& dtHi);
    // The date a new period should be built around.
    static TDateTime GetNearDT(TDateTime dtLo, TDateTime dtHi, bool preferToday);
    // Re-fits the period after the user switched from oldKind to kind.
    static void CheckPeriod(int kind, int oldKind, TDateTime& dtLo, TDateTime& dtHi);
    static TDateTime IncDT(int kind, int n, TDateTime d);
    static void IncPeriod(int kind, int n, TDateTime dtLo, TDateTime dtHi, TDateTime& newLo, TDateTime& newHi);
};

// "05.02-10.03 24" and the like: the compact text of an interval.
PKG_CORE_EXPORT QString DatePeriodToStr(TDateTime dt1, TDateTime dt2);
// The same with the date separator set for the call.
PKG_CORE_EXPORT QString DatePeriodToStrEx(TDateTime dt1, TDateTime dt2, QChar separator);
// The text that names a period of the kind.
PKG_CORE_EXPORT QString DatePeriodInfoStr(int kind, TDateTime dt1, TDateTime dt2, bool showDates);

// A set of disjoint, ordered date ranges; bounds are kept as one ascending list of keys, key 2i the low and key 2i + 1
// the high bound of range i.
class PKG_CORE_EXPORT TfxDateRanges {
public:
    void Clear();
    // Adds [min, max] of the two dates, merged with every range it overlaps or touches.
    void AddRange(TDateTime dt1, TDateTime dt2);
    // True with the range holding d; false with the first range after d (Count when none; -1 with no ranges).
    bool FindRange(TDateTime d, int& index) const;
    bool GetRange(int index, TDateTime& lo, TDateTime& hi) const;
    void DeleteRange(int index);
    // Puts both bounds in without merging.
    void Add(TDateTime lo, TDateTime hi);
    void SetDTLo(int index, TDateTime d);
    void SetDTHi(int index, TDateTime d);

    int get_Count() const { return int(keys_.size() / 2); }
    TDateTime get_DTLo() const;
    TDateTime get_DTHi() const;

    // The span from the lowest to the highest bound in days.
    int GetDaysCount(bool exact) const;
    // The days the ranges themselves cover.
    int GetWorkDaysCount(bool exact) const;
    // Diagnostic: every bound in a message box.
    void ShowRanges(const QString& caption) const;

private:
    void insertKey(double key);
    void checkIndex(int index) const;
    void absorbFollowing(int index);

    std::vector<double> keys_;
};
