#include "DataSetHelpers.h"

#include "DBClasses.h"
#include "Components.h"
#include "DBClient.h"
#include "DataTestUtil.h"
#include "IBClient.h"
#include "TestDatabase.h"
#include "Exceptions.h"
#include "MemData.h"
#include "SysClasses.h"

#include <QFile>
#include <QCursor>
#include <QGuiApplication>
#include <gtest/gtest.h>

#include <functional>

namespace {

QString message(const std::function<void()>& fn)
{
    try {
        fn();
    } catch (const Exception& e) {
        return e.Message();
    }
    return u"(no error)"_qs;
}

// DSGoods: ID, NAME, PRICE, QUANT; rows 10..50 by ten.
struct DSGoods : ::testing::Test {
    DSGoods()
    {
        t.FieldDefs().Add(u"ID"_qs, ftInteger);
        t.FieldDefs().Add(u"NAME"_qs, ftString, 40);
        t.FieldDefs().Add(u"PRICE"_qs, ftFloat);
        t.FieldDefs().Add(u"QUANT"_qs, ftInteger);
        t.CreateDataSet();
        for (int i = 1; i <= 5; ++i)
            t.AppendRecord({i * 10, u"товар %1"_qs.arg(i), i * 1.5, i});
        t.First();
    }
    TMemTable t;
};

// A data set with its own field index, as the client queries keep one; it answers under a second name too, so the
// test sees that the index is asked first.
class IndexedTable : public TMemTable, public IfxFieldsIndex {
public:
    HRESULT QueryInterface(const GUID&, void**) override { return E_NOINTERFACE; }
    int32_t _AddRef() override { return 1; }
    int32_t _Release() override { return 1; }
    TField* FindField(const QString& name, bool mustExist) override
    {
        ++calls;
        TField* f = TMemTable::FindField(SameName(name, u"ALIAS"_qs) ? u"ID"_qs : name);
        if (!f && mustExist)
            FieldNotFoundError(name);
        return f;
    }
    int calls = 0;
};

} // namespace

TEST_F(DSGoods, FieldByNameRaisesTheFixedMessageOrAnswersFalse)
{
    EXPECT_EQ(FieldByName(&t, u"name"_qs)->FieldName, u"NAME"_qs);
    EXPECT_EQ(message([&] { FieldByName(&t, u"GOOD_ID"_qs); }), u"Нет поля с именем \"GOOD_ID\""_qs);
    EXPECT_EQ(message([&] { GetFieldValue(&t, u"GOOD_ID"_qs); }), u"Нет поля с именем \"GOOD_ID\""_qs);
    EXPECT_EQ(message([&] { Field_ByName(&t, u"GOOD_ID"_qs, false); }), u"Нет поля с именем \"GOOD_ID\""_qs);
    TField* f = t.Fields()[0];
    EXPECT_FALSE(FieldByName(&t, u"GOOD_ID"_qs, f));
    EXPECT_EQ(f, nullptr);
    EXPECT_EQ(Field_DefValue(&t, u"GOOD_ID"_qs, 7), Variant(7));
    EXPECT_EQ(Field_DefValue(&t, u"ID"_qs, 7), Variant(10));
}

TEST(DataSetHelpers, FieldByNameAsksTheFieldIndexFirst)
{
    IndexedTable t;
    t.FieldDefs().Add(u"ID"_qs, ftInteger);
    t.CreateDataSet();
    t.AppendRecord({5});
    EXPECT_EQ(GetFieldValue(&t, u"ALIAS"_qs), Variant(5));
    EXPECT_EQ(message([&] { FieldByName(&t, u"X"_qs); }), u"Нет поля с именем \"X\""_qs);
    EXPECT_EQ(t.calls, 2);
}

TEST_F(DSGoods, FieldListsReadAndWriteArraysInListOrder)
{
    const Variant v = GetFieldValue(&t, u"NAME; ID"_qs);
    ASSERT_TRUE(v.IsArray());
    EXPECT_EQ(v.ArrayLowBound(), 0);
    EXPECT_EQ(v.ArrayHighBound(), 1);
    EXPECT_EQ(v[0], Variant(u"товар 1"_qs));
    EXPECT_EQ(v[1], Variant(10));

    t.Edit();
    SetFieldValue(&t, u"NAME;QUANT"_qs, Variant{u"гайка"_qs, 9});
    t.Post();
    EXPECT_EQ(t.FieldByName(u"NAME"_qs)->AsString(), u"гайка"_qs);
    EXPECT_EQ(t.FieldByName(u"QUANT"_qs)->AsInteger(), 9);
    t.Edit();
    SetFieldValue(&t, u"PRICE"_qs, 2.5);
    EXPECT_DOUBLE_EQ(t.FieldByName(u"PRICE"_qs)->AsFloat(), 2.5);
    t.Cancel();
}

