#pragma once
// Parameter lists built on the spot for one call (a select by key, an update, a procedure call) and the routines that
// run them. A list is a chain of TSQLParam nodes held by its head, TSQLParamList, which owns the whole chain: a routine
// that takes a list by value consumes it, and the chain is freed when the routine returns, whether it succeeded or
// raised. Each Put routine makes one node in front of the list it is given, so a call reads
//     RunUpdateSQL(db, ukModify, "GOODS", PutParam("NAME", name, PutAsKey("ID", id)));
#include "DBIntf.h"
#include "Format.h"
#include "pkg_data_global.h"

#include <QString>
#include <QStringList>
#include <concepts>
#include <cstddef>

// The kind of a node: an ordinary value, an output of a procedure, a key (a WHERE condition of an update or delete,
// an equality condition of a select), or a free SQL condition whose text is the node's value.
enum TXParamType : int { xptInput = 0, xptOutput = 1, xptKey = 2, xptWhere = 3 };

struct TSQLParam;

// The owning head of a parameter list; empty is the empty list. Move-only; freeing walks the chain node by node.
class PKG_DATA_EXPORT TSQLParamList {
public:
    TSQLParamList() noexcept = default;
    TSQLParamList(std::nullptr_t) noexcept {}
    explicit TSQLParamList(TSQLParam* head) noexcept : head_(head) {}
    TSQLParamList(TSQLParamList&& other) noexcept : head_(other.release()) {}
    TSQLParamList& operator=(TSQLParamList&& other) noexcept;
    TSQLParamList(const TSQLParamList&) = delete;
    TSQLParamList& operator=(const TSQLParamList&) = delete;
    ~TSQLParamList() { Clear(); }

    TSQLParam* get() const noexcept { return head_; }
    TSQLParam* operator->() const noexcept { return head_; }
    TSQLParam& operator*() const noexcept { return *head_; }
    explicit operator bool() const noexcept { return head_ != nullptr; }
    TSQLParam* release() noexcept
    {
        TSQLParam* head = head_;
        head_ = nullptr;
        return head;
    }
    void Clear() noexcept;
    // The number of nodes in the chain.
    int Count() const noexcept;

private:
    TSQLParam* head_ = nullptr;
};

struct TSQLParam {
    QString Name;
    Variant Value;
    TFieldType DataType = ftUnknown;
    TXParamType Kind = xptInput;
    TSQLParamList Next;
};

// How a node becomes a parameter of a parameter collection; WHERE nodes never do (ptUnknown).
PKG_DATA_EXPORT TParamType XParamTypeToParamType(TXParamType kind);

// Indexed by TUpdateKind (modify, insert, delete).
PKG_DATA_EXPORT extern const QString SUpdateKind[3];    // "MODIFY", "INSERT", "DELETE"
PKG_DATA_EXPORT extern const QString SUpdateClause[3];  // "UPDATE", "INSERT", "DELETE"

// ---------------------------------------------------------------------------------------------------------------
// Building lists: each makes one node in front of next and returns the new head.

PKG_DATA_EXPORT TSQLParamList PutParam(const QString& name, const Variant& value, TFieldType dataType,
                                       TSQLParamList next = {});
PKG_DATA_EXPORT TSQLParamList PutParam(const QString& name, const Variant& value, TSQLParamList next = {});
// The field's name, current value and data type.
PKG_DATA_EXPORT TSQLParamList PutParam(const TField* field, TSQLParamList next = {});
PKG_DATA_EXPORT TSQLParamList PutAsKey(const QString& name, const Variant& value, TSQLParamList next = {});
// An output parameter of a procedure; its value is Unassigned.
PKG_DATA_EXPORT TSQLParamList PutAsOut(const QString& name, TFieldType dataType, TSQLParamList next = {});
// A free condition, named "W" and eight hexadecimal digits. The text goes into the statement as written: it is for
// conditions the code writes itself, never for outside input.
PKG_DATA_EXPORT TSQLParamList PutWhere(const QString& condition, TSQLParamList next = {});
// field + " " + op + " " + the SQL literal of value (VarToSQLValue, which quotes a text so it stays a text).
PKG_DATA_EXPORT TSQLParamList PutCond(const QString& field, const QString& op, const Variant& value,
                                      TSQLParamList next = {});

