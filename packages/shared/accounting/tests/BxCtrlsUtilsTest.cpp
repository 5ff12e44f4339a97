// The helpers of accounting forms on a shown grid, a list box and an in-memory tree: row selection, keys chosen
// without change events, walks that keep the position and the filter, deleting a subtree, and the edit texts.
#include "BxCtrlsUtils.h"
#include "DBGrids.h"
#include "DBListCombo.h"
#include "DataTestUtil.h"
#include "Format.h"
#include "MemData.h"

#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class BxCtrlsUtils : public ::testing::Test {
protected:
    void SetUp() override
    {
        t.FieldDefs().Add("ID", ftInteger);
        t.FieldDefs().Add("PARENT_ID", ftInteger);
        t.FieldDefs().Add("NAME", ftString, 20);
        t.CreateDataSet();
        // 1 ─ 2 ─ 4, 1 ─ 3, and 5 apart.
        for (auto [id, parent, name] : {std::tuple{1, 0, "Корень"}, {2, 1, "Ветвь"}, {3, 1, "Лист"},
                                        {4, 2, "Лист 2"}, {5, 0, "Отдельно"}})
            t.AppendRecord({id, parent, QString::fromUtf8(name)});
        t.First();
    }
    QList<int> ids()
    {
        QList<int> result;
        Data_LookAll(&t, [&](TDataSet* ds) { result << ds->FieldByName("ID")->AsInteger(); }, false, true);
        return result;
    }
    TMemTable t;
};

TEST_F(BxCtrlsUtils, GridSelectionFollowsToggleSelectAndTheMatchField)
{
    TDataSource source;
    source.SetDataSet(&t);
    TDBGrid grid;
    TDBGridOptions options = grid.Options();
    grid.SetOptions(options.Include(dgMultiSelect));
    grid.SetDataSource(&source);
    grid.resize(360, 200);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    // The user moves to the third row; the walks keep it.
    t.Locate("ID", 3);
    auto selectedIds = [&] {
        QList<int> result;
        Data_LookAll(&t, [&](TDataSet* ds) {
            if (grid.SelectedRows()->CurrentRowSelected())
                result << ds->FieldByName("ID")->AsInteger();
        }, false, true);
        return result;
    };
    Grid_ChangeSelect(&grid, false, true, QStringLiteral("PARENT_ID"), 1, true, QStringLiteral("ID"));
    EXPECT_EQ(selectedIds(), (QList<int>{2, 3}));
    EXPECT_EQ(t.FieldByName("ID")->AsInteger(), 3);
    Grid_RevSelect(&grid, true, QStringLiteral("ID"));
    EXPECT_EQ(selectedIds(), (QList<int>{1, 4, 5}));
    Grid_ChangeSelect(&grid, true, false, QString(), Variant(), false, QString());
    EXPECT_EQ(selectedIds(), QList<int>{});

    Grid_ChangeSelect(&grid, false, true, QStringLiteral("NO_SUCH"), 1, true, QStringLiteral("ID"));
    EXPECT_EQ(selectedIds(), (QList<int>{1, 2, 3, 4, 5})) << "a missing match field matches every row";
    QDir().mkpath(QStringLiteral(FX_SCREENSHOT_DIR));
    grid.grab().save(QStringLiteral(FX_SCREENSHOT_DIR "/bx_grid_select.png"));
}

TEST_F(BxCtrlsUtils, WalksKeepThePositionAndTheFilter)
{
    t.Locate("ID", 4);
    t.SetFilter(QStringLiteral("PARENT_ID = 1"));
    t.SetFiltered(true);
    QList<int> seen;
    Data_LookAll(&t, [&](TDataSet* ds) { seen << ds->FieldByName("ID")->AsInteger(); }, true, false);
    EXPECT_EQ(seen, (QList<int>{1, 2, 3, 4, 5})) << "all records, filtered out ones too";
    EXPECT_TRUE(t.Filtered());
    EXPECT_EQ(t.Filter(), QStringLiteral("PARENT_ID = 1"));
    seen.clear();
    Data_LookAll(&t, [&](TDataSet* ds) { seen << ds->FieldByName("ID")->AsInteger(); }, false, false);
    EXPECT_EQ(seen, (QList<int>{2, 3}));
    // The forms with a value and without arguments walk the same rows.
    Variant sum = 0;
    Data_LookAll(&t, std::function<void(TDataSet*, Variant&)>([](TDataSet* ds, Variant& v) {
        v = v.ToInt() + ds->FieldByName("ID")->AsInteger();
    }), sum, false, false);
    EXPECT_EQ(sum.ToInt(), 5);
    int calls = 0;
    Data_LookAll(&t, std::function<void(TDataSet*, const Variant&)>([&](TDataSet*, const Variant& v) {
        calls += v.ToInt();
    }), Variant(10), true, false);
    EXPECT_EQ(calls, 50);
    Data_LookAll(&t, std::function<void()>([&] { ++calls; }), false, false);
    EXPECT_EQ(calls, 52);
    t.SetFiltered(false);

    t.Locate("ID", 2);
    Data_DeleteTree(&t);
    EXPECT_EQ(ids(), (QList<int>{1, 3, 5}));

    t.Locate("ID", 5);
    t.Edit();
    Data_CopyVariant(&t, {Variant(9), Variant(7), Variant(QStringLiteral("Новое"))}, QStringLiteral("PARENT_ID;NAME"));
    t.Post();
    EXPECT_EQ(t.FieldByName("ID")->AsInteger(), 5);
    EXPECT_EQ(t.FieldByName("PARENT_ID")->AsInteger(), 7);
    EXPECT_EQ(t.FieldByName("NAME")->AsString(), QStringLiteral("Новое"));
}