TEST_F(DSGoods, BadValuesForAFieldListWriteNothing)
{
    t.Edit();
    // Too few elements, no array, and a value the second field cannot take: the row keeps its values.
    EXPECT_THROW(SetFieldValue(&t, u"NAME;QUANT"_qs, Variant{u"x"_qs}), Exception);
    EXPECT_THROW(SetFieldValue(&t, u"NAME;QUANT"_qs, u"x"_qs), Exception);
    EXPECT_THROW(SetFieldValue(&t, u"NAME;QUANT"_qs, Variant{u"x"_qs, u"не число"_qs}), Exception);
    EXPECT_THROW(SetFieldValue(&t, u"NAME;NOPE"_qs, Variant{u"x"_qs, 1}), Exception);
    EXPECT_EQ(t.FieldByName(u"NAME"_qs)->AsString(), u"товар 1"_qs);
    EXPECT_EQ(t.FieldByName(u"QUANT"_qs)->AsInteger(), 1);
    t.Cancel();
}

TEST_F(DSGoods, LookupsByNumberLabelAndMaster)
{
    TField* f = nullptr;
    ASSERT_TRUE(Field_ByNo(&t, 3, f));
    EXPECT_EQ(f->FieldName, u"PRICE"_qs);
    EXPECT_FALSE(Field_ByNo(&t, 9, f));
    t.FieldByName(u"QUANT"_qs)->SetDisplayLabel(u"Количество"_qs);
    ASSERT_TRUE(Field_ByDisplayLabel(&t, u"КОЛИЧЕСТВО"_qs, f));
    EXPECT_EQ(f->FieldName, u"QUANT"_qs);
    EXPECT_FALSE(Field_ByDisplayLabel(&t, u"QUANT"_qs, f));

    // A detail finds the master's fields only when asked to, also through two links.
    TMemTable lines, sub;
    lines.FieldDefs().Add(u"DOC_ID"_qs, ftInteger);
    lines.CreateDataSet();
    sub.FieldDefs().Add(u"N"_qs, ftInteger);
    sub.CreateDataSet();
    TDataSource goodsSrc(&t), linesSrc(&lines);
    lines.SetMasterSource(&goodsSrc);
    sub.SetMasterSource(&linesSrc);
    EXPECT_FALSE(Field_ByName(&sub, u"NAME"_qs, f, false));
    ASSERT_TRUE(Field_ByName(&sub, u"NAME"_qs, f, true));
    EXPECT_EQ(f->DataSet(), &t);
    EXPECT_EQ(message([&] { Field_ByName(&sub, u"NONE"_qs, true); }), u"Нет поля с именем \"NONE\""_qs);
}

TEST_F(DSGoods, CopyAndPutText)
{
    TMemTable other;
    other.FieldDefs().Add(u"NAME"_qs, ftString, 40);
    other.CreateDataSet();
    other.Append();
    Field_Copy(&other, &t, u"NAME"_qs);
    EXPECT_EQ(other.FieldByName(u"NAME"_qs)->AsString(), u"товар 1"_qs);
    EXPECT_EQ(message([&] { Field_Copy(&other, &t, u"ID"_qs); }), u"Нет поля с именем \"ID\""_qs);
    Field_PutText(other.FieldByName(u"NAME"_qs), u"  ab "_qs);
    EXPECT_EQ(other.FieldByName(u"NAME"_qs)->AsString(), u"  ab "_qs);
    Field_PutText(other.FieldByName(u"NAME"_qs), u"   "_qs);
    EXPECT_TRUE(other.FieldByName(u"NAME"_qs)->IsNull());
    other.Cancel();
}

// ---- records and values

TEST_F(DSGoods, RecordsAsDumps)
{
    IPtr<IDump> rec;
    ASSERT_TRUE(Data_GetRec(&t, rec));
    EXPECT_EQ(rec->get_Count(), 4);
    EXPECT_EQ(rec->get_ByName(u"name"_qs), Variant(u"товар 1"_qs));
    ASSERT_TRUE(Data_GetRecEx(&t, rec, u" ID=GOOD_ID; QUANT "_qs, u"old_"_qs));
    EXPECT_EQ(rec->get_Count(), 2);
    EXPECT_EQ(rec->get_ByName(u"old_GOOD_ID"_qs), Variant(10));
    EXPECT_EQ(rec->get_ByName(u"old_QUANT"_qs), Variant(1));
    EXPECT_EQ(message([&] { Data_GetRec(&t, u"ID;NOPE"_qs, rec); }), u"Нет поля с именем \"NOPE\""_qs);
    ASSERT_TRUE(Data_GetRec(&t, QStringList{u"PRICE"_qs}, rec));
    EXPECT_EQ(rec->get_Name(0), u"PRICE"_qs);
}

