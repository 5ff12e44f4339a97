#include "SysServ.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace {
struct AmountCase {
    const char16_t* lang;
    const char16_t* currency;
    double value;
    int digits;
    const char16_t* expected;
};

void PrintTo(const AmountCase& c, std::ostream* os)
{
    *os << QString::fromUtf16(c.lang).toStdString() << " " << QString::fromUtf16(c.currency).toStdString() << " "
        << c.value << "/" << c.digits;
}
}  // namespace

class CrcToTextTest : public testing::TestWithParam<AmountCase> {};

TEST_P(CrcToTextTest, WritesTheAmountInWords)
{
    const AmountCase& c = GetParam();
    EXPECT_EQ(CrcToText(QString::fromUtf16(c.lang), QString::fromUtf16(c.currency), c.value, c.digits),
              QString::fromUtf16(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Amounts, CrcToTextTest,
    testing::Values(
        AmountCase{u"RU", u"RUR", 1234.56, 2, u"Одна тысяча двести тридцать четыре рубля 56 копеек"},
        AmountCase{u"ru", u"rur", 21.01, 2, u"Двадцать один рубль 01 копейка"},
        AmountCase{u"RU", u"RUR", 12.05, 2, u"Двенадцать рублей 05 копеек"},
        AmountCase{u"RU", u"RUR", 0.5, 2, u"Ноль рублей 50 копеек"},
        AmountCase{u"RU", u"RUR", -5, 2, u"Минус пять рублей 00 копеек"},
        AmountCase{u"RU", u"RUR", 1000, 0, u"Одна тысяча рублей"},
        AmountCase{u"RU", u"RUR", -0.5, 2, u"Минус ноль рублей 50 копеек"},
        AmountCase{u"RU", u"RUR", -0.01, 2, u"Минус ноль рублей 01 копейка"},
        AmountCase{u"RU", u"RUR", -0.004, 2, u"Ноль рублей 00 копеек"},
        AmountCase{u"RU", u"RUR", -0.4, 0, u"Ноль рублей"},
        AmountCase{u"RU", u"RUR", 2000000, 2, u"Два миллиона рублей 00 копеек"},
        AmountCase{u"RU", u"RUR", 3000000000.0, 0, u"Три миллиарда рублей"},
        AmountCase{u"RU", u"RUR", 1000000000000.0, 0, u"Один триллион рублей"},
        AmountCase{u"RU", u"RUR", 1002000, 0, u"Один миллион две тысячи рублей"},
        AmountCase{u"RU", u"RUR", 2.675, 2, u"Два рубля 68 копеек"},  // rounded by the formatting
        AmountCase{u"RU", u"RUR", 111.22, 2, u"Сто одиннадцать рублей 22 копейки"},
        AmountCase{u"RU", u"RUR", 2002001, 0, u"Два миллиона две тысячи один рубль"},
        AmountCase{u"RU", u"RUR", 5000000000.0, 0, u"Пять миллиардов рублей"},
        AmountCase{u"RU", u"USD", 41.03, 2, u"Сорок один доллар США 03 цента"},
        AmountCase{u"RU", u"USD", 14, 2, u"Четырнадцать долларов США 00 центов"},
        AmountCase{u"RU", u"EUR", 3, 0, u"Три евро"},
        AmountCase{u"RU", u"EUR", 1000.5, 2, u"Одна тысяча евро 50 центов"},
        AmountCase{u"EN", u"RUR", 1234.56, 2, u"One thousand two hundred and thirty-four roubles 56 kopecks"},
        AmountCase{u"EN", u"RUR", 21000, 0, u"Twenty one thousand roubles"},
        AmountCase{u"EN", u"USD", 1, 2, u"One dollar 00 cents"},
        AmountCase{u"EN", u"EUR", 0.01, 2, u"Zero euro 01 cents"}));

// Every gender with every number form of the noun after it: one, two to four, five and more, the teens.
struct UnitCase {
    double value;
    const char16_t* unit;
    const char16_t* expected;
};

class UnitFormsTest : public testing::TestWithParam<UnitCase> {};

TEST_P(UnitFormsTest, AgreesInGenderAndNumber)
{
    const UnitCase& c = GetParam();
    EXPECT_EQ(FloatToTextSymb(c.value, 0, QString::fromUtf16(c.unit), QString()), QString::fromUtf16(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Forms, UnitFormsTest,
    testing::Values(UnitCase{1, u"стол||а|ов:m", u"Один стол"}, UnitCase{2, u"стол||а|ов:m", u"Два стола"},
                    UnitCase{5, u"стол||а|ов:m", u"Пять столов"}, UnitCase{12, u"стол||а|ов:m", u"Двенадцать столов"},
                    UnitCase{21, u"стол||а|ов:m", u"Двадцать один стол"},
                    UnitCase{1, u"книг|а|и|:f", u"Одна книга"}, UnitCase{2, u"книг|а|и|:f", u"Две книги"},
                    UnitCase{4, u"книг|а|и|:f", u"Четыре книги"}, UnitCase{11, u"книг|а|и|:f", u"Одиннадцать книг"},
                    UnitCase{22, u"книг|а|и|:f", u"Двадцать две книги"},
                    UnitCase{1, u"вед|ро|ра|ер:u", u"Одно ведро"}, UnitCase{2, u"вед|ро|ра|ер:u", u"Два ведра"},
                    UnitCase{3, u"вед|ро|ра|ер:u", u"Три ведра"}, UnitCase{5, u"вед|ро|ра|ер:u", u"Пять ведер"},
                    UnitCase{32, u"вед|ро|ра|ер:С", u"Тридцать два ведра"},
                    UnitCase{2000, u"вед|ро|ра|ер:u", u"Две тысячи ведер"},
                    UnitCase{2002, u"вед|ро|ра|ер:u", u"Две тысячи два ведра"}));

TEST(SysNumText, NotANumberRaises)
{
    for (double value : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
        EXPECT_THROW(CrcToText(u"RU"_qs, u"RUR"_qs, value, 2), Exception) << value;
        EXPECT_THROW(NumToText(u"RU"_qs, value, Male), Exception) << value;
    }
}

// Report threads write amounts while a module adds its currency: lookups and extensions share the dictionary safely.
TEST(SysNumText, DictionaryIsSharedByThreads)
{
    TfxNumToTextPr::InitDict();
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t, &wrong] {
            for (int i = 0; i < 200; ++i) {
                if (t == 0)
                    TfxNumToTextPr::AddCrcRec(u"RU"_qs, {u"X"_qs + QString::number(i % 7), u"ед|ин|и|:f"_qs, u"доля"_qs});
                else if (CrcToText(u"RU"_qs, u"RUR"_qs, 2, 0) != u"Два рубля"_qs)
                    ++wrong;
            }
        });
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(wrong, 0);
    TfxCrcToTextRec crc;
    EXPECT_TRUE(TfxNumToTextPr::GetCrcRec(u"RU"_qs, u"X6"_qs, crc, false));
    TfxNumToTextPr::InitDict();
}

TEST(SysNumText, NumbersByGender)
{
    EXPECT_EQ(NumToText(u"RU"_qs, 2000000, Male), u"два миллиона "_qs);
    EXPECT_EQ(NumToText(u"RU"_qs, 2, Female), u"две"_qs);
    EXPECT_EQ(NumToText(u"RU"_qs, 1, Unmale), u"одно"_qs);
    EXPECT_EQ(NumToText(u"RU"_qs, 1000, Male), u"одна тысяча "_qs);
    EXPECT_EQ(NumToText(u"RU"_qs, 0, Male), u"ноль"_qs);
    EXPECT_EQ(NumToText(u"RU"_qs, 1.6, Male), u"два"_qs);
    EXPECT_EQ(NumToText(u"RU"_qs, -0.2, Male), u"ноль"_qs);
    EXPECT_EQ(FloatToText(22, Female), u"двадцать две"_qs);
    EXPECT_EQ(FloatToText(1e15, Male), u"один ... "_qs);
    EXPECT_EQ(TfxNumToTextPr::NumToText(u"ru"_qs, u"+12.9"_qs, Male), u"плюс двенадцать"_qs);
    EXPECT_EQ(FloatToTextSymb(3.5, 1, u"метр||а|ов"_qs, u"дециметр||а|ов"_qs), u"Три метра 5 дециметров"_qs);
    EXPECT_EQ(IntToStrSymb(5, u"товар||а|ов"_qs), u"5 товаров"_qs);
    EXPECT_EQ(IntToStrSymb(22, u"позици|я|и|й:f"_qs), u"22 позиции"_qs);
}

TEST(SysNumText, WordForms)
{
    EXPECT_EQ(TfxNumToTextPr::GetNPadej(u"111"_qs, true), 3);
    EXPECT_EQ(TfxNumToTextPr::GetNPadej(u"21"_qs, true), 1);
    EXPECT_EQ(TfxNumToTextPr::GetNPadej(u"34"_qs, true), 2);
    EXPECT_EQ(TfxNumToTextPr::GetNPadej(u"1"_qs, false), 1);
    EXPECT_EQ(TfxNumToTextPr::GetNPadej(u"21"_qs, false), 2);
    EXPECT_EQ(GetEnding(u"рубл|ь|я|ей"_qs, 0), u"рубл"_qs);
    EXPECT_EQ(GetEnding(u"рубл|ь|я|ей"_qs, 3), u"рублей"_qs);
    EXPECT_EQ(GetEnding(u"euro"_qs, 2), u"euro"_qs);

    QChar letter;
    QString name;
    ExtractSex(u"копе|йка|йки|ек:f"_qs, letter, name);
    EXPECT_EQ(letter, QChar(u'F'));
    EXPECT_EQ(name, u"копе|йка|йки|ек"_qs);
    ExtractSex(u"штук|а|и|(ж)"_qs, letter, name);
    EXPECT_EQ(letter, QChar(u'Ж'));
    EXPECT_EQ(name, u"штук|а|и|"_qs);
    TSex sex = Female;
    ExtractSex(u"рубль"_qs, sex, name);
    EXPECT_EQ(sex, Male);
    ExtractSex(u"окно:С"_qs, sex, name);
    EXPECT_EQ(sex, Unmale);
    ExtractSex(u"x:ж"_qs, sex, name);
    EXPECT_EQ(sex, Female);
    EXPECT_EQ(TfxNumToTextPr::GetNS(u"a;b;c"_qs, QChar(u'2')), u"b"_qs);
    EXPECT_EQ(TfxNumToTextPr::GetNS(u"a;b;c"_qs, 4), QString());
}

TEST(SysNumText, DictionaryLookupsAndExtension)
{
    EXPECT_EQ(messageOf([] { CrcToText(u"DE"_qs, u"RUR"_qs, 1, 2); }), u"NumToText: нет словаря для языка \"DE\""_qs);
    EXPECT_EQ(messageOf([] { CrcToText(u"RU"_qs, u"GBP"_qs, 1, 2); }),
              u"NumToText: в словаре \"RU\" нет данных по валюте \"GBP\""_qs);
    TfxNumToTextRec rec;
    EXPECT_FALSE(TfxNumToTextPr::GetNumRec(u"DE"_qs, rec, false));

    TfxNumToTextPr::AddCrcRec(u"ru"_qs, {u"UAH"_qs, u"грив|на|ны|ен:f"_qs, u"копе|йка|йки|ек:f"_qs});
    EXPECT_EQ(CrcToText(u"RU"_qs, u"UAH"_qs, 2.02, 2), u"Две гривны 02 копейки"_qs);
    // Replacing a currency keeps one record of it.
    TfxNumToTextPr::AddCrcRec(u"RU"_qs, {u"uah"_qs, u"гривн|а|ы|:f"_qs, u"копе|йка|йки|ек:f"_qs});
    ASSERT_TRUE(TfxNumToTextPr::GetNumRec(u"RU"_qs, rec, true));
    EXPECT_EQ(std::count_if(rec.Currencies.begin(), rec.Currencies.end(),
                            [](const TfxCrcToTextRec& c) { return c.Code.compare(u"UAH"_qs, Qt::CaseInsensitive) == 0; }),
              1);
    EXPECT_EQ(CrcToText(u"RU"_qs, u"UAH"_qs, 5, 0), u"Пять гривн"_qs);
    EXPECT_THROW(TfxNumToTextPr::AddCrcRec(u"XX"_qs, {u"A"_qs, u"a"_qs, u"b"_qs}), Exception);

    // Restore the built-in dictionary for the other tests.
    TfxNumToTextPr::InitDict();
    TfxCrcToTextRec crc;
    EXPECT_FALSE(TfxNumToTextPr::GetCrcRec(u"RU"_qs, u"UAH"_qs, crc, false));
}
