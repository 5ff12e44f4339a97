#pragma once
// Helpers shared by the accessors of the declaration units.
#include "DBClasses.h"

// The session's default database; the accessors that work on it cannot do without one.
inline IPtr<IDataBase> DefaultDataBase()
{
    IPtr<IDataBase> db = DBSession()->GetDefaultDataBase();
    if (!db)
        throw Exception(QStringLiteral("DBSession: no default database"));
    return db;
}
