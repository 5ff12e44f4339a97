#pragma once
// A connection of the session on this binary's fresh database, released (and closed) with the fixture.
#include "IBClient.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>

inline IPtr<IDataBase> ConnectTestDB(const QString& name, const QString& path = TestDatabasePath())
{
    RegisterIBXDriver();
    return DBSession()->ConnectEx(name, path, QStringLiteral("SYSDBA"), QString(), false);
}

// The message of the exception that the statement raises ("" when it raises none).
template <class F>
QString ErrorText(F&& f)
{
    try {
        f();
    } catch (const Exception& e) {
        return e.Message();
    }
    return {};
}

inline Variant SelectValue(IDataBase* db, const QString& sql)
{
    IPtr<IQuery> q = db->OpenQuery(sql, true);
    return q->Eof() ? Variant() : q->get_FieldValue(0);
}
