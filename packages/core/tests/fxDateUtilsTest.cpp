#include "LcLib.h"
#include "Format.h"
#include "SysServ.h"
#include "fxDateUtils.h"

#include <gtest/gtest.h>

namespace {
TDateTime D(int y, int m, int d)
{
    return EncodeDate(y, m, d);
}
QString S(TDateTime d)
{
    return FormatDateTime(QStringLiteral("dd.mm.yyyy hh:nn:ss.zzz"), d);
}
int thisYear()
{
    return Date().ToQDate().year();
}

struct PeriodCase {
    int kind;
    TDateTime d;
    TDateTime lo, hi;
};
}  // namespace

TEST(DatePeriods, GetPeriodForEveryKindCutsTime)
{
    const TDateTime when = D(2024, 8, 15) + 0.75;  // a Thursday, 18:00
    const PeriodCase cases[] = {
        {dtiDay, when, D(2024, 8, 15), D(2024, 8, 15)},
        {dtiWeek, when, D(2024, 8, 12), D(2024, 8, 18)},
        {dtiMonth, when, D(2024, 8, 1), D(2024, 8, 31)},
        {dtiQuarter, when, D(2024, 7, 1), D(2024, 9, 30)},
        {dtiHalfYear, when, D(2024, 7, 1), D(2024, 12, 31)},
        {dtiHalfYear, D(2024, 2, 29), D(2024, 1, 1), D(2024, 6, 30)},
        {dtiYear, when, D(2024, 1, 1), D(2024, 12, 31)},
        {dtiDateLo, when, D(2024, 8, 15), MaxDate()},
        {dtiDateHi, when, MinDate(), D(2024, 8, 15)},
        {dtiAll, when, MinDate(), MaxDate()},
    };
    for (const auto& c : cases) {
        TDateTime lo(1), hi(2);
        EXPECT_TRUE(TfxDateIntervalPr::GetPeriod(c.kind, c.d, lo, hi)) << c.kind;
        EXPECT_EQ(S(lo), S(c.lo)) << "kind " << c.kind;
        EXPECT_EQ(S(hi), S(c.hi)) << "kind " << c.kind;
    }
    EXPECT_EQ(S(MinDate()), u"01.01.0100 00:00:00.000"_qs);
    EXPECT_EQ(S(MaxDate()), u"31.12.9999 00:00:00.000"_qs);
}

TEST(DatePeriods, OpenKindsKeepTheirBoundForZeroAndCustomChangesNothing)
{
    TDateTime lo = D(2024, 3, 5), hi = D(2024, 3, 9);
    EXPECT_TRUE(TfxDateIntervalPr::GetPeriod(dtiDateLo, TDateTime(0), lo, hi));
    EXPECT_EQ(lo, D(2024, 3, 5));
    EXPECT_EQ(hi, MaxDate());
    lo = D(2024, 3, 5), hi = D(2024, 3, 9);
    EXPECT_TRUE(TfxDateIntervalPr::GetPeriod(dtiDateHi, TDateTime(0), lo, hi));
    EXPECT_EQ(lo, MinDate());
    EXPECT_EQ(hi, D(2024, 3, 9));
    lo = D(2024, 3, 5), hi = D(2024, 3, 9);
    EXPECT_FALSE(TfxDateIntervalPr::GetPeriod(dtiCustom, D(2020, 1, 1), lo, hi));
    EXPECT_FALSE(TfxDateIntervalPr::GetPeriod(42, D(2020, 1, 1), lo, hi));
    EXPECT_EQ(lo, D(2024, 3, 5));
    EXPECT_EQ(hi, D(2024, 3, 9));
}

TEST(DatePeriods, QuarterBoundsAndHelpers)
{
    EXPECT_EQ(S(StartOfTheQuarter(D(2024, 8, 15) + 0.5)), u"01.07.2024 00:00:00.000"_qs);
    EXPECT_EQ(S(EndOfTheQuarter(D(2024, 8, 15))), u"30.09.2024 23:59:59.999"_qs);
    EXPECT_EQ(QuarterOf(D(2024, 12, 31)), 4);
    EXPECT_EQ(QuarterOfMonth(4), 2);
    EXPECT_EQ(HalfYearOf(D(2024, 6, 30)), 1);
    EXPECT_EQ(HalfYearOf(D(2024, 7, 1)), 2);
}

