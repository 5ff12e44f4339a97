// Accounting units' columns, texts and the units macros of entry-line queries, over unit lists registered with the
// session and the currencies of a real database.
#include "../../../business/tests/CrcTestUtil.h"

#include "AcntsDraw.h"
#include "BxRecServ.h"
#include "DB.h"
#include "MemData.h"
#include "SysClasses.h"

#include <gtest/gtest.h>

namespace {

QString CrcTestDbName()
{
    return QStringLiteral("BxUnitsDB");
}

struct UnitRow {
    int id;
    int type_ID;  // 0 currency, 1 unit of measure
    int crc_ID;
    const char* name;
};

class TTestUnit : public Implements<TInterfacedObject, IBxUnit> {
public:
    explicit TTestUnit(const UnitRow& row) : row_(row) {}
    int get_ID() override { return row_.id; }
    int get_Crc_ID() override { return row_.crc_ID; }
    int get_Type_ID() override { return row_.type_ID; }
    bool IsCurrency() override { return row_.type_ID == 0; }
    bool IsMeasure() override { return row_.type_ID == 1; }
    QString get_Name() override { return QString::fromUtf8(row_.name); }
    void Open(int) override {}

private:
    UnitRow row_;
};

// A fixed list of units; kept by its database, so a core object.
class TTestUnitList : public Implements<TfxObject, IBxUnitList> {
public:
    explicit TTestUnitList(QList<UnitRow> rows) : Implements(true), rows_(std::move(rows)) {}
    IPtr<IBxUnit> get_BxUnit() override
    {
        if (pos_ >= rows_.size())
            return {};
        return make_intf<TTestUnit, IBxUnit>(rows_[pos_]);
    }
    bool IsEmpty() override { return rows_.isEmpty(); }
    bool Eof() override { return pos_ >= rows_.size(); }
    void First() override { pos_ = 0; }
    void Next() override { ++pos_; }
    int Count() override { return int(rows_.size()); }
    bool Find(const QString& fields, const Variant& values, bool) override
    {
        EXPECT_EQ(fields, QStringLiteral("ID"));
        for (int i = 0; i < rows_.size(); ++i)
            if (rows_[i].id == values.ToInt()) {
                pos_ = i;
                return true;
            }
        return false;
    }
    bool FindBxUnit(const QString& fields, const Variant& values, IPtr<IBxUnit>& unit, bool raise) override
    {
        unit = Find(fields, values, raise) ? get_BxUnit() : IPtr<IBxUnit>();
        return bool(unit);
    }
    void OpenByPlan(int) override {}
    void Reload() override {}

private:
    QList<UnitRow> rows_;
    int pos_ = 0;
};

const QList<UnitRow> LinkedUnits = {{3, 0, RUB, "Рубль"}, {7, 1, -1, "кг"}};
const QList<UnitRow> AllUnits = {{3, 0, RUB, "Рубль"}, {7, 1, -1, "кг"}, {9, 0, USD, "Доллар"}};

class BxUnitTexts : public CrcTest {
protected:
    static void SetUpTestSuite()
    {
        IPtr<IDBSession> session = DBSession();
        session->RegisterIntf(IBxUnitList::IID, [](IDataBase*) {
            return IPtr<IUnknown>(make_intf<TTestUnitList, IBxUnitList>(LinkedUnits));
        }, 2, 1);
        session->RegisterIntf(IBxUnitList::IID, [](IDataBase*) {
            return IPtr<IUnknown>(make_intf<TTestUnitList, IBxUnitList>(AllUnits));
        }, 3, 1);
    }
};

TEST_F(BxUnitTexts, ValuesAsTextInTheirUnits)
{
    const QChar nb(0xA0);
    struct Case {
        int unit_ID;
        long double value;
        bool all;
        QString text;
    } const cases[] = {
        {7, 1.5L, false, QStringLiteral("1,5")},                       // a unit of measure: as many decimals as needed
        {7, 0.123456789L, false, QStringLiteral("0,12345679")},      // ... up to eight
        {3, 1234.5L, false, u"1"_qs + nb + u"234,50 р."_qs},         // a currency: its decimals and symbol
        {9, 1.5L, false, QString()},                                 // not a linked unit
        {9, 1.5L, true, QStringLiteral("$1,50")},
        {-1, 1.5L, true, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit_ID);
        EXPECT_EQ(BxUnitToStrID(db_.get(), c.unit_ID, c.value, c.all), c.text);
    }
}

TEST_F(BxUnitTexts, TextHandlerTakesTheUnitFromTheFieldName)
{
    TMemTable table;
    table.FieldDefs().Add(QStringLiteral("U7"), ftFloat);
    table.FieldDefs().Add(QStringLiteral("UX"), ftFloat);
    table.FieldDefs().Add(QStringLiteral("U3"), ftFloat);
    table.CreateDataSet();
    table.Append();
    table.FieldByName(QStringLiteral("U7"))->SetAsFloat(1.5);
    table.FieldByName(QStringLiteral("UX"))->SetAsFloat(1.5);
    table.Post();

    QString text = QStringLiteral("old");
    RecItem_GetTextUnit(db_.get(), table.FieldByName(QStringLiteral("U7")), text, true);
    EXPECT_EQ(text, QStringLiteral("1,5"));
    RecItem_GetTextUnit(db_.get(), table.FieldByName(QStringLiteral("UX")), text, true);
    EXPECT_EQ(text, QString()) << "a field name without a number has no unit";
    text = QStringLiteral("old");
    RecItem_GetTextUnit(db_.get(), table.FieldByName(QStringLiteral("U3")), text, true);
    EXPECT_EQ(text, QString()) << "a Null value is empty";
    // Without the display flag the plain text of the field.
    RecItem_GetTextUnit(db_.get(), table.FieldByName(QStringLiteral("U7")), text, false);
    EXPECT_EQ(text, table.FieldByName(QStringLiteral("U7"))->AsString());
}

TEST_F(BxUnitTexts, UnitsMacrosExpandToOneColumnAndJoinPerLinkedUnit)
{
    TTestUnit unit(LinkedUnits[1]);
    EXPECT_EQ(BxUnit_GetSQLStr(&unit), QStringLiteral(" S7.Value_I AS U7 [@SUM L='кг' T='GetTextUnit' C+ V+ F+]"));

    QStringList sql = {QStringLiteral("SELECT I.ID,"), QStringLiteral("%UNITS_FIELDS"),
                       QStringLiteral("FROM BxRecItems I"), QStringLiteral("%UNITS_TABLES"),
                       QStringLiteral("WHERE I.Rec_ID = :Rec_ID")};
    RecItem_ReplaceUnitsMacro(db_.get(), sql);
    EXPECT_EQ(sql, (QStringList{
                       QStringLiteral("SELECT I.ID,"),
                       QStringLiteral(" S3.Value_I AS U3 [@SUM L='Рубль' T='GetTextUnit' C+ V+ F+]"),
                       QStringLiteral(" S7.Value_I AS U7 [@SUM L='кг' T='GetTextUnit' C+ V+ F+]"),
                       QStringLiteral("FROM BxRecItems I"),
                       QStringLiteral("LEFT JOIN BxRecItemSums S3 ON (S3.Item_ID = I.ID AND S3.Unit_ID = 3)"),
                       QStringLiteral("LEFT JOIN BxRecItemSums S7 ON (S7.Item_ID = I.ID AND S7.Unit_ID = 7)"),
                       QStringLiteral("WHERE I.Rec_ID = :Rec_ID")}));
}

}  // namespace

