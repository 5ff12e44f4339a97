#pragma once
// Charts of accounts, accounts, their lists, accounting units and organisations of a chart.
// Interfaces declare the operations their callers use so far; the others come with the objects that implement them.
#include "Interfaces.h"

#include "Variant.h"
#include "pkg_business_global.h"

struct IDataBase;

struct PKG_BUSINESS_EXPORT IAcntValues : IUnknown {
    FX_INTERFACE(IUnknown, "{D9714791-281B-426E-BE45-03697605DAC9}")
};

struct PKG_BUSINESS_EXPORT IBaseAcnt : IUnknown {
    FX_INTERFACE(IUnknown, "{5D857F62-E025-4EA7-8041-2D2D732A7FB9}")
    virtual int get_ID() = 0;
    virtual QString get_Name() = 0;
    // A new row under the parent; copyFrom_ID > 0 copies that account.
    virtual void New(int parent_ID, int copyFrom_ID) = 0;
    // Prepares the row of the ID (0 or less: a new row); it is read on first use.
    virtual void Open(int id, bool readOnly, int parent_ID) = 0;
};

struct PKG_BUSINESS_EXPORT IAcnt : IBaseAcnt {
    FX_INTERFACE(IBaseAcnt, "{42F15256-2F89-4634-991F-50B2E1B74F49}")
};

struct PKG_BUSINESS_EXPORT IPlan : IBaseAcnt {
    FX_INTERFACE(IBaseAcnt, "{ADC80DE1-3D53-4270-B86B-F720424F4038}")
};

// A cursor over rows of the accounts tree.
struct PKG_BUSINESS_EXPORT IBaseAcntList : IUnknown {
    FX_INTERFACE(IUnknown, "{EF68F2D7-7175-4BE4-9977-A36F5FB9DA76}")
    virtual bool IsEmpty() = 0;
    virtual bool Eof() = 0;
    virtual void First() = 0;
    virtual void Next() = 0;
    virtual int Count() = 0;
    // Moves to the row whose fields (';'-separated) hold the values; false when none (or the not-found error with
    // raise).
    virtual bool Find(const QString& fields, const Variant& values, bool raise) = 0;
};

struct PKG_BUSINESS_EXPORT IAcntList : IBaseAcntList {
    FX_INTERFACE(IBaseAcntList, "{5A30FCC6-2A3D-4CE4-B63B-41A9E1812C04}")
};

struct PKG_BUSINESS_EXPORT IPlanList : IBaseAcntList {
    FX_INTERFACE(IBaseAcntList, "{D61CC96B-CD6F-41B7-9BD8-1459EC5C87F2}")
    // The plan of the current row (nothing on an empty list).
    virtual IPtr<IPlan> get_Plan() = 0;
    virtual bool FindPlan(const QString& fields, const Variant& values, IPtr<IPlan>& plan, bool raise) = 0;
    virtual void OpenPlans(int self_ID) = 0;
};

// An accounting unit: a currency (type 0) or a unit of measure (type 1).
struct PKG_BUSINESS_EXPORT IBxUnit : IUnknown {
    FX_INTERFACE(IUnknown, "{B8013BEB-F2A1-4696-BD08-C7935DB5D614}")
    virtual int get_ID() = 0;
    virtual int get_Crc_ID() = 0;
    virtual int get_Type_ID() = 0;
    virtual bool IsCurrency() = 0;
    virtual bool IsMeasure() = 0;
    virtual QString get_Name() = 0;
    virtual void Open(int id) = 0;
};

// A cursor over accounting units.
struct PKG_BUSINESS_EXPORT IBxUnitList : IUnknown {
    FX_INTERFACE(IUnknown, "{E19EDDEA-3A3C-4F20-90D6-86831551A3CF}")
    // The unit of the current row; nothing on an empty list.
    virtual IPtr<IBxUnit> get_BxUnit() = 0;
    virtual bool IsEmpty() = 0;
    virtual bool Eof() = 0;
    virtual void First() = 0;
    virtual void Next() = 0;
    virtual int Count() = 0;
    // Moves to the row whose fields (';'-separated) hold the values; false when none (or the not-found error with
    // raise).
    virtual bool Find(const QString& fields, const Variant& values, bool raise) = 0;
    // Find, then the unit of the found row (nothing when not found).
    virtual bool FindBxUnit(const QString& fields, const Variant& values, IPtr<IBxUnit>& unit, bool raise) = 0;
    virtual void OpenByPlan(int plan_ID) = 0;
    virtual void Reload() = 0;
};

struct PKG_BUSINESS_EXPORT IBxEditUnitList : IBxUnitList {
    FX_INTERFACE(IBxUnitList, "{D9727D64-E79B-4F3F-9675-856DB9933488}")
};

struct PKG_BUSINESS_EXPORT IBxEditFaceList : IUnknown {
    FX_INTERFACE(IUnknown, "{CBDDC23B-C033-4AE8-8A50-020979A3A6C0}")
};

// Accounts and charts opened with the ID, the read-only flag and parent -1. An error of the open is passed on with
// raiseErrors, else the result is false; either way no object is left in the out argument.
PKG_BUSINESS_EXPORT bool GetBaseAcntIntf(IDataBase* db, int id, bool readOnly, IPtr<IBaseAcnt>& acnt, bool raiseErrors);
PKG_BUSINESS_EXPORT bool GetAcntIntf(IDataBase* db, int id, bool readOnly, IPtr<IAcnt>& acnt, bool raiseErrors);
PKG_BUSINESS_EXPORT IPtr<IAcnt> GetAcntIntf(IDataBase* db, int id, bool readOnly, bool raiseErrors);
PKG_BUSINESS_EXPORT bool GetPlanIntf(IDataBase* db, int id, bool readOnly, IPtr<IPlan>& plan, bool raiseErrors);
PKG_BUSINESS_EXPORT IPtr<IPlan> GetPlanIntf(IDataBase* db, int id, bool readOnly, bool raiseErrors);
// New rows: an account under the parent (copyFrom_ID > 0 copies that account), a chart.
PKG_BUSINESS_EXPORT IPtr<IBaseAcnt> GetNewBaseAcntIntf(IDataBase* db, int parent_ID);
PKG_BUSINESS_EXPORT IPtr<IAcnt> GetNewAcntIntf(IDataBase* db, int parent_ID, int copyFrom_ID);
PKG_BUSINESS_EXPORT IPtr<IPlan> GetNewPlanIntf(IDataBase* db);
// The charts of an organisation (-1: all charts).
PKG_BUSINESS_EXPORT IPtr<IPlanList> GetPlanListIntf(IDataBase* db, int self_ID);

// Accounting units: instance 1 is made for the asking database; instances 2 and 3 are the cached national-currency
// unit, linked units and all units of the session's default database.
PKG_BUSINESS_EXPORT IPtr<IBxUnit> GetBxUnitIntf(IDataBase* db, int unit_ID);
PKG_BUSINESS_EXPORT IPtr<IBxUnitList> GetBxAcntUnitList(IDataBase* db, int acnt_ID);
PKG_BUSINESS_EXPORT IPtr<IBxUnit> BxCurrency_N();
PKG_BUSINESS_EXPORT IPtr<IBxUnitList> BxLinkedUnitList();
PKG_BUSINESS_EXPORT IPtr<IBxUnitList> BxAllUnitList();
// Reads the all-units list again, then the linked-units list.
PKG_BUSINESS_EXPORT void ReloadBxUnitsCache();