TEST(DatePeriods, IncPeriodSteps)
{
    struct Case {
        int kind, n;
        TDateTime lo, hi, newLo, newHi;
    };
    const Case cases[] = {
        {dtiMonth, 1, D(2024, 1, 1), D(2024, 1, 31), D(2024, 2, 1), D(2024, 2, 29)},
        // A whole month stays whole after the clamped February.
        {dtiMonth, 1, D(2024, 2, 1), D(2024, 2, 29), D(2024, 3, 1), D(2024, 3, 31)},
        {dtiQuarter, -1, D(2024, 1, 1), D(2024, 3, 31), D(2023, 10, 1), D(2023, 12, 31)},
        {dtiYear, 1, D(2024, 2, 29), D(2024, 2, 29), D(2025, 2, 28), D(2025, 2, 28)},
        {dtiWeek, -1, D(2024, 8, 12), D(2024, 8, 18), D(2024, 8, 5), D(2024, 8, 11)},
        {dtiDay, 1, D(2024, 12, 31), D(2024, 12, 31), D(2025, 1, 1), D(2025, 1, 1)},
        {dtiCustom, 1, D(2024, 3, 1), D(2024, 3, 10), D(2024, 3, 1), D(2024, 3, 11)},
        {dtiCustom, -1, D(2024, 3, 1), D(2024, 3, 10), D(2024, 3, 2), D(2024, 3, 10)},
        {dtiDateLo, -1, D(2024, 3, 1), D(2025, 1, 1), D(2024, 2, 29), MaxDate()},
        {dtiDateHi, 1, D(2024, 3, 1), D(2024, 3, 1), MinDate(), D(2024, 3, 2)},
        {dtiAll, 1, MinDate(), MaxDate(), MinDate(), MaxDate()},
    };
    for (const auto& c : cases) {
        TDateTime lo, hi;
        TfxDateIntervalPr::IncPeriod(c.kind, c.n, c.lo, c.hi, lo, hi);
        EXPECT_EQ(S(lo), S(c.newLo)) << "kind " << c.kind << " step " << c.n;
        EXPECT_EQ(S(hi), S(c.newHi)) << "kind " << c.kind << " step " << c.n;
    }
    // IncDT keeps the time of day across a month step.
    EXPECT_EQ(S(TfxDateIntervalPr::IncDT(dtiMonth, 1, D(2024, 1, 31) + 0.5)), u"29.02.2024 12:00:00.000"_qs);
}

TEST(DatePeriods, NearDateAndCheckPeriod)
{
    const TDateTime today = Date();
    EXPECT_EQ(TfxDateIntervalPr::GetNearDT(MinDate(), today + 10, false), today + 10);
    EXPECT_EQ(TfxDateIntervalPr::GetNearDT(MinDate(), MaxDate(), false), today);
    EXPECT_EQ(TfxDateIntervalPr::GetNearDT(today - 2, today + 10, false), today - 2);
    EXPECT_EQ(TfxDateIntervalPr::GetNearDT(today - 2, today + 10, true), today);
    EXPECT_EQ(TfxDateIntervalPr::GetNearDT(today - 3, today + 3, false), today);
    EXPECT_EQ(TfxDateIntervalPr::GetNearDT(today - 30, today - 20, true), today - 20);
    EXPECT_EQ(TfxDateIntervalPr::GetNearDT(today + 20, today + 30, true), today + 20);

    // Narrowing a year to a month picks the month of today when today lies inside.
    TDateTime lo, hi;
    TfxDateIntervalPr::GetPeriod(dtiYear, today, lo, hi);
    TfxDateIntervalPr::CheckPeriod(dtiMonth, dtiYear, lo, hi);
    TDateTime mLo, mHi;
    TfxDateIntervalPr::GetPeriod(dtiMonth, today, mLo, mHi);
    EXPECT_EQ(lo, mLo);
    EXPECT_EQ(hi, mHi);

    lo = D(2024, 5, 9), hi = D(2024, 5, 1);
    TfxDateIntervalPr::CheckPeriod(dtiCustom, dtiMonth, lo, hi);
    EXPECT_EQ(lo, D(2024, 5, 1));
    EXPECT_EQ(hi, D(2024, 5, 9));
    TfxDateIntervalPr::CheckPeriod(dtiAll, dtiCustom, lo, hi);
    EXPECT_EQ(lo, MinDate());
    EXPECT_EQ(hi, MaxDate());
}

