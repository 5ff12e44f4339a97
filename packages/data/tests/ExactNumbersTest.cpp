// NUMERIC and DECIMAL columns at the limits of their 64-bit form: read, filtered, summed in a client query and
// written back by its ApplyUpdates without losing a digit.
#include "ClientQuery.h"
#include "DBClasses.h"
#include "DataTestUtil.h"

#include <gtest/gtest.h>

namespace {

SharedTestDatabase sharedDB(QStringLiteral("DECTEST"), QStringLiteral("exactnumbers.fdb"), [](IDataBase* db) {
    db->ExecSQL(QStringLiteral("create table DEC_AMOUNTS (ID integer not null primary key, AMOUNT numeric(18,4), "
                               "RATE numeric(18,6))"),
                nullptr);
});

IPtr<IDump> Params(std::initializer_list<std::pair<QString, Variant>> values)
{
    IPtr<IDump> d = GetDumpIntf();
    for (const auto& [name, value] : values)
        d->set_ByName(name, value);
    return d;
}

Decimal Dec(const char* text)
{
    Decimal d;
    EXPECT_TRUE(Decimal::TryParse(QString::fromLatin1(text), d)) << text;
    return d;
}

// The exact text of a value read from the database (currency or decimal), "." as separator.
QString Exact(const Variant& v)
{
    EXPECT_TRUE(v.VarType() == varCurrency || v.VarType() == varDecimal) << v.TypeName().toStdString();
    return v.ToDecimal().ToString();
}

class ExactNumbersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = sharedDB.Get();
        db->ExecSQL(QStringLiteral("delete from DEC_AMOUNTS"), nullptr);
        const struct {
            int id;
            Variant amount, rate;
        } rows[] = {
            {1, Currency::FromScaled(INT64_MAX), Dec("9223372036854.775807")},
            {2, Currency::FromScaled(INT64_MIN), Dec("-9223372036854.775808")},
            {3, Dec("12345678901234.5678"), Dec("1234567.123456")},
        };
        for (const auto& r : rows) {
            db->ExecSQL(QStringLiteral("insert into DEC_AMOUNTS (ID, AMOUNT, RATE) values (:ID, :AMOUNT, :RATE)"),
                        Params({{"ID", r.id}, {"AMOUNT", r.amount}, {"RATE", r.rate}}).get());
        }
    }
    Variant Scalar(const QString& sql)
    {
        IPtr<IQuery> q = db->OpenQuery(sql, true);
        return q->Eof() ? Variant() : q->get_FieldValue(0);
    }
    void OpenQuery(TClientQuery& q)
    {
        q.SetDatabaseName(sharedDB.Name());
        q.SetSQLText(QStringLiteral("select ID, AMOUNT, RATE from DEC_AMOUNTS order by ID"));
        q.TableName = QStringLiteral("DEC_AMOUNTS");
        q.UpdateFields = QStringList{QStringLiteral("ID"), QStringLiteral("AMOUNT"), QStringLiteral("RATE")};
        q.Open();
    }
    IPtr<IDataBase> db;
};

TEST_F(ExactNumbersTest, TheDriverReadsAndWritesEveryDigit)
{
    const struct {
        int id;
        const char* amount;
        const char* rate;
    } expected[] = {{1, "922337203685477.5807", "9223372036854.775807"},
                    {2, "-922337203685477.5808", "-9223372036854.775808"},
                    {3, "12345678901234.5678", "1234567.123456"}};
    IPtr<IQuery> q = db->OpenQuery(QStringLiteral("select ID, AMOUNT, RATE from DEC_AMOUNTS order by ID"), true);
    EXPECT_EQ(q->get_FieldType(1), ftBCD);
    EXPECT_EQ(q->get_FieldType(2), ftFMTBcd);
    EXPECT_EQ(q->get_FieldSize(2), 6);
    for (const auto& e : expected) {
        ASSERT_FALSE(q->Eof());
        EXPECT_EQ(q->get_FieldValue(0).ToInt(), e.id);
        EXPECT_EQ(q->get_FieldValue(1).VarType(), varCurrency);
        EXPECT_EQ(q->get_FieldValue(2).VarType(), varDecimal);
        EXPECT_EQ(Exact(q->get_FieldValue(1)), QString::fromLatin1(e.amount));
        EXPECT_EQ(Exact(q->get_FieldValue(2)), QString::fromLatin1(e.rate));
        q->Next();
    }
    // The engine compares the parameters exactly: one unit of the last digit apart is another row.
    const QString byAmount = QStringLiteral("select ID from DEC_AMOUNTS where AMOUNT = :A");
    EXPECT_TRUE(db->OpenQueryParams(byAmount, Params({{"A", Dec("12345678901234.5677")}}).get())->Eof());
    EXPECT_FALSE(db->OpenQueryParams(byAmount, Params({{"A", Dec("12345678901234.5678")}}).get())->Eof());
    // A double parameter is taken by its shortest text and rounded to the column.
    const QString setRate = QStringLiteral("update DEC_AMOUNTS set RATE = :R where ID = :ID");
    db->ExecSQL(setRate, Params({{"R", 0.1234565}, {"ID", 3}}).get());
    EXPECT_EQ(Exact(Scalar(QStringLiteral("select RATE from DEC_AMOUNTS where ID = 3"))), u"0.123457"_qs);
    // Past the column's range the write fails instead of storing another number.
    EXPECT_THROW(db->ExecSQL(setRate, Params({{"R", Dec("9223372036854.775808")}, {"ID", 3}}).get()), Exception);
}

