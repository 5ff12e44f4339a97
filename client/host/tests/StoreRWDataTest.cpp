// Component state of the data controls: a data grid's columns, a filter action's conditions and a list combo box's
// key, written and read back through the handler registry.
#include "DBFilter.h"
#include "DBGrids.h"
#include "DBListCombo.h"
#include "MemData.h"
#include "RWObjs.h"
#include "RWStream.h"

#include <QBuffer>
#include <gtest/gtest.h>

namespace {

class StoreDataState : public ::testing::Test {
protected:
    void SetUp() override
    {
        RWObjs_Startup();
        t.FieldDefs().Add("ID", ftInteger);
        t.FieldDefs().Add("NAME", ftString, 20);
        t.FieldDefs().Add("QTY", ftInteger);
        t.CreateDataSet();
        t.AppendRecord({1, QStringLiteral("Болт"), 3});
        t.AppendRecord({2, QStringLiteral("Гайка"), 7});
        source.SetDataSet(&t);
    }
    void TearDown() override { RWObjs_Shutdown(); }
    // The state of the component, or an empty array when its handlers refused.
    QByteArray save(QObject* obj)
    {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        TWriter writer(&buffer);
        return RWObjs().Write(obj, &writer) ? buffer.data() : QByteArray();
    }
    void load(QObject* obj, const QByteArray& state)
    {
        QBuffer buffer;
        buffer.setData(state);
        buffer.open(QIODevice::ReadOnly);
        TReader reader(&buffer);
        ASSERT_TRUE(RWObjs().Read(obj, &reader));
        EXPECT_TRUE(buffer.atEnd());
    }
    static QStringList columns(TCustomDBGrid* grid)
    {
        QStringList out;
        for (int i = 0; i < grid->Columns()->Count(); ++i) {
            TColumn* c = grid->Columns()->Items(i);
            out << QStringLiteral("%1:%2:%3%4")
                       .arg(c->FieldName(), c->Title()->Caption())
                       .arg(c->AssignedValues().Contains(cvWidth) ? c->Width() : 0)
                       .arg(c->Visible() ? "" : "-");
        }
        return out;
    }
    TMemTable t;
    TDataSource source;
};

TEST_F(StoreDataState, AGridGetsItsSizeAndColumnsBack)
{
    TDBGrid grid;
    grid.SetDataSource(&source);
    grid.resize(320, 140);
    TDBGridColumns* cols = grid.Columns();
    cols->SetState(csCustomized);
    cols->Clear();
    cols->Add()->SetFieldName("QTY");
    cols->Items(0)->SetWidth(55);
    cols->Add()->SetFieldName("NAME");
    cols->Items(1)->Title()->SetCaption("Товар \"основной\"");
    cols->Add()->SetFieldName("ID");
    cols->Items(2)->SetVisible(false);
    const QByteArray state = save(&grid);
    ASSERT_FALSE(state.isEmpty());

    TDBGrid other;
    other.SetDataSource(&source);
    other.resize(100, 50);
    load(&other, state);
    {
        // The control's own width and height come first.
        QBuffer buffer;
        buffer.setData(state);
        buffer.open(QIODevice::ReadOnly);
        TReader reader(&buffer);
        EXPECT_EQ(reader.ReadInteger(), 320);
        EXPECT_EQ(reader.ReadInteger(), 140);
        EXPECT_EQ(reader.ReadValue(), vaCollection);
    }
    EXPECT_EQ(columns(&other), (QStringList{"QTY:QTY:55", "NAME:Товар \"основной\":0", "ID:ID:0-"}));
    EXPECT_EQ(other.Columns()->State(), csCustomized);

    ASSERT_TRUE(RWObjs().Read(&other, nullptr));  // no state: the columns follow the fields again
    EXPECT_EQ(other.Columns()->State(), csDefault);
    EXPECT_EQ(columns(&other), (QStringList{"ID:ID:0", "NAME:NAME:0", "QTY:QTY:0"}));
}

TEST_F(StoreDataState, AGridWithoutDataOrOverAClosedDataSetWritesNothing)
{
    TDBGrid bare;
    EXPECT_TRUE(save(&bare).isEmpty());
    t.Close();
    TDBGrid closed;
    closed.SetDataSource(&source);
    EXPECT_LT(closed.Columns()->Count(), 2);
    EXPECT_TRUE(save(&closed).isEmpty());
    closed.Columns()->SetState(csCustomized);
    closed.Columns()->Clear();
    closed.Columns()->Add()->SetFieldName("NAME");
    EXPECT_FALSE(save(&closed).isEmpty());  // a customised column is the user's layout
}

TEST_F(StoreDataState, AFilterActionKeepsItsConditionsAndSwitch)
{
    TDSFilterAction action;
    action.SetDataSet(&t);
    action.SetMappings({"NAME=Г*", "QTY=>5"});
    action.SetActive(true);
    const QByteArray state = save(&action);
    ASSERT_FALSE(state.isEmpty());

    TDSFilterAction other;
    other.SetDataSet(&t);
    load(&other, state);
    EXPECT_EQ(other.Mappings(), (QStringList{"NAME=Г*", "QTY=>5"}));
    EXPECT_TRUE(other.Active());
    EXPECT_EQ(t.RecordCount(), 1);  // the filter is on
    ASSERT_TRUE(RWObjs().Read(&other, nullptr));
    EXPECT_FALSE(other.Active());

    // Conditions beyond what the stored text holds are left out whole, never cut.
    QStringList many;
    for (int i = 0; i < 12; ++i)
        many << QStringLiteral("NAME=Наименование номер %1*").arg(i);
    action.SetMappings(many);
    TDSFilterAction third;
    third.SetDataSet(&t);
    load(&third, save(&action));
    ASSERT_FALSE(third.Mappings().isEmpty());
    EXPECT_EQ(third.Mappings(), many.mid(0, third.Mappings().size()));
    EXPECT_LT(third.Mappings().size(), many.size());
}

TEST_F(StoreDataState, AListComboSelectsItsKeyOnlyWhenTheListHoldsIt)
{
    TDBListCombo box;
    box.SetListDataSet(&t);
    box.SetKeyField("ID");
    box.SetKeyNameField("NAME");
    box.Open();
    box.SetKeyValue(2);
    const QByteArray state = save(&box);
    ASSERT_FALSE(state.isEmpty());

    TDBListCombo other;
    other.SetListDataSet(&t);
    other.SetKeyField("ID");
    other.SetKeyNameField("NAME");
    other.Open();
    load(&other, state);
    EXPECT_EQ(other.GetKeyAsInt(), 2);
    EXPECT_EQ(other.currentText(), "Гайка");

    t.Locate("ID", 2);
    t.Delete();
    TDBListCombo shorter;
    shorter.SetListDataSet(&t);
    shorter.SetKeyField("ID");
    shorter.SetKeyNameField("NAME");
    shorter.Open();
    shorter.SetKeyValue(1);
    load(&shorter, state);
    EXPECT_EQ(shorter.GetKeyAsInt(), 1);  // the stored key is gone from the list
}

}  // namespace
