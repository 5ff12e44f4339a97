// The accounting list boxes over a real database: the "all" item, the conditions of the chosen key, the extra item
// of a bound key that the list lacks and the organisations of a chosen plan; driven by key presses.
#include "BxControls.h"
#include "DBClasses.h"
#include "DataTestUtil.h"
#include "MemData.h"
#include "SQLParams.h"

#include <QDir>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

class BxCombos : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        db = ConnectNewTestDatabase(QStringLiteral("NQ"), QStringLiteral("bxcombos.fdb"));
        for (const char* sql :
             {"create table DOCCLASSES (ID integer not null primary key, NAME varchar(60))",
              "insert into DOCCLASSES values (1, 'Накладная')", "insert into DOCCLASSES values (2, 'Счет')",
              "insert into BXACNTS (ID, PARENT_ID, TYPE_ID, NAME) values (1, 1, -1, 'root')",  // the root is no plan
              "insert into BXACNTS (ID, PARENT_ID, PLAN_ID, TYPE_ID, NAME, DISPLAYNAME) values (2, 1, 2, 0, 'b', 'Основной')",
              "insert into BXACNTS (ID, PARENT_ID, PLAN_ID, TYPE_ID, NAME, DISPLAYNAME) values (3, 1, 3, 0, 'a', 'Налоговый')",
              "insert into FACES (ID, NAME) values (7, 'ООО Альфа')", "insert into FACES (ID, NAME) values (8, 'ООО Бета')",
              "insert into BXSELFSPLANSATTACH (SELF_ID, PLAN_ID) values (7, 2)",
              "insert into BXSELFSPLANSATTACH (SELF_ID, PLAN_ID) values (8, 3)"})
            db->ExecSQL(QString::fromUtf8(sql), nullptr);
    }
    static void TearDownTestSuite() { db.reset(); }
    void SetUp() override
    {
        form.resize(320, 140);
        form.show();
    }
    static QStringList texts(const TDBListCombo* box)
    {
        QStringList result;
        for (int i = 0; i < box->count(); ++i)
            result << box->itemText(i);
        return result;
    }
    void shot(const QString& name)
    {
        QDir().mkpath(QStringLiteral(FX_SCREENSHOT_DIR));
        form.grab().save(QStringLiteral(FX_SCREENSHOT_DIR "/%1.png").arg(name));
    }
    static inline IPtr<IDataBase> db;
    QWidget form;
};

TEST_F(BxCombos, PlansWithTheAllItemAndTheConditionOfTheChosenPlan)
{
    auto* plans = new TBxPlanCombo(&form);
    plans->setGeometry(10, 10, 300, 24);
    plans->show();
    plans->SetKeyAll(true);
    plans->Open();
    EXPECT_EQ(texts(plans), (QStringList{QStringLiteral("По всем планам счетов"), QStringLiteral("Налоговый"),
                                         QStringLiteral("Основной")}));
    EXPECT_EQ(plans->GetKeyValues(0).ToInt(), -1);
    EXPECT_EQ(plans->GetKeyAsInt(), -1);
    EXPECT_EQ(plans->AcntMacro(QStringLiteral("A")), QString());
    plans->setFocus();
    QTest::keyClick(plans, Qt::Key_Down);
    EXPECT_EQ(plans->GetKeyAsInt(), 3);
    EXPECT_EQ(plans->AcntMacro(QStringLiteral("A")), QStringLiteral("AND A.PLAN_ID = 3"));

    auto* docs = new TDocClassesCombo(&form);
    docs->setGeometry(10, 40, 300, 24);
    docs->show();
    docs->SetKeyAll(true);
    docs->Open();
    EXPECT_EQ(texts(docs), (QStringList{QStringLiteral("Все документы"), QStringLiteral("Накладная"),
                                        QStringLiteral("Счет")}));
    docs->SetKeyValue(2);
    EXPECT_EQ(docs->DocMacro(QStringLiteral("D")), QStringLiteral("AND D.DOCIDEN = 2"));
    shot(QStringLiteral("bx_plan_combo"));
}

TEST_F(BxCombos, OrganisationsOfAPlanKeepABoundKeyAsAnExtraItem)
{
    TMemTable rows;
    rows.FieldDefs().Add("SELF_ID", ftInteger);
    rows.CreateDataSet();
    rows.AppendRecord({8});
    TDataSource source;
    source.SetDataSet(&rows);

    auto* selfs = new TBxSelfCombo(&form);
    selfs->setGeometry(10, 10, 300, 24);
    selfs->show();
    EXPECT_EQ(selfs->Plan_ID(), -1);
    selfs->SetKeyAll(true);
    selfs->SetDataSource(&source);
    selfs->SetDataField(QStringLiteral("SELF_ID"));
    selfs->Open();
    EXPECT_EQ(texts(selfs).size(), 3);
    EXPECT_EQ(selfs->currentText(), QStringLiteral("ООО Бета"));

    // Organisation 8 is not attached to plan 2, but the bound row still shows it.
    selfs->SetPlan_ID(2);
    EXPECT_EQ(texts(selfs), (QStringList{QStringLiteral("<По всем организациям>"), QStringLiteral("ООО Альфа"),
                                         QStringLiteral("ООО Бета")}));
    EXPECT_EQ(selfs->GetKeyAsInt(), 8);
    EXPECT_EQ(selfs->DocMacro(QStringLiteral("R")), QStringLiteral("AND R.SELF_ID = 8"));
    shot(QStringLiteral("bx_self_combo"));

    // Unbound: a key the plan's list lacks falls back to the "all" item.
    auto* free = new TBxSelfCombo(&form);
    free->setGeometry(10, 40, 300, 24);
    free->show();
    free->SetKeyAll(true);
    free->Open();
    free->SetKeyValue(8);
    free->SetPlan_ID(2);
    EXPECT_EQ(free->GetKeyAsInt(), -1);
    EXPECT_EQ(free->DocMacro(QStringLiteral("R")), QString());
}

}  // namespace

