#include "SysServ.h"

#include <gtest/gtest.h>

namespace {
TDateTime D(int y, int m, int d, int h = 0, int n = 0)
{
    return EncodeDate(y, m, d) + EncodeTime(h, n, 0, 0).Value;
}

std::string text(TDateTime dt)
{
    return FormatDateTime(u"yyyy-mm-dd hh:nn:ss.zzz"_qs, dt).toStdString();
}
}  // namespace

TEST(SysDates, BankDaysSkipWeekends)
{
    // 2024-06-01 is a Saturday.
    struct Case {
        TDateTime from;
        int days;
        TDateTime expected;
    } cases[] = {
        {D(2024, 6, 1), 0, D(2024, 6, 3)},    // Saturday, 0: the following Monday
        {D(2024, 6, 3), 0, D(2024, 6, 3)},    // a working day itself
        {D(2024, 6, 3), 1, D(2024, 6, 4)},    // Monday + 1: Tuesday
        {D(2024, 6, 3), -1, D(2024, 5, 31)},  // Monday - 1: the Friday before
        {D(2024, 5, 31), 1, D(2024, 6, 3)},
        {D(2024, 6, 2), -1, D(2024, 5, 30)},  // Sunday - 1: Friday counts as 0, Thursday is one back
        {D(2024, 6, 5, 10), 5, D(2024, 6, 12, 10)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text(IncBankDay(c.from, c.days)), text(c.expected)) << text(c.from) << " " << c.days;
    EXPECT_EQ(DayOfWeek(D(2024, 6, 1)), 7);
    EXPECT_EQ(DayOfWeek(D(2024, 6, 2)), 1);
}

TEST(SysDates, StepsAndPeriods)
{
    EXPECT_EQ(text(IncDateByStepID(D(2023, 1, 31, 15, 30), stepMonth, 1)), text(D(2023, 2, 28, 15, 30)));
    EXPECT_EQ(text(IncDateByStepID(D(2024, 1, 31), stepMonth, 1)), text(D(2024, 2, 29)));
    EXPECT_EQ(text(IncDateByStepID(D(2024, 1, 31), stepMonth, 0)), text(D(2024, 1, 31)));
    EXPECT_EQ(text(IncDateByStepID(D(2024, 1, 31), stepDay, 3)), text(D(2024, 2, 3)));
    EXPECT_EQ(text(IncDateByStepID(D(2024, 1, 31), stepWeek, 2)), text(D(2024, 2, 14)));
    EXPECT_EQ(text(IncDateByStepID(D(2024, 1, 31), stepQuarter, 1)), text(D(2024, 4, 30)));
    EXPECT_EQ(text(IncDateByStepID(D(2024, 8, 31), stepHalfYear, 1)), text(D(2025, 2, 28)));
    EXPECT_EQ(text(IncDateByStepID(D(2024, 2, 29), stepYear, 1)), text(D(2025, 2, 28)));
    EXPECT_EQ(IncDateByStepID(D(2024, 2, 29), 9, 1).Value, 0);

    EXPECT_EQ(CalcNumOfSteps(D(2024, 1, 1), D(2024, 3, 31), stepMonth), 3);
    EXPECT_EQ(CalcNumOfSteps(D(2024, 1, 1), D(2024, 4, 1), stepMonth), 4);
    EXPECT_EQ(CalcNumOfSteps(D(2024, 1, 1), D(2023, 4, 1), stepMonth), 1);
    EXPECT_EQ(CalcNumOfSteps(D(2024, 1, 1), D(2024, 1, 14), stepWeek), 2);

    const TDateTime wednesday = D(2024, 6, 5, 12);
    EXPECT_EQ(text(GetDLoCorrect(wednesday, stepWeek, 2)), text(D(2024, 6, 3, 12)));  // back to Monday, time kept
    EXPECT_EQ(text(GetDLoCorrect(D(2024, 6, 3, 9), stepWeek, 2)), text(D(2024, 6, 3, 9)));
    EXPECT_EQ(text(GetDLoCorrect(wednesday, stepWeek, 1)), text(D(2024, 6, 2, 12)));
    EXPECT_EQ(text(GetDLoCorrect(wednesday, stepMonth, 2)), text(D(2024, 6, 1)));
    EXPECT_EQ(text(GetDLoCorrect(D(2024, 8, 15, 8), stepQuarter, 2)), text(D(2024, 7, 1)));
    EXPECT_EQ(text(GetDLoCorrect(D(2024, 3, 15), stepHalfYear, 2)), text(D(2024, 1, 1)));
    EXPECT_EQ(text(GetDLoCorrect(D(2024, 8, 15), stepHalfYear, 2)), text(D(2024, 7, 1)));
    EXPECT_EQ(text(GetDLoCorrect(D(2024, 8, 15), stepYear, 2)), text(D(2024, 1, 1)));
    EXPECT_EQ(text(GetDLoCorrect(wednesday, stepDay, 2)), text(wednesday));
}

TEST(SysDates, TimeStepsRangesAndMonths)
{
    EXPECT_EQ(text(IncHour(D(2024, 6, 1, 12, 30), 25)), text(D(2024, 6, 2, 13, 30)));
    EXPECT_EQ(text(IncTime(D(2024, 6, 1, 12), -2, -30, 0, 0)), text(D(2024, 6, 1, 9, 30)));
    EXPECT_EQ(text(IncMSec(D(2024, 6, 1), 1500)), "2024-06-01 00:00:01.500");
    EXPECT_EQ(text(IncDate(D(2024, 3, 31, 6), 1, -1, 2)), text(D(2025, 3, 2, 6)));

    EXPECT_TRUE(DateInRange(D(2024, 6, 1, 18), D(2024, 6, 1, 20), D(2024, 6, 3), true));
    EXPECT_FALSE(DateInRange(D(2024, 6, 1, 18), D(2024, 6, 1, 20), D(2024, 6, 3), false));
    EXPECT_TRUE(DateInRange(D(2024, 6, 2), D(2024, 6, 1, 20), D(2024, 6, 3), false));

    const TDateTime last = EncodeDate(9999, 12, 31);
    EXPECT_EQ(NextDay(last).Value, last.Value);
    EXPECT_EQ(NextDay(D(2024, 2, 28)).Value, D(2024, 2, 29).Value);

    EXPECT_EQ(DaysPerMonth(2024, 2), 29);
    EXPECT_EQ(DaysPerMonth(1900, 2), 28);
    EXPECT_EQ(DaysPerMonth(2000, 2), 29);
    EXPECT_EQ(DaysPerMonth(2023, 11), 30);
    EXPECT_EQ(ExtractYear(D(2024, 6, 5)) * 10000 + ExtractMonth(D(2024, 6, 5)) * 100 + ExtractDay(D(2024, 6, 5)), 20240605);

    TDateTime from, to;
    GetCurrentQuarter(from, to);
    const QDate today = QDate::currentDate();
    const int firstMonth = (today.month() - 1) / 3 * 3 + 1;
    EXPECT_EQ(text(from), text(EncodeDate(today.year(), firstMonth, 1)));
    EXPECT_EQ(text(to), FormatDateTime(u"yyyy-mm-dd"_qs, EncodeDate(today.year(), firstMonth + 2,
                                                                    DaysPerMonth(today.year(), firstMonth + 2)))
                                .toStdString() + " 23:59:59.999");
    GetCurrentYear(from, to);
    EXPECT_EQ(text(to), std::to_string(today.year()) + "-12-31 23:59:59.999");
    GetCurrentMonth(from, to);
    EXPECT_EQ(ExtractMonth(from), today.month());
    EXPECT_EQ(ExtractDay(to), DaysPerMonth(today.year(), today.month()));

    EXPECT_EQ(RepDates.DateHi.Value, RepDates.Today.Value);
    EXPECT_EQ(RepDates.DateLo.Value, IncDate(RepDates.Today, 0, -1, 0).Value);
}

TEST(SysDates, DateFormats)
{
    const QString saved = FormatSettings.ShortDateFormat;
    EXPECT_TRUE(FourDigitYearFormat());
    FormatSettings.ShortDateFormat = u"dd/mm/yy"_qs;
    EXPECT_FALSE(FourDigitYearFormat());
    FormatSettings.ShortDateFormat = saved;

    EXPECT_EQ(text(StrToDateFmt(u"yyyy/mm/dd"_qs, u"2024-06-05"_qs)), text(D(2024, 6, 5)));
    EXPECT_THROW(StrToDateFmt(u"yyyy/mm/dd"_qs, u"пятое июня"_qs), EConvertError);
    EXPECT_EQ(FormatSettings.ShortDateFormat, saved);
}
