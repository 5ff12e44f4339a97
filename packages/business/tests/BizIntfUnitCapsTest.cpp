// Services over real rows: the UNIT_CAPS row of an object written and shown through a form's data set, the typical
// operation attached to an object kind in a cached data set, and the second database "GOST".
#include "BizIntfTestUtil.h"

#include "FieldAnnotations.h"
#include "GenCache.h"
#include "GostIntf.h"
#include "MemData.h"
#include "SysServ.h"
#include "TOperIntf.h"
#include "UnitsIntf.h"

#include <gtest/gtest.h>

namespace {

const QString Catalogue = u"<attributes>"
                          "<attribute id=\"string\"><type>String</type><size>60</size></attribute>"
                          "<attribute id=\"integer\"><type>Integer</type></attribute>"
                          "<attribute id=\"float\"><type>Float</type></attribute>"
                          "</attributes>"_qs;

// Packings (object kind 7) with their UNIT_CAPS row joined by the object; CAPS_ID is the packing's link field.
const QString PacksSQL =
    u"select p.ID [@integer], p.NAME [@string], p.CAPS_ID [@integer], u.ID as CAPS_ROW_ID [@integer],\n"
    " u.OBJ_TYPE_ID [@integer], u.OBJ_ID [@integer], u.WEIGHT [@float L='Вес' c+], u.VOLUME [@float L='Объём' c+],\n"
    " u.LEN [@float L='Длина']\n"
    "from BIZ_PACKS p\n"
    "left join UNIT_CAPS u on (u.OBJ_TYPE_ID = 7 and u.OBJ_ID = p.ID)\n"
    "order by p.ID"_qs;

class BizIntfUnitCaps : public ::testing::Test {
protected:
    void SetUp() override
    {
        db_ = BizIntfDb();
        RunSQL(db_.get(), u"delete from UNIT_CAPS"_qs);
        RunSQL(db_.get(), u"delete from BIZ_PACKS"_qs);
        RunSQL(db_.get(), u"insert into BIZ_PACKS (ID, NAME) values (1, 'ящик')"_qs);
        // Packing 2 has a row of its own, but its link was lost.
        RunSQL(db_.get(), u"insert into BIZ_PACKS (ID, NAME) values (2, 'коробка')"_qs);
        RunSQL(db_.get(), u"insert into UNIT_CAPS (ID, OBJ_TYPE_ID, OBJ_ID, WEIGHT) values (1000, 7, 2, 1)"_qs);
        query_.SetDatabaseName(db_->get_Name());
        query_.SetSQLText(PacksSQL);
        ConstructFields(&query_);
        query_.Open();
        dsPr_ = GetDSPrIntf(&query_);
        gen_ = GetDBGenIntf(db_.get());
    }
    void TearDown() override
    {
        gen_ = nullptr;
        dsPr_ = nullptr;
        query_.Close();
        db_ = nullptr;
    }

    void EditPack(int id, const char* field, const Variant& value)
    {
        ASSERT_TRUE(query_.Locate(u"ID"_qs, id));
        query_.Edit();
        query_.FieldByName(QString::fromUtf8(field))->SetValue(value);
    }
    void Update(TUpdateKind uk, int objID, const QString& alias = u"u"_qs)
    {
        TfxUnitCapsPr::UpdateRec(uk, dsPr_.get(), gen_.get(), u"CAPS_ID"_qs, alias, 7, objID);
        query_.Post();
    }
    // "ID|OBJ_TYPE_ID|OBJ_ID|WEIGHT" of every row, by OBJ_ID.
    QString CapsRows()
    {
        QStringList rows;
        IPtr<IQuery> q =
            db_->OpenQuery(u"select ID, OBJ_TYPE_ID, OBJ_ID, WEIGHT from UNIT_CAPS order by OBJ_ID"_qs, true);
        for (; !q->Eof(); q->Next())
            rows << u"%1|%2|%3|%4"_qs.arg(VarToStr(q->get_FieldValue(0)), VarToStr(q->get_FieldValue(1)),
                                          VarToStr(q->get_FieldValue(2)), VarToStr(q->get_FieldValue(3)));
        return rows.join(u';');
    }
    int Link() { return query_.FieldByName(u"CAPS_ID"_qs)->AsInteger(); }

    TestAppDataScope appData_{{.attributes = Catalogue}};
    IPtr<IDataBase> db_;
    TfxClientQuery query_;
    IPtr<IfxDSPr> dsPr_;
    IPtr<IDBGenCache> gen_;
};

}  // namespace