TEST_F(DSGoods, SetRecWritesOnlyFieldsAndPostsOnce)
{
    int posts = 0;
    t.AfterPost = [&](TDataSet*) { ++posts; };
    IPtr<IDump> rec = Dump_ByValues(u"NAME;QUANT;NOT_A_FIELD"_qs, Variant{u"болт"_qs, 7, 1});
    Data_SetRec(&t, rec.get());
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(t.State(), dsBrowse);
    EXPECT_EQ(t.FieldByName(u"NAME"_qs)->AsString(), u"болт"_qs);
    EXPECT_EQ(t.FieldByName(u"QUANT"_qs)->AsInteger(), 7);

    // Only the listed names; a record already in edit stays in edit without a post.
    t.Edit();
    Data_SetRec(&t, Dump_ByValues(u"NAME;QUANT"_qs, Variant{u"винт"_qs, 8}).get(), QStringList{u"QUANT"_qs});
    EXPECT_EQ(t.State(), dsEdit);
    EXPECT_EQ(t.FieldByName(u"QUANT"_qs)->AsInteger(), 8);
    EXPECT_EQ(t.FieldByName(u"NAME"_qs)->AsString(), u"болт"_qs);
    t.Post();
    EXPECT_EQ(posts, 2);
}

TEST_F(DSGoods, AFailedWriteLeavesTheRowAsItWas)
{
    IPtr<IDump> rec = Dump_ByValues(u"NAME;QUANT"_qs, Variant{u"болт"_qs, u"много"_qs});
    EXPECT_THROW(Data_SetRec(&t, rec.get()), Exception);
    EXPECT_THROW(Data_Put(&t, u"NAME;QUANT"_qs, Variant{u"болт"_qs, u"много"_qs}), Exception);
    EXPECT_EQ(t.State(), dsBrowse);
    EXPECT_EQ(t.FieldByName(u"NAME"_qs)->AsString(), u"товар 1"_qs);

    // A post that the data set refuses cancels the edit the routine began.
    t.BeforePost = [](TDataSet*) { throw Exception(u"отказ"_qs); };
    EXPECT_EQ(message([&] { Data_Put(&t, u"QUANT"_qs, 3); }), u"отказ"_qs);
    EXPECT_EQ(t.State(), dsBrowse);
    EXPECT_EQ(t.FieldByName(u"QUANT"_qs)->AsInteger(), 1);
}

TEST_F(DSGoods, PutValuesAndFill)
{
    Data_Put(&t, u"NAME;QUANT"_qs, Variant{u"шуруп"_qs, 4});
    EXPECT_EQ(t.State(), dsBrowse);
    EXPECT_EQ(GetFieldValue(&t, u"NAME;QUANT"_qs)[1], Variant(4));

    const Variant all = Data_GetValues(&t, QString());
    ASSERT_TRUE(all.IsArray());
    EXPECT_EQ(all.ArrayCount(), 4);
    EXPECT_EQ(Data_GetValues(&t, u"QUANT"_qs), Variant(4));

    t.FieldByName(u"ID"_qs)->ReadOnly = true;
    t.Edit();
    Data_SetValues(&t, u"ID;QUANT"_qs, false, Variant{99, 5});  // the read-only ID is skipped
    Data_FillValue(&t, {u"PRICE"_qs, u"NOPE"_qs}, 0.5);
    t.Post();
    EXPECT_EQ(t.FieldByName(u"ID"_qs)->AsInteger(), 10);
    EXPECT_EQ(t.FieldByName(u"QUANT"_qs)->AsInteger(), 5);
    EXPECT_DOUBLE_EQ(t.FieldByName(u"PRICE"_qs)->AsFloat(), 0.5);
}

TEST_F(DSGoods, CopyRecByNamesAndPairs)
{
    TMemTable dest;
    dest.FieldDefs().Add(u"GOOD_ID"_qs, ftInteger);
    dest.FieldDefs().Add(u"NAME"_qs, ftString, 40);
    dest.CreateDataSet();
    dest.Append();
    Data_CopyRec(&t, &dest);
    EXPECT_TRUE(dest.FieldByName(u"GOOD_ID"_qs)->IsNull());
    EXPECT_EQ(dest.FieldByName(u"NAME"_qs)->AsString(), u"товар 1"_qs);
    Data_CopyRec(&t, &dest, u"GOOD_ID = ID; MISSING"_qs);
    EXPECT_EQ(dest.FieldByName(u"GOOD_ID"_qs)->AsInteger(), 10);
    t.Next();
    EXPECT_EQ(message([&] { Data_CopyRec2(&t, &dest, {u"NAME"_qs, u"GOOD_ID=MISSING"_qs}, true); }),
              u"Нет поля с именем \"MISSING\""_qs);
    EXPECT_EQ(dest.FieldByName(u"NAME"_qs)->AsString(), u"товар 1"_qs);  // nothing copied before the error
    dest.Cancel();
}

// ---- walks and sums