TEST(DatePeriodTexts, CompactIntervalTexts)
{
    const int y = thisYear();
    const QString yy = QString::number(y % 100).rightJustified(2, u'0');
    EXPECT_EQ(DatePeriodToStr(D(y, 2, 5), D(y, 3, 10)), u"05.02-10.03 "_qs + yy);
    EXPECT_EQ(DatePeriodToStr(D(2023, 2, 5), D(2024, 3, 10)), u"05.02.2023-10.03.2024"_qs);
    EXPECT_EQ(DatePeriodToStr(D(2001, 2, 5), D(2001, 3, 10)), u"05.02-10.03 2001"_qs);

    // A "-" date separator joins by ".."; the Ex form puts its own separator in for the call and restores the settings.
    const QString saved = LockDateFormat(QString(), QString(), u'-');
    EXPECT_EQ(DatePeriodToStr(D(2001, 2, 5), D(2002, 3, 10)), u"05-02-2001..10-03-2002"_qs);
    EXPECT_EQ(DatePeriodToStrEx(D(2001, 2, 5), D(2002, 3, 10), u'.'), u"05.02.2001-10.03.2002"_qs);
    EXPECT_EQ(FormatSettings.DateSeparator, u'-');
    UnlockDateFormat(saved);
    EXPECT_EQ(FormatSettings.DateSeparator, u'.');
}

TEST(DatePeriodTexts, InfoTextsForEveryKind)
{
    struct Case {
        int kind;
        TDateTime d1, d2;
        bool showDates;
        QString text;
    };
    const Case cases[] = {
        {dtiDay, D(2024, 2, 5), D(2024, 2, 5), false, u"05 февраля 2024"_qs},
        {dtiWeek, D(2024, 12, 30), D(2025, 1, 5), false, u"1 неделя 2025"_qs},
        {dtiWeek, D(2001, 2, 5), D(2001, 2, 11), true, u"05.02-11.02 2001 (нед)"_qs},
        {dtiMonth, D(2024, 3, 1), D(2024, 3, 31), false, u"Март 2024"_qs},
        {dtiQuarter, D(2024, 7, 1), D(2024, 9, 30), false, u"3 квартал 2024"_qs},
        {dtiHalfYear, D(2024, 1, 1), D(2024, 6, 30), false, u"1 полугодие 2024"_qs},
        {dtiYear, D(2024, 1, 1), D(2024, 12, 31), false, u"2024"_qs},
        {dtiCustom, D(2024, 2, 1), D(2024, 2, 10), false, u"10 дн"_qs},
        {dtiCustom, D(2001, 2, 1), D(2001, 2, 10), true, u"01.02-10.02 2001 (10)"_qs},
        {dtiDateLo, D(2024, 2, 1), MaxDate(), false, u"с 01.02.2024"_qs},
        {dtiDateHi, MinDate(), D(2024, 2, 10), false, u"до 10.02.2024"_qs},
        {dtiAll, MinDate(), MaxDate(), false, u"<все>"_qs},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DatePeriodInfoStr(c.kind, c.d1, c.d2, c.showDates), c.text) << "kind " << c.kind;
    EXPECT_EQ(DatePeriodInfoStr(dtiDay, Date() + 0.3, Date() + 0.3, false), u"<сегодня>"_qs);
}

// A day names its month in the genitive; a week names the ISO week-year it belongs to, which differs from the
// calendar year of its Monday at the ends of some years.
TEST(DatePeriodTexts, DaysInWordsAndWeeksOfTheirWeekYear)
{
    struct Case {
        int kind;
        TDateTime d1;
        QString text;
    };
    const Case cases[] = {
        {dtiDay, D(2024, 1, 1), u"01 января 2024"_qs},
        {dtiDay, D(2024, 2, 29), u"29 февраля 2024"_qs},
        {dtiDay, D(2025, 3, 8), u"08 марта 2025"_qs},
        {dtiDay, D(2023, 5, 31), u"31 мая 2023"_qs},
        {dtiDay, D(2024, 10, 15), u"15 октября 2024"_qs},
        {dtiDay, D(2022, 12, 31), u"31 декабря 2022"_qs},
        {dtiWeek, D(2018, 12, 31), u"1 неделя 2019"_qs},   // 1 January 2019 is a Tuesday
        {dtiWeek, D(2020, 12, 28), u"53 неделя 2020"_qs},  // its Sunday is 3 January 2021
        {dtiWeek, D(2021, 12, 27), u"52 неделя 2021"_qs},  // 1 January 2022 is a Saturday
        {dtiWeek, D(2022, 12, 26), u"52 неделя 2022"_qs},  // 1 January 2023 is a Sunday of this week
        {dtiWeek, D(2023, 1, 2), u"1 неделя 2023"_qs},
        {dtiWeek, D(2024, 1, 1), u"1 неделя 2024"_qs},
        {dtiWeek, D(2024, 7, 15), u"29 неделя 2024"_qs},
        {dtiWeek, D(2025, 12, 29), u"1 неделя 2026"_qs},   // 1 January 2026 is a Thursday
        {dtiWeek, D(2026, 12, 28), u"53 неделя 2026"_qs},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DatePeriodInfoStr(c.kind, c.d1, c.d1 + (c.kind == dtiWeek ? 6 : 0), false), c.text)
            << DateToStr(c.d1).toStdString();
}

