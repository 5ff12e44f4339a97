#include "DSPrTables.h"

#include "DBClasses.h"
#include "DataSetHelpers.h"
#include "DataTestUtil.h"
#include "FxClientQuery.h"
#include "IBClient.h"
#include "RDBLib.h"
#include "SQLParams.h"
#include "SysClasses.h"
#include "TestDatabase.h"
#include "TestUtil.h"
#include "XData.h"

#include <gtest/gtest.h>

namespace {

SharedTestDatabase sharedDB(QStringLiteral("DSPRTEST"), u"dstables.fdb"_qs, [](IDataBase* db) {
    // The tests' own counterparty table in place of the schema's.
    db->ExecSQL(u"drop table FACES"_qs, nullptr);
    db->ExecSQL(u"create table FACES (ID integer not null primary key, NAME varchar(60))"_qs, nullptr);
    db->ExecSQL(u"create table T_DOCS (ID integer not null primary key, FACE_ID integer, NOTE varchar(60), "
                "STATE integer default 7)"_qs,
                nullptr);
});
const QString& DBName = sharedDB.Name();

IPtr<IDataBase> TestDB() { return sharedDB.Get(); }

// The attribute catalogue: two types; the plain columns of the statements have no description.
const QString SmallCatalogue = u"<attributes>"
                               "<attribute id=\"integer\"><type>Integer</type></attribute>"
                               "<attribute id=\"string\"><type>String</type><size>60</size></attribute>"
                               "</attributes>"_qs;

const QString JoinSQL = u"select d.ID, d.FACE_ID, d.NOTE, f.NAME as FACE_NAME\n"
                        "from T_DOCS d\n"
                        "join FACES f on (f.ID = d.FACE_ID)\n"
                        "order by d.ID"_qs;

QString DumpText(IDump* dump)
{
    QStringList parts;
    for (int i = 0; dump && i < dump->get_Count(); ++i)
        parts << dump->get_Name(i) + u'=' + VarToStr(dump->get_Value(i));
    return parts.join(u';');
}

class DSPrTables : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = TestDB();
        db->ExecSQL(u"delete from T_DOCS"_qs, nullptr);
        db->ExecSQL(u"delete from FACES"_qs, nullptr);
        db->ExecSQL(u"insert into FACES values (1, 'Иванов')"_qs, nullptr);
        db->ExecSQL(u"insert into FACES values (2, 'Петров')"_qs, nullptr);
        db->ExecSQL(u"insert into T_DOCS values (10, 1, 'первый', 1)"_qs, nullptr);
        db->ExecSQL(u"insert into T_DOCS values (11, 2, 'второй', 1)"_qs, nullptr);
    }

    // The query open on its first row, and its field attributes (parsed on request).
    IPtr<IfxDSPr> Open(TfxClientQuery& query, const QString& sql = JoinSQL)
    {
        query.SetDatabaseName(DBName);
        query.SetSQLText(sql);
        query.Open();
        return GetDSPrIntf(&query);
    }
    QString Row(const QString& sql)
    {
        IPtr<IQuery> q = db->OpenQuery(sql, true);
        QStringList values;
        if (!q->Eof())
            for (int i = 0; i < q->get_FieldCount(); ++i)
                values << VarToStr(q->get_FieldValue(i));
        return values.join(u'|');
    }
    static QString Value(TDataSet& ds, const char* name) { return ds.FieldByName(QString::fromUtf8(name))->AsString(); }

    IPtr<IDataBase> db;

private:
    TestAppDataScope appData_{{.attributes = SmallCatalogue}};
};

}  // namespace

// ---------------------------------------------------------------------------------------------------------------------
// Mapping fields to tables and columns