TEST_F(DSGoods, ForEachRecWalksBothWaysAndComesBack)
{
    t.MoveBy(2);
    std::vector<int> ids;
    const auto collect = [&](TDataSet* ds, void*) {
        ids.push_back(ds->FieldByName(u"ID"_qs)->AsInteger());
        return true;
    };
    EXPECT_TRUE(ForEachRec(&t, collect, nullptr, false, false));
    EXPECT_EQ(ids, (std::vector<int>{50, 40, 30, 20, 10}));
    EXPECT_EQ(t.FieldByName(u"ID"_qs)->AsInteger(), 30);
    EXPECT_FALSE(t.ControlsDisabled());

    ids.clear();
    EXPECT_TRUE(ForEachRec(&t, collect, nullptr, true, true));
    EXPECT_EQ(ids, (std::vector<int>{30, 40, 50}));

    ids.clear();
    int limit = 2;
    EXPECT_FALSE(ForEachRec(&t, [&](TDataSet* ds, void* data) { return collect(ds, data) && --*static_cast<int*>(data) > 0; }, &limit));
    EXPECT_EQ(ids, (std::vector<int>{10, 20}));
    EXPECT_EQ(t.FieldByName(u"ID"_qs)->AsInteger(), 30);

    EXPECT_THROW(ForEachRec(&t, [](TDataSet*, void*) -> bool { throw Exception(u"x"_qs); }), Exception);
    EXPECT_EQ(t.FieldByName(u"ID"_qs)->AsInteger(), 30);
    EXPECT_FALSE(t.ControlsDisabled());
}

TEST_F(DSGoods, Totals)
{
    t.Next();
    IPtr<IDump> totals;
    ASSERT_TRUE(Data_Totalize(&t, u"PRICE;QUANT"_qs, totals));
    EXPECT_DOUBLE_EQ(totals->get_ByName(u"PRICE"_qs).ToDouble(), 22.5);
    EXPECT_DOUBLE_EQ(totals->get_ByName(u"QUANT"_qs).ToDouble(), 15);
    EXPECT_EQ(t.FieldByName(u"ID"_qs)->AsInteger(), 20);
    EXPECT_EQ(Data_GetTotals(&t, u"QUANT"_qs)->get_ByName(u"QUANT"_qs).ToInt(), 15);
    EXPECT_FALSE(Data_Totalize(&t, QString(), totals));
    EXPECT_EQ(totals->get_Count(), 0);

    t.EmptyTable();
    ASSERT_FALSE(Data_Totalize(&t, u"PRICE;QUANT"_qs, totals));
    EXPECT_EQ(totals->get_Count(), 2);
    EXPECT_EQ(totals->get_ByName(u"PRICE"_qs).ToInt(), 0);
    EXPECT_EQ(message([&] { Data_CheckEmpty(&t); }), u"Нет данных"_qs);
    EXPECT_EQ(message([&] { Data_CheckEmpty(nullptr, u"Пусто"_qs); }), u"Пусто"_qs);
}

