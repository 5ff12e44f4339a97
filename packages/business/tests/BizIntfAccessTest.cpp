// Accessors of the business interfaces against stand-ins registered with the session: entity objects opened through
// the fixture descriptions, accounts and accounting units, production objects, the object-code registry and the
// procedure variables that the client programs fill.
#include "BizIntfTestUtil.h"

#include "AccountIntf.h"
#include "AcntsIntf.h"
#include "BankIntf.h"
#include "BuildingsIntf.h"
#include "ChainsIntf.h"
#include "IShopIntf.h"
#include "BxRecIntf.h"
#include "CBRIntf.h"
#include "DocIntf.h"
#include "GdsIntf.h"
#include "MagentoIntf.h"
#include "ObjIntf.h"
#include "MemData.h"
#include "PlanningIntf.h"
#include "PrcIntf.h"
#include "DomainPrstIntf.h"
#include "GenCache.h"
#include "ProdIntf.h"
#include "TOperIntf.h"

#include <gtest/gtest.h>

namespace {

QString NotRegistered(const GUID& iid, int instance)
{
    return u"GUID: %1\rinstance: %2\r\rDatabase interface not registered."_qs.arg(iid.toString()).arg(instance);
}

class BizIntfEntity : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterBizEntityStandIns();
        db_ = BizIntfDb();
        for (const char* table : {"BIZ_FACES", "BIZ_STOCKS", "BIZ_DEPARTS"}) {
            const QString name = QString::fromUtf8(table);
            RunSQL(db_.get(), u"delete from "_qs + name);
            RunSQL(db_.get(), u"insert into %1 (ID, NAME) values (5, '%1 5')"_qs.arg(name));
        }
    }
    void TearDown() override { db_ = nullptr; }

    IPtr<IDataBase> db_;
};

struct TEntityCase {
    const char* Table;
    std::function<IPtr<IfxEntityObject>(IDataBase*, int)> Get;
    GUID IID;
};

}  // namespace

// Each accessor opens its entity by ID in a work set of its own and hands out the object as its interface; the object
// keeps what it needs after the accessor returns.
TEST_F(BizIntfEntity, AccessorsOpenTheirEntityByID)
{
    BizEntLibScope lib;
    const TEntityCase cases[] = {
        {"BIZ_FACES", [](IDataBase* db, int id) { return IPtr<IfxEntityObject>(GetFaceIntf(db, id)); }, IfxFace::IID},
        {"BIZ_STOCKS", [](IDataBase* db, int id) { return IPtr<IfxEntityObject>(GetStockIntf(db, id)); }, IfxStock::IID},
        {"BIZ_DEPARTS", [](IDataBase* db, int id) { return IPtr<IfxEntityObject>(GetDepartmentIntf(db, id)); },
         IfxDepartment::IID},
    };
    for (const TEntityCase& c : cases) {
        SCOPED_TRACE(c.Table);
        IPtr<IfxEntityObject> obj = c.Get(db_.get(), 5);
        ASSERT_TRUE(obj);
        EXPECT_TRUE(Supports(obj, c.IID));
        EXPECT_EQ(obj->get_ID(), 5);
        EXPECT_EQ(VarToStr(obj->get_FieldValue(u"NAME"_qs)), QString::fromUtf8(c.Table) + u" 5"_qs);
        EXPECT_TRUE(obj->get_WS());
        // A missing row is the entity's not-found error, and nothing is handed out.
        EXPECT_THROW(c.Get(db_.get(), 6), EfxEntityError);
    }
}

// A description whose class is not a counterparty cannot be given out as one.
TEST_F(BizIntfEntity, ObjectOfAnotherKindIsRefused)
{
    BizEntLibScope lib(IfxEntityObject::IID.toString());
    EXPECT_EQ(messageOf([&] { GetFaceIntf(db_.get(), 5); }), u"Interface not supported"_qs);
}

// ---------------------------------------------------------------------------------------------------------------------
// Accounts, charts and accounting units

