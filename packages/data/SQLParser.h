#pragma once
// Reader of SQL text kept by forms, modules and catalogues: tokens, comments, statement sections, SELECT lists,
// FROM lists and scripts. Pure text handling; nothing here touches a database.

#include "pkg_data_global.h"
#include "SysIntf.h"

#include <QString>
#include <QStringList>

enum TSQLTokenKind : int {
    tkEnd = 0,
    tkWord = 1,
    tkNumber = 2,
    tkOperator = 3,
    tkPunct = 4,
    tkCompare = 5,
    tkComment = 9,
    tkBracket = 10,
};

// Section numbers of a statement (index into the keyword list, 1-based).
enum TSQLSection : int {
    sqlSelect = 1, sqlFrom, sqlWhere, sqlGroupBy, sqlHaving, sqlPlan, sqlOrderBy, sqlUnion, sqlSet
};

struct TSQLFieldInfo {
    QString Source;
    QString TableAlias;
    QString Name;
    QString Origin;
    QString Extra;
};

struct TSQLTableInfo {
    QString Source;
    QString Alias;
    QString Name;
    QString JoinType;
    QString JoinCond;
};

// The cursor is a pointer into zero-terminated text (a QString's data); routines advance it past what they consume.
using TSQLCursor = const QChar*;

class PKG_DATA_EXPORT TfxSQLPr {
public:
    TfxSQLPr() = delete;

    static int GetToken(TSQLCursor& p, QString& token, bool keepQuotes);
    static TSQLCursor SkipSpaces(TSQLCursor p);
    static bool ExtractComment(TSQLCursor& p, QString& text);
    static TSQLCursor SkipComments(TSQLCursor p);
    static bool ExtractCurToken(TSQLCursor& p, QString& token, bool keepQuotes);
    static bool ExtractToken(TSQLCursor& p, QString& token, bool keepQuotes);
    static bool ExtractToken(const QString& text, QString& token, bool keepQuotes);
    static bool ExtractParenthesisToken(TSQLCursor& p, QString& text);
    static bool ExtractBlock(TSQLCursor& p, QString& text);

    static bool ExtractFieldInfo(TSQLCursor& p, TSQLFieldInfo& info);
    static bool ExtractFieldInfo(const QString& text, TSQLFieldInfo& info);
    static bool ExtractTableInfo(TSQLCursor& p, TSQLTableInfo& info);
    static bool ExtractTableInfo(const QString& text, TSQLTableInfo& info);

    static bool GetFieldInfoFromSQL(const QString& sql, const QString& name, TSQLFieldInfo& fieldInfo,
                                    TSQLTableInfo& tableInfo);
    static bool GetTableInfoFromSQL(const QString& sql, const QString& name, bool byAlias, TSQLTableInfo& info);
    static QString GetTableAlias(const QString& sql, const QString& tableName, bool nameWhenNoAlias);
    static QString GetTableNameByAlias(const QString& sql, const QString& alias);

    static bool ExtractSqlFromScript(TSQLCursor& p, QString& terminator, QString& statement);

    static QString TokenStr(int section);
    static bool IsKeyword(TSQLCursor& p, const QString& token, const QString& keyword);
    static bool IsKeyword(TSQLCursor& p, const QString& token, int& section);
    static bool IsKeyword(TSQLCursor& p, int& section);
    static bool IsKeyword(const QString& text, int& section);

    // Positions are 0-based indexes into sql; sectionEnd is the last character of the section.
    static bool GetSection(const QString& sql, int section, int& keywordStart, int& bodyStart, int& sectionEnd);
    static QString GetSection(const QString& sql, int section);
    static bool SectionExists(const QString& sql, int section);
    static QString SetSection(const QString& sql, int section, const QString& text, bool append);

    // Raises a clear error naming the line and column of an unclosed quote, bracket or comment, or of an
    // unbalanced parenthesis; the readers above stay lenient, this is for text about to be run.
    static void CheckSQL(const QString& sql);

    static QString OrIDs(const QString& field, IfxIDList* ids, int& count);
};

// The lines of a statement, cut at any kind of line break.
PKG_DATA_EXPORT QStringList SplitSQLLines(const QString& sql);