namespace {

// Footers of accounts grids show their side of the balanced pair in the unit.
TEST_F(BxUnitTexts, FooterCellsShowTheirSideOfTheBalancedPair)
{
    TMemTable t;
    for (const char* name : {"XDSUM", "XCSUM", "XDTOTVALUE", "XCSUBSUM", "XNAME"})
        t.FieldDefs().Add(QString::fromLatin1(name), ftFloat);
    t.CreateDataSet();
    TDBGrid grid;
    grid.Columns()->SetState(csCustomized);
    auto draw = [&](const char* field, int mode, bool keep, bool& accept) {
        TColumn* column = grid.Columns()->Add();
        column->SetFieldName(QString::fromLatin1(field));
        QImage image(80, 20, QImage::Format_ARGB32);
        image.fill(Qt::white);
        {
            TCanvas canvas(&image);
            accept = false;
            // Turnover 5/2, sub-accounts 1/4, totals 3/3 (balanced 0/0 unless kept).
            Acnts_DrawFooterCell(nullptr, &canvas, TRect(0, 0, 80, 20), &t, 0, 0, column, accept, keep, mode, true,
                                 false, db_.get(), 7, 5, 2, 1, 4, 3, 3, QStringLiteral("x"));
        }
        return image;
    };
    QImage blank(80, 20, QImage::Format_ARGB32);
    blank.fill(Qt::white);
    bool accept = false;
    EXPECT_EQ(draw("XDSUM", -1, false, accept), blank);
    EXPECT_FALSE(accept) << "mode -1 leaves the footer alone";
    EXPECT_EQ(draw("XNAME", 0, false, accept), blank);
    EXPECT_TRUE(accept) << "a field that is no total is accepted but left empty";

    const QImage turnDebit = draw("XDSUM", 0, false, accept);  // 3
    EXPECT_TRUE(accept);
    EXPECT_NE(turnDebit, blank);
    EXPECT_EQ(draw("XCSUBSUM", 0, false, accept), turnDebit);  // sub-accounts 1/4: credit 3
    EXPECT_EQ(draw("XCSUM", 0, false, accept), draw("XDTOTVALUE", 0, false, accept));  // both 0
    EXPECT_NE(draw("XCSUM", 0, true, accept), draw("XCSUM", 0, false, accept));       // kept: 2 against 0
    EXPECT_EQ(draw("XDTOTVALUE", 0, true, accept), turnDebit) << "kept totals show their sides as they are";
}

}  // namespace
