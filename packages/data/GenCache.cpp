#include "GenCache.h"

#include "SysServ.h"

#include <algorithm>

namespace {

QString nameKey(const QString& name)
{
    return name.toUpper();
}

}  // namespace

// -------------------------------------------------------------------------------------------------------------------
// TDBGenCache

std::vector<qint64>* TDBGenCache::find(const QString& name)
{
    const QString key = nameKey(name);
    for (auto& [listName, values] : lists_)
        if (listName == key)
            return &values;
    return nullptr;
}

const std::vector<qint64>* TDBGenCache::find(const QString& name) const
{
    return const_cast<TDBGenCache*>(this)->find(name);
}

bool TDBGenCache::Add(const QString& name, qint64 value)
{
    std::vector<qint64>* values = find(name);
    if (!values)
        values = &lists_.emplace_back(nameKey(name), std::vector<qint64>()).second;
    if (std::find(values->begin(), values->end(), value) != values->end())
        return false;
    values->push_back(value);
    return true;
}

bool TDBGenCache::TakeFirst(const QString& name, qint64& value)
{
    std::vector<qint64>* values = find(name);
    if (!values || values->empty())
        return false;
    value = values->front();
    values->erase(values->begin());
    return true;
}

bool TDBGenCache::Remove(const QString& name, qint64 value)
{
    std::vector<qint64>* values = find(name);
    if (!values)
        return false;
    auto it = std::find(values->begin(), values->end(), value);
    if (it == values->end())
        return false;
    values->erase(it);
    return true;
}

bool TDBGenCache::Contains(const QString& name, qint64 value) const
{
    const std::vector<qint64>* values = find(name);
    return values && std::find(values->begin(), values->end(), value) != values->end();
}

int TDBGenCache::Count(const QString& name) const
{
    const std::vector<qint64>* values = find(name);
    return values ? int(values->size()) : 0;
}

void TDBGenCache::Clear()
{
    for (auto& entry : lists_)
        entry.second.clear();
}

// -------------------------------------------------------------------------------------------------------------------
// TDBGenSession

TDBGenSession& TDBGenSession::Instance()
{
    static TDBGenSession session;
    return session;
}

TDBGenCache& TDBGenSession::Pool(const QString& dbName)
{
    return pools_[nameKey(dbName)];
}

// -------------------------------------------------------------------------------------------------------------------
// TDBGenIntf

TDBGenIntf::TDBGenIntf(IDataBase* db) : db_(db)
{
    if (!db)
        BUG(QStringLiteral("GetDBGenIntf: no database"));
    dbName_ = db->get_Name();
}

TDBGenIntf::~TDBGenIntf()
{
    // Releasing the object without Confirm gives its values back.
    PutBackAll();
}

IPtr<IDataBase> TDBGenIntf::get_DB()
{
    return db_;
}

qint64 TDBGenIntf::GetNextID(const QString& name)
{
    TDBGenSession& session = TDBGenSession::Instance();
    // The generator is advanced under the lock as well: the connection is then used by one cache at a time.
    std::lock_guard guard(session.Lock());
    qint64 value = 0;
    if (!session.Pool(dbName_).TakeFirst(name, value))
        value = db_->GenID(name, 1);
    taken_.Add(name, value);
    return value;
}

bool TDBGenIntf::PutBackID(const QString& name, qint64 value)
{
    TDBGenSession& session = TDBGenSession::Instance();
    std::lock_guard guard(session.Lock());
    if (!taken_.Remove(name, value))
        return false;
    session.Pool(dbName_).Add(name, value);
    return true;
}

void TDBGenIntf::Confirm()
{
    std::lock_guard guard(TDBGenSession::Instance().Lock());
    taken_.Clear();
}

void TDBGenIntf::PutBackAll()
{
    TDBGenSession& session = TDBGenSession::Instance();
    std::lock_guard guard(session.Lock());
    TDBGenCache& pool = session.Pool(dbName_);
    for (const auto& [name, values] : taken_.Lists())
        for (qint64 value : values)
            pool.Add(name, value);
    taken_.Clear();
}

// -------------------------------------------------------------------------------------------------------------------

void GetDBGenIntf(IDataBase* db, IPtr<IDBGenCache>& cache)
{
    cache = make_intf<TDBGenIntf, IDBGenCache>(db);
}

IPtr<IDBGenCache> GetDBGenIntf(IDataBase* db)
{
    return make_intf<TDBGenIntf, IDBGenCache>(db);
}
