#pragma once
// Persistent domain objects over data sets: adapters, list and tree items, cursors.
// Interfaces declare the operations their callers use so far; the others come with the objects that implement them.
#include "DB.h"
#include "Interfaces.h"
#include "pkg_business_global.h"
#include <functional>

struct IDataBase;
struct IDBGenCache;

struct PKG_BUSINESS_EXPORT IDSAdapter : IUnknown {
    FX_INTERFACE(IUnknown, "{493ADB01-A6D7-4036-9A1F-23E39CB8B0EB}")
};

struct PKG_BUSINESS_EXPORT IDomainPersistObj : IDSAdapter {
    FX_INTERFACE(IDSAdapter, "{5727AD9C-B5D6-454A-8F0C-05010C6ADF58}")
};

struct PKG_BUSINESS_EXPORT IDomainPersistListItem : IDomainPersistObj {
    FX_INTERFACE(IDomainPersistObj, "{6398D456-43E4-4EE8-8C8F-1E278116DED1}")
};

struct PKG_BUSINESS_EXPORT IDomainPersistTreeItem : IDomainPersistListItem {
    FX_INTERFACE(IDomainPersistListItem, "{BACE312C-C515-4626-A4C1-9EFFFBDE3AD9}")
};

struct PKG_BUSINESS_EXPORT IItemsCursor : IUnknown {
    FX_INTERFACE(IUnknown, "{7453D5C0-A26D-4E2B-AB27-CAAC61996E46}")
};

struct PKG_BUSINESS_EXPORT IDomainPersistItemsAbstract : IItemsCursor {
    FX_INTERFACE(IItemsCursor, "{D5B5B454-A999-4D93-B452-84E9ABAA9F0F}")
    // Binds the list to the data set: new keys from the generator, rows under the parent key (-1: all), the parent and
    // key columns.
    virtual void Init(TDataSet* dataSet, const QString& genName, int parentKey, IDBGenCache* genCache,
                      const QString& parentColumn, const QString& keyColumn) = 0;
};

struct PKG_BUSINESS_EXPORT IDomainPersistListItems : IDomainPersistItemsAbstract {
    FX_INTERFACE(IDomainPersistItemsAbstract, "{1485A25B-D37D-40A1-9AFC-8DD7014501C6}")
};

struct PKG_BUSINESS_EXPORT IDomainPersistTreeItems : IDomainPersistItemsAbstract {
    FX_INTERFACE(IDomainPersistItemsAbstract, "{CB219366-D3B7-4F06-AAB3-9EB9A2D172E7}")
};

using TDomainPersistSaveEvent = std::function<void(IDomainPersistObj* obj, TUpdateKind uk, bool& applied)>;

// The database's list (tree) of persistent items over the data set, bound with parent key -1 and the columns
// "PARENT_ID" and "ID".
PKG_BUSINESS_EXPORT void GetDomainPersistListItems(IDataBase* db, TDataSet* dataSet, const QString& genName,
                                                   IPtr<IDomainPersistListItems>& items, IDBGenCache* genCache);
PKG_BUSINESS_EXPORT void GetDomainPersistTreeItems(IDataBase* db, TDataSet* dataSet, const QString& genName,
                                                   IPtr<IDomainPersistTreeItems>& items, IDBGenCache* genCache);
