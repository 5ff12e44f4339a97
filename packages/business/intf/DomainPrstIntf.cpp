#include "DomainPrstIntf.h"

#include "IntfCommon_p.h"

namespace {

template <class I>
void BoundItems(IDataBase* db, TDataSet* dataSet, const QString& genName, IPtr<I>& items, IDBGenCache* genCache)
{
    items = nullptr;
    items = AskIntf<I>(db, [&](I* list) {
        list->Init(dataSet, genName, -1, genCache, QStringLiteral("PARENT_ID"), QStringLiteral("ID"));
    });
}

}  // namespace

void GetDomainPersistListItems(IDataBase* db, TDataSet* dataSet, const QString& genName,
                               IPtr<IDomainPersistListItems>& items, IDBGenCache* genCache)
{
    BoundItems(db, dataSet, genName, items, genCache);
}

void GetDomainPersistTreeItems(IDataBase* db, TDataSet* dataSet, const QString& genName,
                               IPtr<IDomainPersistTreeItems>& items, IDBGenCache* genCache)
{
    BoundItems(db, dataSet, genName, items, genCache);
}
