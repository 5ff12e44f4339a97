#include "ActionsTestDB.h"
#include "FormResource.h"
#include "Controls.h"
#include "Forms.h"
#include "FxClientQuery.h"
#include "ModeCtrl.h"

#include <gtest/gtest.h>

namespace {
const QString AllSQL = QStringLiteral("select ID, NAME, QTY from SORT_ROWS order by ID");
const QString EvenSQL = QStringLiteral("select ID, NAME from SORT_ROWS where mod(ID, 2) = 0 order by ID");
const QString GroupSQL = QStringLiteral("select GRP, count(*) CNT from SORT_ROWS group by GRP");

// A journal query with two modes: all rows (1) and even rows (2).
class Modes : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = SortRowsDB();
        q = new TfxClientQuery(&owner);
        q->SetDatabaseName(db->get_Name());
        q->SetSQLText(GroupSQL);
        mc = new TModeControl(&owner);
        mc->SetQuery(q);
        mc->AddMode(1, "Все", "ALL", AllSQL);
        mc->AddMode(2, "Чётные", "EVEN", EvenSQL);
        mc->OnBeforeOpen = [this](QObject*) { events << "before-open"; };
        mc->OnAfterOpen = [this](QObject*) { events << "after-open"; };
        mc->OnBeforeClose = [this](QObject*) { events << "before-close"; };
    }
    int id() const { return q->FieldByName("ID")->AsInteger(); }
    IPtr<IDataBase> db;
    QObject owner;
    TfxClientQuery* q;
    TModeControl* mc;
    QStringList events;
};

TEST_F(Modes, SettingTheModeOfAnInactiveControlOnlyStoresIt)
{
    EXPECT_EQ(mc->Mode_ID(), -1);
    mc->SetMode_ID(2);
    EXPECT_FALSE(q->Active());
    EXPECT_EQ(q->SQLText(), GroupSQL);
    mc->Open();
    EXPECT_EQ(q->SQLText().trimmed(), EvenSQL);
    EXPECT_EQ(ColumnTexts(q, "ID"), (QStringList{"2", "4", "6", "8"}));
    EXPECT_EQ(events, (QStringList{"before-open", "after-open"}));
    EXPECT_FALSE(q->ControlsDisabled());
    mc->Close();
    EXPECT_FALSE(q->Active());
    EXPECT_FALSE(q->ControlsDisabled());
}

TEST_F(Modes, SwitchingBackReturnsToTheRowOfThatMode)
{
    mc->KeyPosRestore = true;
    mc->SetMode_ID(1);
    mc->Open();
    q->Locate("ID", 3);
    mc->SetMode_ID(2);
    EXPECT_EQ(q->FieldCount(), 2);  // the fields are those of the new SQL
    q->Locate("ID", 6);
    mc->SetMode_ID(1);
    EXPECT_EQ(id(), 3);
    mc->SetMode_ID(2);
    EXPECT_EQ(id(), 6);
    mc->SetMode(1, 7);  // a key given with the switch wins
    EXPECT_EQ(id(), 7);
    EXPECT_FALSE(q->ControlsDisabled());
}

TEST_F(Modes, AModeThatKeepsTheQuerySQLKeepsItsFields)
{
    auto* grp = new TIntegerField();
    grp->FieldName = QStringLiteral("GRP");
    grp->SetDataSet(q);
    mc->AddMode(3, "Как есть", "#");
    mc->SetMode_ID(3);
    mc->Open();
    EXPECT_EQ(q->SQLText(), GroupSQL);
    EXPECT_EQ(ColumnTexts(q, "GRP"), (QStringList{"1", "2"}));
    mc->Close();
    EXPECT_EQ(q->FieldCount(), 1);
    EXPECT_EQ(q->FindField("GRP"), grp);
}

TEST_F(Modes, UnknownModesAreRefusedAndLeaveTheQueryClosed)
{
    mc->SetMode_ID(1);
    mc->Open();
    try {
        mc->SetMode_ID(5);
        FAIL();
    } catch (const EModeControl& e) {
        EXPECT_EQ(e.Message(), "Идентификатор режима \"5\" не найден");
    }
    EXPECT_FALSE(q->Active());
    EXPECT_FALSE(q->ControlsDisabled());
    EXPECT_THROW(mc->ModeByID(9), EModeControl);
    TMode named(mc);
    EXPECT_THROW(named.SQL(), EModeControl);
}

TEST_F(Modes, RenamingASharedSQLNameCopiesTheText)
{
    TMode* all = mc->ModeByID(1);
    TMode* twin = mc->AddMode(4, "Тоже все", "ALL");
    twin->SetSQLName("ALL2");
    EXPECT_EQ(twin->SQL().trimmed(), AllSQL);
    twin->SetSQL(EvenSQL);
    EXPECT_EQ(all->SQL().trimmed(), AllSQL);  // the other mode's SQL is untouched
    all->SetSQLName("EVERYTHING");  // nobody else uses the old name: the note is renamed
    EXPECT_EQ(mc->SQL().IndexOfNote("ALL"), -1);
    EXPECT_EQ(all->SQL().trimmed(), AllSQL);
}

