#pragma once
// The entity tests' world: the description files of fixtures/ as the application's XML library, and one embedded
// database with the tables of the fixtures: a header (ENT_DOCS) with lines (ENT_DOC_LINES), the counterparty the
// header refers to (ENT_FACES) and the header's extension that points back to it (ENT_DOC_EXT).
#include "../../data/tests/DataTestUtil.h"
#include "EntClasses.h"
#include "RDBLib.h"
#include "SQLParams.h"
#include "TestUtil.h"

#include <QFile>

inline QString EntFixtureText(const QString& fileName)
{
    QFile file(QStringLiteral(ENT_FIXTURES_DIR "/") + fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("fixture not found: ") + file.fileName());
    return QString::fromUtf8(file.readAll());
}

// A library of one document per file mask: "*.ent.xml" and "*.rdb.xml".
class EntTestXLib : public TestXLib {
public:
    static inline IPtr<IXItem> EntDoc, RdbDoc;
    static void Hook(const QString& mask, IPtr<IXLib>& lib)
    {
        TestXLib::Doc = mask.contains(QStringLiteral("ent"), Qt::CaseInsensitive) ? EntDoc : RdbDoc;
        lib = make_intf<TestXLib, IXLib>();
    }
};

class EntLibScope {
public:
    explicit EntLibScope(const QString& entText)
        : ent_(EntTestXLib::EntDoc, ParseTestDoc(entText)),
          rdb_(EntTestXLib::RdbDoc, ParseTestDoc(EntFixtureText(QStringLiteral("entity.rdb.xml")))),
          doc_(TestXLib::Doc, nullptr), hook_(FGetXLibIntf, &EntTestXLib::Hook)
    {
        EntityLib_Reset();
        RDBLib_Reset();
    }
    ~EntLibScope()
    {
        EntityLib_Reset();
        RDBLib_Reset();
    }

private:
    HookGuard<IPtr<IXItem>> ent_, rdb_, doc_;
    HookGuard<TGetXLibIntfProc> hook_;
};

inline void CreateEntTables(IDataBase* db)
{
    for (const char* sql : {
             "create table ENT_FACES (ID integer not null primary key, NAME varchar(60), CODE varchar(20),"
             " CREATED_BY varchar(31), CREATE_TIME timestamp, EDITED_BY varchar(31), EDIT_TIME timestamp)",
             "create table ENT_DOCS (ID integer not null primary key, NUM varchar(20),"
             " FACE_ID integer references ENT_FACES(ID), TOTAL numeric(15,2), NOTE varchar(60))",
             "create table ENT_DOC_LINES (ID integer not null primary key,"
             " DOC_ID integer not null references ENT_DOCS(ID), KIND integer, NAME varchar(60),"
             " QTY numeric(15,3) check (QTY >= 0), PRICE numeric(15,2), SUMMA numeric(15,2), NOTE varchar(60))",
             "create table ENT_DOC_EXT (DOC_ID integer not null primary key references ENT_DOCS(ID),"
             " INFO varchar(60))",
             "create table ENT_CYCLE_A (ID integer not null primary key, B_ID integer)",
             "create table ENT_CYCLE_B (ID integer not null primary key, A_ID integer)",
             "create table ENT_PLAIN (ID integer not null primary key, NAME varchar(60))",
             "create generator ENT_FACES_ID", "create generator ENT_DOCS_ID", "create generator ENT_DOC_LINES_ID",
             "create generator ENT_CYCLE_A_ID", "create generator ENT_CYCLE_B_ID", "create generator ENT_PLAIN_ID"})
        db->ExecSQL(QString::fromUtf8(sql), nullptr);
}

inline void ClearEntTables(IDataBase* db)
{
    for (const char* table :
         {"ENT_DOC_LINES", "ENT_DOC_EXT", "ENT_DOCS", "ENT_FACES", "ENT_CYCLE_A", "ENT_CYCLE_B", "ENT_PLAIN"})
        RunSQL(db, QStringLiteral("delete from ") + QString::fromUtf8(table));
}

inline int RowCount(IDataBase* db, const QString& table, const QString& where = QString())
{
    return RunSQL(db, QStringLiteral("select count(*) from ") + table + (where.isEmpty() ? QString() : QStringLiteral(" where ") + where))
        .ToInt();
}

// Each test gets the fixtures' library and empty tables in the binary's database.
class EntTest : public ::testing::Test {
protected:
    static IPtr<IDataBase> Db()
    {
        static SharedTestDatabase shared(QStringLiteral("EntDB"), QStringLiteral("entity.fdb"), &CreateEntTables);
        return shared.Get();
    }
    void SetUp() override
    {
        db_ = Db();
        ClearEntTables(db_.get());
        EntityLib()->GetWorkSet(db_.get(), ws_);
    }
    void TearDown() override
    {
        ws_ = nullptr;
        db_ = nullptr;
    }
    TfxEntityWorkSet* WS() const { return static_cast<TfxEntityWorkSet*>(ws_.get()); }
    IPtr<IfxEntityObject> NewObj(const QString& entity)
    {
        IPtr<IfxEntityObject> obj;
        ws_->New(entity, obj);
        return obj;
    }
    IPtr<IfxEntityObject> OpenObj(const QString& entity, const Variant& key)
    {
        IPtr<IfxEntityObject> obj;
        ws_->Open(entity, key, obj);
        return obj;
    }
    static TfxEntityObject* Impl(const IPtr<IfxEntityObject>& obj)
    {
        return dynamic_cast<TfxEntityObject*>(IPtr<IObjectReference>(obj.query<IObjectReference>())->GetInstance());
    }

    EntLibScope lib_{EntFixtureText(QStringLiteral("entity.ent.xml"))};
    IPtr<IDataBase> db_;
    IPtr<IfxEntityWorkSet> ws_;
};