// A packing without a row gets a new one under a generated ID; the next change of the same packing updates it.
TEST_F(BizIntfUnitCaps, NewLinkInsertsThenTheSameObjectUpdates)
{
    EditPack(1, "WEIGHT", 25);
    Update(ukModify, 1);
    const int link = Link();
    EXPECT_GT(link, 0);
    EXPECT_EQ(query_.FieldByName(u"CAPS_ROW_ID"_qs)->AsInteger(), link);
    EXPECT_EQ(CapsRows(), u"%1|7|1|25;1000|7|2|1"_qs.arg(link));

    EditPack(1, "WEIGHT", 3);
    Update(ukModify, 1);
    EXPECT_EQ(Link(), link);
    EXPECT_EQ(CapsRows(), u"%1|7|1|3;1000|7|2|1"_qs.arg(link));
}

// A lost link of a packing whose row is there takes that row again instead of a new one.
TEST_F(BizIntfUnitCaps, LostLinkTakesTheObjectsOwnRow)
{
    EditPack(2, "WEIGHT", 4);
    Update(ukModify, 2);
    EXPECT_EQ(Link(), 1000);
    EXPECT_EQ(CapsRows(), u"1000|7|2|4"_qs);
}

// Nothing is written on a delete, for a link to another object's row, or for an alias the statement does not have.
TEST_F(BizIntfUnitCaps, NothingWrittenWhenTheRowIsNotTheObjects)
{
    const QString before = CapsRows();
    EditPack(2, "WEIGHT", 9);
    Update(ukDelete, 2);
    EditPack(2, "CAPS_ID", 1000);
    Update(ukModify, 99);  // the linked row belongs to packing 2
    EditPack(2, "WEIGHT", 8);
    Update(ukModify, 2, u"x"_qs);
    EXPECT_EQ(CapsRows(), before);
}

// A new packing record inserts its row with the packing's identity.
TEST_F(BizIntfUnitCaps, InsertedObjectGetsANewRow)
{
    query_.Append();
    query_.FieldByName(u"ID"_qs)->SetValue(3);
    query_.FieldByName(u"WEIGHT"_qs)->SetValue(5);
    Update(ukInsert, 3);
    EXPECT_EQ(CapsRows(), u"1000|7|2|1;%1|7|3|5"_qs.arg(Link()));
}

TEST_F(BizIntfUnitCaps, BoldTextOfTheColumnFields)
{
    ASSERT_TRUE(query_.Locate(u"ID"_qs, 2));
    const QString weight = query_.FieldByName(u"WEIGHT"_qs)->Text();
    EXPECT_EQ(TfxUnitCapsPr::GetBoldText(u"u"_qs, dsPr_.get(), &query_), u"Вес: <b>%1</b>"_qs.arg(weight));
    // The table is found by its name when no alias is given; LEN is no column, ID never shown.
    EditPack(2, "VOLUME", 12);
    query_.FieldByName(u"LEN"_qs)->SetValue(1);
    query_.Post();
    const QString volume = query_.FieldByName(u"VOLUME"_qs)->Text();
    EXPECT_EQ(TfxUnitCapsPr::GetBoldText(QString(), dsPr_.get(), &query_),
              u"Вес: <b>%1</b>   Объём: <b>%2</b>"_qs.arg(weight, volume));

    ASSERT_TRUE(query_.Locate(u"ID"_qs, 1));  // no row: every field empty
    EXPECT_EQ(TfxUnitCapsPr::GetBoldText(u"u"_qs, dsPr_.get(), &query_), QString());
    EXPECT_EQ(TfxUnitCapsPr::GetBoldText(u"u"_qs, nullptr, &query_), QString());
    EXPECT_EQ(messageOf([&] { TfxUnitCapsPr::GetBoldText(u"x"_qs, dsPr_.get(), &query_); }), SBugSentence);
}

// ---------------------------------------------------------------------------------------------------------------------
// Typical operations attached to object kinds

