#pragma once
// A small table of the shared control-test database for the sort, mode and command-target tests:
// SORT_ROWS (ID, NAME, QTY, GRP) with eight fruits.
#include "ControlsTestDB.h"
#include "SQLParams.h"

inline IPtr<IDataBase> SortRowsDB()
{
    IPtr<IDataBase> db = ControlsDB().Get();
    const Variant exists =
        RunSQL(db.get(), QStringLiteral("select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = 'SORT_ROWS'"));
    if (exists.ToInt() == 0) {
        db->ExecSQL(QStringLiteral("create table SORT_ROWS (ID integer not null primary key, NAME varchar(20), "
                                   "QTY integer, GRP integer)"),
                    nullptr);
        const char* names[] = {"Яблоко", "Груша", "Слива", "Абрикос", "Вишня", "Банан", "Дыня", "Киви"};
        const int qty[] = {5, 3, 8, 3, 1, 8, 2, 6};
        for (int i = 0; i < 8; ++i)
            RunSQL(db.get(), QStringLiteral("insert into SORT_ROWS values (:ID, :NAME, :QTY, :GRP)"),
                   PutParam("ID", i + 1,
                            PutParam("NAME", QString::fromUtf8(names[i]),
                                     PutParam("QTY", qty[i], PutParam("GRP", i % 2 + 1)))));
    }
    return db;
}

// The values of a field from the first row to the last, the position kept.
inline QStringList ColumnTexts(TDataSet* ds, const QString& field)
{
    QStringList out;
    const TBookmark bm = ds->Bookmark();
    ds->DisableControls();
    for (ds->First(); !ds->Eof(); ds->Next())
        out << ds->FieldByName(field)->AsString();
    if (!bm.isEmpty())
        ds->GotoBookmark(bm);
    ds->EnableControls();
    return out;
}