namespace {

// Calls of the stand-ins, in order.
QStringList& Calls()
{
    static QStringList calls;
    return calls;
}

int& LiveAcnts()
{
    static int live = 0;
    return live;
}

template <class I>
class TTestAcnt : public Implements<TInterfacedObject, I> {
public:
    TTestAcnt() { ++LiveAcnts(); }
    ~TTestAcnt() override { --LiveAcnts(); }
    int get_ID() override { return -1; }
    QString get_Name() override { return {}; }
    void New(int parent_ID, int copyFrom_ID) override { Calls() << u"New(%1,%2)"_qs.arg(parent_ID).arg(copyFrom_ID); }
    void Open(int id, bool readOnly, int parent_ID) override
    {
        Calls() << u"Open(%1,%2,%3)"_qs.arg(id).arg(readOnly).arg(parent_ID);
        if (id == 666)
            throw Exception(u"нет такого счета"_qs);
    }
};

class TTestPlanList : public Implements<TInterfacedObject, IPlanList> {
public:
    void OpenPlans(int self_ID) override { Calls() << u"OpenPlans(%1)"_qs.arg(self_ID); }
    bool IsEmpty() override { return true; }
    bool Eof() override { return true; }
    void First() override {}
    void Next() override {}
    int Count() override { return 0; }
    bool Find(const QString&, const Variant&, bool) override { return false; }
    IPtr<IPlan> get_Plan() override { return {}; }
    bool FindPlan(const QString&, const Variant&, IPtr<IPlan>& plan, bool) override
    {
        plan = nullptr;
        return false;
    }
};

// The kept instances are parts of their database, so they are core objects.
class TTestBxUnit : public Implements<TfxObject, IBxUnit> {
public:
    explicit TTestBxUnit(int instance) : Implements(true), instance_(instance) {}
    void Open(int id) override { Calls() << u"Unit%1.Open(%2)"_qs.arg(instance_).arg(id); }
    int get_ID() override { return -1; }
    int get_Crc_ID() override { return -1; }
    int get_Type_ID() override { return 0; }
    bool IsCurrency() override { return true; }
    bool IsMeasure() override { return false; }
    QString get_Name() override { return {}; }

private:
    int instance_;
};

class TTestBxUnitList : public Implements<TfxObject, IBxUnitList> {
public:
    explicit TTestBxUnitList(int instance) : Implements(true), instance_(instance) {}
    void OpenByPlan(int plan_ID) override { Calls() << u"List%1.OpenByPlan(%2)"_qs.arg(instance_).arg(plan_ID); }
    void Reload() override { Calls() << u"List%1.Reload"_qs.arg(instance_); }
    IPtr<IBxUnit> get_BxUnit() override { return {}; }
    bool IsEmpty() override { return true; }
    bool Eof() override { return true; }
    void First() override {}
    void Next() override {}
    int Count() override { return 0; }
    bool Find(const QString&, const Variant&, bool) override { return false; }
    bool FindBxUnit(const QString&, const Variant&, IPtr<IBxUnit>& unit, bool) override
    {
        unit = nullptr;
        return false;
    }

private:
    int instance_;
};

// IBaseAcnt stays unregistered.
void RegisterAcntStandIns()
{
    static const bool registered = [] {
        IPtr<IDBSession> session = DBSession();
        session->RegisterIntf(IAcnt::IID, [](IDataBase*) {
            return IPtr<IUnknown>(make_intf<TTestAcnt<IAcnt>, IAcnt>());
        }, 0, 3);
        session->RegisterIntf(IPlan::IID, [](IDataBase*) {
            return IPtr<IUnknown>(make_intf<TTestAcnt<IPlan>, IPlan>());
        }, 0, 3);
        session->RegisterIntf(IPlanList::IID, [](IDataBase*) {
            return IPtr<IUnknown>(make_intf<TTestPlanList, IPlanList>());
        }, 0, 3);
        session->RegisterIntf(IBxUnit::IID, [](IDataBase*) {
            return IPtr<IUnknown>(make_intf<TTestBxUnit, IBxUnit>(1));
        }, 1, 3);
        session->RegisterIntf(IBxUnit::IID, [](IDataBase*) {
            return IPtr<IUnknown>(make_intf<TTestBxUnit, IBxUnit>(2));
        }, 2, 1);
        for (int instance : {1, 2, 3})
            session->RegisterIntf(IBxUnitList::IID, [instance](IDataBase*) {
                return IPtr<IUnknown>(make_intf<TTestBxUnitList, IBxUnitList>(instance));
            }, instance, instance == 1 ? 3 : 1);
        return true;
    }();
    (void)registered;
}

class BizIntfAcnts : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterAcntStandIns();
        db_ = BizIntfDb();
        Calls().clear();
    }
    void TearDown() override
    {
        db_ = nullptr;
        EXPECT_EQ(LiveAcnts(), 0);
    }
    IPtr<IDataBase> db_;
};

}  // namespace

TEST_F(BizIntfAcnts, OpenAndNewWithTheirArguments)
{
    IPtr<IAcnt> acnt;
    EXPECT_TRUE(GetAcntIntf(db_.get(), 7, true, acnt, true));
    EXPECT_TRUE(acnt);
    EXPECT_TRUE(GetAcntIntf(db_.get(), 8, false, false));
    IPtr<IPlan> plan;
    EXPECT_TRUE(GetPlanIntf(db_.get(), 9, false, plan, false));
    EXPECT_TRUE(GetPlanIntf(db_.get(), 10, true, true));
    EXPECT_TRUE(GetNewAcntIntf(db_.get(), 3, 4));
    EXPECT_TRUE(GetNewPlanIntf(db_.get()));
    EXPECT_TRUE(GetPlanListIntf(db_.get(), -1));
    EXPECT_EQ(Calls(), (QStringList{u"Open(7,1,-1)"_qs, u"Open(8,0,-1)"_qs, u"Open(9,0,-1)"_qs, u"Open(10,1,-1)"_qs,
                                    u"New(3,4)"_qs, u"New(-1,-1)"_qs, u"OpenPlans(-1)"_qs}));
}

// A failed open leaves no object: passed on with raiseErrors, false without.
TEST_F(BizIntfAcnts, FailedOpenLeavesNoObject)
{
    IPtr<IAcnt> acnt;
    GetAcntIntf(db_.get(), 7, true, acnt, true);
    ASSERT_TRUE(acnt);
    EXPECT_EQ(messageOf([&] { GetAcntIntf(db_.get(), 666, true, acnt, true); }), u"нет такого счета"_qs);
    EXPECT_FALSE(acnt);
    IPtr<IPlan> plan;
    EXPECT_FALSE(GetPlanIntf(db_.get(), 666, false, plan, false));
    EXPECT_FALSE(plan);
    EXPECT_FALSE(GetAcntIntf(db_.get(), 666, false, false));
    EXPECT_EQ(LiveAcnts(), 0);
}

