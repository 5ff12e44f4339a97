#include "TreeTables.h"

#include "DBClasses.h"
#include "DataTestUtil.h"
#include "IBClient.h"
#include "SysClasses.h"
#include "SysServ.h"
#include "TestDatabase.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

namespace {

// One database of its own: a tree (with a cycle apart from the proper rows), a table that refers to tree rows, and a
// reference book for the duplicate checks.
class TreeTablesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        db_ = ConnectNewTestDatabase(QStringLiteral("TreeTables"), QStringLiteral("trees.fdb"));
        for (const char* sql : {
                 "create table TREE_T (ID integer not null primary key, PARENT_ID integer references TREE_T(ID),"
                 " NAME varchar(50))",
                 "create table TREE_REF (ID integer not null primary key, NODE_ID integer references TREE_T(ID))",
                 "create table DUP_T (ID integer not null primary key, CODE varchar(20), NAME varchar(50),"
                 " GRP integer)",
             })
            db_->ExecSQL(QString::fromUtf8(sql), nullptr);
        // 1 > 2 > 3 is a proper branch; 10 > 11 > 12 > 10 is a cycle with 13 hanging below 12; 20 is its own parent.
        Exec("insert into TREE_T values (1, null, 'Корень')");
        Exec("insert into TREE_T values (2, 1, 'Ветка')");
        Exec("insert into TREE_T values (3, 2, 'Лист')");
        for (int id : {10, 11, 12, 13, 20})
            Exec(QStringLiteral("insert into TREE_T values (%1, null, 'N%1')").arg(id));
        Exec("update TREE_T set PARENT_ID = 12 where ID = 10");
        Exec("update TREE_T set PARENT_ID = 10 where ID = 11");
        Exec("update TREE_T set PARENT_ID = 11 where ID = 12");
        Exec("update TREE_T set PARENT_ID = 12 where ID = 13");
        Exec("update TREE_T set PARENT_ID = 20 where ID = 20");
        Exec("insert into DUP_T values (1, 'AB-1', 'Гвозди', 1)");
        Exec("insert into DUP_T values (2, 'X*Y', 'Шурупы', null)");
        Exec("insert into DUP_T values (3, 'O''Brien', 'Скобы', 2)");
    }
    static void TearDownTestSuite() { db_ = nullptr; }

    static void Exec(const QString& sql) { db_->ExecSQL(sql, nullptr); }
    static int Count(const QString& where)
    {
        IPtr<IQuery> query = db_->OpenQuery(QStringLiteral("select count(*) from TREE_T where ") + where, true);
        return query->get_FieldValue(0).ToInt();
    }
    // A branch 100 > 101 > (102, 103 > 104) below no other row.
    static void AddBranch()
    {
        for (const char* row : {"100, null", "101, 100", "102, 101", "103, 101", "104, 103"})
            Exec(QStringLiteral("insert into TREE_T values (%1, 'B')").arg(QString::fromUtf8(row)));
    }

    static inline IPtr<IDataBase> db_;
};

const QString SChanged =
    QStringLiteral("Информация в базе данных была изменена другим пользователем.\r\rОбновите данные и повторите операцию.");

}  // namespace

TEST_F(TreeTablesTest, GetPathJoinsNamesFromTheRootDown)
{
    struct Case {
        qint64 id;
        int mode;
        QString separator, path;
    };
    const std::vector<Case> cases = {
        {3, 0, "\\", "Корень\\Ветка\\Лист"},
        {3, 2, "/", "Ветка/Лист"},
        {3, 0, "'", "Корень'Ветка'Лист"},  // a quote is only a separator
        {1, 0, "\\", "Корень"},
        {0, 0, "\\", ""},  // the parent of a root row
    };
    for (const Case& c : cases)
        EXPECT_EQ(TfxTreeDataPr::GetPath(db_.get(), "tree_t", c.id, c.mode, c.separator), c.path) << c.id;
    EXPECT_EQ(messageOf([] { TfxTreeDataPr::GetPath(db_.get(), "TREE_T", 99, 0, "\\"); }), SChanged);
}

