#include "EditsTestDB.h"
#include "FxDBTV.h"
#include "FormResource.h"
#include "MemData.h"
#include "SysClasses.h"
#include "TestUtil.h"
#include "fxDBVTCtrls.h"

#include <QApplication>
#include <QDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {
void shot(QWidget* w, const QString& name)
{
    QDir().mkpath(QStringLiteral(FX_SCREENSHOT_DIR));
    w->grab().save(QStringLiteral(FX_SCREENSHOT_DIR "/%1.png").arg(name));
}

int KeyOf(TTreeNode* node) { return static_cast<TfxDBTreeNode*>(node)->Key.ToInt(); }

QList<int> ChildKeys(TTreeNode* node)
{
    QList<int> keys;
    for (int i = 0; i < node->Count(); ++i)
        keys << KeyOf(node->Item(i));
    return keys;
}

class TreeView : public ::testing::Test {
protected:
    void SetUp() override
    {
        EditsDB().Get();
        tree = new TfxDBTreeView(nullptr);
        tree->DatabaseName = "EDT";
        tree->TableName = "GRP";
        tree->resize(300, 400);
        tree->show();
    }
    void TearDown() override { delete tree; }
    TfxDBTreeView* tree;
};

class VirtualTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        EditsDB().Get();
        tree = new TfxDBVirtualTree(nullptr);
        tree->SetDatabaseName("EDT");
        tree->SQL = QStringList{"select g.ID, g.PARENT_ID, g.NAME, g.KIND from GRP g"};
        tree->resize(300, 400);
        tree->show();
    }
    void TearDown() override { delete tree; }
    int VisibleCount()
    {
        int n = 0;
        for (PVirtualNode v = tree->GetFirstVisible(); v; v = tree->GetNextVisible(v))
            ++n;
        return n;
    }
    TfxDBVirtualTree* tree;
};
}  // namespace

TEST_F(TreeView, LoadsOneLevelAheadAndFindsDeepKeys)
{
    tree->SetActive(true);
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    TTreeNode* one = static_cast<TTreeNode*>(tree->topLevelItem(0));
    EXPECT_EQ(ChildKeys(one), (QList<int>{11, 12}));
    EXPECT_EQ(one->Item(0)->Count(), 0);  // the level below is loaded when 1 expands
    EXPECT_EQ(tree->QueryCount(), 2);
    QTest::keyClick(tree, Qt::Key_Home);
    QTest::keyClick(tree, Qt::Key_Right);  // expands the selected top node
    EXPECT_TRUE(one->Expanded());
    EXPECT_EQ(ChildKeys(one->Item(0)), (QList<int>{111, 112}));
    EXPECT_EQ(ChildKeys(one->Item(1)), (QList<int>{121, 122}));
    // Three levels below anything loaded.
    TfxDBTreeNode* deep = tree->GetNodeByKey(22212);
    ASSERT_NE(deep, nullptr);
    EXPECT_EQ(deep->Text(), "Группа 22212");
    EXPECT_EQ(KeyOf(deep->Parent()), 2221);
    EXPECT_EQ(tree->GetNodeByKey(99999), nullptr);
    tree->SetKeyValue(12112);
    EXPECT_EQ(tree->GetKeyValue().ToInt(), 12112);
    shot(tree, "dbtrees_treeview");
}