// An unregistered interface stops every accessor, also one told not to raise.
TEST_F(BizIntfAcnts, UnregisteredInterfaceIsTheDataLayersError)
{
    IPtr<IBaseAcnt> acnt;
    EXPECT_EQ(messageOf([&] { GetBaseAcntIntf(db_.get(), 1, false, acnt, false); }), NotRegistered(IBaseAcnt::IID, 0));
    EXPECT_EQ(messageOf([&] { GetNewBaseAcntIntf(db_.get(), 1); }), NotRegistered(IBaseAcnt::IID, 0));
    EXPECT_EQ(messageOf([&] { GetBpAnalisisTypeIntf(db_.get(), 1); }), NotRegistered(IBpAnalisisType::IID, 0));
}

// Instance 1 is made for the database asked; instances 2 and 3 are the default database's, kept by it.
TEST_F(BizIntfAcnts, AccountingUnitsByInstance)
{
    EXPECT_TRUE(GetBxUnitIntf(db_.get(), 12));
    EXPECT_TRUE(GetBxAcntUnitList(db_.get(), 40));
    EXPECT_EQ(Calls(), (QStringList{u"Unit1.Open(12)"_qs, u"List1.OpenByPlan(40)"_qs}));

    IPtr<IDataBase> main = ConnectNewTestDatabase(u"BizIntfMain"_qs, u"bizintf_main.fdb"_qs, true);
    IPtr<IBxUnitList> all = BxAllUnitList();
    EXPECT_EQ(BxAllUnitList().get(), all.get());
    EXPECT_NE(BxLinkedUnitList().get(), all.get());
    EXPECT_TRUE(BxCurrency_N());
    EXPECT_EQ(BxCurrency_N().get(), BxCurrency_N().get());
    Calls().clear();
    ReloadBxUnitsCache();
    EXPECT_EQ(Calls(), (QStringList{u"List3.Reload"_qs, u"List2.Reload"_qs}));
}

// ---------------------------------------------------------------------------------------------------------------------
// Document classes, states, relations, payment rules and documents

namespace {

class TTestDocClass : public Implements<TInterfacedObject, IfxDocClass> {
public:
    explicit TTestDocClass(IDataBase* db) : db_(db->get_Name()) {}
    void Load(int id) override { Calls() << u"%1.DocClass.Load(%2)"_qs.arg(db_).arg(id); }

private:
    QString db_;
};

class TTestDocState : public Implements<TInterfacedObject, IfxDocState> {
public:
    void Init(int proc_ID, int state_ID) override { Calls() << u"DocState.Init(%1,%2)"_qs.arg(proc_ID).arg(state_ID); }
};

class TTestDocClassRel : public Implements<TInterfacedObject, IfxDocClass_Rel> {
public:
    bool Load(int docIden, int rel_ID, bool must) override
    {
        Calls() << u"Rel.Load(%1,%2,%3)"_qs.arg(docIden).arg(rel_ID).arg(must);
        if (docIden != 1 && must)
            throw Exception(u"нет связи"_qs);
        return docIden == 1;
    }
};

class TTestPayRules : public Implements<TInterfacedObject, IfxDocPay_Rules> {
public:
    void Load(int id) override { Calls() << u"PayRules.Load(%1)"_qs.arg(id); }
};

class TTestEditDocument : public Implements<TInterfacedObject, IEditDocument> {
public:
    void OpenDocument(int id, bool noLock, int headerKind) override
    {
        Calls() << u"OpenDocument(%1,%2,%3)"_qs.arg(id).arg(noLock).arg(headerKind);
    }
    void OpenFromData(TDataSet* header) override
    {
        Calls() << u"OpenFromData(%1)"_qs.arg(header->FieldByName(u"ID"_qs)->AsInteger());
    }
};

template <class T, class I>
void RegisterPlain()
{
    DBSession()->RegisterIntf(I::IID, [](IDataBase*) { return IPtr<IUnknown>(make_intf<T, I>()); }, 0, 3);
}

}  // namespace

