#pragma once
// Report data: a loaded template joined with an XML data module of the database. The module is filled from the data
// description (the template's own, or its "#DM", "#DM.URL", "#DS..."/"#DB..." variables), the user is asked for the
// report parameters when the description has a parameter page, and the template's engine runs the report.
#include "RepIntf.h"
#include "SysClasses.h"
#include "XDataModule.h"

struct IfxRepData;

// Class methods a caller overrides to add report variables and calculated fields.
class PKG_REPORTDATA_EXPORT TfxRepDataEvents {
public:
    virtual ~TfxRepDataEvents();
    // "%SYSNAME" from "APP$DBN" and "%USER" from "APP$UID".
    virtual void InitVars(IfxRepData* data, IfxRpt* rpt);
    virtual void OnCalcFields(IfxRepData* data, IDataSource* source, TDataSet* dataSet) {}
    // The shared default instance.
    static TfxRepDataEvents* Default();
};

struct PKG_REPORTDATA_EXPORT IfxRepData : IUnknown {
    FX_INTERFACE(IUnknown, "{AE24D80B-F62A-4959-AD7B-FA3E3DB390B9}")
    virtual IPtr<IfxRpt> get_Rpt() = 0;
    virtual IPtr<IXDataModule> get_DM() = 0;
    virtual IPtr<IXItem> get_DataInfo() = 0;
    virtual void set_DataInfo(IXItem* info) = 0;
    virtual IPtr<IDump> get_Params() = 0;
    virtual Variant get_Vars(const QString& name) = 0;
    virtual void set_Vars(const QString& name, const Variant& value) = 0;
    virtual IPtr<IDump> GetVars() = 0;
    virtual void SetVars(IDump* vars) = 0;
    virtual TfxRepDataEvents* get_Events() = 0;
    virtual void set_Events(TfxRepDataEvents* events) = 0;
    // False when the user cancelled the parameter page.
    virtual bool LoadParams() = 0;
    virtual void Init() = 0;
    virtual bool get_Active() = 0;
    virtual void Open() = 0;
    virtual void Close() = 0;
    virtual void Execute() = 0;
};

class PKG_REPORTDATA_EXPORT TfxRepData : public Implements<TInterfacedObject, IfxRepData> {
public:
    TfxRepData(IfxRpt* rpt, IDataBase* db, IDump* params, TfxRepDataEvents* events);
    ~TfxRepData() override;

    IPtr<IfxRpt> get_Rpt() override { return rpt_; }
    IPtr<IXDataModule> get_DM() override { return dm_; }
    IPtr<IXItem> get_DataInfo() override;
    void set_DataInfo(IXItem* info) override;
    IPtr<IDump> get_Params() override { return dm_->get_Params(); }
    Variant get_Vars(const QString& name) override { return rpt_->get_Vars(name); }
    void set_Vars(const QString& name, const Variant& value) override { rpt_->set_Vars(name, value); }
    IPtr<IDump> GetVars() override { return rpt_->GetVars(); }
    void SetVars(IDump* vars) override;
    TfxRepDataEvents* get_Events() override { return events_; }
    void set_Events(TfxRepDataEvents* events) override { events_ = events ? events : TfxRepDataEvents::Default(); }
    bool LoadParams() override;
    void Init() override;
    bool get_Active() override { return active_; }
    void Open() override;
    void Close() override;
    void Execute() override;

private:
    void loadDataInfo();
    void runScript(const QString& text);
    void makeFileName();

    IPtr<IfxRpt> rpt_;
    IPtr<IDataBase> db_;
    IPtr<IXDataModule> dm_;
    IPtr<IXItem> info_;
    TfxRepDataEvents* events_;
    bool active_ = false;
};

// Loads an element from a place: ";"-separated name=value pairs with "file" and keyAttr, or a library path.
PKG_REPORTDATA_EXPORT IPtr<IXItem> RepLoadXItem(const QString& place, const QString& keyAttr);

PKG_REPORTDATA_EXPORT void GetRepDataIntf(IfxRpt* rpt, IDataBase* db, IDump* params, TfxRepDataEvents* events,
                                          IPtr<IfxRepData>& data);
// The print dialog when needed, then the template of "rpt.filename"; false when the user cancelled.
PKG_REPORTDATA_EXPORT bool GetRepDataIntf(IDataBase* db, IDump* params, TfxRepDataEvents* events, IPtr<IfxRepData>& data);
PKG_REPORTDATA_EXPORT bool RepPrint(IDataBase* db, IDump* params, IDump* vars, TfxRepDataEvents* events = nullptr);
// As RepPrint with the data set as the data source "data"; its controls stay locked and its place kept.
PKG_REPORTDATA_EXPORT bool RepPrintDS(IDataBase* db, TDataSet* dataSet, IDump* params, IDump* vars,
                                      TfxRepDataEvents* events = nullptr);