TEST_F(TreeTablesTest, CyclesAreReportedAndNeverWalkedForEver)
{
    for (qint64 id : {10, 13, 20}) {
        const QString message = messageOf([&] { TfxTreeDataPr::GetPath(db_.get(), "TREE_T", id, 0, "\\"); });
        EXPECT_TRUE(message.contains("Зацикливание древовидных данных в таблице \"TREE_T\"")) << message.toStdString();
    }

    struct Case {
        qint64 id, parentID;
        bool ok;
    };
    const std::vector<Case> cases = {
        {3, 1, true}, {3, 0, true}, {2, 3, false}, {1, 3, false}, {3, 3, false},
        {3, 13, false},  // the new parent's ancestors already form a cycle
        {3, 20, false},
        {3, 99, true},  // a missing parent row ends the walk
    };
    for (const Case& c : cases)
        EXPECT_EQ(TfxTreeDataPr::CheckCycling(db_.get(), "TREE_T", c.id, c.parentID, false), c.ok)
            << c.id << " under " << c.parentID;
    EXPECT_EQ(messageOf([] { TfxTreeDataPr::CheckCycling(db_.get(), "TREE_T", 1, 3, true); }),
              "Зацикливание древовидных данных в таблице \"TREE_T\".\r\rID = 1\rParent_ID = 3");
}

TEST_F(TreeTablesTest, NamesThatAreNotIdentifiersAreRefused)
{
    EXPECT_EQ(messageOf([] { TfxTreeDataPr::GetPath(db_.get(), "TREE_T', 1, 0, '') --", 1, 0, "\\"); }),
              "Недопустимое имя таблицы \"TREE_T', 1, 0, '') --\"");
    EXPECT_EQ(messageOf([] { TfxTreeDataPr::CheckCycling(db_.get(), "TREE_T T", 1, 2, false); }),
              "Недопустимое имя таблицы \"TREE_T T\"");
    EXPECT_EQ(messageOf([] { TfxTreeDataPr::DeleteRecursive(db_.get(), "TREE_T", "ID", "PARENT_ID or 1=1", 1); }),
              "Недопустимое имя поля \"PARENT_ID or 1=1\"");
    EXPECT_EQ(messageOf([] {
                  Variant found;
                  TfxDataPr::CheckDup(db_.get(), "DUP_T", Dump_ByValues("CODE", Variant{"x"}).get(),
                                      Dump_ByValues("ID;NAME||CODE", Variant{1, 2}).get(), false, found, false);
              }),
              "Недопустимое имя поля \"NAME||CODE\"");
    // An identifier that names no table is the server's refusal.
    EXPECT_TRUE(messageOf([] { TfxTreeDataPr::GetPath(db_.get(), "NO_SUCH_TABLE", 1, 0, "\\"); })
                    .contains("Таблица \"NO_SUCH_TABLE\" не найдена"));
    EXPECT_EQ(Count("ID > 0"), 8);
}

TEST_F(TreeTablesTest, DeleteRecursiveRemovesTheSubtreeInOneTransaction)
{
    AddBranch();
    TfxTreeDataPr::DeleteRecursive(db_.get(), "TREE_T", "ID", "PARENT_ID", 101);
    EXPECT_FALSE(db_->InTransaction());
    EXPECT_EQ(Count("ID between 100 and 104"), 1);  // the parent foreign key proves children went first

    // Inside the caller's transaction nothing is committed or rolled back.
    db_->StartTransaction(1);
    TfxTreeDataPr::DeleteRecursive(db_.get(), "TREE_T", "ID", "PARENT_ID", 100);
    EXPECT_TRUE(db_->InTransaction());
    EXPECT_EQ(Count("ID = 100"), 0);
    db_->Rollback(1);
    EXPECT_EQ(Count("ID = 100"), 1);
    Exec("delete from TREE_T where ID = 100");
}

TEST_F(TreeTablesTest, DeleteRecursiveLeavesEverythingWhenOneDeleteFails)
{
    AddBranch();
    Exec("insert into TREE_REF values (1, 104)");  // the grandchild 104 is still referred to
    EXPECT_THROW(TfxTreeDataPr::DeleteRecursive(db_.get(), "TREE_T", "ID", "PARENT_ID", 100), Exception);
    EXPECT_FALSE(db_->InTransaction());
    EXPECT_EQ(Count("ID between 100 and 104"), 5);
    Exec("delete from TREE_REF");
    TfxTreeDataPr::DeleteRecursive(db_.get(), "TREE_T", "ID", "PARENT_ID", 100);
    EXPECT_EQ(Count("ID between 100 and 104"), 0);
}

