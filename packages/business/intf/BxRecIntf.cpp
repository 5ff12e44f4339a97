// Accessors of business operations: the objects are registered with the database session.
#include "BxRecIntf.h"

#include "DBIntf.h"
#include "ObjIntf.h"

TDateTime BxRecDefaultDT = Date();

IPtr<IBxRec> GetBxRecIntf(IDataBase* db, int id, bool readOnly, bool copy)
{
    IPtr<IBxRec> rec = db->GetIntf<IBxRec>(true);
    rec->Open(id, readOnly, copy);
    return rec;
}

bool GetBxRecIntfByDocObjList(IDataBase* db, IDocObjList* docs, bool readOnly, bool must, IPtr<IBxRec>& rec)
{
    rec = db->GetIntf<IBxRec>(true);
    return rec->OpenByDocObjList(docs, readOnly, must);
}

bool GetBxRecIntfByDocObj(IDataBase* db, const QString& objCode, int id, bool readOnly, bool must, IPtr<IBxRec>& rec)
{
    rec = nullptr;
    IPtr<IDocObj> doc;
    GetDocObj(db, objCode, id, doc);
    rec = db->GetIntf<IBxRec>(true);
    return rec->OpenByDocObj(doc.get(), readOnly, must);
}

void GetBxRecIntfByYearPlan(IDataBase* db, IBpYearPlan* plan, int model_ID, IPtr<IBxRec>& rec)
{
    rec = db->GetIntf<IBxRec>(true);
    rec->OpenByYearPlan(plan, model_ID);
}
