#include "EntIntf.h"

#include "SysClasses.h"
#include "SysServ.h"

EEntityError::EEntityError(IfxEntityObject* obj, const QString& message) : Exception(message), Obj(obj) {}

EEntityError::~EEntityError() = default;

TGetEntityLibIntfProc FGetEntityLibIntf = nullptr;

namespace {
IPtr<IfxEntityLib> processLib;  // let go when the package unloads
}

void EntityLib(IPtr<IfxEntityLib>& lib)
{
    if (!processLib) {
        if (!FGetEntityLibIntf)
            throw Exception(QStringLiteral("EntityLib: GetEntityLibIntf not assigned"));
        FGetEntityLibIntf(processLib);
    }
    lib = processLib;
}

IPtr<IfxEntityLib> EntityLib()
{
    IPtr<IfxEntityLib> lib;
    EntityLib(lib);
    return lib;
}

void EntityLib_Reset()
{
    processLib = nullptr;
}

void GetDBGlobalWorkSet(IDataBase* db, IPtr<IfxEntityWorkSet>& workSet)
{
    IPtr<IfxDBContext> context = db->get_Context();
    void* found = nullptr;
    if (context->GetIntf(QStringLiteral("workset"), IfxEntityWorkSet::IID, &found)) {
        workSet = IPtr<IfxEntityWorkSet>::attach(static_cast<IfxEntityWorkSet*>(found));
        return;
    }
    EntityLib()->GetWorkSet(db, workSet);
    context->get_Data()->set_KeyData(Variant(QStringLiteral("workset")), Variant(workSet));
}

IPtr<IfxEntityWorkSet> GetDBGlobalWorkSet(IDataBase* db)
{
    IPtr<IfxEntityWorkSet> workSet;
    GetDBGlobalWorkSet(db, workSet);
    return workSet;
}