namespace {

// The cached data sets of the test database: "TOpers$Attach" only.
class TTestClientData : public Implements<TfxObject, IDBClientData> {
public:
    TTestClientData() : Implements(true)
    {
        attach_.FieldDefs().Add(u"CODE"_qs, ftString, 20);
        attach_.FieldDefs().Add(u"TYPE_ID"_qs, ftInteger);
        attach_.FieldDefs().Add(u"FLAGS"_qs, ftInteger);
        attach_.FieldDefs().Add(u"TOper_ID"_qs, ftInteger);
        attach_.CreateDataSet();
        attach_.AppendRecord({u"DOC"_qs, 1, 3, 12});
        attach_.AppendRecord({u"DOC"_qs, 1, 1, 11});
        attach_.AppendRecord({u"DOC"_qs, 2, 1, 13});
        attach_.AppendRecord({u"AF"_qs, 1, 0, 14});
        attach_.First();
    }
    TDataSet* GetDataSet(const QString& name) override
    {
        return name.compare(u"TOpers$Attach"_qs, Qt::CaseInsensitive) == 0 ? &attach_ : nullptr;
    }
    void Release(const QString&) override {}
    void Clear() override {}

private:
    TMemTable attach_;
};

struct TOperCase {
    const char* Code;
    int Type_ID;
    bool Found;
    int TOper_ID;
};

}  // namespace

TEST(BizIntfTOpers, AttachedOperationOfAnObjectKind)
{
    static const bool registered = [] {
        DBSession()->RegisterIntf(IDBClientData::IID, [](IDataBase* db) {
            return db->get_Name() == u"BizIntfDB"_qs ? IPtr<IUnknown>(make_intf<TTestClientData, IDBClientData>())
                                                     : IPtr<IUnknown>();
        }, 0, 1);
        return true;
    }();
    (void)registered;
    IPtr<IDataBase> db = BizIntfDb();
    for (const TOperCase& c : {TOperCase{"DOC", 1, true, 11}, TOperCase{"DOC", 2, true, 13},
                               TOperCase{"AF", 1, false, -1}, TOperCase{"BX", 1, false, -1}}) {
        int tOper_ID = 0;
        EXPECT_EQ(GetTOper_IDByObjType(db.get(), QString::fromUtf8(c.Code), c.Type_ID, tOper_ID), c.Found) << c.Code;
        EXPECT_EQ(tOper_ID, c.TOper_ID) << c.Code;
    }
}

// ---------------------------------------------------------------------------------------------------------------------
// The second database "GOST"

namespace {

QString& GostConnect()
{
    static QString value;
    return value;
}

class TTestDefs : public Implements<TInterfacedObject, IDBDefs> {
public:
    IPtr<IDump> get_Values() override { return GetDumpIntf(); }
    bool GetValue(const QString& key, Variant& value) override
    {
        if (key != u"GOST.CONNECT"_qs || GostConnect().isEmpty())
            return false;
        value = GostConnect();
        return true;
    }
    void SetValue(const QString&, const QString&, const Variant&) override {}
    void Reset() override {}
};

bool GostOpen()
{
    return messageOf([] { DBSession()->GetDataBase(u"GOST"_qs); }) == u"<no exception>"_qs;
}

}  // namespace

TEST(BizIntfGost, OpensBesideTheDatabaseOrWhereTheDefinitionSays)
{
    static const bool registered = [] {
        DBSession()->RegisterIntf(IDBDefs::IID, [](IDataBase* db) {
            return db->get_Name() == u"BizGostMain"_qs ? IPtr<IUnknown>(make_intf<TTestDefs, IDBDefs>())
                                                       : IPtr<IUnknown>();
        }, 0, 3);
        return true;
    }();
    (void)registered;
    IPtr<IDataBase> db = ConnectNewTestDatabase(u"BizGostMain"_qs, u"bizgost_main.fdb"_qs);
    const QString beside = NewTestDatabase(u"GOST.fdb"_qs);
    const QString other = NewTestDatabase(u"gost_other.fdb"_qs);

    GostConnect().clear();
    {
        IPtr<IDataBase> gost = Get_Gost_DB(db.get());
        EXPECT_EQ(gost->get_Name(), u"GOST"_qs);
        EXPECT_EQ(gost->get_ConnectStr(), beside);
        EXPECT_EQ(gost->get_UserName(), db->get_UserName());
        EXPECT_EQ(RunSQL(gost.get(), u"select 1 from rdb$database"_qs).ToInt(), 1);
    }
    EXPECT_FALSE(GostOpen());

    GostConnect() = other;
    EXPECT_EQ(Get_Gost_DB(db.get())->get_ConnectStr(), other);

    // A missing database: the driver's error, and no "GOST" is left open.
    GostConnect() = TestTempDir() + u"/no_such_gost.fdb"_qs;
    const QString error = messageOf([&] { Get_Gost_DB(db.get()); });
    EXPECT_NE(error, u"<no exception>"_qs);
    EXPECT_TRUE(error.contains(u"no_such_gost"_qs)) << error.toStdString();
    EXPECT_FALSE(GostOpen());
}
