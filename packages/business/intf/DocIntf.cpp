// Accessors of document classes, states, relations, payment rules and documents: the objects are registered with the
// database session.
#include "DocIntf.h"

#include "IntfCommon_p.h"

IPtr<IfxDocClass> GetDocClass(IDataBase* db, int id)
{
    return AskIntf<IfxDocClass>(db, [id](IfxDocClass* docClass) { docClass->Load(id); });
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
    rel = nullptr;
    bool found = false;
    rel = AskIntf<IfxDocClass_Rel>(db, [&](IfxDocClass_Rel* r) { found = r->Load(docIden, rel_ID, must); });
    return found;
}

IPtr<IfxDocState> GetDocStateIntf(IDataBase* db, int proc_ID, int state_ID)
{
    return AskIntf<IfxDocState>(db, [=](IfxDocState* state) { state->Init(proc_ID, state_ID); });
}

IPtr<IfxDocPay_Rules> GetDocPay_RulesIntf(IDataBase* db, int id)
{
    return AskIntf<IfxDocPay_Rules>(db, [id](IfxDocPay_Rules* rules) { rules->Load(id); });
}

IPtr<IEditDocument> GetDocIntf(IDataBase* db, int id)
{
    return AskIntf<IEditDocument>(db, [id](IEditDocument* doc) { doc->OpenDocument(id, true, 0); });
}

IPtr<IEditDocument> GetDocIntf(IDataBase* db, TDataSet* header)
{
    return AskIntf<IEditDocument>(db, [header](IEditDocument* doc) { doc->OpenFromData(header); });
}