TEST_F(DSGoods, LocateWithOptions)
{
    struct Case { const char* fields; Variant values; TLocateOptions options; bool found; int id; };
    const std::vector<Case> cases = {
        {"NAME", u"товар 3"_qs, 0, true, 30},
        {"NAME", u"ТОВАР 4"_qs, 0, false, 30},
        {"NAME", u"ТОВАР 4"_qs, loCaseInsensitive, true, 40},
        {"NAME", u"товар"_qs, loPartialKey, true, 10},
        {"ID;QUANT", Variant{50, 5}, 0, true, 50},
        {"ID", Variant(), 0, false, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        EXPECT_EQ(Data_Locate(&t, QString::fromUtf8(c.fields), c.values, c.options), c.found);
        EXPECT_EQ(t.FieldByName(u"ID"_qs)->AsInteger(), c.id);
    }
}

TEST_F(DSGoods, StatesKindsAndCaptions)
{
    EXPECT_EQ(SUpdateTitleEx[uxCopy], u"Создание"_qs);
    EXPECT_EQ(SUpdateTitle[UpdateKind_By_Ex[uxDelete]], u"Удаление"_qs);
    EXPECT_EQ(dsUpdateState[UpdateKind_By_Ex[uxCopy]], dsInsert);
    Data_KindEx(&t, uxCopy);
    EXPECT_EQ(t.State(), dsEdit);
    t.Cancel();
    Data_KindEx(&t, uxInsert);
    EXPECT_EQ(t.State(), dsInsert);
    t.Cancel();
    t.Last();
    Data_NextOnDelete(&t);
    EXPECT_EQ(t.FieldByName(u"ID"_qs)->AsInteger(), 40);
    Data_Edit({&t});
    EXPECT_EQ(t.State(), dsEdit);
    Data_Post({&t});
    EXPECT_EQ(t.State(), dsBrowse);

    const TBookmark bm = Data_LockCtrls(&t);
    EXPECT_TRUE(t.ControlsDisabled());
    t.First();
    Data_UnLockCtrls(&t, bm);
    EXPECT_FALSE(t.ControlsDisabled());
    EXPECT_EQ(t.FieldByName(u"ID"_qs)->AsInteger(), 40);

    QList<QPair<QString, int>> list{{u"старое"_qs, 0}};
    Data_ToStrings(&t, u"ID"_qs, u"NAME"_qs, list);
    EXPECT_EQ(list, (QList<QPair<QString, int>>{{u"товар 4"_qs, 40}, {u"товар 5"_qs, 50}}));
}

TEST(DataSetHelpers, CalcFieldsAreAddedOnce)
{
    TMemTable m;
    m.FieldDefs().Add(u"PRICE"_qs, ftFloat);
    Data_CreateDefFields(&m);
    TField* total = Data_AddCalcField(&m, u"TOTAL"_qs, ftFloat);
    EXPECT_EQ(total->FieldKind, fkCalculated);
    EXPECT_THROW(Data_AddCalcField(&m, u"TOTAL"_qs, ftFloat), Exception);  // the duplicate is freed again
    EXPECT_EQ(m.FieldCount(), 2);
    m.OnCalcFields = [](TDataSet* ds) {
        ds->FieldByName(u"TOTAL"_qs)->SetValue(ds->FieldByName(u"PRICE"_qs)->AsFloat() * 2);
    };
    m.CreateDataSet();
    m.Append();
    m.FieldByName(u"PRICE"_qs)->SetValue(7.5);
    m.Post();
    EXPECT_DOUBLE_EQ(total->AsFloat(), 15);
}

TEST(DataSetHelpersDB, ReopenStandsOnTheSameRowOfAClientQuery)
{
    IPtr<IDataBase> db = ConnectTestDatabase(u"dshelpers"_qs, TestDatabasePath());
    db->ExecSQL(u"create table DSH_GOODS (ID integer not null primary key, NAME varchar(20))"_qs, nullptr);
    for (int id = 1; id <= 20; ++id)
        db->ExecSQL(u"insert into DSH_GOODS values (%1, 'n%1')"_qs.arg(id), nullptr);
    TClientDataSet cds;
    cds.Provider = db->GetProvider()->get_DataProvider();
    cds.CommandText = u"select ID, NAME from DSH_GOODS order by ID"_qs;
    cds.Open();
    int calcs = 0;
    cds.OnCalcFields = [&](TDataSet*) { ++calcs; };
    ASSERT_TRUE(cds.Locate(u"ID"_qs, 17));

    db->ExecSQL(u"update DSH_GOODS set NAME = 'новое' where ID = 17"_qs, nullptr);
    calcs = 0;
    EXPECT_TRUE(Data_Reopen2(&cds, u"ID"_qs));
    EXPECT_EQ(cds.FieldByName(u"ID"_qs)->AsInteger(), 17);
    EXPECT_EQ(cds.FieldByName(u"NAME"_qs)->AsString(), u"новое"_qs);
    EXPECT_LE(calcs, 1);  // the rows passed over on the way are not calculated
    EXPECT_FALSE(cds.ControlsDisabled());

    db->ExecSQL(u"delete from DSH_GOODS where ID = 17"_qs, nullptr);
    EXPECT_FALSE(Data_Reopen2(&cds, u"ID"_qs));
    EXPECT_EQ(cds.FieldByName(u"ID"_qs)->AsInteger(), 1);
    EXPECT_TRUE(Data_Reopen(&cds, 5, u"ID"_qs));
    EXPECT_EQ(cds.FieldByName(u"ID"_qs)->AsInteger(), 5);
    EXPECT_FALSE(Data_Reopen2(&cds, false, u"ID"_qs));
    EXPECT_EQ(cds.FieldByName(u"ID"_qs)->AsInteger(), 1);
    EXPECT_TRUE(bool(cds.OnCalcFields));

    IPtr<IQuery> q = db->OpenQuery(u"select ID, NAME from DSH_GOODS"_qs, true);
    int index = -1;
    ASSERT_TRUE(Field_ByName(q.get(), u"name"_qs, index));
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(Field_ByName(q.get(), u"PRICE"_qs, index));
    EXPECT_EQ(index, -1);
}

namespace {

// The connection's cached client data: one table of units.
class TUnitsData : public Implements<TfxInterfacedObject, IDBClientData> {
public:
    TUnitsData()
    {
        units.FieldDefs().Add(u"ID"_qs, ftInteger);
        units.FieldDefs().Add(u"NAME"_qs, ftString, 10);
        units.CreateDataSet();
        units.AppendRecord({1, u"шт"_qs});
        units.AppendRecord({2, u"кг"_qs});
    }
    TDataSet* GetDataSet(const QString& name) override { return SameName(name, u"UNITS"_qs) ? &units : nullptr; }
    void Release(const QString&) override {}
    void Clear() override {}
    TMemTable units;
};

} // namespace

TEST(DataSetHelpersDB, CachedClientRecordsById)
{
    IPtr<IDataBase> db = ConnectTestDatabase(u"dshelpers_cds"_qs, TestDatabasePath());
    DBSession()->RegisterIntf(IDBClientData::IID,
                              [](IDataBase*) { return IPtr<IUnknown>(make_intf<TUnitsData, IDBClientData>()); }, 0, 1);
    IPtr<IDump> rec = CDS_GetRec(db.get(), u"units"_qs, 2);
    EXPECT_EQ(rec->get_ByName(u"NAME"_qs), Variant(u"кг"_qs));
    EXPECT_THROW(CDS_GetRec(db.get(), u"units"_qs, 7), Exception);
    EXPECT_THROW(CDS_GetRec(db.get(), u"stores"_qs, 1), Exception);
}

TEST(DataSetHelpers, LoadImageFromTheFirstNamedFile)
{
    const QString fileName = TestTempDir() + u"/dsh_image.bin"_qs;
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("\x01\xFFimg", 5));
    file.close();
    TMemTable m;
    m.FieldDefs().Add(u"FILES"_qs, ftString, 200);
    m.FieldDefs().Add(u"IMG"_qs, ftBlob);
    m.CreateDataSet();
    m.AppendRecord({u"\r\n  \r\n"_qs + fileName + u" ; подпись\r\nother.bin"_qs, Null});
    Field_LoadImageFromProp(&m, u"FILES"_qs, u"IMG"_qs);
    EXPECT_EQ(m.State(), dsBrowse);
    EXPECT_EQ(m.FieldByName(u"IMG"_qs)->AsString().toLatin1(), QByteArray("\x01\xFFimg", 5));

    // A file that is not there changes nothing and raises nothing.
    m.Edit();
    m.FieldByName(u"FILES"_qs)->SetValue(fileName + u".missing"_qs);
    m.Post();
    Field_LoadImageFromProp(&m, u"FILES"_qs, u"IMG"_qs);
    EXPECT_EQ(m.State(), dsBrowse);
    EXPECT_EQ(m.FieldByName(u"IMG"_qs)->AsString().size(), 5);
}