TEST_F(TreeTablesTest, DeleteRecursiveStopsAtACycle)
{
    EXPECT_EQ(messageOf([] { TfxTreeDataPr::DeleteRecursive(db_.get(), "TREE_T", "ID", "PARENT_ID", 10); }),
              "Зацикливание древовидных данных в таблице \"TREE_T\".\r\rID = 10\rParent_ID = 12");
    EXPECT_EQ(messageOf([] { TfxTreeDataPr::DeleteRecursive(db_.get(), "TREE_T", "ID", "PARENT_ID", 20); }),
              "Зацикливание древовидных данных в таблице \"TREE_T\".\r\rID = 20\rParent_ID = 20");
    EXPECT_FALSE(db_->InTransaction());
    EXPECT_EQ(Count("ID between 10 and 20"), 5);
}

TEST_F(TreeTablesTest, CheckDupComparesPatternsOrExactValues)
{
    // The form that raises compares upper-case patterns; the form with FoundID compares exactly.
    EXPECT_EQ(messageOf([] { TfxDataPr::CheckDup(db_.get(), "DUP_T", PutParam("CODE", "ab-1"), 5, true); }),
              "Дублирование данных со значением \"ab-1\"");
    Variant foundID = "untouched";
    EXPECT_TRUE(TfxDataPr::CheckDup(db_.get(), "DUP_T", PutParam("CODE", "ab-1"), 5, foundID));
    EXPECT_EQ(VarToStr(foundID), "untouched");
    EXPECT_FALSE(TfxDataPr::CheckDup(db_.get(), "DUP_T", PutParam("CODE", "AB-1"), 5, foundID));
    EXPECT_EQ(foundID.ToInt(), 1);

    // The edited row itself is no duplicate.
    EXPECT_TRUE(TfxDataPr::CheckDup(db_.get(), "DUP_T", PutParam("CODE", "ab-1"), 1, false));
    EXPECT_TRUE(TfxDataPr::CheckDup(db_.get(), "DUP_T", PutParam("CODE", "AB-1"), 1, foundID));

    // "*" and "#" are wildcards of a pattern only; "%" and "_" stay plain characters.
    EXPECT_FALSE(TfxDataPr::CheckDup(db_.get(), "DUP_T", PutParam("CODE", "ab*"), 5, false));
    EXPECT_TRUE(TfxDataPr::CheckDup(db_.get(), "DUP_T", PutParam("CODE", "AB%"), 5, false));
    EXPECT_TRUE(TfxDataPr::CheckDup(db_.get(), "DUP_T", PutParam("CODE", "AB_1"), 5, false));
    EXPECT_TRUE(TfxDataPr::CheckDup(db_.get(), "DUP_T", PutParam("CODE", "X1Y"), 5, foundID));
    EXPECT_FALSE(TfxDataPr::CheckDup(db_.get(), "DUP_T", PutParam("CODE", "X*Y"), 5, foundID));
    EXPECT_EQ(foundID.ToInt(), 2);
    // Values travel as parameters: a quote is part of the value.
    EXPECT_EQ(messageOf([] { TfxDataPr::CheckDup(db_.get(), "DUP_T", PutParam("CODE", "o'brien"), 5, true); }),
              "Дублирование данных со значением \"o'brien\"");
    EXPECT_FALSE(TfxDataPr::CheckDup(db_.get(), "DUP_T", PutParam("CODE", "O'Brien"), 5, foundID));
    EXPECT_EQ(foundID.ToInt(), 3);
}

TEST_F(TreeTablesTest, CheckDupWithSeveralValuesAndExcludeColumns)
{
    EXPECT_EQ(messageOf([] {
                  TfxDataPr::CheckDup(db_.get(), "DUP_T", PutParam("CODE", "AB-1", PutParam("NAME", "Гвозди")), 7,
                                      true);
              }),
              "Дублирование данных со значением \"AB-1;Гвозди\"");
    Variant found;
    // A Null value matches a Null column; several Exclude columns come back as an array.
    IPtr<IDump> values = Dump_ByValues("NAME;GRP", Variant{"Шурупы", Null});
    IPtr<IDump> exclude = Dump_ByValues("ID;CODE", Variant{9, "none"});
    EXPECT_FALSE(TfxDataPr::CheckDup(db_.get(), "DUP_T", values.get(), exclude.get(), false, found, false));
    ASSERT_TRUE(found.IsArray());
    EXPECT_EQ(found[0].ToInt(), 2);
    EXPECT_EQ(found[1].ToString(), "X*Y");
    IPtr<IDump> byGroup = Dump_ByValues("GRP", Variant{1});
    EXPECT_TRUE(TfxDataPr::CheckDup(db_.get(), "DUP_T", byGroup.get(), Dump_ByValues("CODE", Variant{"AB-1"}).get(),
                                    false, found, true));
}

