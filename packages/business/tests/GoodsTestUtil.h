#pragma once
// The goods and domain service tests' world: the shipped catalogues (catalogs/*.ent.xml, *.rdb.xml, *.dm.xml) as the
// application's XML library, one fresh database made from db/ with two tables of message setups that only the tests
// describe, the entity classes of the descriptions registered with the session as the client programs will, and a
// barcode service over the real stored procedures.
#include "BCServ.h"
#include "BCodesIntf.h"
#include "DBConfig.h"
#include "EntIntfObject.h"
#include "EntTestUtil.h"
#include "GdsIntf.h"
#include "MessagesIntf.h"
#include "PacksIntf.h"
#include "SysServ.h"
#include "FxClientQuery.h"
#include "UnitsIntf.h"

#include <map>
#include <vector>

namespace goodstest {

inline QString CatalogText(const QString& fileName)
{
    QFile file(QStringLiteral(ENT_FIXTURES_DIR "/../../../../catalogs/") + fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("catalogue not found: ") + file.fileName());
    return QString::fromUtf8(file.readAll());
}

// Descriptions of message setups over the tests' own tables (the setup objects come with a later module).
inline const char* const SetupEntities = R"(<entities>
  <entity name="TEST_DOCMSGSETUP"><intf guid="{B516E5F3-344A-4026-8B97-5817AD14B0B9}"/><rdb tablename="TEST_MSGSETUPS"/>
    <attrs><attr name="ID"/><attr name="TEMPLATE_ID"/><attr name="DLV_FLAGS"/></attrs>
    <items name="recipients" entity="TEST_MSGSETUP_RCPT"><condition field="SETUP_ID" key="ID"/></items></entity>
  <entity name="TEST_PRJMSGSETTING"><inherit>TEST_DOCMSGSETUP</inherit>
    <intf guid="{B0F576DA-CF86-4EB0-B792-A8FF3CAD4FF9}"/></entity>
  <entity name="TEST_MSGSETUP_RCPT"><intf guid="{00000000-0000-0000-0000-EEEEEEEEEEEE}"/><rdb tablename="TEST_MSGSETUP_RCPTS"/>
    <attrs><attr name="ID"/><attr name="SETUP_ID"/><attr name="PERSON_ID"/></attrs></entity>
</entities>)";
inline const char* const SetupObjects = R"(<rdb>
  <object name="TEST_MSGSETUPS"><table>TEST_MSGSETUPS</table>
    <attributes><attribute name="ID"/><attribute name="TEMPLATE_ID"/><attribute name="DLV_FLAGS"/></attributes></object>
  <object name="TEST_MSGSETUP_RCPTS"><table>TEST_MSGSETUP_RCPTS</table>
    <attributes><attribute name="ID"/><attribute name="SETUP_ID"/><attribute name="PERSON_ID"/></attributes></object>
</rdb>)";

// The shipped catalogues (and the tests' setup descriptions) as the XML library for the scope.
class CatalogScope {
public:
    CatalogScope() : hook_(FGetXLibIntf, &MaskXLib::Hook)
    {
        MaskXLib::Docs = {
            {u"*.ent.xml"_qs,
             {ParseTestDoc(CatalogText(u"goods.ent.xml"_qs)), ParseTestDoc(CatalogText(u"domain.ent.xml"_qs)),
              ParseTestDoc(QString::fromUtf8(SetupEntities))}},
            {u"*.rdb.xml"_qs,
             {ParseTestDoc(CatalogText(u"goods.rdb.xml"_qs)), ParseTestDoc(CatalogText(u"domain.rdb.xml"_qs)),
              ParseTestDoc(QString::fromUtf8(SetupObjects))}},
            {u"bcodes.dm.xml"_qs, {ParseTestDoc(CatalogText(u"bcodes.dm.xml"_qs))}},
            {u"gds.dm.xml"_qs, {ParseTestDoc(CatalogText(u"gds.dm.xml"_qs))}},
        };
        EntityLib_Reset();
        RDBLib_Reset();
        BCObjTypes::Reset();
    }
    ~CatalogScope()
    {
        EntityLib_Reset();
        RDBLib_Reset();
        BCObjTypes::Reset();
        MaskXLib::Docs.clear();
    }

private:
    HookGuard<TGetXLibIntfProc> hook_;
};

