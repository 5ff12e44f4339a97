// The accounting list boxes over a real database: the "all" item, the conditions of the chosen key, the extra item
// of a bound key that the list lacks and the organisations of a chosen plan; driven by key presses.
#include "BxControls.h"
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