TEST(BizIntfDocs, AccessorsLoadTheRegisteredObjects)
{
    static const bool registered = [] {
        DBSession()->RegisterIntf(IfxDocClass::IID, [](IDataBase* db) {
            return IPtr<IUnknown>(make_intf<TTestDocClass, IfxDocClass>(db));
        }, 0, 3);
        RegisterPlain<TTestDocState, IfxDocState>();
        RegisterPlain<TTestDocClassRel, IfxDocClass_Rel>();
        RegisterPlain<TTestPayRules, IfxDocPay_Rules>();
        RegisterPlain<TTestEditDocument, IEditDocument>();
        return true;
    }();
    (void)registered;
    IPtr<IDataBase> db = BizIntfDb();
    Calls().clear();
    EXPECT_TRUE(GetDocClass(db.get(), 101));
    EXPECT_TRUE(GetDocStateIntf(db.get(), 3, 4));
    EXPECT_TRUE(GetDocPay_RulesIntf(db.get(), 5));
    IPtr<IfxDocClass_Rel> rel;
    EXPECT_TRUE(GetDocClass_RelIntf(db.get(), 1, 2, true, rel));
    EXPECT_FALSE(GetDocClass_RelIntf(db.get(), 7, 2, false, rel));
    EXPECT_EQ(messageOf([&] { GetDocClass_RelIntf(db.get(), 7, 2, true, rel); }), u"нет связи"_qs);
    EXPECT_FALSE(rel);
    EXPECT_TRUE(GetDocIntf(db.get(), 10));
    TMemTable header;
    header.FieldDefs().Add(u"ID"_qs, ftInteger);
    header.CreateDataSet();
    header.AppendRecord({11});
    EXPECT_TRUE(GetDocIntf(db.get(), &header));
    EXPECT_EQ(Calls(), (QStringList{u"BizIntfDB.DocClass.Load(101)"_qs, u"DocState.Init(3,4)"_qs,
                                    u"PayRules.Load(5)"_qs, u"Rel.Load(1,2,1)"_qs, u"Rel.Load(7,2,0)"_qs,
                                    u"Rel.Load(7,2,1)"_qs, u"OpenDocument(10,1,0)"_qs, u"OpenFromData(11)"_qs}));

    // Without a database the class comes from the session's default one.
    EXPECT_EQ(messageOf([] { DocClass(1); }), u"DBSession: no default database"_qs);
    IPtr<IDataBase> main = ConnectNewTestDatabase(u"BizIntfDocMain"_qs, u"bizintf_docmain.fdb"_qs, true);
    Calls().clear();
    DocClass(102);
    GetDocClass(103);
    EXPECT_EQ(Calls(), (QStringList{u"BizIntfDocMain.DocClass.Load(102)"_qs, u"BizIntfDocMain.DocClass.Load(103)"_qs}));
}

// ---------------------------------------------------------------------------------------------------------------------
// Production objects

namespace {

template <class I>
class TTestProdObj : public Implements<TInterfacedObject, I> {
public:
    bool Open(int id, bool noLock) override
    {
        Calls() << u"Open(%1,%2)"_qs.arg(id).arg(noLock);
        if (id == 666)
            throw Exception(u"запись заблокирована"_qs);
        return id > 0;
    }
};

}  // namespace

TEST(BizIntfProd, AccessorsOpenTheRegisteredObject)
{
    IPtr<IDataBase> db = BizIntfDb();
    IPtr<IfxProdTOper> tOper;
    EXPECT_EQ(messageOf([&] { GetProdTechOperIntf(db.get(), 1, true, tOper); }), NotRegistered(IfxProdTOper::IID, 0));
    static const bool registered = [] {
        DBSession()->RegisterIntf(IfxProdTOper::IID, [](IDataBase*) {
            return IPtr<IUnknown>(make_intf<TTestProdObj<IfxProdTOper>, IfxProdTOper>());
        }, 0, 3);
        DBSession()->RegisterIntf(IfxProdRoute::IID, [](IDataBase*) {
            return IPtr<IUnknown>(make_intf<TTestProdObj<IfxProdRoute>, IfxProdRoute>());
        }, 0, 3);
        return true;
    }();
    (void)registered;
    Calls().clear();
    EXPECT_FALSE(GetProdTechOperIntf(db.get(), -1, false, tOper));  // a new operation
    EXPECT_TRUE(tOper);
    IPtr<IfxProdRoute> route;
    EXPECT_TRUE(GetProdRouteIntf(db.get(), 4, true, route));
    EXPECT_EQ(Calls(), (QStringList{u"Open(-1,0)"_qs, u"Open(4,1)"_qs}));
    EXPECT_EQ(messageOf([&] { GetProdRouteIntf(db.get(), 666, false, route); }), u"запись заблокирована"_qs);
    EXPECT_FALSE(route);
}

// ---------------------------------------------------------------------------------------------------------------------
// The object-code registry

namespace {

class TTestObj : public Implements<TInterfacedObject, IObj_ID> {
public:
    explicit TTestObj(QString code) : code_(std::move(code)) {}
    QString GetObjCode() override { return code_; }
    int GetObjKind() override { return 0; }
    int GetID() override { return 0; }
    void OpenByID(int) override {}
    void NewOfKind(int) override {}

private:
    QString code_;
};

class TTestDocObj : public Implements<TInterfacedObject, IDocObj> {
public:
    QString GetObjCode() override { return u"BIZDOC"_qs; }
    int GetObjKind() override { return 0; }
    int GetID() override { return id_; }
    void OpenByID(int id) override { id_ = id; }
    void NewOfKind(int) override {}

private:
    int id_ = 0;
};

class TPlainObj : public TInterfacedObject {};

void RegisterCodes()
{
    static const bool registered = [] {
        Register_Obj_ID_Code(u"bizobj"_qs, [](IDataBase*, IPtr<IUnknown>& obj) {
            obj = IPtr<IUnknown>(make_intf<TTestObj, IObj_ID>(u"first"_qs));
        });
        Register_Obj_ID_Code(u"BIZOBJ"_qs, [](IDataBase*, IPtr<IUnknown>& obj) {
            obj = IPtr<IUnknown>(make_intf<TTestObj, IObj_ID>(u"second"_qs));
        });
        Register_Obj_ID_Code(u"BizDoc"_qs, [](IDataBase*, IPtr<IUnknown>& obj) {
            obj = IPtr<IUnknown>(make_intf<TTestDocObj, IDocObj>());
        });
        Register_Obj_ID_Code(u"BizPlain"_qs, [](IDataBase*, IPtr<IUnknown>& obj) {
            obj = IPtr<IUnknown>(static_cast<IUnknown*>(new TPlainObj));
        });
        return true;
    }();
    (void)registered;
}

}  // namespace