TEST_F(TreeView, SqlTextsFilterAndRootValue)
{
    tree->Filter = "TBL.ID <> 12";
    EXPECT_EQ(tree->CreateSqlText(sqlBranchChildren, 5),
              "select\rTBL.ID,\rTBL.PARENT_ID,\rTBL.NAME\rfrom\rGRP TBL,\rGRP TBLPARENT\rwhere\r"
              "TBL.PARENT_ID=TBLPARENT.ID AND\rTBLPARENT.PARENT_ID = 5 AND\rTBL.ID <> 12");
    EXPECT_EQ(tree->CreateSqlText(sqlKey, Null), "select\rTBL.ID,\rTBL.PARENT_ID,\rTBL.NAME\rfrom\rGRP TBL\rwhere\r"
                                                 "TBL.ID IS NULL AND\rTBL.ID <> 12");
    tree->SetActive(true);
    EXPECT_EQ(ChildKeys(static_cast<TTreeNode*>(tree->topLevelItem(0))), QList<int>{11});
    // A visible root and its form-resource text.
    tree->SetActive(false);
    tree->Filter.clear();
    tree->SetRootValueProp("2");
    tree->RootVisible = true;
    EXPECT_TRUE(tree->IsPropStored("RootValueProp"));
    tree->SetActive(true);
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(KeyOf(static_cast<TTreeNode*>(tree->topLevelItem(0))), 2);
    tree->SetRootValueProp("null");
    EXPECT_TRUE(tree->RootValue.IsNull());
    EXPECT_FALSE(tree->IsPropStored("RootValueProp"));
}

TEST_F(TreeView, KeysReachTheSqlOnlyAsIntegers)
{
    tree->SetActive(true);
    for (const Variant& bad : {Variant("1 or 1=1"), Variant("1; delete from GRP"), Variant(1.5)}) {
        const QString message = messageOf([&] { tree->GetNodeByKey(bad); });
        EXPECT_TRUE(message.contains("не является целым числом")) << message.toStdString();
        EXPECT_TRUE(message.contains(VarToStr(bad))) << message.toStdString();
    }
    EXPECT_NE(tree->GetNodeByKey("111"), nullptr);  // a text of digits is an integer
}

TEST_F(TreeView, RebuildKeepsExpansionAndSelection)
{
    tree->SetCheckboxes(true);
    tree->SetActive(true);
    tree->ExpandKey(1);
    tree->ExpandKey(12);
    tree->SetKeyValue(121);
    tree->SetCheckState(tree->GetNodeByKey(11), chkFull);
    tree->Rebuild();
    EXPECT_TRUE(tree->GetNodeByKey(1)->Expanded());
    EXPECT_TRUE(tree->GetNodeByKey(12)->Expanded());
    EXPECT_FALSE(tree->GetNodeByKey(11)->Expanded());
    EXPECT_EQ(tree->GetKeyValue().ToInt(), 121);
    tree->SetCheckState(tree->GetNodeByKey(121), chkFull);
    tree->ExpandKey(11);
    shot(tree, "dbtrees_treeview_checks");
}

TEST_F(TreeView, CyclesEndAndLookupDataSetBuildsEverything)
{
    tree->TableName = "GRP_ODD";
    tree->SetActive(true);
    EXPECT_EQ(tree->GetNodeByKey(901), nullptr);  // 901 -> 902 -> 901: ends
    EXPECT_NE(tree->GetNodeByKey(5), nullptr);
    tree->SetActive(false);
    TMemTable t;
    t.FieldDefs().Add("ID", ftInteger);
    t.FieldDefs().Add("PARENT_ID", ftInteger);
    t.FieldDefs().Add("NAME", ftString, 20);
    t.CreateDataSet();
    // Ordered by the parent key; 30 and 31 form a cycle under nothing, 40 is its own parent.
    for (auto [id, parent, name] : {std::tuple{1, Variant(Null), "Верх"}, {2, Variant(1), "Два"},
                                   {3, Variant(1), "Три"}, {4, Variant(2), "Четыре"}, {30, Variant(31), "Ц1"},
                                   {31, Variant(30), "Ц2"}, {40, Variant(40), "Сам себе"}})
        t.AppendRecord({id, parent, QString::fromUtf8(name)});
    tree->SetLookupDataSet(&t);
    tree->SetActive(true);
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    TTreeNode* top = static_cast<TTreeNode*>(tree->topLevelItem(0));
    EXPECT_EQ(ChildKeys(top), (QList<int>{2, 3}));
    EXPECT_EQ(ChildKeys(top->Item(0)), QList<int>{4});
    EXPECT_EQ(tree->GetNodeByKey(30), nullptr);
    tree->SetActive(false);
    tree->RootValue = 40;  // a row that is its own parent loads once
    tree->SetActive(true);
    EXPECT_EQ(tree->topLevelItemCount(), 1);
}

