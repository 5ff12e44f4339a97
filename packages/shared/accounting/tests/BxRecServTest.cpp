// Unit columns and business operations sent back to preparation over a real database.
#include "BxRecServ.h"
#include "DataTestUtil.h"
#include "ModalAnswer.h"
#include "SQLParams.h"
#include "SysClasses.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(BxUnits, FieldNames)
{
    EXPECT_EQ(BxUnit_GetFieldName(12), QStringLiteral("U12"));
    for (const char* name : {"u12", "USER", "U"})
        EXPECT_TRUE(IsBxUnitField(QString::fromLatin1(name))) << name;
    for (const char* name : {"", "ID", "SUMU"})
        EXPECT_FALSE(IsBxUnitField(QString::fromLatin1(name))) << name;
}

class BxRecs : public ::testing::Test {
protected:
    static void SetUpTestSuite() { db = ConnectNewTestDatabase(QStringLiteral("NQ"), QStringLiteral("bxrecs.fdb")); }
    static void TearDownTestSuite() { db.reset(); }
    void SetUp() override
    {
        for (const char* sql :
             {"delete from BXRECITEMSUMS", "delete from BXRECITEMS", "delete from BXRECS",
              "insert into BXRECS (ID, FLAGS, STATE) values (1, 1, 2)",   // carried out
              "insert into BXRECS (ID, FLAGS, STATE) values (2, 9, 0)",   // in preparation, bit 8 set
              "insert into BXRECS (ID, FLAGS, STATE) values (3, 0, 1)",
              "insert into BXRECITEMS (ID, REC_ID, STATE) values (10, 1, 2)",
              "insert into BXRECITEMS (ID, REC_ID, STATE) values (11, 3, 2)",
              "insert into BXRECITEMSUMS (ITEM_ID, UNIT_ID, REC_ID, STATE, VALUE_I) values (10, 1, 1, 2, 5)",
              "insert into BXRECITEMSUMS (ITEM_ID, UNIT_ID, REC_ID, STATE, VALUE_I) values (11, 1, 3, 2, 5)"})
            db->ExecSQL(QString::fromLatin1(sql), nullptr);
    }
    static QString row(int id)
    {
        IPtr<IDump> params = GetDumpIntf();
        params->set_ByName(QStringLiteral("ID"), id);
        IPtr<IDump> r;
        RunSelectSQL(db.get(),
                     QStringLiteral("select r.FLAGS, r.STATE, (select max(STATE) from BXRECITEMS where REC_ID = r.ID) as I, "
                                    "(select max(STATE) from BXRECITEMSUMS where REC_ID = r.ID) as S from BXRECS r where r.ID = :ID"),
                     params.get(), r, true);
        return QStringLiteral("%1/%2/%3/%4")
            .arg(VarToStr(r->get_ByName("FLAGS")), VarToStr(r->get_ByName("STATE")), VarToStr(r->get_ByName("I")),
                 VarToStr(r->get_ByName("S")));
    }
    static inline IPtr<IDataBase> db;
};

TEST_F(BxRecs, RecToPrepareResetsStatesAndKeepsTheHistoryBit)
{
    Rec_ToPrepare(db.get(), 1);
    EXPECT_EQ(row(1), QStringLiteral("13/0/0/0"));  // 1 | 4 | 8
    Rec_ToPrepare(db.get(), 2);
    EXPECT_EQ(row(2), QStringLiteral("5/0//"));  // (9 | 4) without 8
    EXPECT_EQ(row(3), QStringLiteral("0/1/2/2"));  // untouched
    EXPECT_FALSE(db->InTransaction());

    // Inside the caller's transaction nothing is committed by the routine: a rollback undoes it.
    db->StartTransaction(1);
    Rec_ToPrepare(db.get(), 3);
    EXPECT_TRUE(db->InTransaction());
    db->Rollback(1);
    EXPECT_EQ(row(3), QStringLiteral("0/1/2/2"));
}

TEST_F(BxRecs, RecsToPrepareWithProgressAndCancel)
{
    IPtr<IfxIDList> ids = GetIDListIntf();
    EXPECT_TRUE(Recs_ToPrepare(db.get(), ids.get()));
    ids->Add(1);
    ids->Add(3);
    EXPECT_TRUE(Recs_ToPrepare(db.get(), ids.get()));
    EXPECT_EQ(row(1), QStringLiteral("13/0/0/0"));
    EXPECT_EQ(row(3), QStringLiteral("12/0/0/0"));

    // A click on the cancel button asks; Yes stops before the next operation, with what was done kept.
    SetUp();
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QStringLiteral("BxProgress"))
                QTest::mouseClick(w->findChild<QPushButton*>(), Qt::LeftButton);
    });
    QString question;
    answerNext([](QWidget* w) { qobject_cast<QMessageBox*>(w)->button(QMessageBox::Yes)->click(); }, &question);
    EXPECT_FALSE(Recs_ToPrepare(db.get(), ids.get()));
    EXPECT_EQ(question, QStringLiteral("Прервать обработку ?"));
    EXPECT_EQ(row(1), QStringLiteral("1/2/2/2"));
}

}  // namespace
