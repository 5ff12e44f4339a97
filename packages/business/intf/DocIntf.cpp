// Accessors of document classes, states, relations, payment rules and documents: the objects are registered with the
// database session.
#include "DocIntf.h"

#include "IntfCommon_p.h"

IPtr<IfxDocClass> GetDocClass(IDataBase* db, int id)
{
    IPtr<IfxDocClass> docClass = db->GetIntf<IfxDocClass>(true);
    docClass->Load(id);
    return docClass;
}

IPtr<IfxDocClass> GetDocClass(int id)
{
    return GetDocClass(DefaultDataBase().get(), id);
}

IPtr<IfxDocClass> DocClass(int id)
{
    return GetDocClass(id);
}

bool GetDocClass_RelIntf(IDataBase* db, int docIden, int rel_ID, bool must, IPtr<IfxDocClass_Rel>& rel)
{
    rel = db->GetIntf<IfxDocClass_Rel>(true);
    return rel->Load(docIden, rel_ID, must);
}

IPtr<IfxDocState> GetDocStateIntf(IDataBase* db, int proc_ID, int state_ID)
{
    IPtr<IfxDocState> state = db->GetIntf<IfxDocState>(true);
    state->Init(proc_ID, state_ID);
    return state;
}

IPtr<IfxDocPay_Rules> GetDocPay_RulesIntf(IDataBase* db, int id)
{
    IPtr<IfxDocPay_Rules> rules = db->GetIntf<IfxDocPay_Rules>(true);
    rules->Load(id);
    return rules;
}

IPtr<IEditDocument> GetDocIntf(IDataBase* db, int id)
{
    IPtr<IEditDocument> doc = db->GetIntf<IEditDocument>(true);
    doc->OpenDocument(id, true, 0);
    return doc;
}

IPtr<IEditDocument> GetDocIntf(IDataBase* db, TDataSet* header)
{
    IPtr<IEditDocument> doc = db->GetIntf<IEditDocument>(true);
    doc->OpenFromData(header);
    return doc;
}