TEST_F(VirtualTree, FullLoadBuildsTheWholeTree)
{
    tree->Open();
    EXPECT_EQ(tree->TotalCount(), 62);
    EXPECT_EQ(tree->RootNodeCount(), 2u);
    EXPECT_EQ(tree->Columns(), "ID;PARENT_ID;NAME;KIND");
    PVirtualNode deep = tree->GetNodeByKey(21212);
    ASSERT_NE(deep, nullptr);
    EXPECT_EQ(tree->NodeText(deep), "Группа 21212");
    const Variant pair = tree->NodeValue(deep, "NAME;ID");
    EXPECT_EQ(VarToStr(pair[0]), "Группа 21212");
    EXPECT_EQ(pair[1].ToInt(), 21212);
    EXPECT_EQ(tree->NodeParentKey(deep).ToInt(), 2121);
    EXPECT_EQ(messageOf([&] { tree->NodeValue(deep, "NOPE"); }), "DBVirtuaTree: Col \"NOPE\" not found");
    tree->SetNodeValue(deep, "KIND;NAME", VarArrayOf({9, "Новое"}));
    EXPECT_EQ(tree->NodeText(deep), "Новое");
    EXPECT_EQ(tree->NodeValue(deep, "KIND").ToInt(), 9);
    EXPECT_EQ(messageOf([&] { tree->SetKeyFields("ID"); }), "TfxDBVirtualTree is active");
}

TEST_F(VirtualTree, ChildrenBeforeParentsAndOrphans)
{
    tree->SQL = QStringList{"select o.ID, o.PARENT_ID, o.NAME from GRP_ODD o"};
    tree->Open();
    // 20 > 9 > 5 kept though 5 arrives before 9; 7 and 8 have no parent row; the cycle never reaches the top.
    EXPECT_EQ(tree->TotalCount(), 3);
    PVirtualNode leaf = tree->GetNodeByKey(5);
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(tree->NodeKey(leaf->Parent).ToInt(), 9);
    EXPECT_EQ(tree->GetNodeByKey(8), nullptr);
    // A SELECT without the parent column is a flat list, in query mode too.
    tree->Close();
    tree->QueryMode = true;
    tree->SQL = QStringList{"select o.ID, o.NAME from GRP_ODD o"};
    tree->Open();
    EXPECT_EQ(tree->RootNodeCount(), 7u);
    EXPECT_EQ(tree->TotalCount(), 7);
}

TEST_F(VirtualTree, QueryModeLoadsLevelsAndMissingBranches)
{
    tree->QueryMode = true;
    tree->Open();
    EXPECT_EQ(tree->TotalCount(), 6);  // two top nodes and their children
    EXPECT_EQ(tree->QueryCount(), 2);
    PVirtualNode one = tree->GetFirst();
    tree->SetExpanded(one, true);
    EXPECT_EQ(tree->TotalCount(), 10);
    EXPECT_EQ(tree->QueryCount(), 3);
    PVirtualNode deep = tree->GetNodeByKey(22121);
    ASSERT_NE(deep, nullptr);
    EXPECT_EQ(tree->NodeText(deep), "Группа 22121");
    EXPECT_EQ(tree->NodeParentKey(deep).ToInt(), 2212);
    EXPECT_TRUE(tree->GenerateSQL(4, 7).contains("join GRP gp on (gp.id=g.parent_id)")) << tree->GenerateSQL(4, 7).toStdString();
    EXPECT_TRUE(tree->GenerateSQL(2, "x' or '1'='1").contains("(g.id='x'' or ''1''=''1')")) << tree->GenerateSQL(2, "x' or '1'='1").toStdString();
    // Reopening keeps the expanded nodes and the focus.
    tree->SetKeyValue(22121);
    tree->Reopen();
    EXPECT_EQ(tree->KeyValue().ToInt(), 22121);
    EXPECT_TRUE(tree->Expanded(tree->GetNodeByKey(1)));
}