TEST_F(BxCtrlsUtils, ComboKeysWithoutChangeEventsAndEditTexts)
{
    TDBListCombo box;
    box.SetListDataSet(&t);
    int changes = 0;
    box.OnChanged = [&](QObject*) { ++changes; };
    DoActivateCombo(&box);
    EXPECT_TRUE(box.Active());
    SetComboKeyValue(&box, 3, true, 1);
    EXPECT_EQ(box.GetKeyAsInt(), 3);
    SetComboKeyValue(&box, 99, true, 5);
    EXPECT_EQ(box.GetKeyAsInt(), 5) << "a key the list lacks falls back to the default";
    SetComboKeyValue(&box, 2, false, 5);
    EXPECT_EQ(box.GetKeyAsInt(), 5) << "without force a box showing the default keeps it";
    SetComboKeyValue(&box, 2, false, 1);
    EXPECT_EQ(box.GetKeyAsInt(), 2);
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(bool(box.OnChanged));

    QLineEdit edit;
    const TFormatSettings saved = FormatSettings;
    FormatSettings.ShortDateFormat = QStringLiteral("dd.mm.yyyy");
    FormatSettings.DateSeparator = u'.';
    SetRangeText(&edit, EncodeDate(2024, 1, 1), EncodeDate(2024, 1, 31));
    FormatSettings = saved;
    EXPECT_EQ(edit.text(), QStringLiteral("C 01.01.2024 по 31.01.2024"));
    EXPECT_EQ(edit.text().at(0), u'C');  // Latin

    IPtr<IDataBase> db = ConnectNewTestDatabase(QStringLiteral("NQ"), QStringLiteral("bxctrlsutils.fdb"));
    db->ExecSQL(QStringLiteral("insert into BXACNTS (ID, PARENT_ID, PLAN_ID, TYPE_ID, NAME) values (5, 2, 2, 1, 'Касса')"),
                nullptr);
    int acnt = 5;
    SetAcntText(db.get(), &edit, acnt);
    EXPECT_EQ(edit.text(), QStringLiteral("Счет Касса"));
    acnt = 6;
    SetAcntText(db.get(), &edit, acnt);
    EXPECT_EQ(acnt, -1);
    EXPECT_EQ(edit.text(), QString());
}

}  // namespace

#include "AppIntf.h"
#include "DBFilter.h"

namespace {

// Keeps the filter action's settings the way a storage keeps a component's published state.
class TStandInStg : public Implements<TInterfacedObject, IPersistStg> {
public:
    bool active = false;
    QStringList mappings;
    void OpenStg(const QString&, IPtr<IPersistStg>& stg) override { stg = this; }
    bool ReadValue(const QString&, Variant&) override { return false; }
    bool ReadOleValue(const QString&, OleVariant&) override { return false; }
    bool WriteValue(const QString&, const Variant&) override { return false; }
    bool LoadComponent(QObject* component, const QString&) override
    {
        auto* action = qobject_cast<TDSFilterAction*>(component);
        action->SetMappings(mappings);
        action->SetActive(active);
        return true;
    }
    bool SaveComponent(QObject* component, const QString&) override
    {
        auto* action = qobject_cast<TDSFilterAction*>(component);
        active = action->Active();
        mappings = action->Mappings();
        return true;
    }
    void LoadObject(TObject*) override {}
    void SaveObject(TObject*) override {}
};

TEST_F(BxCtrlsUtils, FilterTextsAndStoredFilterSettings)
{
    t.FieldByName("NAME")->SetDisplayLabel(QStringLiteral("Наименование"));
    TDSFilterAction action;
    action.SetDataSet(&t);
    action.SetMappings({QStringLiteral("name=Лист"), QStringLiteral("NOPE=1"), QStringLiteral("PARENT_ID=1")});
    EXPECT_EQ(FilterAction_GetMappingStr(&action, nullptr), QString()) << "an inactive filter has no text";
    action.SetActive(true);
    EXPECT_EQ(FilterAction_GetMappingStr(&action, nullptr), QStringLiteral("Наименование: Лист;PARENT_ID: 1;"));

    IPtr<TStandInStg> stg = make_intf<TStandInStg, TStandInStg>();
    PutFilterParams(stg.get(), &action);
    EXPECT_TRUE(stg->active);
    TDSFilterAction loaded;
    GetFilterParams(stg.get(), &t, &loaded, false);
    EXPECT_FALSE(loaded.Active());
    EXPECT_EQ(loaded.DataSet(), &t);
    EXPECT_EQ(loaded.Mappings(), action.Mappings());
    action.SetActive(false);

    action.SetMappings({QStringLiteral("NAME=") + QString(300, u'x')});
    action.SetActive(true);
    EXPECT_EQ(FilterAction_GetMappingStr(&action, nullptr).size(), 250);
    action.SetActive(false);
}

}  // namespace