TEST(BizIntfObjCodes, FirstRegistrationWinsAndCaseDoesNotMatter)
{
    RegisterCodes();
    IPtr<IDataBase> db = BizIntfDb();
    IPtr<IObj_ID> obj;
    ASSERT_TRUE(Get_Obj_ID_ByCode(db.get(), u"BizObj"_qs, obj));
    EXPECT_EQ(obj->GetObjCode(), u"first"_qs);
    EXPECT_FALSE(Get_Obj_ID_ByCode(db.get(), u"BIZNONE"_qs, obj));
    EXPECT_FALSE(obj);
    EXPECT_EQ(messageOf([&] { Get_Obj_ID_ByCode(db.get(), u"bizplain"_qs, obj); }), u"IObj_ID is not supports"_qs);
    EXPECT_FALSE(obj);

    IPtr<IDocObj> doc;
    GetDocObj(db.get(), u"bizdoc"_qs, 42, doc);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->GetID(), 42);
    // Not a document object, or no object at all.
    for (const QString code : {u"BIZOBJ"_qs, u"BIZNONE"_qs}) {
        EXPECT_EQ(messageOf([&] { GetDocObj(db.get(), code, 1, doc); }), u"IDocObj is not supports"_qs);
        EXPECT_FALSE(doc);
    }
}

// ---------------------------------------------------------------------------------------------------------------------
// Typical operations and business operations

namespace {

template <class I>
class TTestTHead : public Implements<TInterfacedObject, I> {
public:
    void Open(int id, bool asCopy) override { Calls() << u"THead.Open(%1,%2)"_qs.arg(id).arg(asCopy); }
};

class TTestRegModel : public Implements<TInterfacedObject, IBxRegModel> {
public:
    void Open(int id) override { Calls() << u"Model.Open(%1)"_qs.arg(id); }
};

class TTestBxRec : public Implements<TInterfacedObject, IBxRec> {
public:
    void Open(int id, bool readOnly, bool copy) override
    {
        Calls() << u"Rec.Open(%1,%2,%3)"_qs.arg(id).arg(readOnly).arg(copy);
    }
    bool OpenByDocObjList(IDocObjList*, bool readOnly, bool must) override
    {
        Calls() << u"Rec.OpenByDocObjList(%1,%2)"_qs.arg(readOnly).arg(must);
        return must;
    }
    bool OpenByDocObj(IDocObj* doc, bool readOnly, bool must) override
    {
        Calls() << u"Rec.OpenByDocObj(%1,%2,%3)"_qs.arg(doc->GetID()).arg(readOnly).arg(must);
        return true;
    }
    void OpenByYearPlan(IBpYearPlan*, int model_ID) override { Calls() << u"Rec.OpenByYearPlan(%1)"_qs.arg(model_ID); }
};

}  // namespace

TEST(BizIntfBxRecs, AccessorsOpenTheRegisteredObjects)
{
    RegisterCodes();
    static const bool registered = [] {
        RegisterPlain<TTestTHead<ITOper>, ITOper>();
        RegisterPlain<TTestTHead<IBxTTransaction>, IBxTTransaction>();
        RegisterPlain<TTestRegModel, IBxRegModel>();
        RegisterPlain<TTestBxRec, IBxRec>();
        return true;
    }();
    (void)registered;
    IPtr<IDataBase> db = BizIntfDb();
    Calls().clear();
    EXPECT_TRUE(GetTOperIntf(db.get(), 5, true));
    EXPECT_TRUE(GetBxTTransactionIntf(db.get(), -1, false));
    EXPECT_TRUE(GetBxRegModelIntf(db.get(), 6));
    EXPECT_TRUE(GetBxRecIntf(db.get(), 7, true, false));
    IPtr<IBxRec> rec;
    EXPECT_FALSE(GetBxRecIntfByDocObjList(db.get(), nullptr, false, false, rec));
    EXPECT_TRUE(GetBxRecIntfByDocObj(db.get(), u"bizdoc"_qs, 8, true, true, rec));
    GetBxRecIntfByYearPlan(db.get(), nullptr, 9, rec);
    EXPECT_EQ(Calls(), (QStringList{u"THead.Open(5,1)"_qs, u"THead.Open(-1,0)"_qs, u"Model.Open(6)"_qs,
                                    u"Rec.Open(7,1,0)"_qs, u"Rec.OpenByDocObjList(0,0)"_qs, u"Rec.OpenByDocObj(8,1,1)"_qs,
                                    u"Rec.OpenByYearPlan(9)"_qs}));
    // An object code that is no document stops before any operation is made.
    EXPECT_EQ(messageOf([&] { GetBxRecIntfByDocObj(db.get(), u"BIZOBJ"_qs, 1, false, false, rec); }),
              u"IDocObj is not supports"_qs);
    EXPECT_FALSE(rec);
}

// ---------------------------------------------------------------------------------------------------------------------
// Accounts, banks, buildings, approval chains and internet shops