TEST_F(Modes, TheMenuOffersEveryModeAndSwitchesOnAClick)
{
    TMenuItem menu;
    mc->SetMenuItem(&menu);
    EXPECT_EQ(menu.Count(), 0);
    EXPECT_FALSE(menu.Enabled());
    mc->SetMode_ID(1);
    mc->Open();
    ASSERT_EQ(menu.Count(), 2);
    EXPECT_TRUE(menu.Enabled());
    EXPECT_EQ(menu.Items(1)->Caption(), "Чётные");
    EXPECT_TRUE(menu.Items(0)->Checked());
    EXPECT_TRUE(menu.Items(1)->RadioItem());
    menu.Items(1)->Click();
    EXPECT_EQ(mc->Mode_ID(), 2);
    EXPECT_EQ(q->SQLText().trimmed(), EvenSQL);
    ASSERT_EQ(menu.Count(), 2);
    EXPECT_TRUE(menu.Items(1)->Checked());

    TMode* clicked = nullptr;
    mc->OnMenuItemClick = [&](QObject*, TMode* m) { clicked = m; };
    menu.Items(0)->Click();
    EXPECT_EQ(clicked, mc->ModeByID(1));
    EXPECT_EQ(mc->Mode_ID(), 2);  // the event decides instead
    mc->Close();
    EXPECT_EQ(menu.Count(), 0);
}

// The lines view (dependent) offers the modes the journal's current mode lists.
class DependentModes : public Modes {
protected:
    void SetUp() override
    {
        Modes::SetUp();
        lines = new TfxClientQuery(&owner);
        lines->SetDatabaseName(db->get_Name());
        dep = new TModeControl(&owner);
        dep->SetQuery(lines);
        dep->AddMode(10, "Названия", "NAMES", "select ID, NAME from SORT_ROWS order by NAME");
        dep->AddMode(11, "Количества", "QTYS", "select ID, QTY from SORT_ROWS order by QTY");
        dep->AddMode(12, "Группы", "GROUPS", GroupSQL);
        mc->SetItemMode(dep);
        mc->ModeByID(1)->SetItemModes("10;11;x;99");
        mc->ModeByID(1)->ItemMode_ID = 11;
        mc->ModeByID(2)->SetItemModes("12");
        mc->ModeByID(2)->ItemMode_ID = 12;
    }
    TfxClientQuery* lines;
    TModeControl* dep;
};

TEST_F(DependentModes, FollowTheMastersModeAndRefuseModesItDoesNotList)
{
    EXPECT_EQ(dep->Master(), mc);
    EXPECT_EQ(mc->ModeByID(1)->GetItemCount(), 2);
    mc->SetMode_ID(1);
    mc->Open();
    dep->Open();
    EXPECT_EQ(dep->Mode_ID(), 11);
    EXPECT_EQ(lines->FieldByName("QTY")->FieldName, "QTY");
    dep->SetMode_ID(10);
    EXPECT_EQ(mc->ModeByID(1)->ItemMode_ID, 10);
    try {
        dep->SetMode_ID(12);
        FAIL();
    } catch (const EModeControl& e) {
        EXPECT_EQ(e.Message(), "В перечне нет элементов с ID \"12\"");
    }
    mc->SetMode_ID(2);  // the dependent reopens with the mode the new master mode chose
    EXPECT_EQ(dep->Mode_ID(), 12);
    EXPECT_TRUE(lines->Active());
    EXPECT_NE(lines->FindField("CNT"), nullptr);

    TMenuItem menu;
    dep->SetMenuItem(&menu);
    ASSERT_EQ(menu.Count(), 1);
    EXPECT_EQ(menu.Items(0)->Caption(), "Группы");
    mc->Close();
    EXPECT_FALSE(lines->Active());
}

TEST(ModeResources, ModesAndItemsAreWrittenAndReadBack)
{
    TForm source;
    source.setObjectName("Journal");
    auto* master = new TModeControl(&source);
    SetComponentName(master, "mcDocs");
    auto* lines = new TModeControl(&source);
    SetComponentName(lines, "mcLines");
    master->SetItemMode(lines);
    lines->AddMode(10, "Строки", "LINES", "select 1 from RDB$DATABASE");
    TMode* all = master->AddMode(1, "Все", "ALL", "select * from DOCS");
    all->Tag = 7;
    all->SetItemModes("10");
    all->ItemMode_ID = 10;
    master->AddMode(2, "Открытые", "OPEN", "select * from DOCS where STATE = 0");
    const QString text = WriteComponentRes(&source);
    EXPECT_TRUE(text.contains("MODES = (")) << text.toStdString();
    EXPECT_TRUE(text.contains("ITEMS = (")) << text.toStdString();

    TForm copy;
    ReadComponentRes(&copy, text);
    auto* read = qobject_cast<TModeControl*>(FindComponent(&copy, "mcDocs"));
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->GetModeCount(), 2);
    TMode* readAll = read->ModeByID(1);
    EXPECT_EQ(readAll->Caption, "Все");
    EXPECT_EQ(readAll->Tag, 7);
    EXPECT_EQ(readAll->SQL().trimmed(), "select * from DOCS");
    EXPECT_EQ(readAll->ItemModes(), "10");
    EXPECT_EQ(readAll->ItemMode_ID, 10);
    ASSERT_EQ(readAll->GetItemCount(), 1);  // resolved after loading
    EXPECT_EQ(readAll->GetItem(0)->Caption, "Строки");
    EXPECT_EQ(read->ModeByID(2)->SQL().trimmed(), "select * from DOCS where STATE = 0");
    EXPECT_EQ(WriteComponentRes(&copy), text);

    TForm bad;
    EXPECT_THROW(ReadComponentRes(&bad, "object Journal: TForm\n object mc: TModeControl\n  MODES = (Mode 1 'x')\n "
                                        "end\nend\n"),
                 Exception);
}
}  // namespace
