#pragma once
// Typical operations, their transactions, registers, models, parameters and procedures.
// Interfaces declare the operations their callers use so far; the others come with the objects that implement them.
#include "Interfaces.h"
#include "TransIntf.h"
#include "pkg_business_global.h"
#include "Exceptions.h"

struct IDataBase;

struct PKG_BUSINESS_EXPORT IBxTItems : IBxTransactions {
    FX_INTERFACE(IBxTransactions, "{3C2CA907-1784-462A-9625-823FEFA80222}")
};

struct PKG_BUSINESS_EXPORT ITOperParamsDlg : IUnknown {
    FX_INTERFACE(IUnknown, "{D66DD571-9C81-44EA-8CC4-8724DFCC20F0}")
};

struct PKG_BUSINESS_EXPORT IBxTHead : IUnknown {
    FX_INTERFACE(IUnknown, "{BF854AAE-FD2C-4EFC-8798-3C7D3487534F}")
    // -1 starts a new one; asCopy opens a new copy of the given one.
    virtual void Open(int id, bool asCopy) = 0;
};

struct PKG_BUSINESS_EXPORT IBxTTransaction : IBxTHead {
    FX_INTERFACE(IBxTHead, "{F54E9DD1-7DC6-473A-8DFC-7364725C2DFE}")
};

struct PKG_BUSINESS_EXPORT IBxEditObjList : IUnknown {
    FX_INTERFACE(IUnknown, "{9082E7B8-4BEE-49DE-AA33-D546949DDADA}")
};

struct PKG_BUSINESS_EXPORT IBxTOperRegs : IUnknown {
    FX_INTERFACE(IUnknown, "{5910BB41-FBD7-44CF-BC2B-441065896959}")
};

struct PKG_BUSINESS_EXPORT IBxRegModel : IUnknown {
    FX_INTERFACE(IUnknown, "{BDD98680-1CA2-41F1-BD2E-7460E4784139}")
    virtual void Open(int id) = 0;
};

struct PKG_BUSINESS_EXPORT ITOper : IBxTHead {
    FX_INTERFACE(IBxTHead, "{91DDC1F8-DA83-4128-B2C4-DE2FD6D9934D}")
};

struct PKG_BUSINESS_EXPORT IBxTParams : IUnknown {
    FX_INTERFACE(IUnknown, "{C31EA7F7-F475-4579-B0F5-56EB0784D322}")
};

struct PKG_BUSINESS_EXPORT IBxTProcTOpers : IUnknown {
    FX_INTERFACE(IUnknown, "{F1265A28-8937-4B9D-84C5-FD35DDA47445}")
};

struct PKG_BUSINESS_EXPORT IBxTProc : IUnknown {
    FX_INTERFACE(IUnknown, "{07EEE0B1-8407-4174-9101-926D1BF7D77D}")
    // 0 or less: a new process.
    virtual void Open(int id) = 0;
};

struct PKG_BUSINESS_EXPORT IfxBkTOper : IUnknown {
    FX_INTERFACE(IUnknown, "{EAE022D6-2B3D-4B8F-A8B7-1F9ECB9B54E1}")
};

// Raised by the registers of typical operations.
class PKG_BUSINESS_EXPORT TBxTOperRegsException : public Exception {
public:
    using Exception::Exception;
    ~TBxTOperRegsException() override;
};

// The typical operation attached to an object kind: the row of the database's cached data set "TOpers$Attach" with
// CODE = objType, TYPE_ID = type_ID and FLAGS = 1. False and -1 when there is none.
PKG_BUSINESS_EXPORT bool GetTOper_IDByObjType(IDataBase* db, const QString& objType, int type_ID, int& tOper_ID);

// Typical operations, entry templates and register models opened by ID.
PKG_BUSINESS_EXPORT IPtr<ITOper> GetTOperIntf(IDataBase* db, int id, bool asCopy);
PKG_BUSINESS_EXPORT IPtr<IBxTTransaction> GetBxTTransactionIntf(IDataBase* db, int id, bool asCopy);
PKG_BUSINESS_EXPORT IPtr<IBxRegModel> GetBxRegModelIntf(IDataBase* db, int id);
PKG_BUSINESS_EXPORT IPtr<IBxTProc> GetBxTProcIntf(IDataBase* db, int id);
