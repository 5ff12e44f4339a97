#include "MemData.h"

#include <gtest/gtest.h>

namespace {

// Goods by series, as the document lines hold them; rows deliberately out of key order.
class Goods : public ::testing::Test {
protected:
    void SetUp() override
    {
        t.setObjectName("Goods");
        t.FieldDefs().Add("GOOD_ID", ftInteger);
        t.FieldDefs().Add("SERIES_ID", ftInteger);
        t.FieldDefs().Add("NAME", ftString, 40);
        t.FieldDefs().Add("PRICE_I", ftFloat);
        t.FieldDefs().Add("QUANT", ftFloat);
        t.FieldDefs().Add("D", ftDate);
        t.CreateDataSet();
        t.AppendRecord({7, 2, "Гвозди", 10.0, 3.0, EncodeDate(2026, 1, 10)});
        t.AppendRecord({5, 7, "Шурупы", 2.5, 4.0, EncodeDate(2026, 2, 1)});
        t.AppendRecord({5, 1, "шайбы", 1.0, 100.0, Null});
        t.AppendRecord({7, 1, "Гайки", 3.0, Null, EncodeDate(2026, 1, 20)});
        t.AppendRecord({5, 7, "Болты", 8.0, 2.0, EncodeDate(2026, 3, 1)});
        t.First();
    }

    std::vector<QString> Names()
    {
        std::vector<QString> names;
        for (t.First(); !t.Eof(); t.Next())
            names.push_back(t.FieldByName("NAME")->AsString());
        return names;
    }

