#include "DBLocks.h"

#include "ClientQuery.h"
#include "DBClasses.h"
#include "FieldAnnotations.h"
#include "Forms.h"
#include "FxClientQuery.h"
#include "SQLParams.h"
#include "SysServ.h"
#include "XData.h"

namespace {

const QString SLocked =
    QStringLiteral("Операция временно невозможна.\rБлокировка данных.\r\rПользователь: \"%1\".\rВремя установки: %2.");
const QString SNoClientData = QStringLiteral("Клиентский источник данных \"%1\" не зарегистрирован");
const QString SLocks = QStringLiteral("SYS$LOCKS");

IPtr<IDump> lockKey(const TDBLockRec& rec)
{
    IPtr<IDump> params = make_intf<TfxDump, IDump>();
    params->set_ByName(QStringLiteral("ID"), rec.ID);
    params->set_ByName(QStringLiteral("CODE"), rec.Code);
    return params;
}

}  // namespace

// ---- TDBLockList

TDBLockList::~TDBLockList()
{
    try {
        UnlockAll();
    } catch (const std::exception& e) {
        HandleException(e);
    }
}

std::shared_ptr<TDBLockRec> TDBLockList::Lock(const QString& code, int id)
{
    const QString upper = code.toUpper();
    for (const auto& rec : locks_)
        if (rec->ID == id && rec->Code.compare(upper, Qt::CaseInsensitive) == 0) {
            ++rec->UseCount;
            return rec;
        }
    auto rec = std::make_shared<TDBLockRec>();
    rec->ID = id;
    rec->Code = upper;
    IPtr<IDump> params = lockKey(*rec);
    params->set_ByName(QStringLiteral("CREATED_BY"), db_->get_UserName());
    try {
        db_->ExecSQL(QStringLiteral("insert into SYS$LOCKS (ID, CODE, CREATED_BY) values (:ID, :CODE, :CREATED_BY)"),
                     params.get());
    } catch (const Exception&) {
        IPtr<IDump> row;
        if (RunSelectSQL(db_, SLocks, QStringLiteral("CREATED_BY;CREATE_TIME"),
                         PutAsKey(QStringLiteral("ID"), id, PutAsKey(QStringLiteral("CODE"), upper)), row))
            DIE(SLocked.arg(row->get_Value(0).ToString().trimmed(), DateTimeToStr(row->get_Value(1).ToDateTime())));
        throw;
    }
    locks_.push_back(rec);
    return rec;
}

void TDBLockList::deleteRow(const TDBLockRec& rec)
{
    db_->ExecSQL(QStringLiteral("delete from SYS$LOCKS where ID = :ID and CODE = :CODE"), lockKey(rec).get());
}

bool TDBLockList::Unlock(const std::shared_ptr<TDBLockRec>& rec)
{
    const auto it = std::find(locks_.begin(), locks_.end(), rec);
    if (it == locks_.end())
        return false;
    if (rec->UseCount > 1) {
        --rec->UseCount;
        return false;
    }
    deleteRow(*rec);
    locks_.erase(std::find(locks_.begin(), locks_.end(), rec));
    return true;
}

void TDBLockList::UnlockAll()
{
    if (locks_.empty())
        return;
    // Raw calls on the database: this also runs while the database itself is ending.
    const bool started = !db_->InTransaction();
    if (started)
        db_->StartTransaction(1);
    while (!locks_.empty()) {
        std::shared_ptr<TDBLockRec> rec = locks_.front();
        try {
            rec->UseCount = 1;
            deleteRow(*rec);
        } catch (const std::exception& e) {
            HandleException(e);
        }
        locks_.erase(locks_.begin());
    }
    // Nothing leaves the loop above, so the commit is always reached.
    if (started)
        db_->Commit(1);
}

// ---- TDBLock

TDBLock::TDBLock(IDataBase* db) : list_(db->GetIntf<IDBLockList>(true)) {}

TDBLock::~TDBLock()
{
    for (auto it = taken_.rbegin(); it != taken_.rend(); ++it) {
        try {
            list_->Unlock(*it);
        } catch (const std::exception& e) {
            HandleException(e);
        }
    }
}

void TDBLock::Lock(const QString& tableName, const Variant& id)
{
    taken_.push_back(list_->Lock(tableName, id.ToInt()));
}

// ---- TDBClientData

TDBClientData::~TDBClientData() = default;

TDataSet* TDBClientData::GetDataSet(const QString& name)
{
    if (const auto it = sets_.find(name); it != sets_.end())
        return it->second.get();
    IPtr<IXLib> lib;
    GetXLibIntf(QStringLiteral("*.cds.xml"), true, lib);
    IPtr<IXItemIndex> index;
    IPtr<IXItem> item;
    if (!lib->GetIndex(QStringLiteral("datasource"), QStringLiteral("id"), index) || !index ||
        !index->Find(name, item))
        DIE(SNoClientData.arg(name));
    auto query = std::make_unique<TfxClientQuery>();
    query->SetDatabaseName(db_->get_Name());
    query->SetSQLText(XValue(item.get(), QStringLiteral("sql")).ToString());
    query->Open();
    query->FetchAll();
    TDataSet* result = query.get();
    sets_.emplace(name, std::move(query));
    return result;
}

void TDBClientData::Release(const QString& name)
{
    sets_.erase(name);
}

void TDBClientData::Clear()
{
    sets_.clear();
}

// ---- the data cache

namespace {

// A client query that comes into being empty: its first open makes the in-memory set without asking the database;
// later opens read through the database as any client query does.
class TDataCacheQuery : public TClientQuery {
public:
    using TClientQuery::TClientQuery;

protected:
    void OpenCursor() override
    {
        if (Created() && !Provider)
            TClientDataSet::OpenCursor();
        else
            TClientQuery::OpenCursor();
    }
};

class TDataCacheSet : public Implements<TInterfacedObject, IDataSet> {
public:
    explicit TDataCacheSet(std::unique_ptr<TDataSet> dataSet) : dataSet_(std::move(dataSet)) {}
    void SetDataSet(TDataSet* dataSet, bool owned) override
    {
        if (dataSet == dataSet_.get())
            return;
        dataSet_.reset();
        if (owned)
            dataSet_.reset(dataSet);
    }
    TDataSet* get_DataSet() override { return dataSet_.get(); }

private:
    std::unique_ptr<TDataSet> dataSet_;
};

}  // namespace

IPtr<IDataSet> GetDataCache(IDataBase* db, const QString& sql)
{
    auto query = std::make_unique<TDataCacheQuery>();
    query->SetDatabaseName(db->get_Name());
    QStringList lines{sql};
    ConstructFields(query.get(), &lines, {});  // the annotations leave the text
    query->SetSQL(lines);
    query->CreateDataSet();
    return make_intf<TDataCacheSet, IDataSet>(std::move(query));
}

void DBLocks_Startup()
{
    IPtr<IDBSession> session = DBSession();
    session->RegisterIntf(IDBLockList::IID, [](IDataBase* db) -> IPtr<IUnknown> {
        return IPtr<IUnknown>(make_intf<TDBLockList, IDBLockList>(db));
    }, 0, 1);
    session->RegisterIntf(IDBLock::IID, [](IDataBase* db) -> IPtr<IUnknown> {
        return IPtr<IUnknown>(make_intf<TDBLock, IDBLock>(db));
    }, 0, 3);
    session->RegisterIntf(IDBClientData::IID, [](IDataBase* db) -> IPtr<IUnknown> {
        return IPtr<IUnknown>(make_intf<TDBClientData, IDBClientData>(db));
    }, 0, 1);
    FGetDataCacheIntf = GetDataCache;
}