// Appending at the tail (the list keeps its order).
PKG_DATA_EXPORT void AddParam(TSQLParamList& list, TSQLParamList node);
PKG_DATA_EXPORT void AddParam(TSQLParamList& list, const QString& name, const Variant& value, TFieldType dataType,
                              bool isKey = false);
PKG_DATA_EXPORT void AddParam(TSQLParamList& list, const QString& name, const Variant& value, bool isKey = false);
// One node per dump entry, in dump order.
PKG_DATA_EXPORT void AddParams(TSQLParamList& list, IDump* values, bool isKey = false);
// One node per field of the ";"-separated list (every field when it is blank) with the field's current value and
// data type; "Нет поля с именем "%s"" for a missing one (and then nothing is appended).
PKG_DATA_EXPORT void AddParamsDS(TSQLParamList& list, TDataSet* dataSet, const QString& fields, bool isKey = false);

class PKG_DATA_EXPORT TfxSQLParamPr {
public:
    TfxSQLParamPr() = delete;
    // Every node's name gets its value in the dump, head first (a later node of the same name wins). Not freed.
    static void AssignTo(const TSQLParam* list, IDump* params);
    // A new dump with the list's values; the list is freed.
    static void GetDump(TSQLParamList list, IPtr<IDump>& params);
    static IPtr<IDump> GetDump(TSQLParamList list);
    static void FreeParams(TSQLParamList list);
};

// For each input, output or key node, every parameter of the same name gets the node's data type (unless unknown)
// and value; with create a node that matched none adds a parameter. The list is not freed.
PKG_DATA_EXPORT void AssignParams(TParams& params, const TSQLParam* list, bool create);
PKG_DATA_EXPORT void AssignParams(TParams& params, IDump* values, bool create);
// One dump entry per parameter: its value, or its value as text.
PKG_DATA_EXPORT void AssignDumpParams(IDump* values, const TParams& params);
PKG_DATA_EXPORT void Params2Dump(IDump* values, const TParams& params);
PKG_DATA_EXPORT bool Param_ByName(TParams& params, const QString& name, TParam*& param);

// ---------------------------------------------------------------------------------------------------------------
// Values written into SQL text. Numbers and dates are written the same whatever the regional settings, and without
// touching them (reports format on other threads meanwhile). A text becomes a quoted literal with every quote doubled,
// so no value can end the literal and change what the statement does.

// "mm/dd/yyyy", in single quotes when quoted.
PKG_DATA_EXPORT QString DateToSQLDate(TDateTime date, bool quoted = true);
// "mm/dd/yyyy hh:nn:ss", in single quotes when quoted.
PKG_DATA_EXPORT QString DateTimeToSQLDate(TDateTime dateTime, bool quoted = true);
// False for a value without an SQL literal (Empty, 64-bit and unsigned 32-bit integers, arrays, interfaces...).
PKG_DATA_EXPORT bool VarToSQLValue(const Variant& value, QString& text);
// Raises EVariantError "Ошибка преобразования Variant в SQL значение для типа (%d)" where the other form is False.
PKG_DATA_EXPORT QString VarToSQLValue(const Variant& value);
// Format with "." as decimal separator; every text argument has its single quotes doubled (the format writes the
// quotes around it).
PKG_DATA_EXPORT QString FmtSQL(const QString& format, FormatArgs args);
// "Информация в базе данных была изменена другим пользователем..." when the value is Empty (an expected row is gone).
PKG_DATA_EXPORT void CheckRecNotEmpty(const Variant& value);
// The select of the ";"-separated fields of a table with an equality condition on a parameter for each key.
PKG_DATA_EXPORT QString GenSelectSQL(const QString& table, const QString& fields, const QString& keys = QString());

// ---------------------------------------------------------------------------------------------------------------
// Running. Values always travel as bound parameters. Before anything runs the text is checked: an unclosed quote,
// comment or parenthesis, or a parameter without a value, raises an error naming its line and position.
//
// Writes follow the rule of the main transaction (identity 1): without an active transaction the routine starts one,
// commits it when done and rolls it back (raising again) on error; inside an active one it joins and leaves the end
// to its owner.

