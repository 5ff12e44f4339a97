#pragma once
// A connection of the session on this binary's fresh database, released (and closed) with the fixture.
#include "IBClient.h"
#include "TestDatabase.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

inline IPtr<IDataBase> ConnectTestDB(const QString& name, const QString& path = TestDatabasePath())
{
    RegisterClientDriver();
    return DBSession()->ConnectEx(name, path, QStringLiteral("SYSDBA"), QString(), false);
}

inline Variant SelectValue(IDataBase* db, const QString& sql)
{
    IPtr<IQuery> q = db->OpenQuery(sql, true);
    return q->Eof() ? Variant() : q->get_FieldValue(0);
}
