#pragma once
// Price formulas, price lists and the price server.
// Interfaces declare the operations their callers use so far; the others come with the objects that implement them.
#include "EntIntf.h"
#include "UiTypes.h"
#include <QObject>
#include <QStringList>
#include <functional>

enum TPriceFormulaParamType : int { fptPriceList, fptSpecPrice, fptGoodSysProp, fptGoodProp, fptDocField };
using TPriceFormulaParamTypes = TSet<TPriceFormulaParamType>;
using TOnGetParamValueEvent = std::function<void(QObject* sender, const QString& param, Variant& value)>;

struct TPriceListInfo {
    int ID = 0;
    QString Code;
    QString Name;
    QString CrcCode;
    QString Info;
};

// The prefix of each kind of formula parameter, in the order of TPriceFormulaParamType; the fourth begins with a Latin T.
PKG_BUSINESS_EXPORT extern const QStringList ParamPrefixes;

struct PKG_BUSINESS_EXPORT IfxPriceFormula : IUnknown {
    FX_INTERFACE(IUnknown, "{B02FEFAD-53AC-4E4B-BF82-8E30B6907760}")
};

struct PKG_BUSINESS_EXPORT IPriceList : IUnknown {
    FX_INTERFACE(IUnknown, "{18D0F208-D500-4400-AED9-87AA99D8ECED}")
};

struct PKG_BUSINESS_EXPORT IfxPriceList : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{B3303B99-0CBC-42FB-A734-AC07F0044446}")
};

struct PKG_BUSINESS_EXPORT IfxPriceServer : IUnknown {
    FX_INTERFACE(IUnknown, "{9834B0D5-2316-4425-A1C8-C269C472DD4B}")
    // The price list of the key; a missing one raises the "not found" message with the key.
    virtual TPriceListInfo FindPriceListInfo(const QString& key) = 0;
    virtual IPtr<IfxPriceFormula> NewPriceFormula() = 0;
    // A new price-list object for the ID (0: an object without a list).
    virtual IPtr<IPriceList> GetPriceList(int id) = 0;
    virtual void UpdatePrice(int priceList_ID, int good_ID, bool touchGood, long double price, int crc_ID,
                             TDateTime date) = 0;
};

// The database's price server and what it gives.
PKG_BUSINESS_EXPORT IPtr<IfxPriceServer> GetPriceServerIntf(IDataBase* db);
PKG_BUSINESS_EXPORT IPtr<IfxPriceFormula> GetPriceFormulaIntf(IDataBase* db);
PKG_BUSINESS_EXPORT IPtr<IPriceList> GetPriceListIntf(IDataBase* db, int id);
PKG_BUSINESS_EXPORT IPtr<IPriceList> GetPriceListIntf(IDataBase* db, const QString& code);
PKG_BUSINESS_EXPORT void UpdatePriceProc(IDataBase* db, int priceList_ID, int good_ID, TDateTime date, int crc_ID,
                                         long double price, bool touchGood);
