#pragma once
// Bank details, banks and bank accounts of the older object model.
// Interfaces declare the operations their callers use so far; the others come with the objects that implement them.
#include "Interfaces.h"
#include "pkg_business_global.h"

struct IDataBase;
struct IDump;

struct PKG_BUSINESS_EXPORT IBankInfo : IUnknown {
    FX_INTERFACE(IUnknown, "{6AFED9B3-5884-40D7-A981-684B59F64FB0}")
};

struct PKG_BUSINESS_EXPORT IBankInfoList : IUnknown {
    // Declared without an identity of its own: no object can be asked for it.
    FX_INTERFACE(IUnknown, "{00000000-0000-0000-0000-000000000000}")
};

struct PKG_BUSINESS_EXPORT IBank : IUnknown {
    FX_INTERFACE(IUnknown, "{A03451AE-DCDD-49C5-BF2F-D29E24A8E4E8}")
    virtual void Open(int id) = 0;
    virtual void New() = 0;
    virtual QString get_Name() = 0;
    // The bank code (БИК).
    virtual QString get_Code() = 0;
    // The bank's address values ("City" and the rest); false when it has no address data.
    virtual bool GetAddressData(IPtr<IDump>& data) = 0;
};

struct PKG_BUSINESS_EXPORT IBankAccount : IUnknown {
    FX_INTERFACE(IUnknown, "{300F20CD-CE86-4278-9102-BBEEA264F126}")
    // The account number (р/с).
    virtual QString get_Number() = 0;
    // The correspondent account (к/с).
    virtual QString get_CorrAccount() = 0;
    virtual QString get_AddInfo() = 0;
    // The bank of the account; false when it has none.
    virtual bool GetBank(IPtr<IBank>& bank) = 0;
};

struct PKG_BUSINESS_EXPORT IBankAccounts : IUnknown {
    FX_INTERFACE(IUnknown, "{F4E7CAEF-AA50-4557-AF11-322D130FF06E}")
};

// The bank of the ID (-1: a new empty bank).
PKG_BUSINESS_EXPORT IPtr<IBank> GetBankIntf(IDataBase* db, int id);
