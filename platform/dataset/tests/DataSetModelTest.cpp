#include "DataSetModel.h"
#include "DBClient.h"

#include <QTableView>
#include <gtest/gtest.h>

namespace {

class Model : public ::testing::Test {
protected:
    void SetUp() override
    {
        t.FieldDefs().Add("ID", ftInteger);
        t.FieldDefs().Add("NAME", ftString, 20);
        t.FieldDefs().Add("PRICE", ftFloat);
        t.CreateDataSet();
        t.AppendRecord({1, "Хлеб", 25.5});
        t.AppendRecord({2, "Молоко", 60.0});
        t.AppendRecord({3, "Сыр", 480.0});
        t.FieldByName("ID")->Visible = false;
        t.FieldByName("PRICE")->SetDisplayLabel("Цена");
        t.FieldByName("PRICE")->DisplayFormat = "0.00";
        source.SetDataSet(&t);
        model.SetDataSource(&source);
    }
    TMemTable t;
    TDataSource source;
    TDataSetModel model;
};

TEST_F(Model, ShowsVisibleFieldsWithDisplayTextAndLabels)
{
    ASSERT_EQ(model.rowCount(), 3);
    ASSERT_EQ(model.columnCount(), 2);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "Цена");
    EXPECT_EQ(model.data(model.index(1, 0)).toString(), "Молоко");
    EXPECT_EQ(model.data(model.index(2, 1)).toString(), "480,00");
    EXPECT_EQ(model.data(model.index(2, 1), Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
    EXPECT_EQ(t.RecNo(), 3) << "reading rows does not move the cursor";
}

TEST_F(Model, FollowsTheDataSet)
{
    int resets = 0, changes = 0;
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++resets; });
    QObject::connect(&model, &QAbstractItemModel::dataChanged, [&] { ++changes; });
    t.AppendRecord({4, "Чай", 1.0});
    EXPECT_EQ(model.rowCount(), 4);
    t.First();
    t.Edit();
    t.FieldByName("NAME")->SetValue("Батон");
    EXPECT_GT(changes, 0);
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), "Батон") << "the pending edit shows";
    t.Post();
    t.SetFilter("PRICE > 50");
    t.SetFiltered(true);
    EXPECT_EQ(model.rowCount(), 2);
    t.Close();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_GT(resets, 2);
}

TEST_F(Model, AnInsertedRecordHasItsOwnRow)
{
    t.First();
    t.Next();
    t.Insert();
    t.FieldByName("NAME")->SetValue("Новый");
    ASSERT_EQ(model.rowCount(), 4);
    std::vector<QString> names;
    for (int r = 0; r < 4; ++r)
        names.push_back(model.data(model.index(r, 0)).toString());
    EXPECT_EQ(names, (std::vector<QString>{"Хлеб", "Новый", "Молоко", "Сыр"}));
    t.Cancel();
    EXPECT_EQ(model.rowCount(), 3);
}

TEST_F(Model, EditsGoThroughTheFields)
{
    EXPECT_TRUE(model.setData(model.index(0, 1), "30,5"));
    t.First();
    EXPECT_EQ(t.FieldByName("PRICE")->AsFloat(), 30.5);
    EXPECT_FALSE(model.setData(model.index(1, 1), "много"));
    EXPECT_EQ(model.LastError(), "'много' is not a valid floating point value for field 'Цена'");
    EXPECT_EQ(t.FieldByName("PRICE")->AsFloat(), 60.0);
    t.Cancel();
    t.FieldByName("NAME")->ReadOnly = true;
    EXPECT_FALSE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_TRUE(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);
}

TEST_F(Model, SortingOrdersTheDataSet)
{
    model.sort(1, Qt::DescendingOrder);
    EXPECT_EQ(t.IndexFieldNames(), "PRICE:D");
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), "Сыр");
}

TEST_F(Model, AViewShowsTheRowsOffscreen)
{
    QTableView view;
    view.setModel(&model);
    view.resize(400, 200);
    view.show();
    EXPECT_EQ(view.model()->rowCount(), 3);
    view.setCurrentIndex(model.index(1, 0));
    EXPECT_EQ(view.currentIndex().data().toString(), "Молоко");
}

// Rows that come in packets: the view asks for the next one as it reaches the end.
struct CountingProvider : TDataProvider {
    struct Cursor : TRowCursor {
        int next = 0;
        void GetFieldDefs(TFieldDefs& defs) override { defs.Add("N", ftInteger); }
        bool Fetch(std::vector<Variant>& row) override
        {
            if (next >= 25)
                return false;
            row = {next++};
            return true;
        }
    };
    std::unique_ptr<TRowCursor> Open(const QString&, const TParams&) override { return std::make_unique<Cursor>(); }
    void ApplyRecord(TUpdateKind, TClientDataSet&) override {}
};

TEST(ModelFetch, FetchesPacketsOnDemand)
{
    TClientDataSet cds;
    cds.Provider = std::make_shared<CountingProvider>();
    cds.PacketRecords = 10;
    cds.Open();
    TDataSource source(&cds);
    TDataSetModel model;
    model.SetDataSource(&source);
    int resets = 0, inserted = 0;
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++resets; });
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&](const QModelIndex&, int first, int last) {
        inserted += last - first + 1;
    });
    EXPECT_EQ(model.rowCount(), 10);
    ASSERT_TRUE(model.canFetchMore(QModelIndex()));
    model.fetchMore(QModelIndex());
    EXPECT_EQ(model.rowCount(), 20);
    model.fetchMore(QModelIndex());
    EXPECT_EQ(model.rowCount(), 25);
    EXPECT_FALSE(model.canFetchMore(QModelIndex()));
    EXPECT_EQ(inserted, 15);
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(model.data(model.index(24, 0)).toString(), "24");
}

}  // namespace