TEST_F(DSPrTables, JoinedRecordReadTableByTable)
{
    TfxClientQuery query;
    IPtr<IfxDSPr> dsPr = Open(query);

    QString sql;
    IPtr<IDump> keys;
    ASSERT_TRUE(dsPr->GetLookupSQL(dsPr->GetTableItem(1).get(), sql, keys));
    EXPECT_EQ(sql, u"SELECT\rf.NAME as FACE_NAME\rFROM\rFACES f\rWHERE\rf.ID = :FACE_ID"_qs);
    EXPECT_EQ(DumpText(keys.get()), u"FACE_ID=1"_qs);
    EXPECT_FALSE(dsPr->GetLookupSQL(dsPr->GetTableItem(0).get(), sql, keys));  // the first table is not joined

    // A table is named by its alias or its name.
    IPtr<IDump> rec;
    ASSERT_TRUE(dsPr->GetTableOriginRec(u"f"_qs, rec));
    EXPECT_EQ(DumpText(rec.get()), u"NAME=Иванов"_qs);
    ASSERT_TRUE(dsPr->GetTableOriginRec(u"faces"_qs, rec));
    EXPECT_EQ(DumpText(rec.get()), u"NAME=Иванов"_qs);
    EXPECT_FALSE(dsPr->GetTableOriginRec(u"GOODS"_qs, rec));
    EXPECT_TRUE(rec->IsEmpty());

    ASSERT_TRUE(dsPr->GetQualifiedRec(rec));
    EXPECT_EQ(DumpText(rec.get()), u"T_DOCS.ID=10;T_DOCS.FACE_ID=1;T_DOCS.NOTE=первый;FACES.NAME=Иванов"_qs);
    ASSERT_TRUE(Data_GetPrRec(&query, rec));
    EXPECT_EQ(rec->get_Count(), 4);
    ASSERT_TRUE(dsPr->GetRec(rec));
    EXPECT_EQ(DumpText(rec.get()), u"ID=10;FACE_ID=1;NOTE=первый;FACE_NAME=Иванов"_qs);

    EXPECT_EQ(dsPr->GetFieldName(u"FACES"_qs, u"name"_qs), u"FACE_NAME"_qs);
    EXPECT_EQ(dsPr->GetFieldList(u"d"_qs, u',', true), u"ID,FACE_ID,NOTE"_qs);
    EXPECT_EQ(dsPr->GetFieldList(u"f"_qs, u';', false), u"FACE_NAME"_qs);
    EXPECT_EQ(dsPr->FieldByOrigin(u"f"_qs, u"NAME"_qs), query.FieldByName(u"FACE_NAME"_qs));
    EXPECT_EQ(messageOf([&] { dsPr->FieldByOrigin(u"f"_qs, u"CODE"_qs); }),
              u"Field with table alias \"f\" and origin name \"CODE\" not found"_qs);
    TField* field = query.FieldByName(u"ID"_qs);
    EXPECT_FALSE(dsPr->FindFieldByOrigin(u"d"_qs, u"NAME"_qs, field));
    EXPECT_EQ(field, nullptr);
    EXPECT_TRUE(dsPr->FindFieldByOrigin(u"T_DOCS"_qs, u"face_id"_qs, field));
    EXPECT_EQ(field, query.FieldByName(u"FACE_ID"_qs));

    // A field the model knows but the data set lacks.
    IPtr<IfxDSPr> other = dsPr->CreateForDataSet(&query);
    query.Close();
    Data_ClearFields(&query);
    query.SetSQLText(u"select d.ID from T_DOCS d"_qs);
    query.Open();
    EXPECT_EQ(messageOf([&] { other->FieldByOrigin(u"f"_qs, u"NAME"_qs); }), u"Нет поля с именем \"FACE_NAME\""_qs);
    EXPECT_FALSE(other->FindFieldByOrigin(u"f"_qs, u"NAME"_qs, field));
}

struct TableRecCase {
    const char* reference;
    const char* include;
    const char* exclude;
    int flags;
    const char* expected;
};

class DSPrTableRec : public DSPrTables, public ::testing::WithParamInterface<TableRecCase> {};

