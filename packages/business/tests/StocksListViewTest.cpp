// The warehouse picker offscreen: groups and warehouses with their pictures, a double click opening a group and
// leaving it, keys, and the query-filled list view's columns.
#include "GoodsGroupsTestUtil.h"
#include "StckCtrl.h"

#include <QDir>
#include <QTest>

using namespace goodstest;

namespace {

class StocksListView : public GoodsGroupsTest {
protected:
    void SetUp() override
    {
        GoodsGroupsTest::SetUp();
        RunSQL(db_.get(), u"delete from STOCKSATTACH"_qs);
        for (const char* sql : {"insert into STOCKS (ID, TYPE_ID, NAME) values (7, 0, 'Группа Север')",
                                "insert into STOCKS (ID, TYPE_ID, NAME) values (8, 0, 'Группа Юг')",
                                "insert into STOCKS (ID, TYPE_ID, NAME) values (11, 1, 'Архангельск')",
                                "insert into STOCKS (ID, TYPE_ID, NAME) values (12, 1, 'Мурманск')",
                                "insert into STOCKS (ID, TYPE_ID, NAME) values (13, 1, 'Сочи')",
                                "insert into STOCKSATTACH (ID, PARENT_ID) values (11, 7)",
                                "insert into STOCKSATTACH (ID, PARENT_ID) values (12, 7)",
                                "insert into STOCKSATTACH (ID, PARENT_ID) values (13, 8)"})
            RunSQL(db_.get(), QString::fromUtf8(sql));
    }
    static QStringList Rows(TCustomDBListView* view)
    {
        QStringList rows;
        for (int i = 0; i < view->topLevelItemCount(); ++i) {
            TDBListItem* item = view->DBItem(i);
            rows << u"%1:%2:%3"_qs.arg(VarToStr(item->Key), item->Caption()).arg(item->ImageIndex);
        }
        return rows;
    }
    void DoubleClick(TStocksListView* view, int row)
    {
        const QRect rect = view->visualItemRect(view->topLevelItem(row));
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    }
};

TEST_F(StocksListView, DoubleClickOpensAGroupAndLeavesIt)
{
    TStocksListView view;
    view.resize(320, 200);
    view.SetListField(u"NAME"_qs);
    view.SetDataBaseName(db_->get_Name());
    view.SetActive(true);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    EXPECT_EQ(Rows(&view), (QStringList{u"7:Группа Север:1"_qs, u"8:Группа Юг:1"_qs, u"11:Архангельск:0"_qs,
                                        u"12:Мурманск:0"_qs, u"13:Сочи:0"_qs}));
    QDir().mkpath(FX_SCREENSHOT_DIR);
    view.grab().save(QStringLiteral(FX_SCREENSHOT_DIR "/stocks_listview_all.png"));

    DoubleClick(&view, 0);
    EXPECT_EQ(view.Root_ID(), 7);
    EXPECT_EQ(Rows(&view), (QStringList{u"7:Группа Север:2"_qs, u"11:Архангельск:0"_qs, u"12:Мурманск:0"_qs}));
    view.grab().save(QStringLiteral(FX_SCREENSHOT_DIR "/stocks_listview_group.png"));

    DoubleClick(&view, 1);  // a warehouse: nothing happens
    EXPECT_EQ(view.Root_ID(), 7);
    DoubleClick(&view, 0);
    EXPECT_EQ(view.Root_ID(), -1);
    EXPECT_EQ(view.topLevelItemCount(), 5);
}

TEST_F(StocksListView, KeysAndColumns)
{
    TCustomDBListView view;
    view.SetSQL(u"select ID, NAME, PARENT_ID from STOCKS where TYPE_ID > :T order by ID"_qs);
    view.SetNullValueText(u"—"_qs);
    view.SetDataBaseName(db_->get_Name());
    EXPECT_EQ(view.topLevelItemCount(), 0);  // inactive: nothing loaded
    int loaded = 0;
    view.OnLoadItem = [&](QObject*, IQuery*, TDBListItem*) { ++loaded; };
    view.SetActive(true);
    // The parameter :T is Null: no rows; a filled one through the init step is the picker's business.
    EXPECT_EQ(view.topLevelItemCount(), 0);
    view.SetSQL(u"select ID, NAME, PARENT_ID from STOCKS where TYPE_ID > 0 order by ID"_qs);
    ASSERT_EQ(view.topLevelItemCount(), 3);
    EXPECT_EQ(loaded, 3);
    EXPECT_EQ(view.headerItem()->text(1), u"NAME"_qs);
    EXPECT_EQ(view.DBItem(0)->SubItems(), (QStringList{u"Архангельск"_qs, u"—"_qs}));

    view.SetKeyValue(Variant(12));
    EXPECT_EQ(view.GetKeyValue().ToInt(), 12);
    EXPECT_EQ(view.FindKeyValueIndex(Variant(13)), 2);
    EXPECT_EQ(view.FindKeyValueIndex(Variant()), -1);
    EXPECT_THROW(view.SetKeyValue(Variant(99)), Exception);
    view.MoveFocused(0);
    EXPECT_EQ(view.DBItem(0)->Key.ToInt(), 12);
    EXPECT_EQ(view.GetKeyValue().ToInt(), 12);
    view.SetKeyValue(Variant());
    EXPECT_TRUE(view.GetKeyValue().IsEmpty());

    // An error of the load event removes the new item and passes on.
    view.OnLoadItem = [](QObject*, IQuery*, TDBListItem* item) {
        if (item->Key.ToInt() == 12)
            DIE(u"load failed"_qs);
    };
    EXPECT_THROW(view.Rebuild(), Exception);
    EXPECT_EQ(view.topLevelItemCount(), 1);
    view.SetActive(false);
    EXPECT_EQ(view.topLevelItemCount(), 0);
}

}  // namespace