// Runs work under the rule of the main transaction: in a transaction of its own (committed after, rolled back on an
// error, which is the one raised) unless one is already open or skip is set.
template <class F>
void RunUnderMainTransaction(IDataBase* db, F&& work, bool skip = false)
{
    if (skip || db->InTransaction()) {
        work();
        return;
    }
    db->StartTransaction(1);
    try {
        work();
        db->Commit(1);
    } catch (...) {
        // A failed commit leaves the transaction open too: it is rolled back, so later work does not join it.
        try {
            if (db->InTransaction())
                db->Rollback(1);
        } catch (...) {
            // The first error is the one to report.
        }
        throw;
    }
}

// A SELECT gives the first row's values (Unassigned for none, the value for one column, else an array) and starts no
// transaction. Anything else is cut into statements at the separator (outside quotes, comments and BEGIN...END
// blocks), and every statement runs with the same parameters under the transaction rule; the result is Unassigned.
// A script is read whole before anything runs. Commands of an SQL front end ("set term", "set autoddl" ...) are
// consumed and never sent. A COMMIT is a commit point: the work before it is committed and the rest runs in a new
// transaction, so an error rolls back only to the last commit point; such a script is refused inside a transaction
// the caller started. ROLLBACK (but to a savepoint) and SET TRANSACTION refuse the script.
PKG_DATA_EXPORT Variant RunSQL(IDataBase* db, const QString& sql, IDump* params, QChar separator = u';');
PKG_DATA_EXPORT Variant RunSQL(IDataBase* db, const QString& sql, TSQLParamList list = {}, QChar separator = u';');
PKG_DATA_EXPORT Variant RunSQLFmt(IDataBase* db, const QString& format, FormatArgs args, TSQLParamList list = {},
                                  QChar separator = u';');

// The first row as column name → value; true when a row was read. raiseIfEmpty raises CheckRecNotEmpty's error.
PKG_DATA_EXPORT bool RunSelectSQL(IDataBase* db, const QString& sql, IDump* params, IPtr<IDump>& row,
                                  bool raiseIfEmpty = false);
// The list may not hold WHERE nodes.
PKG_DATA_EXPORT bool RunSelectSQL(IDataBase* db, const QString& sql, TSQLParamList list, IPtr<IDump>& row,
                                  bool raiseIfEmpty = false);
// A select of fields from a table: key and input nodes give equality conditions (a Null value "IS NULL"), WHERE nodes
// are added as they are.
PKG_DATA_EXPORT bool RunSelectSQL(IDataBase* db, const QString& table, const QString& fields, TSQLParamList list,
                                  IPtr<IDump>& row, bool raiseIfEmpty = false);
PKG_DATA_EXPORT Variant RunSelectSQL(IDataBase* db, const QString& table, const QString& fields, TSQLParamList list,
                                     bool raiseIfEmpty = false);

// One generated INSERT, UPDATE or DELETE (no transaction of its own: without an active one the statement runs in a
// short one). False when there was nothing to write. A blank field list takes every value name but the "old_" ones.
PKG_DATA_EXPORT bool RunUpdateSQL(IDataBase* db, TUpdateKind kind, const QString& table, const QString& keys,
                                  const QString& fields, IDump* values, int& rows);
PKG_DATA_EXPORT bool RunUpdateSQL(IDataBase* db, TUpdateKind kind, const QString& table, const QString& keys,
                                  const QString& fields, IDump* values);
PKG_DATA_EXPORT bool RunUpdateSQL(IDataBase* db, TUpdateKind kind, const QString& table, const QString& keys,
                                  IDump* values);
// The old values go in as "OLD_" entries (an Empty one as Null).
PKG_DATA_EXPORT bool RunUpdateSQL(IDataBase* db, TUpdateKind kind, const QString& table, const QString& keys,
                                  const QString& fields, IDump* newValues, IDump* oldValues);
// Keys and fields from the list: key nodes are the WHERE keys (ordinary fields of an insert); a name "FIELD/I" is
// written only by an insert ("U" modify, "D" delete).
PKG_DATA_EXPORT bool RunUpdateSQL(IDataBase* db, TUpdateKind kind, const QString& table, TSQLParamList list);