namespace {

// The table-based entity operations, each call recorded.
template <class I>
class TTestTableEntity : public Implements<TInterfacedObject, I> {
public:
    int get_ID() override { return 0; }
    void Open(int id) override { Calls() << u"Open(%1)"_qs.arg(id); }
    void Close() override {}
    void Save() override {}
    void Delete() override {}
    void InitDataSource(TDataSource*) override {}
};

class TTestBuilding : public TTestTableEntity<IfxBuilding> {
public:
    using TTestTableEntity::Open;
    void Open(int id, int group_ID) override { Calls() << u"Building.Open(%1,%2)"_qs.arg(id).arg(group_ID); }
};

class TTestBuildingsGroup : public TTestTableEntity<IfxBuildingsGroup> {
public:
    using TTestTableEntity::Open;
    void Open(int id, int parent_ID) override { Calls() << u"Group.Open(%1,%2)"_qs.arg(id).arg(parent_ID); }
};

class TTestSyncTask : public TTestTableEntity<IfxIShopSyncTask> {
public:
    void OpenTask(int task_ID, int iShop_ID) override { Calls() << u"OpenTask(%1,%2)"_qs.arg(task_ID).arg(iShop_ID); }
};

class TTestIShopObj : public TTestTableEntity<IfxIShopObj> {
public:
    void OpenObject(const QString& objCode, int obj_ID, int iShop_ID) override
    {
        Calls() << u"OpenObject(%1,%2,%3)"_qs.arg(objCode).arg(obj_ID).arg(iShop_ID);
    }
};

class TTestChainList : public Implements<TInterfacedObject, IfxDocStateChainList> {
public:
    int get_Count() override { return 0; }
    int get_Index() override { return -1; }
    void set_Index(int) override {}
    int get_ID() override { return 0; }
    void set_ID(int) override {}
    bool IsEmpty() override { return true; }
    void First() override {}
    void Last() override {}
    void Next() override {}
    void Prior() override {}
    bool BOF() override { return true; }
    bool Eof() override { return true; }
    bool FindBy_ID(int) override { return false; }
    bool Locate(const QString&, const Variant&, TLocateOptions) override { return false; }
    void Insert() override {}
    void Edit() override {}
    void Post() override {}
    void Cancel() override {}
    void Delete() override {}
    void Clear() override {}
    void LookupKey_ID() override {}
    void LookupAll() override {}
    void Save() override {}
    void InitDataSource(TDataSource*) override {}
    void SetObject(const QString& objCode, int obj_ID) override
    {
        Calls() << u"SetObject(%1,%2)"_qs.arg(objCode).arg(obj_ID);
    }
};

class TTestAccount : public Implements<TInterfacedObject, IAccount> {
public:
    void OpenAccount(int id, TDateTime dtLo, TDateTime dtHi) override
    {
        Calls() << u"OpenAccount(%1,%2,%3)"_qs.arg(id).arg(dtLo.Value).arg(dtHi.Value);
    }
    void NewAccount() override { Calls() << u"NewAccount"_qs; }
    void SetPeriod(TDateTime dtLo, TDateTime dtHi) override
    {
        Calls() << u"SetPeriod(%1,%2)"_qs.arg(dtLo.Value).arg(dtHi.Value);
    }
};

class TTestBank : public Implements<TInterfacedObject, IBank> {
public:
    void Open(int id) override { Calls() << u"Bank.Open(%1)"_qs.arg(id); }
    void New() override { Calls() << u"Bank.New"_qs; }
    QString get_Name() override { return QString(); }
    QString get_Code() override { return QString(); }
    bool GetAddressData(IPtr<IDump>&) override { return false; }
};

}  // namespace

TEST(BizIntfDomain, AccessorsOpenTheRegisteredObjects)
{
    static const bool registered = [] {
        RegisterPlain<TTestAccount, IAccount>();
        RegisterPlain<TTestBank, IBank>();
        RegisterPlain<TTestBuilding, IfxBuilding>();
        RegisterPlain<TTestBuildingsGroup, IfxBuildingsGroup>();
        RegisterPlain<TTestTableEntity<IfxDocStateChain>, IfxDocStateChain>();
        RegisterPlain<TTestChainList, IfxDocStateChainList>();
        RegisterPlain<TTestTableEntity<IfxIShop>, IfxIShop>();
        RegisterPlain<TTestSyncTask, IfxIShopSyncTask>();
        RegisterPlain<TTestIShopObj, IfxIShopObj>();
        return true;
    }();
    (void)registered;
    IPtr<IDataBase> db = BizIntfDb();
    Calls().clear();
    EXPECT_TRUE(GetAccountIntf(db.get(), 5, TDateTime(10), TDateTime(20)));
    EXPECT_TRUE(GetAccountIntf(db.get(), -1, TDateTime(10), TDateTime(20)));
    EXPECT_TRUE(GetBankIntf(db.get(), -1));
    EXPECT_TRUE(GetBuildingIntf(db.get(), 6, -1));
    EXPECT_TRUE(GetBuildingsGroupIntf(db.get(), -1, 2));
    EXPECT_TRUE(GetChainIntf(db.get(), 7));
    EXPECT_TRUE(GetDocStateChainList(db.get(), u"DOC"_qs, 8));
    EXPECT_TRUE(GetIShopIntf(db.get(), 9));
    EXPECT_TRUE(GetIShopSyncTaskIntf(db.get(), -1, 9));
    EXPECT_TRUE(GetIShopObjIntf(db.get(), u"DOC"_qs, 10, 9));
    EXPECT_EQ(Calls(), (QStringList{u"OpenAccount(5,10,20)"_qs, u"NewAccount"_qs, u"SetPeriod(10,20)"_qs,
                                    u"Bank.Open(-1)"_qs, u"Building.Open(6,-1)"_qs, u"Group.Open(-1,2)"_qs,
                                    u"Open(7)"_qs, u"SetObject(DOC,8)"_qs, u"Open(9)"_qs, u"OpenTask(-1,9)"_qs,
                                    u"OpenObject(DOC,10,9)"_qs}));
}