    TMemTable t;
};

TEST_F(Goods, IndexFieldNamesSortsByTwoFieldsStably)
{
    t.SetIndexFieldNames("GOOD_ID;SERIES_ID");
    EXPECT_EQ(Names(), (std::vector<QString>{"шайбы", "Шурупы", "Болты", "Гайки", "Гвозди"}));
    t.SetIndexFieldNames("GOOD_ID:D;NAME");
    EXPECT_EQ(Names(), (std::vector<QString>{"Гайки", "Гвозди", "Болты", "Шурупы", "шайбы"}));
    t.SetIndexFieldNames("");
    EXPECT_EQ(Names().front(), "Гвозди");
}

TEST_F(Goods, IndexKeepsOrderWhenRowsChangeAndKeepsTheCurrentRow)
{
    t.SetIndexFieldNames("GOOD_ID;SERIES_ID");
    t.Locate("NAME", "Гвозди");
    t.SetIndexFieldNames("NAME");
    EXPECT_EQ(t.FieldByName("NAME")->AsString(), "Гвозди");
    t.Edit();
    t.FieldByName("NAME")->SetValue("Анкеры");
    t.Post();
    EXPECT_EQ(t.RecNo(), 1);  // moved to its place and still current
    t.AppendRecord({1, 1, "Дюбели"});
    EXPECT_EQ(t.FieldByName("NAME")->AsString(), "Дюбели");
    EXPECT_EQ(t.RecNo(), 4);
}

TEST_F(Goods, IndexDefinitionsWithDescendingAndUniqueKeys)
{
    t.IndexDefs.Add("BY_NAME", "NAME", ixCaseInsensitive);
    TIndexDef& pk = t.IndexDefs.Add("PK", "GOOD_ID;SERIES_ID", ixPrimary);
    pk.DescFields = "SERIES_ID";
    t.SetIndexName("PK");
    EXPECT_EQ(Names(), (std::vector<QString>{"Шурупы", "Болты", "шайбы", "Гвозди", "Гайки"}));
    t.SetIndexName("BY_NAME");
    EXPECT_EQ(Names(), (std::vector<QString>{"Болты", "Гайки", "Гвозди", "шайбы", "Шурупы"}));
    t.Append();
    t.FieldByName("GOOD_ID")->SetValue(7);
    t.FieldByName("SERIES_ID")->SetValue(2);
    EXPECT_THROW(t.Post(), EDatabaseError);
    EXPECT_EQ(t.State(), dsInsert);
    t.Cancel();
    EXPECT_THROW(t.SetIndexName("NOPE"), EDatabaseError);
    EXPECT_EQ(t.IndexName(), "BY_NAME");
}

struct FilterCase {
    const char* filter;
    std::vector<QString> names;
};

class Filters : public Goods, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(Filters, SelectRows)
{
    t.SetFilter(GetParam().filter);
    t.SetFiltered(true);
    EXPECT_EQ(Names(), GetParam().names) << GetParam().filter;
    EXPECT_EQ(t.RecordCount(), int(GetParam().names.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Expressions, Filters,
    ::testing::Values(FilterCase{"Good_ID=5 AND Series_ID=7", {"Шурупы", "Болты"}},
                      FilterCase{"GOOD_ID = 7 OR PRICE_I > 5", {"Гвозди", "Гайки", "Болты"}},
                      FilterCase{"NOT (GOOD_ID = 5) AND (SERIES_ID=1 OR SERIES_ID=2)", {"Гвозди", "Гайки"}},
                      FilterCase{"NAME = 'Гайки'", {"Гайки"}},
                      FilterCase{"NAME <> 'Гайки' AND NAME >= 'Г'", {"Гвозди", "Шурупы", "шайбы"}},
                      FilterCase{"QUANT IS NULL", {"Гайки"}},
                      FilterCase{"QUANT IS NOT NULL AND D IS NULL", {"шайбы"}},
                      FilterCase{"QUANT > 2", {"Гвозди", "Шурупы", "шайбы"}},  // null is never greater
                      FilterCase{"NOT (QUANT > 2)", {"Болты"}},                 // nor not greater
                      FilterCase{"PRICE_I * QUANT >= 16", {"Гвозди", "шайбы", "Болты"}},
                      FilterCase{"D >= '01.02.2026'", {"Шурупы", "Болты"}},
                      FilterCase{"UPPER(NAME) LIKE 'Ш%'", {"Шурупы", "шайбы"}},
                      FilterCase{"GOOD_ID IN (7, 9) AND NAME LIKE '_в%'", {"Гвозди"}},
                      FilterCase{"NAME = 'It''s'", {}}),
    CaseNames(&FilterCase::filter));

struct BadFilter {
    const char* filter;
    const char* message;
};

class BadFilters : public Goods, public ::testing::WithParamInterface<BadFilter> {};

TEST_P(BadFilters, AreRefusedWithThePlaceAndTheFilterStays)
{
    t.SetFilter("GOOD_ID = 5");
    t.SetFiltered(true);
    t.Last();
    try {
        t.SetFilter(GetParam().filter);
        FAIL() << "accepted " << GetParam().filter;
    } catch (const EFilterError& e) {
        EXPECT_EQ(e.Message(), QString::fromUtf8(GetParam().message));
    }
    EXPECT_EQ(t.Filter(), "GOOD_ID = 5");
    EXPECT_EQ(t.RecordCount(), 3);
    EXPECT_EQ(t.RecNo(), 3);
}

INSTANTIATE_TEST_SUITE_P(
    Expressions, BadFilters,
    ::testing::Values(
        BadFilter{"GOOD_ID = ", "Error in expression \"GOOD_ID = \" at position 11: unexpected end of expression"},
        BadFilter{"(GOOD_ID = 5", "Error in expression \"(GOOD_ID = 5\" at position 13: ')' expected"},
        BadFilter{"GOOD = 5", "Field 'GOOD' not found (expression \"GOOD = 5\", position 1)"},
        BadFilter{"NAME = 'abc", "Error in expression \"NAME = 'abc\" at position 8: unterminated string"},
        BadFilter{"GOOD_ID = 'пять'", "Error in expression \"GOOD_ID = 'пять'\" at position 9: 'пять' is not a "
                                     "valid number"},
        BadFilter{"GOOD_ID # 5", "Error in expression \"GOOD_ID # 5\" at position 9: unexpected character '#'"},
        BadFilter{"SUM(QUANT) > 1", "Error in expression \"SUM(QUANT) > 1\" at position 1: aggregate SUM is not "
                                    "allowed here"}),
    CaseNames(&BadFilter::filter));

TEST_F(Goods, OnFilterRecordCombinesWithTheExpression)
{
    t.SetFilter("GOOD_ID = 5");
    t.SetOnFilterRecord([](TDataSet* ds, bool& accept) { accept = ds->FieldByName("PRICE_I")->AsFloat() < 5; });
    t.SetFiltered(true);
    EXPECT_EQ(Names(), (std::vector<QString>{"Шурупы", "шайбы"}));
    t.SetFiltered(false);
    EXPECT_EQ(t.RecordCount(), 5);
}

TEST_F(Goods, PostedRowLeavesAFilterItNoLongerMatches)
{
    t.SetFilter("GOOD_ID = 5");
    t.SetFiltered(true);
    t.Edit();
    t.FieldByName("GOOD_ID")->SetValue(6);
    t.Post();
    EXPECT_EQ(t.RecordCount(), 2);
    t.SetFiltered(false);
    EXPECT_EQ(t.RecordCount(), 5);
}

struct LocateCase {
    const char* fields;
    Variant values;
    TLocateOptions options;
    const char* index;
    const char* found;  // nullptr: not found
};

class Locates : public Goods, public ::testing::WithParamInterface<LocateCase> {};

TEST_P(Locates, FindTheFirstMatchInTheCurrentOrder)
{
    const LocateCase& c = GetParam();
    t.SetIndexFieldNames(c.index);
    t.Last();
    const QString last = t.FieldByName("NAME")->AsString();
    const bool found = t.Locate(c.fields, c.values, c.options);
    EXPECT_EQ(found, c.found != nullptr);
    EXPECT_EQ(t.FieldByName("NAME")->AsString(), c.found ? QString::fromUtf8(c.found) : last)
        << "a failed Locate keeps the position";
}

INSTANTIATE_TEST_SUITE_P(
    Keys, Locates,
    ::testing::Values(LocateCase{"GOOD_ID;SERIES_ID", VarArrayOf({5, 7}), 0, "", "Шурупы"},
                      LocateCase{"GOOD_ID;SERIES_ID", VarArrayOf({5, 7}), 0, "GOOD_ID;SERIES_ID", "Шурупы"},
                      LocateCase{"GOOD_ID;SERIES_ID", VarArrayOf({"5", "1"}), 0, "GOOD_ID;SERIES_ID", "шайбы"},
                      LocateCase{"GOOD_ID;SERIES_ID", VarArrayOf({5, 2}), 0, "GOOD_ID;SERIES_ID", nullptr},
                      LocateCase{"SERIES_ID", 1, 0, "NAME", "Гайки"},
                      LocateCase{"NAME", "ШАЙБЫ", loCaseInsensitive, "", "шайбы"},
                      LocateCase{"NAME", "ШАЙБЫ", 0, "", nullptr},
                      LocateCase{"NAME", "Г", loPartialKey, "", "Гвозди"},
                      LocateCase{"NAME", "Г", loPartialKey, "NAME", "Гайки"},
                      LocateCase{"NAME", "ш", loPartialKey | loCaseInsensitive, "", "Шурупы"},
                      LocateCase{"GOOD_ID;NAME", VarArrayOf({5, "бол"}), loPartialKey | loCaseInsensitive,
                                 "GOOD_ID", "Болты"},
                      LocateCase{"D", EncodeDate(2026, 1, 20), 0, "", "Гайки"},
                      LocateCase{"QUANT", Null, 0, "", "Гайки"}),
    CaseNames(&LocateCase::fields));

TEST_F(Goods, LocateWithBadKeysSaysWhatIsWrong)
{
    EXPECT_THROW(t.Locate("GOOD", 5), EDatabaseError);
    EXPECT_THROW(t.Locate("GOOD_ID;SERIES_ID", 5), EDatabaseError);
    try {
        t.Locate("GOOD_ID", "пять");
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "Goods: 'пять' is not a valid integer value for field 'GOOD_ID'");
    }
}

TEST_F(Goods, LookupReadsWithoutMoving)
{
    t.Next();
    EXPECT_EQ(t.Lookup("GOOD_ID;SERIES_ID", VarArrayOf({7, 1}), "NAME").ToString(), "Гайки");
    const Variant both = t.Lookup("NAME", "Болты", "PRICE_I;QUANT");
    EXPECT_EQ(both.At(0).ToDouble(), 8.0);
    EXPECT_TRUE(t.Lookup("NAME", "нет", "PRICE_I").IsNull());
    EXPECT_EQ(t.RecNo(), 2);
}

TEST_F(Goods, RangesAndKeysOnTheActiveIndex)
{
    EXPECT_THROW(t.SetRangeStart(), EDatabaseError);
    t.SetIndexFieldNames("GOOD_ID;SERIES_ID");
    t.SetRange({5, 2}, {7, 1});
    EXPECT_EQ(Names(), (std::vector<QString>{"Шурупы", "Болты", "Гайки"}));
    t.SetRangeStart();
    EXPECT_EQ(t.State(), dsSetKey);
    t.FieldByName("GOOD_ID")->SetValue(7);
    t.SetRangeEnd();
    t.FieldByName("GOOD_ID")->SetValue(7);
    t.ApplyRange();
    EXPECT_EQ(Names(), (std::vector<QString>{"Гайки", "Гвозди"}));
    t.CancelRange();
    EXPECT_EQ(t.RecordCount(), 5);
    EXPECT_TRUE(t.FindKey({7, 2}));
    EXPECT_EQ(t.FieldByName("NAME")->AsString(), "Гвозди");
    t.SetKey();
    t.FieldByName("GOOD_ID")->SetValue(5);
    EXPECT_TRUE(t.GotoKey());
    EXPECT_EQ(t.FieldByName("NAME")->AsString(), "шайбы");
}

TEST_F(Goods, AggregatesStayCurrent)
{
    TAggregate& total = t.Aggregates().Add("SUM(PRICE_I * QUANT)", "TOTAL");
    TAggregate& count = t.Aggregates().Add("COUNT(*)", "N");
    TAggregate& avg = t.Aggregates().Add("SUM(QUANT) / COUNT(QUANT)", "AVG_Q");
    TAggregate& minName = t.Aggregates().Add("MIN(NAME)", "FIRST");
    EXPECT_TRUE(total.Value().IsNull()) << "off until AggregatesActive";
    t.SetAggregatesActive(true);
    EXPECT_DOUBLE_EQ(total.Value().ToDouble(), 30 + 10 + 100 + 16);
    EXPECT_EQ(count.Value().ToInt(), 5);
    EXPECT_DOUBLE_EQ(avg.Value().ToDouble(), 109.0 / 4);
    EXPECT_EQ(minName.Value().ToString(), "Болты");
    t.Locate("NAME", "Болты");
    t.Edit();
    t.FieldByName("QUANT")->SetValue(3);
    t.Post();
    EXPECT_DOUBLE_EQ(total.Value().ToDouble(), 164);
    t.Delete();
    EXPECT_DOUBLE_EQ(total.Value().ToDouble(), 140);
    EXPECT_EQ(minName.Value().ToString(), "Гайки");
    t.SetFilter("GOOD_ID = 7");
    t.SetFiltered(true);
    EXPECT_DOUBLE_EQ(total.Value().ToDouble(), 30);  // over the rows in view
    EXPECT_THROW(t.Aggregates().Add("PRICE_I + 1"), EFilterError);
    EXPECT_THROW(t.Aggregates().Add("SUM(NOPE)"), EFilterError);
    EXPECT_EQ(t.Aggregates().Count(), 4);

    auto* field = new TAggregateField;
    field->FieldName = "TOTAL_Q";
    field->Expression = "SUM(QUANT)";
    t.SetFiltered(false);
    t.Close();
    field->SetDataSet(&t);
    t.CreateDataSet();
    t.SetAggregatesActive(true);
    t.AppendRecord({1, 1, "x", 1.0, 2.5});
    EXPECT_DOUBLE_EQ(t.FieldByName("TOTAL_Q")->AsFloat(), 2.5);
}

TEST_F(Goods, ChangeLogWithSavePointsUndoesInOrder)
{
    t.MergeChangeLog();
    t.SetLogChanges(true);
    EXPECT_EQ(t.ChangeCount(), 0);
    t.Edit();
    t.FieldByName("PRICE_I")->SetValue(11.0);
    t.Post();
    EXPECT_EQ(t.UpdateStatus(), usModified);
    EXPECT_EQ(t.FieldByName("PRICE_I")->OldValue().ToDouble(), 10.0);
    const int save = t.SavePoint();
    t.AppendRecord({9, 9, "Новый"});
    EXPECT_EQ(t.UpdateStatus(), usInserted);
    t.First();
    t.Next();
    t.Delete();
    EXPECT_EQ(t.RecordCount(), 5);
    EXPECT_EQ(t.ChangeCount(), 3);
    t.SetSavePoint(save);
    EXPECT_EQ(t.RecordCount(), 5);
    EXPECT_EQ(Names(), (std::vector<QString>{"Гвозди", "Шурупы", "шайбы", "Гайки", "Болты"}));
    t.First();
    EXPECT_EQ(t.FieldByName("PRICE_I")->AsFloat(), 11.0);
    EXPECT_TRUE(t.UndoLastChange(true));
    EXPECT_EQ(t.FieldByName("PRICE_I")->AsFloat(), 10.0);
    EXPECT_EQ(t.UpdateStatus(), usUnmodified);
    EXPECT_FALSE(t.UndoLastChange(true));
    EXPECT_THROW(t.SetSavePoint(5), EDatabaseError);
}

TEST_F(Goods, RevertRecordAndCancelUpdates)
{
    t.SetLogChanges(true);
    t.Edit();
    t.FieldByName("NAME")->SetValue("A");
    t.Post();
    t.Edit();
    t.FieldByName("NAME")->SetValue("B");
    t.Post();
    t.Last();
    t.Edit();
    t.FieldByName("NAME")->SetValue("C");
    t.Post();
    t.First();
    EXPECT_TRUE(t.RevertRecord());
    EXPECT_EQ(t.FieldByName("NAME")->AsString(), "Гвозди");
    EXPECT_EQ(t.ChangeCount(), 1);
    t.CancelUpdates();
    t.Last();
    EXPECT_EQ(t.FieldByName("NAME")->AsString(), "Болты");
    EXPECT_EQ(t.ChangeCount(), 0);
}

TEST(MasterDetail, DetailFollowsTheMasterRow)
{
    TMemTable docs, lines;
    docs.FieldDefs().Add("ID", ftInteger);
    docs.CreateDataSet();
    docs.AppendRecord({1});
    docs.AppendRecord({2});
    lines.FieldDefs().Add("DOC_ID", ftInteger);
    lines.FieldDefs().Add("N", ftInteger);
    lines.CreateDataSet();
    for (int i = 0; i < 6; ++i)
        lines.AppendRecord({1 + i % 2, i});
    TDataSource src(&docs);
    lines.SetIndexFieldNames("DOC_ID");
    lines.SetMasterFields("ID");
    lines.SetMasterSource(&src);
    docs.First();
    EXPECT_EQ(lines.RecordCount(), 3);
    EXPECT_EQ(lines.FieldByName("N")->AsInteger(), 0);
    docs.Next();
    EXPECT_EQ(lines.RecordCount(), 3);
    EXPECT_EQ(lines.FieldByName("N")->AsInteger(), 1);
    lines.Append();
    EXPECT_EQ(lines.FieldByName("DOC_ID")->AsInteger(), 2) << "a new detail row takes the master's key";
    lines.FieldByName("N")->SetValue(9);
    lines.Post();
    EXPECT_EQ(lines.RecordCount(), 4);
    lines.SetMasterSource(nullptr);
    EXPECT_EQ(lines.RecordCount(), 7);
}

TEST_F(Goods, ReadRowShowsAnyRowWithoutScrolling)
{
    int scrolls = 0;
    t.AfterScroll = [&](TDataSet*) { ++scrolls; };
    t.SetIndexFieldNames("NAME");
    t.First();
    scrolls = 0;
    QString third;
    EXPECT_TRUE(t.ReadRow(2, [&] { third = t.FieldByName("NAME")->AsString(); }));
    EXPECT_EQ(third, "Гвозди");
    EXPECT_FALSE(t.ReadRow(5, [] {}));
    EXPECT_EQ(t.RecNo(), 1);
    EXPECT_EQ(scrolls, 0);
}

TEST(MemTable, LoadsFromAnotherDataSetWithoutChangeMarks)
{
    TMemTable src;
    src.FieldDefs().Add("ID", ftInteger);
    src.FieldDefs().Add("S", ftString, 10);
    src.CreateDataSet();
    for (int i = 0; i < 50; ++i)
        src.AppendRecord({i, QString::number(i)});
    TMemTable copy;
    copy.SetLogChanges(true);
    EXPECT_EQ(copy.LoadFromDataSet(&src), 50);
    EXPECT_EQ(copy.RecordCount(), 50);
    EXPECT_EQ(copy.ChangeCount(), 0);
    EXPECT_EQ(copy.UpdateStatus(), usUnmodified);
    copy.Last();
    EXPECT_EQ(copy.FieldByName("S")->AsString(), "49");
    copy.EmptyTable();
    EXPECT_TRUE(copy.IsEmpty());
}

TEST(MemTable, LongAndReplacedTextsSurvive)
{
    TMemTable t;
    t.FieldDefs().Add("S", ftString);
    t.FieldDefs().Add("M", ftMemo);
    t.CreateDataSet();
    const QString longText(100000, QChar(u'ж'));
    t.AppendRecord({longText, "memo"});
    for (int i = 0; i < 3000; ++i) {
        t.Edit();
        t.FieldByName("S")->SetValue(QString(600, QChar('a' + i % 26)));
        t.Post();
    }
    EXPECT_EQ(t.FieldByName("S")->AsString(), QString(600, QChar('a' + 2999 % 26)));
    t.AppendRecord({longText});
    EXPECT_EQ(t.FieldByName("S")->AsString(), longText);
    EXPECT_EQ(t.FieldByName("M")->IsNull(), true);
}

}  // namespace

namespace {

// Many keyed searches in a row take a faster road; it must see every change made in between.
TEST(MemTable, RepeatedLocatesFollowChanges)
{
    TMemTable t;
    t.FieldDefs().Add("GOOD_ID", ftInteger);
    t.FieldDefs().Add("SERIES_ID", ftSmallint);
    t.FieldDefs().Add("N", ftInteger);
    t.CreateDataSet();
    for (int i = 0; i < 1000; ++i)
        t.AppendRecord({i % 100, i / 100 - 3, i});
    for (const char* index : {"GOOD_ID;SERIES_ID", "GOOD_ID:D;SERIES_ID:D"}) {
        t.SetIndexFieldNames(index);
        for (int i = 0; i < 20; ++i) {
            ASSERT_TRUE(t.Locate("GOOD_ID;SERIES_ID", VarArrayOf({i * 3, 2})));
            EXPECT_EQ(t.FieldByName("N")->AsInteger(), 500 + i * 3);
        }
        EXPECT_TRUE(t.Locate("GOOD_ID", 42));
        EXPECT_EQ(t.FieldByName("GOOD_ID")->AsInteger(), 42);
        EXPECT_FALSE(t.Locate("GOOD_ID;SERIES_ID", VarArrayOf({42, 7})));
        EXPECT_THROW(t.Locate("GOOD_ID", 5000000000LL), EDatabaseError);
        t.Locate("GOOD_ID;SERIES_ID", VarArrayOf({42, -3}));
        t.Edit();
        t.FieldByName("GOOD_ID")->SetValue(1000);
        t.Post();
        EXPECT_FALSE(t.Locate("GOOD_ID;SERIES_ID", VarArrayOf({42, -3})));
        EXPECT_TRUE(t.Locate("GOOD_ID;SERIES_ID", VarArrayOf({1000, -3})));
        EXPECT_EQ(t.FieldByName("N")->AsInteger(), 42);
        t.Edit();
        t.FieldByName("GOOD_ID")->SetValue(42);
        t.Post();
    }
}

// Repeated searches go through a cache of packed key prefixes; whatever the index, its directions, nulls, texts
// that share their start or run longer than the prefix, they must find the row a walk in index order finds first.
TEST(MemTable, RepeatedLocatesAgreeWithAWalkOverTheIndex)
{
    TMemTable t;
    t.FieldDefs().Add("GOOD_ID", ftInteger);
    t.FieldDefs().Add("SERIES_ID", ftSmallint);
    t.FieldDefs().Add("NAME", ftString, 60);
    t.FieldDefs().Add("D", ftDate);
    t.FieldDefs().Add("PRICE_I", ftFloat);
    t.FieldDefs().Add("AMOUNT", ftBCD);
    t.FieldDefs().Add("CODE", ftString, 60);
    t.CreateDataSet();
    std::vector<std::vector<Variant>> rows;
    for (int i = 0; i < 300; ++i) {
        const QString name = i % 17 == 0 ? QString()
                             : i % 3 == 0 ? QStringLiteral("Товар %1 длинное имя %2").arg(i % 5).arg(i % 50)
                                          : QStringLiteral("Товар %1").arg(i % 60);
        rows.push_back({(i * 7) % 23 - 5, i % 5, name.isEmpty() ? Variant(Null) : Variant(name),
                        EncodeDate(2026, 1, 1) + double(i % 40), i % 11 == 0 ? Variant(Null) : Variant(i % 13 * 0.5 - 2),
                        Currency::FromScaled(qint64(i % 9 - 4) * 922337203685477LL),
                        i % 2 ? QStringLiteral("A-%1 длинный код %2").arg(i % 3).arg(i % 40) : QStringLiteral("A-%1").arg(i)});
        t.AppendRecord(rows.back());
    }
    const struct {
        const char* index;
        const char* fields;
        std::vector<int> columns;
        TLocateOptions options;
    } configs[] = {
        {"NAME", "NAME", {2}, 0},
        {"NAME:D", "NAME", {2}, loPartialKey},
        {"GOOD_ID;SERIES_ID;D", "GOOD_ID;SERIES_ID;D", {0, 1, 3}, 0},
        {"GOOD_ID:D;NAME", "GOOD_ID;NAME", {0, 2}, 0},
        {"SERIES_ID;NAME;GOOD_ID", "SERIES_ID;NAME", {1, 2}, loPartialKey},
        {"PRICE_I;GOOD_ID", "PRICE_I;GOOD_ID", {4, 0}, 0},
        {"AMOUNT", "AMOUNT", {5}, 0},
        {"D:D;GOOD_ID", "D", {3}, 0},
        {"CODE", "CODE", {6}, 0},
        {"CODE:D", "CODE", {6}, loPartialKey},
    };
    for (const auto& c : configs) {
        SCOPED_TRACE(c.index);
        t.SetIndexFieldNames(c.index);
        // The keys: those of every seventh row, cut texts for partial searches, and some no row has.
        std::vector<std::vector<Variant>> keys;
        for (size_t r = 0; r < rows.size(); r += 7) {
            std::vector<Variant> key;
            for (int col : c.columns)
                key.push_back((c.options & loPartialKey) && rows[r][size_t(col)].IsStr()
                                  ? Variant(rows[r][size_t(col)].ToString().left(int(r % 9) + 1))
                                  : rows[r][size_t(col)]);
            keys.push_back(key);
        }
        for (const Variant& miss : {Variant(-6), Variant(9999), Variant("Товар 999"), Variant("Ъ"),
                                    Variant(EncodeDate(2026, 1, 1) + 0.5), Variant(-2.25), Variant(Null)}) {
            std::vector<Variant> key = keys.front();
            key.back() = miss;
            try {
                t.FieldByName(SplitFieldNames(c.fields).back())->ConvertValue(miss);
            } catch (const EDatabaseError&) {
                continue;  // not a value of that field
            }
            keys.push_back(key);
        }
        // Where a walk in index order finds each key first.
        std::vector<int> expected;
        for (const auto& key : keys) {
            int at = 0;
            for (t.First(); !t.Eof() && !at; t.Next()) {
                bool match = true;
                for (size_t k = 0; k < key.size() && match; ++k) {
                    const TField* field = t.FieldByName(SplitFieldNames(c.fields)[qsizetype(k)]);
                    const Variant v = field->Value();
                    const Variant& want = key[k];
                    if (want.IsNull() || v.IsNull())
                        match = want.IsNull() && v.IsNull();
                    else if ((c.options & loPartialKey) && v.IsStr())
                        match = v.ToString().startsWith(want.ToString());
                    else
                        match = CompareValues(v, field->ConvertValue(want)) == 0;
                }
                if (match)
                    at = t.RecNo();
            }
            expected.push_back(at);
        }
        for (int round = 0; round < 3; ++round)
            for (size_t i = 0; i < keys.size(); ++i) {
                const Variant values = keys[i].size() == 1 ? keys[i][0] : VarArrayOf(keys[i]);
                const bool found = t.Locate(c.fields, values, c.options);
                EXPECT_EQ(found, expected[i] != 0) << "key " << i << " round " << round;
                if (found)
                    EXPECT_EQ(t.RecNo(), expected[i]) << "key " << i << " round " << round;
            }
    }
}

}  // namespace

namespace {

// Random edits, deletes, undos and save points against a plain list that does the same: after every step the data
// set must show exactly the rows the list says, in index order, under the filter, with the right SUM.
TEST(MemTable, StaysConsistentUnderRandomChanges)
{
    struct Row {
        int id, k;
        double v;
    };
    TMemTable t;
    t.FieldDefs().Add("ID", ftInteger);
    t.FieldDefs().Add("K", ftInteger);
    t.FieldDefs().Add("V", ftFloat);
    t.CreateDataSet();
    t.SetLogChanges(true);
    t.SetIndexFieldNames("K;ID");
    t.SetFilter("V >= 10");
    t.SetAggregatesActive(true);
    TAggregate& sum = t.Aggregates().Add("SUM(V)");
    std::vector<Row> model;
    std::vector<std::vector<Row>> saves;  // model at each save point
    std::vector<int> savePoints;
    std::vector<std::vector<Row>> history;  // model before each change-log entry
    uint32_t seed = 99;
    auto rnd = [&](int n) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 8) % uint32_t(n));
    };
    int nextId = 1;
    for (int step = 0; step < 600; ++step) {
        const int op = rnd(10);
        if (op < 3 || model.empty()) {
            history.push_back(model);
            Row r{nextId++, rnd(20), double(rnd(30))};
            t.AppendRecord({r.id, r.k, r.v});
            model.push_back(r);
        } else if (op < 6) {
            const Row& pick = model[size_t(rnd(int(model.size())))];
            const bool wasFiltered = t.Filtered();
            t.SetFiltered(false);
            ASSERT_TRUE(t.Locate("ID", pick.id));
            history.push_back(model);
            t.Edit();
            const int k = rnd(20);
            const double v = double(rnd(30));
            t.FieldByName("K")->SetValue(k);
            t.FieldByName("V")->SetValue(v);
            t.Post();
            for (Row& r : model)
                if (r.id == pick.id) {
                    r.k = k;
                    r.v = v;
                }
            t.SetFiltered(wasFiltered);
        } else if (op == 6) {
            const int id = model[size_t(rnd(int(model.size())))].id;
            const bool wasFiltered = t.Filtered();
            t.SetFiltered(false);
            ASSERT_TRUE(t.Locate("ID", id));
            history.push_back(model);
            t.Delete();
            model.erase(std::find_if(model.begin(), model.end(), [&](const Row& r) { return r.id == id; }));
            t.SetFiltered(wasFiltered);
        } else if (op == 7) {
            if (!history.empty()) {
                ASSERT_TRUE(t.UndoLastChange(false));
                model = history.back();
                history.pop_back();
                while (!savePoints.empty() && savePoints.back() > int(history.size())) {
                    savePoints.pop_back();
                    saves.pop_back();
                }
            }
        } else if (op == 8) {
            if (!savePoints.empty() && rnd(2)) {
                t.SetSavePoint(savePoints.back());
                model = saves.back();
                history.resize(size_t(savePoints.back()));
                savePoints.pop_back();
                saves.pop_back();
            } else {
                savePoints.push_back(t.SavePoint());
                saves.push_back(model);
            }
        } else {
            t.SetFiltered(!t.Filtered());
        }
        ASSERT_EQ(t.ChangeCount(), int(history.size())) << "step " << step;
        std::vector<Row> expected;
        for (const Row& r : model)
            if (!t.Filtered() || r.v >= 10)
                expected.push_back(r);
        std::sort(expected.begin(), expected.end(),
                  [](const Row& a, const Row& b) { return a.k != b.k ? a.k < b.k : a.id < b.id; });
        std::vector<int> want, got;
        double total = 0;
        for (const Row& r : expected) {
            want.push_back(r.id);
            total += r.v;
        }
        for (t.First(); !t.Eof(); t.Next())
            got.push_back(t.FieldByName("ID")->AsInteger());
        ASSERT_EQ(got, want) << "step " << step << " op " << op;
        ASSERT_EQ(t.RecordCount(), int(want.size()));
        if (!want.empty()) {
            ASSERT_DOUBLE_EQ(sum.Value().ToDouble(), total) << "step " << step;
        }
    }
    t.MergeChangeLog();
    EXPECT_EQ(t.ChangeCount(), 0);
    t.SetFiltered(false);
    EXPECT_EQ(t.RecordCount(), int(model.size()));
}

}  // namespace
