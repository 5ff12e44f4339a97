#pragma once
// The business interface tests' world: one embedded database with the tables behind the fixture descriptions of
// "FACE", "STOCK" and "DEPART" and an object table that links a UNIT_CAPS row, the descriptions as the application's
// XML library, and the entity stand-ins registered with the session.
#include "EntIntfObject.h"
#include "EntTestUtil.h"

#include "DepartmentsIntf.h"
#include "FacesIntf.h"
#include "StocksIntf.h"

inline void CreateBizIntfTables(IDataBase* db)
{
    for (const char* sql : {"create table BIZ_FACES (ID integer not null primary key, NAME varchar(60))",
                            "create table BIZ_STOCKS (ID integer not null primary key, NAME varchar(60))",
                            "create table BIZ_DEPARTS (ID integer not null primary key, NAME varchar(60))",
                            "create table BIZ_PACKS (ID integer not null primary key, NAME varchar(60),"
                            " CAPS_ID integer)"})
        db->ExecSQL(QString::fromUtf8(sql), nullptr);
}

inline IPtr<IDataBase> BizIntfDb()
{
    static SharedTestDatabase shared(QStringLiteral("BizIntfDB"), QStringLiteral("bizintf.fdb"), &CreateBizIntfTables);
    return shared.Get();
}

// The entity classes of the three descriptions; the client units register theirs the same way.
inline void RegisterBizEntityStandIns()
{
    static const bool registered = [] {
        IPtr<IDBSession> session = DBSession();
        session->RegisterIntf(IfxFace::IID, [](IDataBase* db) {
            return IPtr<IUnknown>(make_intf<TfxEntityObjectOf<IfxFace>, IfxFace>(db));
        }, 0, 3);
        session->RegisterIntf(IfxStock::IID, [](IDataBase* db) {
            return IPtr<IUnknown>(make_intf<TfxEntityObjectOf<IfxStock>, IfxStock>(db));
        }, 0, 3);
        session->RegisterIntf(IfxDepartment::IID, [](IDataBase* db) {
            return IPtr<IUnknown>(make_intf<TfxEntityObjectOf<IfxDepartment>, IfxDepartment>(db));
        }, 0, 3);
        return true;
    }();
    (void)registered;
}

// The fixture descriptions as the XML library for the scope; faceGuid names the class of "FACE".
class BizEntLibScope {
public:
    explicit BizEntLibScope(const QString& faceGuid = QStringLiteral("{6949C07A-32D9-45D1-B67D-3B43600BF93A}"))
        : ent_(EntTestXLib::EntDoc, ParseTestDoc(EntFixtureText(QStringLiteral("bizintf.ent.xml"))
                                                     .replace(QStringLiteral("%FACE_GUID%"), faceGuid))),
          rdb_(EntTestXLib::RdbDoc, ParseTestDoc(EntFixtureText(QStringLiteral("bizintf.rdb.xml")))),
          doc_(TestXLib::Doc, nullptr), hook_(FGetXLibIntf, &EntTestXLib::Hook)
    {
        EntityLib_Reset();
        RDBLib_Reset();
    }
    ~BizEntLibScope()
    {
        EntityLib_Reset();
        RDBLib_Reset();
    }

private:
    HookGuard<IPtr<IXItem>> ent_, rdb_, doc_;
    HookGuard<TGetXLibIntfProc> hook_;
};
