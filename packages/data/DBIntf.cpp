#include "DBIntf.h"

#include "SysServ.h"

EDBDeadLockError::~EDBDeadLockError() = default;

TGetDataCacheProc FGetDataCacheIntf;

namespace {
// Definitions keep flags as numbers (or their text); any positive value is on.
bool storedAboveZero(const Variant& value)
{
    if (value.VarType() == varBoolean)
        return value.ToBool();
    try {
        return value.ToDouble() > 0;
    } catch (const Exception&) {
        return false;
    }
}
}  // namespace

IPtr<IDBDefs> GetDBDefsIntf(IDataBase* db)
{
    return db->GetIntf<IDBDefs>(true);
}

bool GetDBDef(IDataBase* db, const QString& key, Variant& value)
{
    return GetDBDefsIntf(db)->GetValue(key, value);
}

bool GetDBDef(IDataBase* db, const QString& key, int& value)
{
    Variant v;
    if (!GetDBDef(db, key, v))
        return false;
    value = v.ToInt();
    return true;
}

Variant DBDef(IDataBase* db, const QString& key, const Variant& defaultValue)
{
    Variant value;
    if (!GetDBDef(db, key, value) || value.IsNull())
        return defaultValue;
    if (defaultValue.VarType() == varBoolean)
        return storedAboveZero(value);
    if (defaultValue.IsStr() && VarToStr(value).isEmpty())
        return defaultValue;
    return value;
}

bool DBDef(IDataBase* db, const QString& key)
{
    return DBDef(db, key, Variant(false)).ToBool();
}

IPtr<IDBLock> GetDBLockIntf(IDataBase* db)
{
    IPtr<IDBLock> lock = db->GetIntf<IDBLock>(false);
    if (!lock)
        DIE(QStringLiteral("IDBLock not implemented"));
    return lock;
}

IPtr<IDBClientData> GetDBClientDataIntf(IDataBase* db)
{
    IPtr<IDBClientData> data = db->GetIntf<IDBClientData>(false);
    if (!data)
        DIE(QStringLiteral("IDBClientData not implemented"));
    return data;
}

TDataSet* GetDBClientDS(IDataBase* db, const QString& name)
{
    return GetDBClientDataIntf(db)->GetDataSet(name);
}

IPtr<IDataSet> GetDataSetIntf(IDataBase* db, TDataSet* dataSet, bool flag)
{
    IPtr<IDataSet> ds = db->GetIntf<IDataSet>(true);
    if (dataSet)
        ds->SetDataSet(dataSet, flag);
    return ds;
}

IPtr<IDataSet> GetDataCacheIntf(IDataBase* db, const QString& name)
{
    if (!FGetDataCacheIntf)
        DIE(QStringLiteral("FGetDataCacheIntf: not assigned"));
    return FGetDataCacheIntf(db, name);
}