namespace {
struct QuarterInEnglish : TfxLcStub {
    void TranslateW(const QString& text, const QString&, QString& result) override
    {
        result = text == u"квартал"_qs ? u"quarter"_qs : text;
    }
};
}  // namespace

TEST(DatePeriodTexts, WordsGoThroughTheTranslator)
{
    IPtr<IfxLcLib> lib = make_intf<QuarterInEnglish, IfxLcLib>();
    RegisterLcLib(lib.get());
    const QString text = DatePeriodInfoStr(dtiQuarter, D(2024, 7, 1), D(2024, 9, 30), false);
    RegisterLcLib(nullptr);
    EXPECT_EQ(text, u"3 quarter 2024"_qs);
}

TEST(DateRanges, AddRangeMergesOverlappingAndTouchingRanges)
{
    auto dump = [](const TfxDateRanges& r) {
        QString out;
        for (int i = 0; i < r.get_Count(); ++i) {
            TDateTime lo, hi;
            r.GetRange(i, lo, hi);
            out += QStringLiteral("[%1,%2]").arg(lo.Value).arg(hi.Value);
        }
        return out;
    };
    TfxDateRanges r;
    int index = 0;
    EXPECT_FALSE(r.FindRange(TDateTime(1), index));
    EXPECT_EQ(index, -1);
    r.AddRange(TDateTime(2), TDateTime(1));
    r.AddRange(TDateTime(4), TDateTime(8));
    r.AddRange(TDateTime(10), TDateTime(12));
    EXPECT_EQ(dump(r), u"[1,2][4,8][10,12]"_qs);
    r.AddRange(TDateTime(3), TDateTime(5));
    EXPECT_EQ(dump(r), u"[1,2][3,8][10,12]"_qs);
    EXPECT_TRUE(r.FindRange(TDateTime(8), index));
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(r.FindRange(TDateTime(9), index));
    EXPECT_EQ(index, 2);
    EXPECT_FALSE(r.FindRange(TDateTime(13), index));
    EXPECT_EQ(index, 3);
    r.AddRange(TDateTime(1.5), TDateTime(11));
    EXPECT_EQ(dump(r), u"[1,12]"_qs);
    r.AddRange(TDateTime(12), TDateTime(14));  // shares a bound
    r.AddRange(TDateTime(-1), TDateTime(1));
    EXPECT_EQ(dump(r), u"[-1,14]"_qs);
    r.AddRange(TDateTime(20), TDateTime(21));
    r.AddRange(TDateTime(16), TDateTime(17));
    EXPECT_EQ(dump(r), u"[-1,14][16,17][20,21]"_qs);
    r.DeleteRange(1);
    EXPECT_EQ(dump(r), u"[-1,14][20,21]"_qs);
    r.SetDTHi(0, TDateTime(15));
    EXPECT_EQ(dump(r), u"[-1,15][20,21]"_qs);
    TDateTime lo(99), hi(99);
    EXPECT_FALSE(r.GetRange(2, lo, hi));
    EXPECT_EQ(lo.Value, 99);
    EXPECT_THROW(r.DeleteRange(5), EListError);
}

TEST(DateRanges, DayCounts)
{
    TfxDateRanges r;
    EXPECT_EQ(r.GetDaysCount(false), 0);
    EXPECT_EQ(r.GetWorkDaysCount(true), 0);
    r.AddRange(D(2024, 3, 1) + 10.0 / 24, D(2024, 3, 1) + 12.0 / 24);
    r.AddRange(D(2024, 3, 5), D(2024, 3, 5));
    EXPECT_EQ(r.GetDaysCount(false), 5);
    EXPECT_EQ(r.GetWorkDaysCount(false), 2);
    EXPECT_EQ(r.GetDaysCount(true), 4);      // 01.03 10:00 .. 05.03 00:00 is 3 days 14 hours
    EXPECT_EQ(r.GetWorkDaysCount(true), 1);  // two hours and an empty range
    EXPECT_EQ(r.get_DTLo(), D(2024, 3, 1) + 10.0 / 24);
    EXPECT_EQ(r.get_DTHi(), D(2024, 3, 5));

    QStringList shown;
    const TMessageBoxProc saved = FMessageBoxProc;
    FMessageBoxProc = [&](const QString&, const QString& text) { shown << text; };
    r.ShowRanges(u"Диапазоны"_qs);
    FMessageBoxProc = saved;
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith(u"Диапазоны\n01.03.2024\n01.03.2024\n05.03.2024"_qs)) << shown[0].toStdString();
}