// ---------------------------------------------------------------------------------------------------------------------
// Planning, processes and the documents of business operations

namespace {

template <class I>
class TTestOpenByID : public Implements<TInterfacedObject, I> {
public:
    void Open(int id) override { Calls() << u"Open(%1)"_qs.arg(id); }
};

class TTestYearPlan : public Implements<TInterfacedObject, IBpYearPlan> {
public:
    void Open(int tProc_ID, int year, bool fixed) override
    {
        Calls() << u"YearPlan.Open(%1,%2,%3)"_qs.arg(tProc_ID).arg(year).arg(fixed);
    }
};

class TTestDocObjList : public Implements<TInterfacedObject, IDocObjList> {
public:
    IPtr<IDocObj> GetItem(int index) override { return docs_.at(size_t(index)); }
    void Add(IDocObj* doc) override { docs_.emplace_back(doc); }
    void Delete(int index) override { docs_.erase(docs_.begin() + index); }
    int GetCount() override { return int(docs_.size()); }

private:
    std::vector<IPtr<IDocObj>> docs_;
};

class TTestBxObj : public Implements<TInterfacedObject, IBxObj> {
public:
    void SetDocObjList(IDocObjList* docs) override
    {
        QStringList ids;
        for (int i = 0; i < docs->GetCount(); ++i)
            ids << QString::number(docs->GetItem(i)->GetID());
        Calls() << u"SetDocObjList(%1)"_qs.arg(ids.join(u','));
    }
};

}  // namespace

TEST(BizIntfPlanning, AccessorsOpenTheRegisteredObjects)
{
    RegisterCodes();
    static const bool registered = [] {
        RegisterPlain<TTestOpenByID<IBxTProc>, IBxTProc>();
        RegisterPlain<TTestOpenByID<IBpLimit>, IBpLimit>();
        RegisterPlain<TTestOpenByID<IBpPeriodConst>, IBpPeriodConst>();
        RegisterPlain<TTestYearPlan, IBpYearPlan>();
        RegisterPlain<TTestDocObjList, IDocObjList>();
        RegisterPlain<TTestBxObj, IBxObj>();
        return true;
    }();
    (void)registered;
    IPtr<IDataBase> db = BizIntfDb();
    Calls().clear();
    EXPECT_TRUE(GetBxTProcIntf(db.get(), 1));
    EXPECT_TRUE(GetBpLimitIntf(db.get(), 2));
    EXPECT_TRUE(GetBpPeriodConstIntf(db.get(), 0));
    EXPECT_TRUE(GetBpYearPlanIntf(db.get(), 4, 2026, true));
    EXPECT_TRUE(GetBxObjIntf(db.get(), u"BizDoc"_qs, 42));
    EXPECT_EQ(Calls(), (QStringList{u"Open(1)"_qs, u"Open(2)"_qs, u"Open(0)"_qs, u"YearPlan.Open(4,2026,1)"_qs,
                                    u"SetDocObjList(42)"_qs}));
}

// ---------------------------------------------------------------------------------------------------------------------
// The price server and persistent item lists

namespace {

class TTestPriceList : public Implements<TInterfacedObject, IPriceList> {};
class TTestPriceFormula : public Implements<TInterfacedObject, IfxPriceFormula> {};

class TTestPriceServer : public Implements<TInterfacedObject, IfxPriceServer> {
public:
    TPriceListInfo FindPriceListInfo(const QString& key) override
    {
        Calls() << u"FindPriceListInfo(%1)"_qs.arg(key);
        if (key != u"ОПТ"_qs)
            throw Exception(u"Прайс-лист с кодом \"%1\" не найден. Возможно удален другим пользователем."_qs.arg(key));
        return {.ID = 31, .Code = key};
    }
    IPtr<IfxPriceFormula> NewPriceFormula() override
    {
        Calls() << u"NewPriceFormula"_qs;
        return make_intf<TTestPriceFormula, IfxPriceFormula>();
    }
    IPtr<IPriceList> GetPriceList(int id) override
    {
        Calls() << u"GetPriceList(%1)"_qs.arg(id);
        return make_intf<TTestPriceList, IPriceList>();
    }
    void UpdatePrice(int priceList_ID, int good_ID, bool touchGood, long double price, int crc_ID,
                     TDateTime date) override
    {
        Calls() << u"UpdatePrice(%1,%2,%3,%4,%5,%6)"_qs.arg(priceList_ID).arg(good_ID).arg(touchGood)
                       .arg(double(price)).arg(crc_ID).arg(date.Value);
    }
};

template <class I>
class TTestPersistItems : public Implements<TInterfacedObject, I> {
public:
    void Init(TDataSet* dataSet, const QString& genName, int parentKey, IDBGenCache* genCache,
              const QString& parentColumn, const QString& keyColumn) override
    {
        Calls() << u"Init(%1,%2,%3,%4,%5,%6)"_qs.arg(dataSet->FieldCount()).arg(genName).arg(parentKey)
                       .arg(genCache != nullptr).arg(parentColumn, keyColumn);
    }
};

}  // namespace