namespace {

struct PlanRow {
    int id;
    const char* name;
};

class TStandInPlan : public Implements<TInterfacedObject, IPlan> {
public:
    explicit TStandInPlan(PlanRow row) : row_(row) {}
    int get_ID() override { return row_.id; }
    QString get_Name() override { return QString::fromUtf8(row_.name); }
    void New(int, int) override {}
    void Open(int, bool, int) override {}

private:
    PlanRow row_;
};

// The plans of organisation 7 are plan 2 alone; every other organisation sees both plans.
class TStandInPlanList : public Implements<TInterfacedObject, IPlanList> {
public:
    static inline int Opened = 0;
    void OpenPlans(int self_ID) override
    {
        ++Opened;
        rows_ = self_ID == 7 ? QList<PlanRow>{{2, "Основной"}} : QList<PlanRow>{{2, "Основной"}, {3, "Налоговый"}};
        pos_ = 0;
    }
    bool IsEmpty() override { return rows_.isEmpty(); }
    bool Eof() override { return pos_ >= rows_.size(); }
    void First() override { pos_ = 0; }
    void Next() override { ++pos_; }
    int Count() override { return int(rows_.size()); }
    bool Find(const QString&, const Variant& values, bool) override
    {
        for (int i = 0; i < rows_.size(); ++i)
            if (rows_[i].id == values.ToInt()) {
                pos_ = i;
                return true;
            }
        return false;
    }
    IPtr<IPlan> get_Plan() override
    {
        return pos_ < rows_.size() ? make_intf<TStandInPlan, IPlan>(rows_[pos_]) : IPtr<IPlan>();
    }
    bool FindPlan(const QString& fields, const Variant& values, IPtr<IPlan>& plan, bool raise) override
    {
        plan = Find(fields, values, raise) ? get_Plan() : IPtr<IPlan>();
        return bool(plan);
    }

private:
    QList<PlanRow> rows_;
    int pos_ = 0;
};

TEST_F(BxCombos, PlansTabsFilterTheDataSetToTheActivePlan)
{
    DBSession()->RegisterIntf(IPlanList::IID, [](IDataBase*) {
        return IPtr<IUnknown>(make_intf<TStandInPlanList, IPlanList>());
    }, 0, 3);
    IPtr<IDataBase> keep = ConnectNewTestDatabase(QStringLiteral("BXTABS"), QStringLiteral("bxtabs.fdb"), true);

    TMemTable rows;
    rows.FieldDefs().Add("ID", ftInteger);
    rows.FieldDefs().Add("PLAN_ID", ftInteger);
    rows.CreateDataSet();
    for (auto [id, plan] : {std::pair{1, 2}, {2, 3}, {3, 3}, {4, 2}, {5, 3}})
        rows.AppendRecord({id, plan});
    int vetoed = 0;
    rows.SetOnFilterRecord([&](TDataSet* ds, bool& accept) {
        accept = ds->FieldByName("ID")->AsInteger() != 5;  // the form's own filter keeps working
        vetoed += accept ? 0 : 1;
    });

    auto* tabs = new TBxPlansTab(&form);
    tabs->setGeometry(10, 10, 300, 28);
    tabs->FilterFieldName = QStringLiteral("PLAN_ID");
    tabs->SetDataSet(&rows);
    rows.SetFiltered(true);
    int changes = 0;
    tabs->OnPlanChange = [&](QObject*) { ++changes; };
    tabs->SetAutoHide(true);
    tabs->Init(7, -1, false);
    EXPECT_EQ(tabs->Count(), 1);
    EXPECT_FALSE(tabs->isVisible()) << "a single plan hides the tabs";

    tabs->Init(-5, 3, false);
    EXPECT_EQ(tabs->Count(), 2);
    EXPECT_TRUE(tabs->isVisible());
    EXPECT_EQ(tabs->GetPlan_ID(), 3);
    EXPECT_EQ(tabs->GetPlan()->get_Name(), QStringLiteral("Налоговый"));
    auto visibleIds = [&] {
        QList<int> ids;
        for (rows.First(); !rows.Eof(); rows.Next())
            ids << rows.FieldByName("ID")->AsInteger();
        return ids;
    };
    EXPECT_EQ(visibleIds(), (QList<int>{2, 3}));
    EXPECT_GT(vetoed, 0);

    // The user clicks the first tab.
    changes = 0;
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
    EXPECT_EQ(tabs->GetPlan_ID(), 2);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(visibleIds(), (QList<int>{1, 4}));
    shot(QStringLiteral("bx_plans_tab"));

    // The same organisation without force only switches the plan.
    const int opened = TStandInPlanList::Opened;
    tabs->Init(0, 3, false);
    EXPECT_EQ(TStandInPlanList::Opened, opened);
    EXPECT_EQ(tabs->GetPlan_ID(), 3);
    rows.Locate("ID", 3);
    tabs->Rebuild();
    EXPECT_EQ(TStandInPlanList::Opened, opened + 1);
    EXPECT_EQ(tabs->GetPlan_ID(), 3);
    EXPECT_EQ(rows.FieldByName("ID")->AsInteger(), 3) << "the row is found again after the rebuild";
    EXPECT_EQ(tabs->IndexOfPlan_ID(9), -1);
    rows.SetFiltered(false);
    delete tabs;
}

}  // namespace