// Messages sent by the message stand-in, by ID.
inline std::vector<int>& SentMessages()
{
    static std::vector<int> sent;
    return sent;
}
// A message ID whose sending fails (0: none).
inline int& FailingMessage()
{
    static int id = 0;
    return id;
}

class TTestMessage : public TfxEntityObjectOf<IfxMessage> {
public:
    using TfxEntityObjectOf<IfxMessage>::TfxEntityObjectOf;
    void Send() override
    {
        if (get_ID() == FailingMessage())
            DIE(QStringLiteral("mail server refused"));
        SentMessages().push_back(get_ID());
        set_FieldValue(QStringLiteral("ACTIVED"), Variant(0));
        Save();
    }
};

// The barcode service of the client programs, as far as the goods routines use it: codes through the stored
// procedures. FailAfterDelete makes DeleteCode fail after the procedure ran.
class TTestBCServ : public Implements<TInterfacedObject, IfxBCServ> {
public:
    static inline bool FailAfterDelete = false;

    explicit TTestBCServ(IDataBase* db) : db_(db) {}
    bool ExtractQuantityDigits(QString&, QString&) override { return false; }
    bool GetQuantity(QString&, double&, bool) override { return false; }
    bool GetMulKf(const QString&, double&) override { return false; }
    void IssueCode(int, QString&) override {}
    bool GetAutoGenPrefix(int, IPtr<IDump>&) override { return false; }
    int AddCode(int typeID, int objID, const QString& code, const QString& name, int tag, bool isMain, double mulKf,
                const Variant& listID) override
    {
        IPtr<IDump> out;
        RunSQLProc(db_.get(), u"CODES$ADDEX"_qs,
                   PutParam(u"TYPE_ID"_qs, typeID, PutParam(u"OBJ_ID"_qs, objID, PutParam(u"CODE"_qs, code,
                   PutParam(u"NAME"_qs, name, PutParam(u"TAG"_qs, tag, PutParam(u"defaultflag"_qs, isMain ? 1 : 0,
                   PutParam(u"MUL_KF"_qs, mulKf, PutParam(u"List_ID"_qs, listID.IsEmpty() ? Variant(Null) : listID,
                   PutAsOut(u"ID"_qs, ftInteger))))))))),
                   out);
        return out->get_ByName(u"ID"_qs).ToInt();
    }
    void DeleteCode(int typeID, int objID, const QString& code, bool verifyMain, Variant& newMain,
                    bool& wasMain) override
    {
        IPtr<IDump> out;
        RunSQLProc(db_.get(), u"CODES$DEL_EX"_qs,
                   PutParam(u"TYPE_ID"_qs, typeID, PutParam(u"OBJ_ID"_qs, objID, PutParam(u"CODE"_qs, code,
                   PutParam(u"VerifyDefault"_qs, verifyMain ? 1 : 0, PutAsOut(u"defaultflag"_qs, ftInteger,
                   PutAsOut(u"DefaultCode"_qs, ftString)))))),
                   out);
        if (FailAfterDelete)
            DIE(QStringLiteral("barcode service failed"));
        newMain = out->get_ByName(u"DefaultCode"_qs);
        wasMain = out->get_ByName(u"defaultflag"_qs).ToInt() > 0;
    }
    void DeleteCodeQuiet(int typeID, int objID, const QString& code, bool verifyMain) override
    {
        Variant newMain;
        bool wasMain;
        DeleteCode(typeID, objID, code, verifyMain, newMain, wasMain);
    }
    void RefreshPrefixes() override {}

private:
    IPtr<IDataBase> db_;
};

template <class I>
void RegisterEntityClass()
{
    DBSession()->RegisterIntf(I::IID, [](IDataBase* db) {
        return IPtr<IUnknown>(make_intf<TfxEntityObjectOf<I>, I>(db));
    }, 0, 3);
}