// "execute procedure" with the input and key nodes as inputs and the PutAsOut nodes as outputs; outputs gets one entry
// per output. noTransaction skips the transaction rule.
PKG_DATA_EXPORT bool RunSQLProc(IDataBase* db, const QString& proc, TSQLParamList list, IPtr<IDump>& outputs,
                                bool noTransaction = false);
PKG_DATA_EXPORT Variant RunSQLProc(IDataBase* db, const QString& proc, TSQLParamList list = {},
                                   bool noTransaction = false);
PKG_DATA_EXPORT Variant RunSQLProc(const QString& dbName, const QString& proc, TSQLParamList list = {},
                                   bool noTransaction = false);

// An open forward-only query.
PKG_DATA_EXPORT void CreateQuery(IDataBase* db, const QString& sql, TSQLParamList list, IPtr<IQuery>& query);
PKG_DATA_EXPORT IPtr<IQuery> CreateQuery(IDataBase* db, const QString& sql, TSQLParamList list = {});

// The row of the table whose key column equals id (an empty dump when none and not raiseIfEmpty).
PKG_DATA_EXPORT IPtr<IDump> GetRecByIden(IDataBase* db, const QString& table, const QString& fields, qint64 id,
                                         bool raiseIfEmpty = false, const QString& keyField = QStringLiteral("ID"));
PKG_DATA_EXPORT IPtr<IDump> GetRecByIden(const QString& dbName, const QString& table, const QString& fields,
                                         qint64 id, bool raiseIfEmpty = false,
                                         const QString& keyField = QStringLiteral("ID"));
// max(field) + 1 under the conditions, or start when there is none or it is below start.
PKG_DATA_EXPORT int GenMax_NN(IDataBase* db, const QString& table, const QString& field, IDump* conditions, int start);
PKG_DATA_EXPORT int GenMax_ID(IDataBase* db, const QString& table, const QString& field, int start);
PKG_DATA_EXPORT void DeleteByIden(IDataBase* db, const QString& table, qint64 id);
PKG_DATA_EXPORT TDateTime DBNow(IDataBase* db);

// ---------------------------------------------------------------------------------------------------------------
// Parameter and macro names in SQL text (":" marks parameters, "%" macros).

PKG_DATA_EXPORT void GetSQLParams(const QString& sql, IPtr<IDump>& names, QChar marker = u':');
// Adds, with the data type, every marked name the collection lacks.
PKG_DATA_EXPORT void ParseSQLParams(const QString& sql, TParams& params, QChar marker = u':',
                                    TFieldType dataType = ftUnknown);
// Every marked name becomes the SQL literal of that parameter's value; with strict a name without a parameter raises,
// otherwise it stays as written.
PKG_DATA_EXPORT QString ReplaceSQLParams(const QString& sql, const TParams& params, QChar marker = u':',
                                         bool strict = false);
// Every "%NAME" becomes the text of that macro (SQL the code wrote, such as a condition set by Data_PutMacro).
PKG_DATA_EXPORT QString ReplaceSQLMacros(const QString& sql, const TParams& macros);
PKG_DATA_EXPORT QString ReplaceSQLMacros(const QString& sql, TSQLParamList list);
PKG_DATA_EXPORT void ReplaceSQLMacros(QStringList& sql, const TParams& macros);
// False when there is no macro of that name; otherwise sets its text (" AND " in front with withAnd and a text) and
// is true when the text is not empty.
PKG_DATA_EXPORT bool Data_PutMacro(TParams& macros, const QString& name, const QString& text, bool withAnd = false);
// The same on the macros of a query (a client query).
template <class TQuery>
    requires requires(TQuery& query) {
        { query.Macros() } -> std::same_as<TParams&>;
    }
bool Data_PutMacro(TQuery* query, const QString& name, const QString& text, bool withAnd = false)
{
    return Data_PutMacro(query->Macros(), name, text, withAnd);
}
// The field type named "ft" + word; ftUnknown when there is none.
PKG_DATA_EXPORT TFieldType StrToFieldType(const QString& word);
