#pragma once
// Helpers shared by the accessors of the declaration units.
#include "DBClasses.h"

#include <utility>

// The session's default database; the accessors that work on it cannot do without one.
inline IPtr<IDataBase> DefaultDataBase()
{
    IPtr<IDataBase> db = DBSession()->GetDefaultDataBase();
    if (!db)
        throw Exception(QStringLiteral("DBSession: no default database"));
    return db;
}

// The object registered for I (the data layer's error when none is), given to prepare before it is handed out.
template <class I, class Prepare>
IPtr<I> AskIntf(IDataBase* db, int instance, Prepare prepare)
{
    IPtr<I> obj = db->GetIntfEx<I>(instance, true);
    prepare(obj.get());
    return obj;
}
template <class I, class Prepare>
IPtr<I> AskIntf(IDataBase* db, Prepare prepare)
{
    return AskIntf<I>(db, 0, prepare);
}

// Calls a procedure variable that a program fills; while it is unset, the message is raised.
template <class Proc, class... Args>
void CallAssigned(Proc proc, const char* unsetMessage, Args&&... args)
{
    if (!proc)
        throw Exception(QString::fromUtf8(unsetMessage));
    proc(std::forward<Args>(args)...);
}
