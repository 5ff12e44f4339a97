// The grid widget over a described data source and a real database: the current key and the keys of marked rows.
#include "DataCtrls.h"
#include "SysDump.h"
#include "XUStdTypes.h"
#include "XUTestUtil.h"

#include <QApplication>
#include <QTest>

namespace {
SharedTestDatabase gridDB(QStringLiteral("XUG"), QStringLiteral("xugrid.fdb"), [](IDataBase* db) {
    db->ExecSQL(QStringLiteral("create table XU_ROWS (ID integer not null primary key, NAME varchar(20))"), nullptr);
    db->ExecSQL(QStringLiteral("execute block as declare i integer = 1; begin while (i <= 6) do begin "
                               "insert into XU_ROWS values (:i * 10, 'Строка ' || :i); i = i + 1; end end"),
                nullptr);
});
}  // namespace

TEST(XUGridTest, MarkedRowsGoToTheBagAndBack)
{
    IPtr<IDataBase> db = gridDB.Get();
    XULibScope lib{{{"*.xu.types.xml", {XUCatalogText("std.xu.types.xml")}},
                    {"*.xu.styles.xml", {XUCatalogText("std.xu.styles.xml")}}}};
    TForm form(nullptr);
    form.resize(360, 220);
    IPtr<IXItem> desc = ParseTestDoc(R"(<rcdata>
      <datasource name="ds" KeyFields="ID"><sql>select ID, NAME from XU_ROWS order by ID</sql></datasource>
      <layout name="lay" blockmode="rows"><grid name="g" datasource="ds" param_prefix="g."/></layout></rcdata>)");
    TXULayout* layout = GetXULayout(&form);
    layout->Load(desc.get(), false);
    auto* query = qobject_cast<TfxDataQuery*>(FindComponent(&form, "ds"));
    auto* grid = qobject_cast<TfxDataGrid*>(FindComponent(&form, "g"));
    ASSERT_NE(query, nullptr);
    ASSERT_NE(grid, nullptr);
    query->SetDatabaseName(db->get_Name());
    query->Open();
    form.show();
    QApplication::processEvents();

    // the user marks three rows
    for (int id : {20, 40, 50}) {
        query->Locate("ID", id);
        grid->SelectedRows()->SetCurrentRowSelected(true);
    }
    query->Locate("ID", 30);
    SaveScreenshot(&form, "xugrid_marked");
    IPtr<IDump> out = GetDumpIntf();
    layout->GetData(out.get());
    EXPECT_EQ(out->get_ByName("g.Value").ToInt(), 30);
    const Variant keys = out->get_ByName("g.Values");
    ASSERT_TRUE(keys.IsArray());
    ASSERT_EQ(keys.ArrayCount(), 3);
    EXPECT_EQ(keys.At(0).ToInt(), 20);
    EXPECT_EQ(keys.At(2).ToInt(), 50);
    EXPECT_EQ(query->FieldByName("ID")->AsInteger(), 50);  // left on the last marked row

    grid->SelectedRows()->Clear();
    IPtr<IDump> in = GetDumpIntf();
    in->set_ByName("g.Values", keys);
    in->set_ByName("g.Value", Variant(10));
    layout->SetData(in.get());
    EXPECT_EQ(grid->SelectedRows()->Count(), 3);
    EXPECT_EQ(query->FieldByName("ID")->AsInteger(), 10);
    query->Close();
}
