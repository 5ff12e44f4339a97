#pragma once
// Stocks (warehouses) and the quantity columns of stock lists.
// Interfaces declare the operations their callers use so far; the others come with the objects that implement them.
#include "EntIntf.h"
#include <QStringList>

struct PKG_BUSINESS_EXPORT IfxStock : IfxEntityObject {
    FX_INTERFACE(IfxEntityObject, "{9F216DEA-04FB-44DE-998B-E89F3927FFA2}")
};

// The quantity columns of stock lists and their captions, in the same order.
PKG_BUSINESS_EXPORT extern const QStringList ArrayStocksQntFields;
PKG_BUSINESS_EXPORT extern const QStringList ArrayStocksQntFieldsNames;

// The stock of the ID through entity "STOCK" (see GetFaceIntf).
PKG_BUSINESS_EXPORT IPtr<IfxStock> GetStockIntf(IDataBase* db, int id);