TEST(BizIntfPrices, ServerAccessorsForwardTheirArguments)
{
    static const bool registered = [] {
        RegisterPlain<TTestPriceServer, IfxPriceServer>();
        RegisterPlain<TTestPersistItems<IDomainPersistListItems>, IDomainPersistListItems>();
        RegisterPlain<TTestPersistItems<IDomainPersistTreeItems>, IDomainPersistTreeItems>();
        return true;
    }();
    (void)registered;
    IPtr<IDataBase> db = BizIntfDb();
    Calls().clear();
    EXPECT_TRUE(GetPriceServerIntf(db.get()));
    EXPECT_TRUE(GetPriceFormulaIntf(db.get()));
    EXPECT_TRUE(GetPriceListIntf(db.get(), 30));
    EXPECT_TRUE(GetPriceListIntf(db.get(), u"ОПТ"_qs));
    EXPECT_EQ(messageOf([&] { GetPriceListIntf(db.get(), u"НЕТ"_qs); }),
              u"Прайс-лист с кодом \"НЕТ\" не найден. Возможно удален другим пользователем."_qs);
    UpdatePriceProc(db.get(), 30, 7, TDateTime(45000), 2, 12.5L, true);

    TMemTable rows;
    rows.FieldDefs().Add(u"ID"_qs, ftInteger);
    rows.FieldDefs().Add(u"PARENT_ID"_qs, ftInteger);
    rows.CreateDataSet();
    IPtr<IDomainPersistListItems> list;
    GetDomainPersistListItems(db.get(), &rows, u"BANKACCOUNTS"_qs, list, nullptr);
    EXPECT_TRUE(list);
    IPtr<IDomainPersistTreeItems> tree;
    GetDomainPersistTreeItems(db.get(), &rows, u"GROUPS"_qs, tree, GetDBGenIntf(db.get()).get());
    EXPECT_TRUE(tree);
    EXPECT_EQ(Calls(), (QStringList{u"NewPriceFormula"_qs, u"GetPriceList(30)"_qs, u"FindPriceListInfo(ОПТ)"_qs,
                                    u"GetPriceList(31)"_qs, u"FindPriceListInfo(НЕТ)"_qs,
                                    u"UpdatePrice(30,7,1,12.5,2,45000)"_qs,
                                    u"Init(2,BANKACCOUNTS,-1,0,PARENT_ID,ID)"_qs, u"Init(2,GROUPS,-1,1,PARENT_ID,ID)"_qs}));
}

// ---------------------------------------------------------------------------------------------------------------------
// Procedure variables

namespace {

class TTestCBR : public Implements<TInterfacedObject, IfxCBR> {};
class TTestMagento : public Implements<TInterfacedObject, IfxMagento> {};
class TTestGDSearch : public Implements<TInterfacedObject, IGDSearch> {};

}  // namespace

TEST(BizIntfProcs, UnsetProceduresRaiseSetOnesAreCalled)
{
    IPtr<IDataBase> db = BizIntfDb();
    IPtr<IfxCBR> cbr;
    IPtr<IfxMagento> magento;
    IPtr<IGDSearch> search;
    QObject* scriptObj = nullptr;
    {
        HookGuard<TGetCBRIntfProc> cbrHook(FGetCBRIntf, nullptr);
        HookGuard<TGetMagentoIntfProc> magentoHook(FGetMagentoIntf, nullptr);
        HookGuard<TGetGDSearchIntfProc> searchHook(FGetGDSearchIntf, nullptr);
        HookGuard<TGetDocInputScriptObjProc> scriptHook(FGetDocInputScriptObj, nullptr);
        EXPECT_EQ(messageOf([&] { GetCBRIntf(cbr); }), u"FGetCBRIntf is not assigned"_qs);
        EXPECT_EQ(messageOf([&] { GetMagentoIntf(magento); }), u"FGetMagentoIntf is not assigned"_qs);
        EXPECT_EQ(messageOf([&] { GetGDSearchIntf(db.get(), 1, search); }), u"IGDSearch: not implemented"_qs);
        EXPECT_EQ(messageOf([&] { GetDocInputScriptObj(nullptr, scriptObj); }),
                  u"IfxERPDocInput: not implemented"_qs);
    }
    static int searchNumber = 0;
    static QObject scriptObject;
    HookGuard<TGetCBRIntfProc> cbrHook(FGetCBRIntf, [](IPtr<IfxCBR>& s) { s = make_intf<TTestCBR, IfxCBR>(); });
    HookGuard<TGetMagentoIntfProc> magentoHook(FGetMagentoIntf, [](IPtr<IfxMagento>& c) {
        c = make_intf<TTestMagento, IfxMagento>();
    });
    HookGuard<TGetGDSearchIntfProc> searchHook(FGetGDSearchIntf, [](IDataBase*, int number, IPtr<IGDSearch>& s) {
        searchNumber = number;
        s = make_intf<TTestGDSearch, IGDSearch>();
    });
    HookGuard<TGetDocInputScriptObjProc> scriptHook(FGetDocInputScriptObj, [](IUnknown*, QObject*& obj) {
        obj = &scriptObject;
    });
    GetCBRIntf(cbr);
    GetMagentoIntf(magento);
    GetGDSearchIntf(db.get(), 3, search);
    GetDocInputScriptObj(nullptr, scriptObj);
    EXPECT_TRUE(cbr);
    EXPECT_TRUE(magento);
    EXPECT_TRUE(search);
    EXPECT_EQ(searchNumber, 3);
    EXPECT_EQ(scriptObj, &scriptObject);
}
