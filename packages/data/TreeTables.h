#pragma once
// Small services that reference books and settings rely on: tables that form a tree through a parent column, the
// duplicate check before a row is written, and values of typed settings stored one column per storage kind.
// Table and column names reach the SQL text and must be plain identifiers; values always travel as parameters.
#include "DBIntf.h"
#include "SQLParams.h"
#include "pkg_data_global.h"

#include <QChar>
#include <QString>

// Refuses a table or column name that is not a plain SQL identifier ("what" names the kind in the message).
PKG_DATA_EXPORT void CheckSQLIdentifier(const QString& name, const QString& what);

class PKG_DATA_EXPORT TfxTreeDataPr {
public:
    TfxTreeDataPr() = delete;

    // The path text of the row n1 from the server procedure TREE_GET_PATH (n2 its mode, text the separator).
    static QString GetPath(IDataBase* db, const QString& table, qint64 n1, int n2, const QString& text);
    // True when making parentID the parent of id closes no cycle (server procedure TREE_CHECK_CYCLING).
    static bool CheckCycling(IDataBase* db, const QString& table, qint64 id, qint64 parentID, bool raiseError = true);
    // Deletes the row and its whole subtree, children before parents, in one transaction.
    static void DeleteRecursive(IDataBase* db, const QString& table, const QString& keyField,
                                const QString& parentField, const Variant& id);
};

class PKG_DATA_EXPORT TfxDataPr {
public:
    TfxDataPr() = delete;

    // True when no row of the table has the values (columns of Values) apart from the rows that Exclude names; a
    // found row gives its Exclude columns in found (one value, or an array for several). With pattern, texts are
    // compared as upper-case search patterns.
    static bool CheckDup(IDataBase* db, const QString& table, IDump* values, IDump* exclude, bool pattern,
                         Variant& found, bool raiseError);
    // The same with parameter lists (both freed).
    static bool CheckDup(IDataBase* db, const QString& table, TSQLParamList valuesList, TSQLParamList excludeList,
                         bool pattern, Variant& found, bool raiseError);
    // Excluding the row "ID" = id, texts compared as patterns.
    static bool CheckDup(IDataBase* db, const QString& table, TSQLParamList valuesList, const Variant& id,
                         bool raiseError);
    // Excluding the row "ID" = id, exact comparison, never raising; foundID is set only when a duplicate was found.
    static bool CheckDup(IDataBase* db, const QString& table, TSQLParamList valuesList, const Variant& id,
                         Variant& foundID);
};

// Values of typed settings: the row's "vtype" holds the type letter, "vn" a number, "vs" a text, "vd" a date and
// "v_id" a reference. Letters: B Boolean, D date, E enumerated text, F reference, I integer, N number, S string.
class PKG_DATA_EXPORT TfxDataProp {
public:
    TfxDataProp() = delete;

    // The first character of the value's text; a blank when it is Null or empty.
    static QChar VT(const Variant& value);
    static QChar VT(TDataSet* dataSet);
    static Variant GetValue(QChar vType, const Variant& vs, const Variant& vn, const Variant& vd, const Variant& vid);
    // From the current row; a missing column reads as Null.
    static Variant GetValue(TDataSet* dataSet);
    static Variant GetValue(IQuery* query);
    static QString ValueText(QChar vType, const Variant& value);
    static QString ValueText(TDataSet* dataSet);
    // The column to store a value in and the value to store.
    static Variant FldValue(QChar vType, const Variant& value, QString& column);
};

class PKG_DATA_EXPORT DataProp : public TfxDataProp {
public:
    DataProp() = delete;
};
