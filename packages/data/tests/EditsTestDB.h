#pragma once
// The database the tests of the data-aware edits and trees share, connected as "EDT": a reference book of goods and a
// self-referencing group table of five levels (ID, PARENT_ID, NAME).
#include "DataTestUtil.h"

inline SharedTestDatabase editsDB(QStringLiteral("EDT"), QStringLiteral("edits.fdb"), [](IDataBase* db) {
    db->ExecSQL(QStringLiteral("create table REF_GOODS (ID integer not null primary key, NAME varchar(40))"), nullptr);
    db->ExecSQL(QStringLiteral("insert into REF_GOODS values (1, 'Хлеб')"), nullptr);
    db->ExecSQL(QStringLiteral("insert into REF_GOODS values (2, 'Молоко')"), nullptr);
    db->ExecSQL(QStringLiteral("insert into REF_GOODS values (3, 'Сыр')"), nullptr);
    db->ExecSQL(QStringLiteral("create table GRP (ID integer not null primary key, PARENT_ID integer, "
                               "NAME varchar(40), KIND integer)"),
                nullptr);
    // Levels: 1 and 2 at the top; each node n has children 10n+1 and 10n+2, down to five levels.
    db->ExecSQL(QStringLiteral(
                    "execute block as declare l integer = 1; declare n integer; begin "
                    "insert into GRP values (1, null, 'Группа 1', 1); insert into GRP values (2, null, 'Группа 2', 1); "
                    "while (l < 5) do begin "
                    "  for select ID from GRP where KIND = :l into :n do begin "
                    "    insert into GRP values (:n * 10 + 1, :n, 'Группа ' || (:n * 10 + 1), :l + 1); "
                    "    insert into GRP values (:n * 10 + 2, :n, 'Группа ' || (:n * 10 + 2), :l + 1); end "
                    "  l = l + 1; end end"),
                nullptr);
    // Odd shapes: a child whose parent row sorts after it, an orphan branch, and a cycle of parent keys.
    db->ExecSQL(QStringLiteral("create table GRP_ODD (ID integer not null primary key, PARENT_ID integer, "
                               "NAME varchar(40))"),
                nullptr);
    for (const char* row : {"20, null, 'Корень'", "9, 20, 'Середина'", "5, 9, 'Лист'", "7, 99, 'Сирота'",
                            "8, 7, 'Дитя сироты'", "901, 902, 'Цикл 1'", "902, 901, 'Цикл 2'"})
        db->ExecSQL(QStringLiteral("insert into GRP_ODD values (%1)").arg(QString::fromUtf8(row)), nullptr);
});
inline SharedTestDatabase& EditsDB() { return editsDB; }
