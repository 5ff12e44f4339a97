#include "FxDBExtCtrls.h"
#include "DataObjs.h"
#include "DataTestUtil.h"
#include "Forms.h"
#include "MemData.h"
#include "TestUtil.h"
#include "fxDBGrid.h"
#include "fxDBGridCur.h"
#include "fxDataCtrls.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {
// The test data object "tobj": inserting hands out identity 77 unless told to cancel; modifying keeps the identity
// or drops it when told to.
bool cancelNext = false;
bool dropOnModify = false;
QStringList runs;

const char* const Actions = R"(<actions>
  <action code="tobj.insert"><exec type="default"/></action>
  <action code="tobj.modify"><exec type="default"/></action>
</actions>)";

class DataButton : public ::testing::Test {
protected:
    void SetUp() override
    {
        cancelNext = dropOnModify = false;
        runs.clear();
        RegisterDataHandlerProc(QStringLiteral("tobj.insert"), [](IUnknown*, IfxDataParams* p) {
            runs << QStringLiteral("insert reset=%1").arg(VarToStr(p->get_ByName(u"reset"_qs)));
            if (cancelNext)
                return false;
            p->set_ByName(QStringLiteral("ID"), 77);
            return true;
        });
        RegisterDataHandlerProc(QStringLiteral("tobj.modify"), [](IUnknown*, IfxDataParams* p) {
            runs << QStringLiteral("modify %1").arg(VarToStr(p->get_ByName(u"ID"_qs)));
            if (dropOnModify)
                p->set_ByName(QStringLiteral("ID"), 0);
            return true;
        });
        t.FieldDefs().Add("ID", ftInteger);
        t.FieldDefs().Add("FACE_ID", ftInteger);
        t.FieldDefs().Add("NOTE", ftString, 20);
        t.CreateDataSet();
        t.AppendRecord({1, Null, Null});
        t.First();
        source.SetDataSet(&t);
        button = new TfxDataButton(&form);
        button->SetCaption("Контрагент");
        button->DataObject()->Code = "tobj";
        button->SetDataField("FACE_ID");
        button->SetDataSource(&source);
        button->setGeometry(10, 10, 140, 26);
        form.resize(200, 60);
        form.show();
        FHandleExceptionProc = [this](const std::exception& e) { shown << QString::fromUtf8(e.what()); };
    }
    void TearDown() override { FHandleExceptionProc = nullptr; }

    TestAppDataScope appData{{.actions = QString::fromUtf8(Actions)}};
    QWidget form;
    TMemTable t;
    TDataSource source;
    TfxDataButton* button;
    QStringList shown;
};
}  // namespace

TEST_F(DataButton, NullKeyInsertsAndCancelLeavesTheField)
{
    cancelNext = true;
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(runs, QStringList{"insert reset=1"});
    EXPECT_TRUE(t.FieldByName("FACE_ID")->IsNull());
    EXPECT_FALSE(button->LastResult());
    cancelNext = false;
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(t.FieldByName("FACE_ID")->AsInteger(), 77);
    // With an identity the object is modified; an identity below 1 coming back clears the field.
    dropOnModify = true;
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(runs.last(), "modify 77");
    EXPECT_TRUE(t.FieldByName("FACE_ID")->IsNull());
    EXPECT_TRUE(shown.isEmpty()) << shown.join("\n").toStdString();
}

TEST_F(DataButton, CheckedStateFollowsTheWatchedFields)
{
    button->SetCheckBox(true);
    EXPECT_FALSE(button->GetChecked());
    t.Edit();
    t.FieldByName("FACE_ID")->SetAsInteger(5);
    EXPECT_TRUE(button->GetChecked());
    t.FieldByName("FACE_ID")->Clear();
    EXPECT_FALSE(button->GetChecked());
    // The listed fields, a missing one skipped.
    button->SetCheckDataFields("MISSING;NOTE");
    t.FieldByName("NOTE")->SetAsString("x");
    EXPECT_TRUE(button->GetChecked());
    t.Cancel();
    EXPECT_FALSE(button->GetChecked());
}

TEST_F(DataButton, ErrorsOfTheObjectLink)
{
    TfxDataObjectLink link;
    EXPECT_EQ(messageOf([&] { link.Edit(&t, "FACE_ID"); }), "TfxDataObjectLink: Код объекта данных неопределен");
    link.Code = "tobj";
    EXPECT_EQ(messageOf([&] { link.Edit(nullptr, "FACE_ID"); }), "TfxDataObjectLink: DataSet = nil");
    EXPECT_FALSE(link.IsPropStored("KeyName"));
    link.KeyName = "face";
    EXPECT_TRUE(link.IsPropStored("KeyName"));
}

TEST(GridCursor, ReadsTheGridsColumnsAndRows)
{
    TMemTable t;
    t.FieldDefs().Add("ID", ftInteger);
    t.FieldDefs().Add("NAME", ftString, 20);
    t.CreateDataSet();
    t.AppendRecord({1, "один"});
    t.AppendRecord({2, "два"});
    TDataSource source(&t);
    TfxDBGrid grid(nullptr);
    IPtr<IfxDataCursor> cursor;
    GetDBGridCurIntf(&grid, cursor);
    EXPECT_TRUE(cursor->IsEmpty());
    EXPECT_TRUE(cursor->Eof());
    EXPECT_TRUE(cursor->GetValues("ID").IsEmpty());
    grid.SetDataSource(&source);
    GetDBGridCurIntf(&grid, cursor);
    ASSERT_EQ(cursor->get_FieldCount(), 2);
    EXPECT_EQ(cursor->get_FieldName(1), "NAME");
    cursor->First();
    QStringList rows;
    for (; !cursor->Eof(); cursor->Next())
        rows << cursor->get_FieldText(0) + "=" + VarToStr(cursor->get_FieldValue(1));
    EXPECT_EQ(rows, (QStringList{"1=один", "2=два"}));
    IPtr<IfxDataCursor> byName = make_intf<TfxDBGridDataCursor, IfxDataCursor>(&grid, QString("name;Nope"));
    EXPECT_EQ(byName->get_FieldCount(), 1);
    EXPECT_EQ(byName->get_FieldLabel(0), "NAME");
}

TEST(DBActions, AssignFromAnotherItemTakesTheCaptionOnly)
{
    QObject owner;
    TfxDBActions actions(&owner);
    TfxDBActionItem* a = actions.Add();
    a->Caption = "Открыть";
    a->CODE = "open";
    TfxDBActionItem* b = actions.Add();
    b->CODE = "edit";
    actions.SetAction(1, a);
    EXPECT_EQ(actions.Action(1)->Caption, "Открыть");
    EXPECT_EQ(actions.Action(1)->CODE, "edit");
}