TEST_F(VirtualTree, QueryModeConfigurationErrors)
{
    tree->QueryMode = true;
    struct Case {
        const char* sql;
        const char* keys;
        const char* parents;
        const char* message;
    } const cases[] = {
        {"select g.ID, g.PARENT_ID, g.NAME from GRP g", "", "PARENT_ID", "DBVirtuaTree: KeyFields not assigned"},
        {"select ID, PARENT_ID, NAME from GRP", "ID", "PARENT_ID", "DBVirtuaTree: TableAlias not defined"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        tree->SQL = QStringList{c.sql};
        tree->SetKeyFields(c.keys);
        tree->SetParentKeyFields(c.parents);
        EXPECT_EQ(messageOf([&] { tree->Open(); }), c.message);
        EXPECT_FALSE(tree->Active());
        EXPECT_EQ(tree->TotalCount(), 0);
    }
}

TEST_F(VirtualTree, ChecksMarksAndFilterMode)
{
    tree->TreeOptionsBase()->SetMiscOptions(TVTMiscOptions(tree->TreeOptionsBase()->MiscOptions()).Include(toCheckSupport));
    tree->Open();
    IPtr<IfxIDList> ids;
    EXPECT_FALSE(tree->GetChecksIDs(ids, ""));
    EXPECT_EQ(ids->get_Count(), 0);
    IPtr<IfxIDList> wanted = GetIDListIntf();
    wanted->Add(11);
    wanted->Add(2);
    tree->SetChecksIDs(wanted.get(), "");
    EXPECT_TRUE(tree->GetChecksIDs(ids, "ID"));
    EXPECT_TRUE(ids->IsEqual(wanted.get(), false));
    tree->SetKeyFiltered2({1121, 21}, true);
    EXPECT_TRUE(tree->NodeFiltered(tree->GetNodeByKey(21)));
    tree->SetFilterMode(true);
    QList<int> shown;
    for (PVirtualNode v = tree->GetFirstVisible(); v; v = tree->GetNextVisible(v))
        shown << tree->NodeKey(v).ToInt();
    EXPECT_EQ(shown, (QList<int>{1, 11, 112, 1121, 2, 21}));
    shot(tree, "dbtrees_virtualtree_filter");
    tree->SetKeyFiltered(22, true);  // one node refiltered alone
    EXPECT_TRUE(tree->IsVisible(tree->GetNodeByKey(22)));
    tree->SetFilterMode(false);
    EXPECT_FALSE(tree->NodeFiltered(tree->GetNodeByKey(21)));
    tree->FullExpand();
    EXPECT_EQ(VisibleCount(), 62);
}

TEST(TreeViewResource, RootValueTravelsAsRootValueProp)
{
    TForm source;
    source.setObjectName("Form1");
    auto* tree = new TfxDBTreeView(&source);
    SetComponentName(tree, "tvGroups");
    tree->TableName = "GRP";
    const QString plain = WriteComponentRes(&source);
    EXPECT_FALSE(plain.contains("RootValueProp")) << plain.toStdString();
    tree->RootValue = 12;
    const QString text = WriteComponentRes(&source);
    EXPECT_TRUE(text.contains("RootValueProp = '12'")) << text.toStdString();
    TForm copy;
    ReadComponentRes(&copy, text);
    auto* read = copy.findChild<TfxDBTreeView*>("tvGroups");
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(VarToStr(read->RootValue), "12");
    EXPECT_EQ(read->TableName, "GRP");
}
