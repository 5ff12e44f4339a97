#pragma once
// A thin layer over the client library's C API: an attachment, a transaction and a DSQL statement with named
// parameters. The driver (IBClient) builds on it; nothing above the driver sees it.
#include "FBIntf.h"
#include "SQLParser.h"
#include "Variant.h"

#include <QByteArray>
#include <QStringList>

#include <memory>
#include <vector>

// Server error codes the layer and the driver tell apart.
inline constexpr qint64 isc_code_lock_conflict = 335544345;
inline constexpr qint64 isc_code_deadlock = 335544336;
inline constexpr qint64 isc_code_update_conflict = 335544451;
inline constexpr qint64 isc_code_io_error = 335544344;
inline constexpr qint64 isc_code_login = 335544472;
inline constexpr qint64 isc_code_unknown_table = 335544580;
inline constexpr qint64 isc_code_unique_key = 335544665;
inline constexpr qint64 isc_code_foreign_key = 335544466;
inline constexpr qint64 isc_code_check_constraint = 335544558;

// Raises the error in a status vector when it holds one.
CLIENT_HOST_EXPORT void IBCheck(const ISC_STATUS* status);
// The text of a status vector, one message a line.
CLIENT_HOST_EXPORT QString IBStatusText(const ISC_STATUS* status);

// TDateTime <-> the engine's date and time formats.
CLIENT_HOST_EXPORT ISC_TIMESTAMP DateTimeToIBTimestamp(double dateTime);
// A NUMERIC/DECIMAL column's value (unscaled * 10^-scale) exactly: a currency up to four decimals when it fits,
// else a decimal; and back, any number rounded half away from zero to scale decimals (overflow raises).
CLIENT_HOST_EXPORT Variant ScaledNumberValue(qint64 unscaled, int scale);
CLIENT_HOST_EXPORT qint64 ScaledNumber(const Variant& value, int scale);
CLIENT_HOST_EXPORT double IBTimestampToDateTime(const ISC_TIMESTAMP& ts);

class CLIENT_HOST_EXPORT TFbAttachment {
public:
    TFbAttachment() = default;
    ~TFbAttachment();
    TFbAttachment(const TFbAttachment&) = delete;
    TFbAttachment& operator=(const TFbAttachment&) = delete;

    QString DatabaseName;
    // Attach options, one "name=value" (or a bare "name") a line: user_name, password, lc_ctype, verify ...
    QStringList Params;

    void Connect();
    // Detaches; with force an attachment the server already dropped is forgotten without raising.
    void Disconnect(bool force = false);
    bool Connected() const { return handle_ != 0; }
    isc_db_handle* Handle() { return &handle_; }
    // The server's attachment identity; 0 when it cannot be read.
    qint64 AttachmentID();
    // Creates the database file: the text after "create database '<name>'" (user, password, page size, charset).
    void CreateDatabase(const QString& createParams);
    void DropDatabase();
    // Bumped on every attach, so that statements and transactions of an earlier attachment know they are stale.
    quint64 Generation() const { return generation_; }

private:
    QByteArray buildDPB() const;
    isc_db_handle handle_ = 0;
    quint64 generation_ = 0;
};

// Transaction parameter sets, one option a line, as "read", "read_committed", "rec_version", "nowait".
CLIENT_HOST_EXPORT QByteArray BuildTPB(const QStringList& params);

class CLIENT_HOST_EXPORT TFbTransaction {
public:
    explicit TFbTransaction(TFbAttachment* db, QStringList params);
    ~TFbTransaction();
    TFbTransaction(const TFbTransaction&) = delete;
    TFbTransaction& operator=(const TFbTransaction&) = delete;

    void StartTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const { return handle_ != 0; }
    // The attachment that started it went away (a reconnect); the server has rolled the work back.
    bool Stale() const;
    // Forgets a handle whose attachment is gone.
    void Forget() { handle_ = 0; }
    isc_tr_handle* Handle() { return &handle_; }
    TFbAttachment* Database() const { return db_; }

private:
    TFbAttachment* db_;
    QByteArray tpb_;
    isc_tr_handle handle_ = 0;
    quint64 generation_ = 0;
};

