#pragma once
// Personal accounts, their units and registries.
// Interfaces declare the operations their callers use so far; the others come with the objects that implement them.
#include "Interfaces.h"
#include "pkg_business_global.h"
#include "DateTime.h"

struct IDataBase;

struct PKG_BUSINESS_EXPORT IAccountUnit : IUnknown {
    FX_INTERFACE(IUnknown, "{E4BBABBC-6668-4830-A32C-31ADD453E0BB}")
};

struct PKG_BUSINESS_EXPORT IBaseAccountUnitList : IUnknown {
    FX_INTERFACE(IUnknown, "{DCEC753E-9FAF-4ABF-BCEA-706093582E55}")
};

struct PKG_BUSINESS_EXPORT IAccountUnitList : IBaseAccountUnitList {
    FX_INTERFACE(IBaseAccountUnitList, "{D89521F6-B2DA-489B-8A92-DB76B66094FB}")
};

struct PKG_BUSINESS_EXPORT IAccount : IUnknown {
    FX_INTERFACE(IUnknown, "{6E18FC14-0BBE-4608-8232-349E30D496D0}")
    virtual void OpenAccount(int id, TDateTime dtLo, TDateTime dtHi) = 0;
    virtual void NewAccount() = 0;
    virtual void SetPeriod(TDateTime dtLo, TDateTime dtHi) = 0;
};

struct PKG_BUSINESS_EXPORT IAccountRegistry : IUnknown {
    FX_INTERFACE(IUnknown, "{1730DD64-F37B-4253-A503-336F67919A27}")
};

struct PKG_BUSINESS_EXPORT IAcntRegistrySF : IUnknown {
    FX_INTERFACE(IUnknown, "{722908C9-EF43-42C9-B3A0-188D2248BC6E}")
};

enum TAcntUnitType : int { autCurrency, autUnit };
enum TAcntModifierObj : int { amoUnknown, amoDiscount, amoAcntPay };
enum TAcntOwnerType : int { aotFace, aotPerson, aotDscntCard };

// The cumulative account of the ID for the period; -1 makes a new one for the period.
PKG_BUSINESS_EXPORT IPtr<IAccount> GetAccountIntf(IDataBase* db, int id, TDateTime dtLo, TDateTime dtHi);
