#pragma once
// SQL written without a hand-made statement: SELECT by key and the INSERT, UPDATE and DELETE that write a row back,
// optional blocks of stored SQL switched on by name, and user search texts turned into LIKE patterns.

#include "pkg_data_global.h"
#include "SysIntf.h"
#include "Variant.h"

#include <QString>
#include <QStringList>

// Search mode flags.
enum : int {
    srchWildStart = 1,  // wildcard in front
    srchWildEnd = 2,    // wildcard at the end
    srchUpper = 4,      // upper-case comparison, prefix "!^"
    srchUnified = 8,    // unified comparison, prefix "!$"
};

class PKG_DATA_EXPORT TfxSQLFmt {
public:
    TfxSQLFmt() = delete;

    // position is 1-based and advanced past the item.
    static bool ExtractFieldName(const QString& list, int& position, QString& item);
    static bool ParseFieldName(const QString& fieldDef, QString& field, QString& paramName, QString& valueExpr,
                               QString& kinds);
    // updateKind: 0 modify, 1 insert, 2 delete.
    static bool GetUpdateFieldValueName(const QString& fieldDef, int updateKind, IDump* values, QString& field,
                                        QString& paramName, QString& valueExpr);
    static QString GetColSQL(const QString& tableAlias, const QString& column, bool addAliasName);
    static bool GetSelectSQL(const QString& table, const QString& alias, const QString& fields, const QString& keys,
                             QString& sql);
    static bool GetSelectSQL(const QString& table, const QString& alias, const QStringList& fields,
                             const QString& keys, QString& sql);
    static QString GetWhereSQL(const QString& tableAlias, const QString& fieldDefs, const QString& keys, IDump* values);
    static QString GetWhereSQL(const QString& keys, IDump* values);
    static bool GetInsertSQL(const QString& table, const QString& fieldDefs, IDump* values, QString& sql);
    static bool GetUpdateSQL(const QString& table, const QString& fieldDefs, const QString& keys, IDump* values,
                             QString& sql);
    static bool GetDeleteSQL(const QString& table, const QString& fieldDefs, const QString& keys, IDump* values,
                             QString& sql);
    static bool GetDeleteSQL(const QString& table, const QString& keys, IDump* values, QString& sql);
    static bool GenUpdateSQL(int updateKind, const QString& table, const QString& fieldDefs, const QString& keys,
                             IDump* values, QString& sql);

    static QString IncludeMacro(const QString& sql, const QString& name);
    static void IncludeMacro(QStringList& sql, const QString& name);

    static QString SrchUnifiedStr(const QString& text);
    static bool SrchExtractPfxMode(const QString& text, QString& rest, int& mode);
    static int SrchGetPfxMode(const QString& text);
    static bool SrchHasLikeChars(const QString& text);
    static bool SrchReplaceLikeChars(QString& text);
    static QString SrchSqlPrepare(const QString& text, bool likeAllowed, bool& escaped);
    static QString SrchFmt(const QString& text, int flags);

    // A string literal for SQL text: single quotes doubled, so the value cannot end the literal.
    static QString QuotedSQL(const QString& value);
};

// Same values in the sense of the statement generator: arrays element by element, Empty and Null only as themselves,
// values that cannot be compared differ.
PKG_DATA_EXPORT bool SQLSameValue(const Variant& a, const Variant& b);