// What the client programs register for these descriptions and services.
inline void RegisterGoodsStandIns()
{
    static const bool registered = [] {
        RegisterEntityClass<IfxGOOD>();
        RegisterEntityClass<IfxGdSeries>();
        RegisterEntityClass<IfxPack>();
        RegisterEntityClass<IfxUnit>();
        RegisterEntityClass<IfxUnitCaps>();
        RegisterEntityClass<IfxGDAltName>();
        RegisterEntityClass<IfxMessageRecipient>();
        RegisterEntityClass<IfxDocMessageSetup>();
        RegisterEntityClass<IfxProjectMessageSetting>();
        DBSession()->RegisterIntf(IfxMessage::IID, [](IDataBase* db) {
            return IPtr<IUnknown>(make_intf<TTestMessage, IfxMessage>(db));
        }, 0, 3);
        // The definitions as the client reads them (made anew for each question, so the tests' changes are seen).
        DBSession()->RegisterIntf(IDBDefs::IID, [](IDataBase* db) {
            return IPtr<IUnknown>(make_intf<TDBDefs, IDBDefs>(db));
        }, 0, 3);
        DBSession()->RegisterIntf(IfxBCServ::IID, [](IDataBase* db) {
            return IPtr<IUnknown>(make_intf<TTestBCServ, IfxBCServ>(db));
        }, 0, 3);
        return true;
    }();
    (void)registered;
}

inline void CreateGoodsTestTables(IDataBase* db)
{
    for (const char* sql : {"create table TEST_MSGSETUPS (ID integer not null primary key, TEMPLATE_ID integer,"
                            " DLV_FLAGS integer)",
                            "create table TEST_MSGSETUP_RCPTS (ID integer not null primary key, SETUP_ID integer,"
                            " PERSON_ID integer)",
                            "create generator TEST_MSGSETUPS_ID", "create generator TEST_MSGSETUP_RCPTS_ID"})
        db->ExecSQL(QString::fromUtf8(sql), nullptr);
}

inline IPtr<IDataBase> GoodsDb()
{
    static SharedTestDatabase shared(u"GoodsDB"_qs, u"goods.fdb"_qs, &CreateGoodsTestTables);
    return shared.Get();
}

// Each test gets the catalogues, the stand-ins and empty tables; ws_ is a work set of the database.
class GoodsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterGoodsStandIns();
        db_ = GoodsDb();
        for (const char* table : {"CODES", "DOCITEMS", "DOCS", "GOODS", "UNITS", "UNIT_CAPS", "FACESBANKINFOATTACH",
                                  "BANKINFO", "MESSAGES", "TEST_MSGSETUP_RCPTS", "TEST_MSGSETUPS"})
            RunSQL(db_.get(), u"delete from "_qs + QString::fromLatin1(table));
        RunSQL(db_.get(), u"update SYS$DEFINES set VN = 0 where CODE = 'GOOD.UNK_ID'"_qs);
        SentMessages().clear();
        FailingMessage() = 0;
        TTestBCServ::FailAfterDelete = false;
        EntityLib()->GetWorkSet(db_.get(), ws_);
    }
    void TearDown() override
    {
        ws_ = nullptr;
        db_ = nullptr;
    }
    int NewGood(const QString& code, const QString& name, const QString& unit = QString())
    {
        const int id = int(db_->GenID(u"GOODS"_qs, 1));
        RunSQL(db_.get(), u"insert into GOODS (ID, CODE, NAME, UNIT) values (:ID, :CODE, :NAME, :UNIT)"_qs,
               PutParam(u"ID"_qs, id, PutParam(u"CODE"_qs, code, PutParam(u"NAME"_qs, name,
               PutParam(u"UNIT"_qs, unit.isEmpty() ? Variant(Null) : Variant(unit))))));
        return id;
    }
    QString Scalar(const QString& sql)
    {
        const Variant value = RunSQL(db_.get(), sql);
        return value.IsEmpty() ? u"<none>"_qs : value.IsNull() ? u"<null>"_qs : VarToStr(value);
    }

    CatalogScope catalogs_;
    IPtr<IDataBase> db_;
    IPtr<IfxEntityWorkSet> ws_;
};

}  // namespace goodstest