// ---- snapshots and checks

TEST_F(DSGoods, RowSnapshots)
{
    IPtr<IDSRec> snap;
    GetDSRec(&t, snap);
    EXPECT_EQ(snap->get_Rec()->get_ByName(u"ID"_qs), Variant(10));
    EXPECT_FALSE(snap->Modified());
    Data_Put(&t, u"QUANT"_qs, 9);
    EXPECT_TRUE(snap->Modified());
    snap->Write();
    EXPECT_EQ(t.State(), dsBrowse);
    EXPECT_EQ(t.FieldByName(u"QUANT"_qs)->AsInteger(), 1);
    EXPECT_FALSE(snap->Modified());
    t.Edit();
    t.FieldByName(u"NAME"_qs)->SetValue(u"другое"_qs);
    snap->Reload();
    EXPECT_EQ(snap->get_Rec()->get_ByName(u"NAME"_qs), Variant(u"другое"_qs));
    snap->Write();  // already in edit: no post
    EXPECT_EQ(t.State(), dsEdit);
    t.Cancel();
}

namespace {

class TErrList : public Implements<TInterfacedObject, IfxErrList> {
public:
    QObject* GetOwner() override { return nullptr; }
    void Show(int) override {}
    void Hide() override {}
    void Clear() override { entries.clear(); }
    void Add(const QString& text) override { entries << u"0:"_qs + text; }
    void AddMsg(int kind, const QString& text, IfxErrLink* link) override
    {
        entries << QString::number(kind) + u":"_qs + text;
        if (link)
            link->Click();
    }
    void AddMsgFmt(int kind, const QString& fmt, IfxErrLink* link, FormatArgs args) override
    {
        AddMsg(kind, Format(fmt, args), link);
    }
    bool CheckText(QObject*, int) override { return true; }
    int Count(int) override { return int(entries.size()); }
    QStringList entries;
};

} // namespace

TEST_F(DSGoods, CheckRecListsRequiredAndExpectedNulls)
{
    t.Append();
    t.FieldByName(u"ID"_qs)->Tag = 32;
    t.FieldByName(u"NAME"_qs)->Tag = 16 | 1;
    t.FieldByName(u"NAME"_qs)->SetDisplayLabel(u"Наименование"_qs);
    t.FieldByName(u"PRICE"_qs)->Tag = 32;
    t.FieldByName(u"PRICE"_qs)->ReadOnly = true;
    t.FieldByName(u"QUANT"_qs)->Tag = 32;
    t.FieldByName(u"QUANT"_qs)->SetValue(1);
    IPtr<TErrList> list(new TErrList);
    Data_CheckRec(&t, list.get());
    EXPECT_EQ(list->entries, QStringList({u"2:Нет данных в поле \"ID\""_qs, u"4:Нет данных в поле \"Наименование\""_qs}));
    t.Cancel();
}

namespace {

IPtr<TErrList> hostList;

// The host's error list, which raises the silent abort when it is shown with errors in it.
class TShownErrList : public TErrList {
public:
    void Show(int) override
    {
        if (!entries.isEmpty())
            throw EAbort();
    }
};

} // namespace

