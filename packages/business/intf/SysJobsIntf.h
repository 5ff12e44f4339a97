#pragma once
// System jobs: a named list of tasks that runs on schedules. The client programs register the ISysJob factory with
// the database session; a caller gets a fresh job by asking a database for ISysJob. Task lists, task parameters and
// schedules are made by their job and keep their changes in memory until ISysJob::Save.
#include "Interfaces.h"
#include "Variant.h"
#include "pkg_business_global.h"

struct IDump;
struct IStatus;
struct IfxErrList;
struct IfxIDList;

enum TPeriodicity : int { prdOnce, prdDaily, prdWeekly, prdMonthly };

// The named parameters of one task; names are matched without regard to case. A getter asked for a missing name
// raises the internal error "ITaskParams: параметр "%s" не задан!"; a setter adds a missing parameter (name stored in
// upper case) and writes only its own column.
struct PKG_BUSINESS_EXPORT ISysTaskParams : IUnknown {
    FX_INTERFACE(IUnknown, "{B75D52E1-6DDF-49D2-A900-D5E0ABF6B14A}")
    virtual int Get_Task_ID() = 0;
    virtual int GetInt(const QString& name) = 0;
    virtual bool GetBool(const QString& name) = 0;
    virtual double GetFloat(const QString& name) = 0;  // rounded to 8 decimals
    virtual QString GetStr(const QString& name) = 0;
    virtual TDateTime GetDate(const QString& name) = 0;
    virtual TDateTime GetTime(const QString& name) = 0;
    virtual TDateTime GetDateTime(const QString& name) = 0;
    virtual QString Get_Name(int index) = 0;
    // VS, else VN, else VDTTM (the first that is not Null), else integer 0.
    virtual Variant GetValue(const QString& name) = 0;
    virtual void SetInt(const QString& name, int value) = 0;
    virtual void SetBool(const QString& name, bool value) = 0;
    virtual void SetFloat(const QString& name, double value) = 0;
    virtual void SetStr(const QString& name, const QString& value) = 0;
    virtual void SetDate(const QString& name, TDateTime value) = 0;
    virtual void SetTime(const QString& name, TDateTime value) = 0;
    virtual void SetDateTime(const QString& name, TDateTime value) = 0;
    virtual bool Exists(const QString& name) = 0;
    virtual void Delete(const QString& name) = 0;
    // Deletes every parameter not named in the list ("," or ";" separated, any case); an empty list deletes all.
    virtual void KeepOnly(const QString& names) = 0;
    virtual int Get_Count() = 0;
};

// A cursor over the tasks of a job in NN order (from 0, without gaps), on the first task when opened.
struct PKG_BUSINESS_EXPORT ISysTasks : IUnknown {
    FX_INTERFACE(IUnknown, "{AA5C60B9-0E59-48F6-8CAE-5C51A52D0914}")
    virtual int Get_Job_ID() = 0;
    virtual int Get_ID() = 0;
    virtual int Get_NN() = 0;
    virtual QString Get_Code() = 0;
    // One object per task, kept while the list lives.
    virtual IPtr<ISysTaskParams> Get_Params() = 0;
    virtual void Set_Code(const QString& code) = 0;
    virtual bool IsEmpty() = 0;
    virtual bool BOF() = 0;
    virtual bool Eof() = 0;
    virtual void First() = 0;
    virtual void Last() = 0;
    virtual void Next() = 0;
    virtual void Prior() = 0;
    virtual void Append() = 0;
    virtual void Delete() = 0;
    virtual void MoveUp() = 0;
    virtual void MoveDown() = 0;
};

// A cursor over the schedules of a job; every setter edits the current row and posts it at once.
struct PKG_BUSINESS_EXPORT ISysJobSchedules : IUnknown {
    FX_INTERFACE(IUnknown, "{8C014B9B-1EA3-498E-A5B9-3181FAF904D6}")
    virtual int Get_ID() = 0;
    virtual int Get_Job_ID() = 0;
    virtual QString Get_Machine() = 0;
    virtual TPeriodicity Get_Periodicity() = 0;
    virtual int Get_Every() = 0;
    virtual TDateTime Get_DTTM_Start() = 0;
    virtual Variant Get_DT_End() = 0;  // Null when open-ended
    virtual IPtr<IfxIDList> Get_Filters() = 0;
    virtual int Get_RepeatPeriod() = 0;
    virtual int Get_RepeatPeriodUnit() = 0;      // -1 seconds, 0 minutes, 1 hours
    virtual int Get_RepeatPeriodDuration() = 0;  // seconds
    virtual QString Get_Description() = 0;
    virtual void Set_Machine(const QString& machine) = 0;
    virtual void Set_Periodicity(TPeriodicity periodicity) = 0;
    virtual void Set_Every(int every) = 0;
    virtual void Set_DTTM_Start(TDateTime start) = 0;
    virtual void Set_DT_End(const Variant& end) = 0;  // Null clears; a value keeps its whole days
    virtual void Set_Filters(IfxIDList* filters) = 0;
    virtual void Set_RepeatPeriod(int period) = 0;  // 0 or less stores Null
    virtual void Set_RepeatPeriodUnit(int unit) = 0;
    virtual void Set_RepeatPeriodDuration(int seconds) = 0;
    virtual TDateTime PrevRunTime(TDateTime moment) = 0;
    // The first run at or after the moment; 0 when the schedule runs no more.
    virtual TDateTime NextRunTime(TDateTime moment) = 0;
    virtual bool IsEmpty() = 0;
    virtual bool BOF() = 0;
    virtual bool Eof() = 0;
    virtual void First() = 0;
    virtual void Last() = 0;
    virtual void Next() = 0;
    virtual void Prior() = 0;
    virtual void Append() = 0;
    virtual void Delete() = 0;
};

struct PKG_BUSINESS_EXPORT ISysJob : IUnknown {
    FX_INTERFACE(IUnknown, "{3D806652-B43A-40BB-8A28-ECDE1CB517DB}")
    virtual int Get_ID() = 0;
    virtual QString Get_Name() = 0;
    virtual int Get_Kind() = 0;     // bits 0 to 7 of TYPE_ID
    virtual bool Get_Silent() = 0;  // bit 8 of TYPE_ID
    virtual IPtr<ISysTasks> Get_Tasks() = 0;
    // Only a job of kind 1 has schedules; nullptr for the others.
    virtual IPtr<ISysJobSchedules> Get_Schedules() = 0;
    virtual IPtr<IfxErrList> Get_ErrList() = 0;
    virtual QString Get_CreatedBy() = 0;
    virtual void Set_Name(const QString& name) = 0;
    virtual void Set_Silent(bool silent) = 0;
    // With an error list attached a failing task is written to it and the run goes on.
    virtual void Set_ErrList(IfxErrList* errList) = 0;
    virtual TDateTime PrevRunTime(TDateTime moment) = 0;
    virtual TDateTime NextRunTime(TDateTime moment) = 0;
    virtual void Run(IStatus* status, IDump* params) = 0;
    virtual void Save() = 0;
    virtual void New(int kind) = 0;
    virtual void Open(int id) = 0;
};
