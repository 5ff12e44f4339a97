#pragma once
// The database the control tests share, connected as "NQ": a reference book of stores and a table of 100,000 rows.
#include "DataTestUtil.h"
#include "ModalAnswer.h"

inline SharedTestDatabase controlsDB(QStringLiteral("NQ"), QStringLiteral("controls.fdb"), [](IDataBase* db) {
    db->ExecSQL(QStringLiteral("create table REF_STORE (ID integer not null primary key, CODE integer, "
                               "NAME varchar(40))"),
                nullptr);
    db->ExecSQL(QStringLiteral("create generator REF_STORE_ID"), nullptr);
    db->ExecSQL(QStringLiteral("create table GRID_ROWS (ID integer not null primary key, NAME varchar(40), "
                               "QTY integer, PRICE numeric(15,2), FLAG integer, NOTE varchar(40), "
                               "GROUP_ID integer, CODE varchar(10))"),
                nullptr);
    db->ExecSQL(QStringLiteral("execute block as declare i integer = 1; begin while (i <= 100000) do begin "
                               "insert into GRID_ROWS values (:i, 'Строка ' || :i, mod(:i, 7), :i * 1.5, "
                               "mod(:i, 4), 'Примечание ' || :i, mod(:i, 10), 'K' || :i); i = i + 1; end end"),
                nullptr);
});
inline SharedTestDatabase& ControlsDB() { return controlsDB; }