TEST_F(DSGoods, CheckRecShowsTheOwnersList)
{
    HookGuard<TGetErrListIntfProc> errList(FGetErrListIntf,
                                           [](QObject*, const QString&, IPtr<IfxErrList>& list) { list = hostList; });
    HookGuard<IPtr<TErrList>> shownList(hostList, IPtr<TErrList>(new TShownErrList));
    Data_CheckRec(&t);  // nothing missing: shown empty, no error
    t.Append();
    t.FieldByName(u"ID"_qs)->Tag = 32;
    EXPECT_THROW(Data_CheckRec(&t), EAbort);
    EXPECT_EQ(hostList->entries, QStringList({u"2:Нет данных в поле \"ID\""_qs}));
    t.Cancel();
}

TEST_F(DSGoods, RefilterAndTheWaitCursor)
{
    int limit = 30;
    t.SetOnFilterRecord([&](TDataSet* ds, bool& accept) { accept = ds->FieldByName(u"ID"_qs)->AsInteger() <= limit; });
    t.SetFiltered(true);
    EXPECT_EQ(t.RecordCount(), 3);
    limit = 10;
    Refilter(&t);
    EXPECT_EQ(t.RecordCount(), 1);
    EXPECT_TRUE(t.Filtered());
    EXPECT_FALSE(t.ControlsDisabled());

    // Start from the normal cursor whatever an earlier test left behind, and put that back afterwards.
    int left = 0;
    for (; QGuiApplication::overrideCursor(); ++left)
        QGuiApplication::restoreOverrideCursor();
    bool changed = false;
    ShowProcessCursor(changed);
    EXPECT_TRUE(changed);
    bool again = true;
    ShowProcessCursor(again);  // already waiting: left alone
    EXPECT_FALSE(again);
    HideProcessCursor(again);
    EXPECT_NE(QGuiApplication::overrideCursor(), nullptr);
    HideProcessCursor(changed);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    for (; left > 0; --left)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

// ---- a data set that is not in memory: rows behind a plain cursor

namespace {

class VectorDataSet : public TDataSet {
public:
    std::vector<std::vector<Variant>> rows;
    ~VectorDataSet() override { Close(); }

protected:
    struct Buf : TRecBuf {
        int index = -1;
        std::vector<Variant> values;
    };
    TRecordBuffer AllocRecordBuffer() override { return new Buf; }
    TGetResult GetRecord(TRecordBuffer buffer, TGetMode mode, bool) override
    {
        const int n = int(rows.size());
        if (mode == gmNext) {
            if (cursor_ >= n - 1) {
                cursor_ = n;
                return grEOF;
            }
            ++cursor_;
        } else if (mode == gmPrior) {
            cursor_ = std::min(cursor_, n);
            if (cursor_ <= 0) {
                cursor_ = -1;
                return grBOF;
            }
            --cursor_;
        } else if (cursor_ < 0 || cursor_ >= n) {
            return grError;
        }
        auto* b = static_cast<Buf*>(buffer);
        b->index = cursor_;
        b->values = rows[size_t(cursor_)];
        return grOK;
    }
    void InternalOpen() override { open_ = true; }
    void InternalClose() override { open_ = false; }
    bool IsCursorOpen() const override { return open_; }
    void InternalInitFieldDefs() override {}
    void InternalFirst() override { cursor_ = -1; }
    void InternalLast() override { cursor_ = int(rows.size()); }
    void InternalInitRecord(TRecordBuffer buffer) override
    {
        static_cast<Buf*>(buffer)->values.assign(size_t(FieldDefs().Count()), Variant(Null));
    }
    void InternalPost() override { rows[size_t(static_cast<Buf*>(CurrentBuffer())->index)] = static_cast<Buf*>(CurrentBuffer())->values; }
    void InternalDelete() override { rows.erase(rows.begin() + cursor_); }
    void InternalSetToRecord(TRecordBuffer buffer) override { cursor_ = static_cast<Buf*>(buffer)->index; }
    void InternalGotoBookmark(const TBookmark& bm) override { cursor_ = bm.toInt(); }
    void GetBookmarkData(TRecordBuffer buffer, TBookmark& data) const override
    {
        data = QByteArray::number(static_cast<const Buf*>(buffer)->index);
    }
    bool GetFieldData(const TField* field, TRecordBuffer buffer, Variant& value) const override
    {
        value = static_cast<const Buf*>(buffer)->values[size_t(field->FieldNo() - 1)];
        return !value.IsEmptyOrNull();
    }
    void SetFieldData(TField* field, TRecordBuffer buffer, const Variant& value) override
    {
        static_cast<Buf*>(buffer)->values[size_t(field->FieldNo() - 1)] = value;
    }
    int GetRecordCount() const override { return int(rows.size()); }
    int GetRecNo() const override { return cursor_ + 1; }

private:
    int cursor_ = -1;
    bool open_ = false;
};

} // namespace

TEST(DataSetHelpers, LocateOnACursorTestsTheCurrentRowFirst)
{
    VectorDataSet ds;
    ds.FieldDefs().Add(u"ID"_qs, ftInteger);
    ds.FieldDefs().Add(u"NAME"_qs, ftString, 20);
    for (int i = 1; i <= 6; ++i)
        ds.rows.push_back({i, u"Гайка %1"_qs.arg(i)});
    ds.Open();
    ds.MoveBy(3);
    int scrolls = 0, calcs = 0;
    ds.AfterScroll = [&](TDataSet*) { ++scrolls; };
    ds.OnCalcFields = [&](TDataSet*) { ++calcs; };

    EXPECT_TRUE(Data_Locate(&ds, u"ID"_qs, 4));
    EXPECT_EQ(scrolls, 0);  // the current row matched: nothing moved

    EXPECT_TRUE(Data_Locate(&ds, u"NAME"_qs, u"гайка 2"_qs, loCaseInsensitive));
    EXPECT_EQ(ds.FieldByName(u"ID"_qs)->AsInteger(), 2);
    EXPECT_FALSE(Data_Locate(&ds, u"NAME"_qs, u"гайка 2"_qs));
    EXPECT_EQ(ds.FieldByName(u"ID"_qs)->AsInteger(), 2);  // a miss goes back to the row it started on
    EXPECT_TRUE(Data_Locate(&ds, u"ID;NAME"_qs, Variant{5, u"Гайка"_qs}, loPartialKey));
    EXPECT_EQ(ds.FieldByName(u"ID"_qs)->AsInteger(), 5);
    EXPECT_FALSE(Data_Locate(&ds, u"ID"_qs, Variant()));
    EXPECT_FALSE(ds.ControlsDisabled());

    // With the calculated-fields event detached the rows passed over are not calculated.
    calcs = 0;
    EXPECT_TRUE(Data_Locate(&ds, u"ID"_qs, 6, 0, true));
    EXPECT_EQ(ds.FieldByName(u"ID"_qs)->AsInteger(), 6);
    EXPECT_LE(calcs, 2);
    EXPECT_TRUE(bool(ds.OnCalcFields));

    // An edit in progress is posted before the search.
    ds.Edit();
    ds.FieldByName(u"NAME"_qs)->SetValue(u"Винт"_qs);
    EXPECT_TRUE(Data_Locate(&ds, u"NAME"_qs, u"Винт"_qs));
    EXPECT_EQ(ds.State(), dsBrowse);
    EXPECT_EQ(ds.rows[5][1], Variant(u"Винт"_qs));
}

// ---- data sets as components of a form


namespace {

class TSQLTable : public TMemTable {
    Q_OBJECT
    Q_PROPERTY(QString SQL MEMBER sql)
    Q_PROPERTY(QString DatabaseName MEMBER databaseName)

public:
    explicit TSQLTable(QObject* owner)
    {
        SetOwner(this, owner);
        FieldDefs().Add(u"ID"_qs, ftInteger);
        CreateDataSet();
    }
    QString sql;
    QString databaseName;
};

} // namespace

TEST(DataSetHelpers, OwnedDataSetsAndTheirSQL)
{
    IPtr<IDataBase> db = ConnectTestDatabase(u"dshelpers_owner"_qs, TestDatabasePath());
    QObject form;
    auto* master = new TSQLTable(&form);
    auto* nested = new TSQLTable(master);  // owned by a component of the form
    EXPECT_EQ(Data_SetDataBase(&form, db.get()), db.get());
    EXPECT_EQ(master->databaseName, u"dshelpers_owner"_qs);
    EXPECT_EQ(Data_GetDataBaseName(static_cast<TDataSet*>(master)), u"dshelpers_owner"_qs);
    EXPECT_EQ(Data_GetDataBaseName(&form), QString());

    Data_Close(&form);
    EXPECT_FALSE(master->Active());
    EXPECT_FALSE(nested->Active());
    Data_Open(&form);
    EXPECT_TRUE(nested->Active());
    Data_EnableControls(&form, false);
    EXPECT_TRUE(master->ControlsDisabled());
    EXPECT_FALSE(nested->ControlsDisabled());
    Data_EnableControls(&form, true);
    master->Append();
    Data_Post(&form);
    EXPECT_EQ(master->State(), dsBrowse);

    master->sql = u"select ID from GOODS\\rorder by NAME"_qs.replace(u"\\r"_qs, u"\r"_qs);
    EXPECT_EQ(Data_GetOrderBy(master).trimmed(), u"NAME"_qs);
    Data_SetOrderBy(master, u"ID desc"_qs);
    EXPECT_EQ(Data_GetOrderBy(master).trimmed(), u"ID desc"_qs);
    EXPECT_TRUE(master->sql.startsWith(u"select ID from GOODS"_qs));
    TMemTable plain;
    EXPECT_THROW(Data_SetOrderBy(&plain, u"ID"_qs), Exception);
    EXPECT_EQ(Data_GetOrderBy(&plain), QString());
}

#include "DataSetHelpersTest.moc"