// Statement kinds reported by the engine.
enum class TFbStatementKind { Unknown = 0, Select = 1, Insert = 2, Update = 3, Delete = 4, DDL = 5, GetSegment = 6,
                         PutSegment = 7, ExecProcedure = 8, StartTransaction = 9, Commit = 10, Rollback = 11,
                         SelectForUpdate = 12, SetGenerator = 13, SavePoint = 14 };

// One prepared DSQL statement. With ParamCheck the ":name" parameters of the text become positional ones; the same
// name may appear several times and takes one value.
class CLIENT_HOST_EXPORT TFbStatement {
public:
    TFbStatement(TFbAttachment* db, TFbTransaction* tr);
    ~TFbStatement();
    TFbStatement(const TFbStatement&) = delete;
    TFbStatement& operator=(const TFbStatement&) = delete;

    // The parameter places come from the text's own reading.
    void SetSQL(const TSQLText& sql, bool paramCheck = true);
    const QString& SQL() const { return sql_; }
    void SetTransaction(TFbTransaction* tr) { tr_ = tr; }
    TFbTransaction* Transaction() const { return tr_; }

    void Prepare();
    bool Prepared() const { return stmt_ != 0; }
    // The prepared handle belongs to an attachment that is gone.
    bool Stale() const;
    void FreeHandle();
    TFbStatementKind SQLType() const { return type_; }

    // Parameters: distinct names in order of first appearance.
    int ParamCount() const { return int(paramNames_.size()); }
    const QString& ParamName(int index) const { return paramNames_[size_t(index)]; }
    int ParamIndex(const QString& name) const;  // -1 when absent
    short ParamSQLType(int index) const;        // the described SQL type without the null flag
    void SetParam(int index, const Variant& value);
    void SetParamNull(int index);

    // Runs the statement; a select opens its cursor (then Next fetches rows).
    void ExecQuery();
    bool Next();
    void Close();
    bool Open() const { return open_; }
    bool Eof() const { return eof_; }
    qint64 RowsAffected();
    // An "insert ... values" statement: a successful run wrote exactly one row, no need to ask the engine.
    bool SingleRowInsert() const { return singleRowInsert_; }
    QString Plan();

    // The current row (after Next, or the output of an executed procedure).
    int FieldCount() const;
    QString FieldName(int index) const;
    short FieldSQLType(int index) const;  // without the null flag
    short FieldScale(int index) const;
    short FieldSubType(int index) const;
    int FieldLength(int index) const;
    bool FieldIsNull(int index) const;
    Variant FieldValue(int index) const;
    // Raw access for readers that want no variant: the value bytes of a non-null field.
    const char* FieldData(int index) const;

private:
    struct TSQLDA;
    static void allocate(TSQLDA& da, int count);
    static void bindBuffers(TSQLDA& da);
    QByteArray readBlob(ISC_QUAD id) const;
    ISC_QUAD writeBlob(const QByteArray& data);
    const XSQLVAR& outVar(int index) const;
    XSQLVAR& inVar(int position);

    TFbAttachment* db_;
    TFbTransaction* tr_;
    QString sql_;
    QByteArray processed_;  // UTF-8, parameters as "?"
    std::vector<QString> paramNames_;
    std::vector<std::vector<int>> paramPositions_;  // positions of each name
    isc_stmt_handle stmt_ = 0;
    quint64 generation_ = 0;
    TFbStatementKind type_ = TFbStatementKind::Unknown;
    std::unique_ptr<TSQLDA> in_;
    std::unique_ptr<TSQLDA> out_;
    std::vector<QByteArray> inData_;  // per input position: the bytes of text values
    bool open_ = false;
    bool eof_ = true;
    bool singleRowInsert_ = false;
};