TEST(DataProp, StoresAndReadsValuesByTypeLetter)
{
    struct Case {
        char letter;
        Variant value;
        QString column;
        Variant stored;
    };
    const TDateTime date = EncodeDate(2024, 3, 5);
    const std::vector<Case> cases = {
        {'B', 5, "vn", 1},        {'B', -2, "vn", 0},    {'B', true, "vn", 1}, {'B', false, "vn", 0},
        {'D', date, "vd", date},  {'E', "red", "vs", "red"}, {'F', 42, "v_id", 42},
        {'I', 7, "vn", 7},        {'N', 2.5, "vn", 2.5}, {'S', "text", "vs", "text"},
    };
    for (const Case& c : cases) {
        QString column;
        const Variant stored = DataProp::FldValue(QChar(c.letter), c.value, column);
        EXPECT_EQ(column, c.column) << c.letter;
        EXPECT_TRUE(VarSameValue(stored, c.stored)) << c.letter << " " << VarToStr(stored).toStdString();
        // Reading the row back gives the stored value (a Boolean as 1 or 0).
        const Variant vs = column == "vs" ? stored : Variant(Null);
        const Variant vn = column == "vn" ? stored : Variant(Null);
        const Variant vd = column == "vd" ? stored : Variant(Null);
        const Variant vid = column == "v_id" ? stored : Variant(Null);
        EXPECT_TRUE(VarSameValue(DataProp::GetValue(QChar(c.letter), vs, vn, vd, vid), c.stored)) << c.letter;
    }

    EXPECT_EQ(DataProp::ValueText('B', 3), "1");
    EXPECT_EQ(DataProp::ValueText('B', 0), "0");
    EXPECT_EQ(DataProp::ValueText('D', date), "05.03.2024");  // the short date format of the locale
    EXPECT_EQ(DataProp::ValueText('N', 2.5), "2,5");
    EXPECT_EQ(DataProp::ValueText('S', "abc"), "abc");
    EXPECT_EQ(DataProp::ValueText('E', Null), "");  // no value: empty text whatever the letter

    EXPECT_EQ(DataProp::VT(Variant("Sx")), QChar('S'));
    EXPECT_EQ(DataProp::VT(Variant(Null)), QChar(' '));
    EXPECT_EQ(DataProp::VT(Variant("")), QChar(' '));

    // Unknown letters are internal errors; E and F have no display text.
    QString column;
    for (char letter : {'X', ' '}) {
        EXPECT_TRUE(messageOf([&] { DataProp::FldValue(QChar(letter), 1, column); }).endsWith(SBugSentence));
        EXPECT_TRUE(messageOf([&] { DataProp::GetValue(QChar(letter), 1, 1, 1, 1); }).endsWith(SBugSentence));
    }
    for (char letter : {'E', 'F', 'X'})
        EXPECT_TRUE(messageOf([&] { DataProp::ValueText(QChar(letter), 1); }).endsWith(SBugSentence)) << letter;
}

TEST_F(TreeTablesTest, DataPropReadsTheCurrentRow)
{
    Exec("insert into SYS$DEFINES (CODE, VTYPE, VN, VS, V_ID) values ('t.flag', 'B', 3, null, null)");
    Exec("insert into SYS$DEFINES (CODE, VTYPE, VN, VS, V_ID) values ('t.ref', 'F', null, null, 77)");
    IPtr<IQuery> query = db_->OpenQuery(
        "select VTYPE, VN, VS, VD, V_ID from SYS$DEFINES where CODE starting with 't.' order by CODE", true);
    EXPECT_EQ(DataProp::GetValue(query.get()).ToInt(), 1);
    query->Next();
    EXPECT_EQ(DataProp::GetValue(query.get()).ToInt(), 77);

    // The same through a data set; a missing column reads as Null.
    IPtr<IQuery> rows = db_->OpenQuery("select VTYPE, VS from SYS$DEFINES where CODE = 't.ref'", true);
    TDataSet* dataSet = rows->get_DataSet();
    EXPECT_EQ(DataProp::VT(dataSet), QChar('F'));
    EXPECT_TRUE(DataProp::GetValue(dataSet).IsNull());
    IPtr<IQuery> flag = db_->OpenQuery("select VTYPE, VN from SYS$DEFINES where CODE = 't.flag'", true);
    EXPECT_EQ(DataProp::ValueText(flag->get_DataSet()), "1");
    Exec("delete from SYS$DEFINES where CODE starting with 't.'");
}