TEST_F(ExactNumbersTest, AClientQueryFiltersSumsAndWritesBackExactly)
{
    TClientQuery q;
    OpenQuery(q);
    TField* amount = q.FieldByName(QStringLiteral("AMOUNT"));
    TField* rate = q.FieldByName(QStringLiteral("RATE"));
    EXPECT_EQ(amount->DataType(), ftBCD);
    EXPECT_EQ(rate->DataType(), ftFMTBcd);
    EXPECT_EQ(amount->AsString(), u"922337203685477,5807"_qs);
    EXPECT_EQ(rate->AsString(), u"9223372036854,775807"_qs);
    rate->DisplayFormat = QStringLiteral("#,##0.00000");
    EXPECT_EQ(rate->DisplayText(), u"9\u00A0223\u00A0372\u00A0036\u00A0854,77581"_qs);

    // Filters compare exactly, where floating values could not tell these apart.
    const struct {
        const char* filter;
        int count;
    } filters[] = {{"AMOUNT = 12345678901234.5678", 1},
                   {"AMOUNT < 922337203685477.5807", 2},
                   {"RATE > 9223372036854.775806", 1},
                   {"RATE * 2 = 18446744073709.551614", 1},
                   {"RATE >= '1234567,123456'", 2}};
    for (const auto& f : filters) {
        q.SetFilter(QString::fromLatin1(f.filter));
        q.SetFiltered(true);
        EXPECT_EQ(q.RecordCount(), f.count) << f.filter;
    }
    q.SetFiltered(false);

    // Sums stay exact, also beyond the currency range.
    q.SetAggregatesActive(true);
    TAggregate& amounts = q.Aggregates().Add(QStringLiteral("SUM(AMOUNT)"), QStringLiteral("AMOUNTS"));
    TAggregate& rates = q.Aggregates().Add(QStringLiteral("SUM(RATE)"), QStringLiteral("RATES"));
    TAggregate& doubled = q.Aggregates().Add(QStringLiteral("SUM(AMOUNT * 2)"), QStringLiteral("DOUBLED"));
    EXPECT_EQ(amounts.Value().VarType(), varCurrency);
    EXPECT_EQ(Exact(amounts.Value()), u"12345678901234.5677"_qs);
    EXPECT_EQ(Exact(rates.Value()), u"1234567.123455"_qs);
    EXPECT_EQ(Exact(doubled.Value()), u"24691357802469.1354"_qs);

    // Row 1 is found by its old values at the limits; row 3 takes new values at the limits from text and from a
    // decimal; a new row comes with both.
    q.First();
    q.Edit();
    rate->SetAsString(QStringLiteral("0,000001"));
    q.Post();
    q.Last();
    q.Edit();
    amount->SetAsString(QStringLiteral("-922337203685477.5807"));
    rate->SetValue(Dec("9223372036854.775807"));
    q.Post();
    q.Append();
    q.FieldByName(QStringLiteral("ID"))->SetAsInteger(4);
    amount->SetAsCurrency(Currency::FromScaled(1));
    rate->SetValue(Dec("-0.000001"));
    q.Post();
    EXPECT_EQ(Exact(amounts.Value()), u"-922337203685477.5807"_qs);
    EXPECT_EQ(amounts.Value().VarType(), varCurrency);
    EXPECT_EQ(Exact(rates.Value()), u"-0.000001"_qs);
    EXPECT_EQ(q.ApplyUpdates(0), 0);

    const struct {
        int id;
        const char* amount;
        const char* rate;
    } stored[] = {{1, "922337203685477.5807", "0.000001"},
                  {2, "-922337203685477.5808", "-9223372036854.775808"},
                  {3, "-922337203685477.5807", "9223372036854.775807"},
                  {4, "0.0001", "-0.000001"}};
    for (const auto& s : stored) {
        const QString where = QStringLiteral(" from DEC_AMOUNTS where ID = %1").arg(s.id);
        EXPECT_EQ(Exact(Scalar(QStringLiteral("select AMOUNT") + where)), QString::fromLatin1(s.amount)) << s.id;
        EXPECT_EQ(Exact(Scalar(QStringLiteral("select RATE") + where)), QString::fromLatin1(s.rate)) << s.id;
    }

    // A value the column cannot hold is refused by the field, not stored rounded.
    q.First();
    q.Edit();
    EXPECT_THROW(amount->SetAsString(QStringLiteral("922337203685477.5808")), EDatabaseError);
    q.Cancel();
}

}  // namespace