// The query stands in edit state on the first row with FACE_ID changed from 1 to 2.
TEST_P(DSPrTableRec, KeysAndValuesByFlags)
{
    const TableRecCase& c = GetParam();
    TfxClientQuery query;
    IPtr<IfxDSPr> dsPr = Open(query);
    query.Edit();
    query.FieldByName(u"FACE_ID"_qs)->SetAsInteger(2);
    IPtr<IDump> rec;
    const bool any = dsPr->GetTableRec(QString::fromUtf8(c.reference), &query, rec, QString::fromUtf8(c.include),
                                       QString::fromUtf8(c.exclude), c.flags);
    EXPECT_EQ(DumpText(rec.get()), QString::fromUtf8(c.expected));
    EXPECT_EQ(any, !rec->IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Flags, DSPrTableRec,
    ::testing::Values(
        TableRecCase{"d", "", "", 0, "ID=10;FACE_ID=2;NOTE=первый"},
        TableRecCase{"T_DOCS", "", "", IfxDSPr::trColumns, "ID=10;FACE_ID=2;NOTE=первый"},
        TableRecCase{"f", "", "", 0, "FACE_NAME=Иванов"},
        TableRecCase{"f", "", "", IfxDSPr::trColumns | IfxDSPr::trAliasPrefix, "f.NAME=Иванов"},
        TableRecCase{"d", "", "", IfxDSPr::trOldValues, "ID=10;FACE_ID=1;NOTE=первый"},
        TableRecCase{"d", "", "", IfxDSPr::trNewValues, "ID=10;FACE_ID=2;NOTE=первый"},
        TableRecCase{"d", "face_id", "", IfxDSPr::trNewValues | IfxDSPr::trOldEntries, "FACE_ID=2;OLD_FACE_ID=1"},
        TableRecCase{"d", "ID;NOTE", "note", 0, "ID=10"},
        TableRecCase{"d", "", "ID; NOTE", IfxDSPr::trAliasPrefix, "d.FACE_ID=2"},
        TableRecCase{"x", "", "", 0, ""}),
    CaseNames(&TableRecCase::reference));

TEST_F(DSPrTables, CalculatedFieldsAreLeftOutOfDataRecords)
{
    TfxClientQuery query;
    query.SetDatabaseName(DBName);
    query.SetSQLText(u"select d.ID [@integer], d.NOTE [@string], d.FACE_ID [@integer k=calculated]\n"
                     "from T_DOCS d order by d.ID"_qs);
    ConstructFields(&query);
    query.Open();
    IPtr<IfxDSPr> dsPr = GetDSPrIntf(&query);
    IPtr<IDump> rec;
    ASSERT_TRUE(dsPr->GetTableRec(u"d"_qs, &query, rec, IfxDSPr::trColumns));
    EXPECT_EQ(rec->get_Count(), 3);
    ASSERT_TRUE(dsPr->GetTableUpdateRec(u"d"_qs, &query, rec));
    EXPECT_EQ(DumpText(rec.get()), u"ID=10;OLD_ID=10;NOTE=первый;OLD_NOTE=первый"_qs);
}

// ---------------------------------------------------------------------------------------------------------------------
// Writing values into the record

TEST_F(DSPrTables, QualifiedAndColumnValuesGoIntoTheirFields)
{
    TfxClientQuery query;
    IPtr<IfxDSPr> dsPr = Open(query);
    IPtr<IDump> values = GetDumpIntf();
    values->set_ByName(u"FACES.NAME"_qs, u"Сидоров"_qs);
    values->set_ByName(u"d.NOTE"_qs, u"новый"_qs);
    values->set_ByName(u"FACE_ID"_qs, 5);
    values->set_ByName(u"GOODS.NAME"_qs, u"нет такого"_qs);
    values->set_ByName(u"QTY"_qs, 3);
    EXPECT_TRUE(Data_SetPrRec(&query, values.get()));
    EXPECT_EQ(query.State(), dsBrowse);  // edited and posted
    EXPECT_EQ(Value(query, "FACE_NAME"), u"Сидоров"_qs);
    EXPECT_EQ(Value(query, "NOTE"), u"новый"_qs);
    EXPECT_EQ(Value(query, "FACE_ID"), u"5"_qs);
    EXPECT_EQ(Row(u"select NOTE from T_DOCS where ID = 10"_qs), u"первый"_qs);  // the record only

    values = GetDumpIntf();
    values->set_ByName(u"GOODS.NAME"_qs, u"нет такого"_qs);
    EXPECT_FALSE(dsPr->SetQualifiedRec(values.get()));
    EXPECT_FALSE(dsPr->SetQualifiedRec(nullptr));

    // Inside an edit the values stay unposted.
    query.Edit();
    dsPr->SetTableRec(u"FACES"_qs, Dump_ByValues(u"NAME;ID"_qs, VarArrayOf({u"Козлов"_qs, 99})).get());
    EXPECT_EQ(query.State(), dsEdit);
    EXPECT_EQ(Value(query, "FACE_NAME"), u"Козлов"_qs);
    EXPECT_EQ(Value(query, "ID"), u"10"_qs);  // ID is a column of T_DOCS, not of FACES
    query.Cancel();
    EXPECT_EQ(Value(query, "FACE_NAME"), u"Сидоров"_qs);

    dsPr->LoadTableRec(u"f"_qs, u"ID"_qs, 2);
    EXPECT_EQ(Value(query, "FACE_NAME"), u"Петров"_qs);
    EXPECT_TRUE(messageOf([&] { dsPr->LoadTableRec(u"f"_qs, u"ID"_qs, 42); }).contains(u"изменена"));
    EXPECT_EQ(Value(query, "FACE_NAME"), u"Петров"_qs);
}

TEST_F(DSPrTables, EmptyDataSetHasNoQualifiedRecord)
{
    TfxClientQuery query;
    IPtr<IfxDSPr> dsPr = Open(query, u"select d.ID, d.NOTE from T_DOCS d where d.ID < 0"_qs);
    IPtr<IDump> rec;
    EXPECT_FALSE(dsPr->GetQualifiedRec(rec));
    EXPECT_TRUE(rec->IsEmpty());
}

// ---------------------------------------------------------------------------------------------------------------------
// Lookups of joined tables

TEST_F(DSPrTables, ChangedKeyReadsTheJoinedColumnsAgain)
{
    TfxClientQuery query;
    IPtr<IfxDSPr> dsPr = Open(query);

    EXPECT_TRUE(dsPr->FieldChanged(u"face_id"_qs, 2, true));
    EXPECT_EQ(query.State(), dsBrowse);
    EXPECT_EQ(Value(query, "FACE_ID"), u"2"_qs);
    EXPECT_EQ(Value(query, "FACE_NAME"), u"Петров"_qs);
    EXPECT_FALSE(dsPr->FieldChanged(u"NOTE"_qs, u"другой"_qs, true));  // no lookup uses NOTE
    EXPECT_EQ(Value(query, "NOTE"), u"другой"_qs);

    // A key without a row: an error when it must exist, cleared columns otherwise.
    EXPECT_TRUE(messageOf([&] { dsPr->FieldChanged(u"FACE_ID"_qs, 77, true); }).contains(u"изменена"));
    EXPECT_TRUE(dsPr->FieldChanged(u"FACE_ID"_qs, 77, false));
    EXPECT_TRUE(query.FieldByName(u"FACE_NAME"_qs)->IsNull());

    // A Null key clears the joined columns without asking the database (there is none under this name).
    EXPECT_TRUE(dsPr->FieldChanged(u"FACE_ID"_qs, 1, false));
    EXPECT_EQ(Value(query, "FACE_NAME"), u"Иванов"_qs);
    dsPr->set_DatabaseName(u"NO_SUCH_DB"_qs);
    EXPECT_NE(messageOf([&] { dsPr->FieldChanged(u"FACE_ID"_qs, 2, false); }), u"<no exception>"_qs);
    EXPECT_TRUE(dsPr->FieldChanged(u"FACE_ID"_qs, Null, true));
    EXPECT_TRUE(query.FieldByName(u"FACE_ID"_qs)->IsNull());
    EXPECT_TRUE(query.FieldByName(u"FACE_NAME"_qs)->IsNull());
    dsPr->set_DatabaseName(DBName);

    // Inside an edit nothing is posted.
    query.Edit();
    query.FieldByName(u"FACE_ID"_qs)->SetAsInteger(1);
    EXPECT_TRUE(dsPr->FieldChanged(u"FACE_ID"_qs, true));
    EXPECT_EQ(query.State(), dsEdit);
    EXPECT_EQ(Value(query, "FACE_NAME"), u"Иванов"_qs);
    query.Post();
}

TEST_F(DSPrTables, LookupsRunForTheNamedOrChangedTables)
{
    TfxClientQuery query;
    IPtr<IfxDSPr> dsPr = Open(query);
    IPtr<IDump> previous;
    ASSERT_TRUE(dsPr->GetLookupKeys(previous));
    EXPECT_EQ(DumpText(previous.get()), u"FACE_ID=1"_qs);

    EXPECT_FALSE(dsPr->RefreshChangedLookups(previous.get(), true));  // nothing changed
    Data_Put(&query, u"FACE_ID"_qs, 2);
    EXPECT_EQ(Value(query, "FACE_NAME"), u"Иванов"_qs);
    EXPECT_FALSE(dsPr->RefreshChangedLookups(nullptr, true));
    EXPECT_FALSE(dsPr->RefreshChangedLookups(Dump_ByValues(u"NOTE"_qs, u"x"_qs).get(), true));  // FACE_ID unknown
    EXPECT_TRUE(dsPr->RefreshChangedLookups(previous.get(), true));
    EXPECT_EQ(Value(query, "FACE_NAME"), u"Петров"_qs);

    Data_Put(&query, u"FACE_NAME"_qs, u"?"_qs);
    EXPECT_FALSE(dsPr->RefreshLookups(u"d;GOODS"_qs, true));
    EXPECT_EQ(Value(query, "FACE_NAME"), u"?"_qs);
    EXPECT_TRUE(dsPr->RefreshLookups(u"d;FACES"_qs, true));
    EXPECT_EQ(Value(query, "FACE_NAME"), u"Петров"_qs);

    Data_Put(&query, u"FACE_NAME"_qs, u"?"_qs);
    EXPECT_TRUE(dsPr->RefreshAllLookups(true));
    EXPECT_EQ(Value(query, "FACE_NAME"), u"Петров"_qs);
}

TEST_F(DSPrTables, NoLookupWithoutTheKeyInTheSelectList)
{
    TfxClientQuery query;
    IPtr<IfxDSPr> dsPr =
        Open(query, u"select d.ID, f.NAME as FACE_NAME from T_DOCS d join FACES f on (f.ID = d.FACE_ID) order by d.ID"_qs);
    IPtr<IXItem> statement;
    ASSERT_TRUE(dsPr->GetTableItem(1)->FindItem(u"lookup.sql"_qs, statement));
    EXPECT_TRUE(VarToStr(statement->get_Value()).endsWith(u"WHERE\rf.ID = d.FACE_ID"_qs));
    QString sql;
    IPtr<IDump> keys;
    EXPECT_FALSE(dsPr->GetLookupSQL(dsPr->GetTableItem(1).get(), sql, keys));
    IPtr<IDump> all;
    EXPECT_FALSE(dsPr->GetLookupKeys(all));
    Data_Put(&query, u"FACE_NAME"_qs, u"?"_qs);
    EXPECT_FALSE(dsPr->RefreshAllLookups(true));
    EXPECT_FALSE(dsPr->RefreshLookups(u"f"_qs, true));
    EXPECT_EQ(Value(query, "FACE_NAME"), u"?"_qs);
}

// ---------------------------------------------------------------------------------------------------------------------
// Writing a table's row to the database

TEST_F(DSPrTables, ModifyWritesOnlyChangedColumnsOfOneTable)
{
    TfxClientQuery query;
    IPtr<IfxDSPr> dsPr = Open(query);

    // Nothing changed: no statement, false.
    query.Edit();
    EXPECT_FALSE(dsPr->ApplyTableUpdate(ukModify, u"d"_qs, &query, u"ID"_qs));
    query.Cancel();

    // Another user's change of a column the record did not touch survives: only NOTE is written.
    db->ExecSQL(u"update T_DOCS set FACE_ID = 2 where ID = 10"_qs, nullptr);
    const QString note = u"it's \"quoted\"; drop table T_DOCS"_qs;
    query.Edit();
    query.FieldByName(u"NOTE"_qs)->SetAsString(note);
    query.FieldByName(u"FACE_NAME"_qs)->SetAsString(u"не пишется"_qs);
    EXPECT_TRUE(dsPr->ApplyTableUpdate(ukModify, u"T_DOCS"_qs, &query, u"ID"_qs));
    query.Post();
    EXPECT_EQ(Row(u"select FACE_ID, NOTE from T_DOCS where ID = 10"_qs), u"2|"_qs + note);
    EXPECT_EQ(Row(u"select NAME from FACES where ID = 1"_qs), u"Иванов"_qs);
    EXPECT_EQ(Row(u"select NOTE from T_DOCS where ID = 11"_qs), u"второй"_qs);

    // A changed key is written, the row found by its old value.
    query.Edit();
    query.FieldByName(u"ID"_qs)->SetAsInteger(12);
    EXPECT_TRUE(dsPr->ApplyTableUpdate(ukModify, u"d"_qs, &query, u"ID"_qs));
    query.Post();
    EXPECT_EQ(Row(u"select count(*) from T_DOCS where ID = 10"_qs), u"0"_qs);
    EXPECT_EQ(Row(u"select NOTE from T_DOCS where ID = 12"_qs), note);

    // Without key fields a modify or a delete would reach every row.
    query.Edit();
    query.FieldByName(u"NOTE"_qs)->SetAsString(u"все"_qs);
    EXPECT_EQ(messageOf([&] { dsPr->ApplyTableUpdate(ukModify, u"d"_qs, &query, u" "_qs); }),
              u"Не указаны ключевые поля таблицы \"T_DOCS\""_qs);
    query.Cancel();
    EXPECT_EQ(Row(u"select count(*) from T_DOCS where NOTE = 'все'"_qs), u"0"_qs);
}

TEST_F(DSPrTables, InsertAndDeleteOfOneTable)
{
    TfxClientQuery query;
    IPtr<IfxDSPr> dsPr = Open(query);

    query.Append();
    query.FieldByName(u"ID"_qs)->SetAsInteger(20);
    query.FieldByName(u"FACE_ID"_qs)->SetAsInteger(2);
    EXPECT_TRUE(dsPr->FieldChanged(u"FACE_ID"_qs, true));
    EXPECT_EQ(Value(query, "FACE_NAME"), u"Петров"_qs);
    EXPECT_TRUE(dsPr->ApplyTableUpdate(ukInsert, u"d"_qs, &query, QString()));
    query.Post();
    // A Null column is left out, so the column's default applies.
    EXPECT_EQ(Row(u"select FACE_ID, NOTE, STATE from T_DOCS where ID = 20"_qs), u"2||7"_qs);
    EXPECT_EQ(Row(u"select count(*) from FACES"_qs), u"2"_qs);

    ASSERT_TRUE(query.Locate(u"ID"_qs, 11));
    EXPECT_TRUE(dsPr->ApplyTableUpdate(ukDelete, u"d"_qs, &query, u"ID"_qs));
    EXPECT_EQ(Row(u"select list(ID) from T_DOCS"_qs), u"10,20"_qs);
    EXPECT_EQ(Row(u"select count(*) from FACES where ID = 2"_qs), u"1"_qs);
}

namespace {

// The relational catalogue offered to the library as "*.rdb.xml".
const QString RDBCatalogue = u"<rdb><object name=\"T_DOCS\" key=\"ID\"><table>T_DOCS</table><attributes>"
                             "<attribute name=\"ID\"/><attribute name=\"NOTE\"/></attributes></object></rdb>"_qs;

}  // namespace

TEST_F(DSPrTables, KeyOfTheRelationalObject)
{
    struct ResetRDBLib {
        ~ResetRDBLib() { RDBLib_Reset(); }
    } resetAfter;  // after the library below is gone
    TestXLibScope lib(RDBCatalogue, u"docs.rdb.xml"_qs);
    RDBLib_Reset();

    TfxClientQuery query;
    IPtr<IfxDSPr> dsPr = Open(query);
    query.Edit();
    query.FieldByName(u"NOTE"_qs)->SetAsString(u"по ключу"_qs);
    EXPECT_TRUE(dsPr->ApplyTableUpdate(ukModify, u"d"_qs));
    query.Post();
    EXPECT_EQ(Row(u"select NOTE from T_DOCS where ID = 10"_qs), u"по ключу"_qs);
    EXPECT_EQ(Row(u"select NOTE from T_DOCS where ID = 11"_qs), u"второй"_qs);

    // A table the catalogue does not describe.
    query.Edit();
    query.FieldByName(u"FACE_NAME"_qs)->SetAsString(u"x"_qs);
    EXPECT_NE(messageOf([&] { dsPr->ApplyTableUpdate(ukModify, u"f"_qs, &query); }), u"<no exception>"_qs);
    query.Cancel();
    EXPECT_EQ(Row(u"select NAME from FACES where ID = 1"_qs), u"Иванов"_qs);
}
