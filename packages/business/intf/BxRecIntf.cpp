// Accessors of business operations: the objects are registered with the database session.
#include "BxRecIntf.h"

#include "IntfCommon_p.h"
#include "ObjIntf.h"

TDateTime BxRecDefaultDT = Date();

IPtr<IBxRec> GetBxRecIntf(IDataBase* db, int id, bool readOnly, bool copy)
{
    return AskIntf<IBxRec>(db, [=](IBxRec* rec) { rec->Open(id, readOnly, copy); });
}

bool GetBxRecIntfByDocObjList(IDataBase* db, IDocObjList* docs, bool readOnly, bool must, IPtr<IBxRec>& rec)
{
    rec = nullptr;
    bool opened = false;
    rec = AskIntf<IBxRec>(db, [&](IBxRec* r) { opened = r->OpenByDocObjList(docs, readOnly, must); });
    return opened;
}

bool GetBxRecIntfByDocObj(IDataBase* db, const QString& objCode, int id, bool readOnly, bool must, IPtr<IBxRec>& rec)
{
    rec = nullptr;
    IPtr<IDocObj> doc;
    GetDocObj(db, objCode, id, doc);
    bool opened = false;
    rec = AskIntf<IBxRec>(db, [&](IBxRec* r) { opened = r->OpenByDocObj(doc.get(), readOnly, must); });
    return opened;
}

void GetBxRecIntfByYearPlan(IDataBase* db, IBpYearPlan* plan, int model_ID, IPtr<IBxRec>& rec)
{
    rec = nullptr;
    rec = AskIntf<IBxRec>(db, [=](IBxRec* r) { r->OpenByYearPlan(plan, model_ID); });
}

IPtr<IBxObj> GetBxObjIntf(IDataBase* db, IDocObjList* docs)
{
    return AskIntf<IBxObj>(db, [docs](IBxObj* obj) { obj->SetDocObjList(docs); });
}

IPtr<IBxObj> GetBxObjIntf(IDataBase* db, const QString& objCode, int id)
{
    IPtr<IDocObj> doc;
    GetDocObj(db, objCode, id, doc);
    IPtr<IDocObjList> docs = GetDocObjList(db);
    docs->Add(doc.get());
    return GetBxObjIntf(db, docs.get());
}
