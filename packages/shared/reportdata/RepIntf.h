#pragma once
// The report-task interfaces that the report core implements and the programs and modules use.
#include "RptIntf.h"

struct PKG_REPORTDATA_EXPORT IfxRepTask : IUnknown {
    FX_INTERFACE(IUnknown, "{340A6191-083B-4BC5-A343-CB850B6F3EF2}")
    virtual IPtr<IXItem> get_XItem() = 0;
    virtual IPtr<IDump> get_Params() = 0;
    virtual QString get_Caption() = 0;
    virtual bool LoadParams() = 0;
    virtual void Open() = 0;
    virtual void Close() = 0;
    virtual void Execute() = 0;
};

struct PKG_REPORTDATA_EXPORT IfxStoredProcRepTask : IfxRepTask {
    FX_INTERFACE(IfxRepTask, "{3B0EE37B-7682-4345-9D90-1ACCEF31469C}")
    virtual QString get_ProcName() = 0;
    virtual void set_ProcName(const QString& name) = 0;
    virtual IPtr<IDataSource> get_Result() = 0;
    virtual int get_ResultCount() = 0;
};

struct PKG_REPORTDATA_EXPORT IfxRepManager : IUnknown {
    FX_INTERFACE(IUnknown, "{1120F521-AF92-4F8E-AE39-37B049194981}")
    virtual int get_Count() = 0;
    virtual IPtr<IXItem> get_Items(int index) = 0;
    virtual bool FindItem(const QString& id, IPtr<IXItem>& item) = 0;
    // The task of a report description.
    virtual void CreateTask(IXItem* item, IPtr<IfxRepTask>& task) = 0;
};

// Asks the session's default database for the report manager and lets it create the task of the item.
PKG_REPORTDATA_EXPORT void GetRepTaskIntf(IXItem* item, IPtr<IfxRepTask>& task);
