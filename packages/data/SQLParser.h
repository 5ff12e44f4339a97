#pragma once
// Reader of SQL text kept by forms, modules and catalogues: tokens, comments, statement sections, SELECT lists,
// FROM lists and scripts. Pure text handling; nothing here touches a database.

#include "pkg_data_global.h"
#include "SQLNames.h"
#include "SysIntf.h"

#include <QString>
#include <QStringList>

#include <memory>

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

    // The check of text about to be run (the readers above stay lenient): the first unclosed quote, bracket or
    // comment or unbalanced parenthesis, as what is wrong and where; false when the text is well formed.
    static bool FindSQLFault(const QString& sql, QString& what, qsizetype& at);
    // Raises the fault FindSQLFault finds, naming its line and column.
    static void CheckSQL(const QString& sql);

    static QString OrIDs(const QString& field, IfxIDList* ids, int& count);
};

// Line and column (both from 1) of a position in SQL text; a "\r" takes no column.
PKG_DATA_EXPORT void SQLTextPlace(const QString& text, qsizetype at, int& line, int& column);
// Raises "Ошибка в тексте SQL: <what> (строка L, позиция C)" for a position in the text.
[[noreturn]] PKG_DATA_EXPORT void SQLTextError(const QString& text, qsizetype at, const QString& what);

// A statement's text, read once: the raw text, the "%NAME" macros and ":name" parameters with their positions, and
// the result of the well-formedness check. Copies share what was read. Made from a string it reads on first
// question, so passing text through costs nothing; a client query reads it when its SQL is set. One text is read by
// one thread at a time.
class PKG_DATA_EXPORT TSQLText {
public:
    TSQLText();
    TSQLText(const QString& text);  // NOLINT: a string is a statement's text
    TSQLText(const char* text);     // NOLINT
    ~TSQLText();
    TSQLText(const TSQLText&);
    TSQLText& operator=(const TSQLText&);

    const QString& Text() const;
    operator const QString&() const { return Text(); }  // NOLINT
    bool IsEmpty() const { return Text().isEmpty(); }

    const std::vector<TSQLNameRef>& Macros() const;
    const std::vector<TSQLNameRef>& Params() const;
    // The first fault of the text (FindSQLFault), empty when it is well formed, and its position.
    const QString& Fault() const;
    qsizetype FaultAt() const;
    // Raises the fault, when there is one.
    void Check() const;
    void Place(qsizetype at, int& line, int& column) const { SQLTextPlace(Text(), at, line, column); }
    [[noreturn]] void Fail(qsizetype at, const QString& what) const { SQLTextError(Text(), at, what); }

private:
    struct Data;
    std::shared_ptr<Data> d_;
};

// The lines of a statement, cut at any kind of line break.
PKG_DATA_EXPORT QStringList SplitSQLLines(const QString& sql);
