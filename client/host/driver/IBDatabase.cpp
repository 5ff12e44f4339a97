#include "IBDatabase.h"
#include "SQLNames.h"

#include <QRegularExpression>
#include <QStringEncoder>

#include <cmath>
#include <cstring>

namespace {

constexpr int SQLDialect = 3;
constexpr int MJDOfDateTimeZero = 15018;  // 1899-12-30 as a modified Julian day
constexpr double TicksPerDay = 86400.0 * 10000.0;
constexpr ISC_STATUS isc_code_segment = 335544366;
constexpr ISC_STATUS isc_code_segstr_eof = 335544367;

// Reads a little-endian integer of an information buffer.
qint64 vax(const char* p, int len)
{
    qint64 v = 0;
    for (int i = len - 1; i >= 0; --i)
        v = (v << 8) | quint8(p[i]);
    if (len > 0 && len < 8 && (quint8(p[len - 1]) & 0x80))
        v -= qint64(1) << (8 * len);
    return v;
}

QString firstStringArgument(const ISC_STATUS* status)
{
    for (int i = 2; status[i] != isc_arg_end;) {
        const ISC_STATUS kind = status[i];
        if (kind == isc_arg_string)
            return QString::fromUtf8(reinterpret_cast<const char*>(status[i + 1]));
        if (kind == isc_arg_gds)
            return {};  // the constraint is named right after the first code, or not at all
        i += kind == isc_arg_cstring ? 3 : 2;
    }
    return {};
}

[[noreturn]] void clientError(const QString& text)
{
    throw EFbClientError(0, text);
}

}  // namespace

QString IBStatusText(const ISC_STATUS* status)
{
    const TGDSEntries& gds = GDS();
    QStringList lines;
    char buffer[1024];
    const ISC_STATUS* vector = status;
    if (gds.fb_interpret) {
        while (gds.fb_interpret(buffer, sizeof buffer, &vector) > 0)
            lines << QString::fromUtf8(buffer);
    } else {
        ISC_STATUS* mutableVector = const_cast<ISC_STATUS*>(vector);
        while (gds.isc_interprete(buffer, &mutableVector) > 0)
            lines << QString::fromUtf8(buffer);
    }
    return lines.join(u'\n');
}

void IBCheck(const ISC_STATUS* status)
{
    if (status[0] != 1 || status[1] == 0)
        return;
    const TGDSEntries& gds = GDS();
    const int sqlCode = int(gds.isc_sqlcode(status));
    const qint64 code = status[1];
    QString constraint;
    if (code == isc_code_unique_key || code == isc_code_foreign_key || code == isc_code_check_constraint)
        constraint = firstStringArgument(status);
    QList<qint64> codes{code};
    for (int i = 2; status[i] != isc_arg_end;) {
        if (status[i] == isc_arg_gds)
            codes << status[i + 1];
        i += status[i] == isc_arg_cstring ? 3 : 2;
    }
    EFbServerError error(sqlCode, code, IBStatusText(status), constraint);
    error.SetGDSCodes(codes);
    throw error;
}

Variant ScaledNumberValue(qint64 unscaled, int scale)
{
    const Decimal value(unscaled, scale);
    return scale <= 4 ? VarFromDecimal(value) : Variant(value);
}

qint64 ScaledNumber(const Variant& value, int scale)
{
    // Exact kinds keep every digit; a double is taken by its shortest text, then rounded half away from zero.
    const Decimal d = value.ToDecimal().Rescaled(scale);
    if (d.Unscaled > INT64_MAX || d.Unscaled < INT64_MIN)
        throw EVariantOverflowError(
            QStringLiteral("Overflow while converting variant of type (%1) into a number of %2 decimals")
                .arg(value.TypeName())
                .arg(scale));
    return qint64(d.Unscaled);
}

ISC_TIMESTAMP DateTimeToIBTimestamp(double dateTime)
{
    double days = std::trunc(dateTime);
    double fraction = std::fabs(dateTime - days);
    qint64 ticks = std::llround(fraction * TicksPerDay);
    if (ticks >= qint64(TicksPerDay)) {  // rounding reached midnight
        ticks = 0;
        days += dateTime < 0 ? -1 : 1;
    }
    ISC_TIMESTAMP ts;
    ts.timestamp_date = ISC_DATE(qint64(days) + MJDOfDateTimeZero);
    ts.timestamp_time = ISC_TIME(ticks);
    return ts;
}

double IBTimestampToDateTime(const ISC_TIMESTAMP& ts)
{
    const double days = double(qint64(ts.timestamp_date) - MJDOfDateTimeZero);
    const double fraction = double(ts.timestamp_time) / TicksPerDay;
    return days < 0 ? days - fraction : days + fraction;
}

// -------------------------------------------------------------------------------------------------------------------
// TFbAttachment

TFbAttachment::~TFbAttachment()
{
    if (handle_)
        Disconnect(true);
}

QByteArray TFbAttachment::buildDPB() const
{
    QByteArray dpb;
    dpb.append(char(isc_dpb_version1));
    for (const QString& line : Params) {
        const qsizetype eq = line.indexOf(u'=');
        const QString name = (eq < 0 ? line : line.left(eq)).trimmed().toLower();
        const QByteArray value = eq < 0 ? QByteArray() : line.mid(eq + 1).toUtf8();
        int code = 0;
        if (name == u"user_name")
            code = isc_dpb_user_name;
        else if (name == u"password")
            code = isc_dpb_password;
        else if (name == u"lc_ctype")
            code = isc_dpb_lc_ctype;
        else if (name == u"sql_role_name")
            code = isc_dpb_sql_role_name;
        else if (name == u"verify")
            code = isc_dpb_verify;
        else
            clientError(QStringLiteral("Unknown database parameter \"%1\"").arg(name));
        if (value.size() > 255)
            clientError(QStringLiteral("Database parameter \"%1\" is too long").arg(name));
        dpb.append(char(code));
        dpb.append(char(value.size()));
        dpb.append(value);
    }
    return dpb;
}

void TFbAttachment::Connect()
{
    if (handle_)
        return;
    const TGDSEntries& gds = GDS();
    const QByteArray name = DatabaseName.toUtf8();
    const QByteArray dpb = buildDPB();
    ISC_STATUS_ARRAY status;
    gds.isc_attach_database(status, short(name.size()), name.constData(), &handle_, short(dpb.size()), dpb.constData());
    if (status[0] == 1 && status[1]) {
        handle_ = 0;
        IBCheck(status);
    }
    ++generation_;
}

void TFbAttachment::Disconnect(bool force)
{
    if (!handle_)
        return;
    ISC_STATUS_ARRAY status;
    GDS().isc_detach_database(status, &handle_);
    if (status[0] == 1 && status[1]) {
        if (!force)
            IBCheck(status);
    }
    handle_ = 0;
}

qint64 TFbAttachment::AttachmentID()
{
    if (!handle_)
        return 0;
    const char items[] = {isc_info_attachment_id, isc_info_end};
    char buffer[64] = {};
    ISC_STATUS_ARRAY status;
    GDS().isc_database_info(status, &handle_, sizeof items, items, sizeof buffer, buffer);
    if ((status[0] == 1 && status[1]) || buffer[0] != isc_info_attachment_id)
        return 0;
    const int len = int(vax(buffer + 1, 2));
    return vax(buffer + 3, len);
}

void TFbAttachment::CreateDatabase(const QString& createParams)
{
    if (handle_)
        clientError(QStringLiteral("Database already connected"));
    const TGDSEntries& gds = GDS();
    QString quotedName = DatabaseName;
    quotedName.replace(u'\'', QStringLiteral("''"));
    const QByteArray sql = QStringLiteral("create database '%1' %2").arg(quotedName, createParams).toUtf8();
    ISC_STATUS_ARRAY status;
    isc_tr_handle tr = 0;
    gds.isc_dsql_execute_immediate(status, &handle_, &tr, 0, sql.constData(), SQLDialect, nullptr);
    if (status[0] == 1 && status[1]) {
        handle_ = 0;
        IBCheck(status);
    }
    ++generation_;
}

void TFbAttachment::DropDatabase()
{
    if (!handle_)
        clientError(QStringLiteral("Database not connected"));
    ISC_STATUS_ARRAY status;
    GDS().isc_drop_database(status, &handle_);
    IBCheck(status);
    handle_ = 0;
}

// -------------------------------------------------------------------------------------------------------------------
// TFbTransaction

QByteArray BuildTPB(const QStringList& params)
{
    QByteArray tpb;
    tpb.append(char(isc_tpb_version3));
    for (const QString& raw : params) {
        const QString p = raw.trimmed().toLower();
        int code = 0;
        if (p == u"read")
            code = isc_tpb_read;
        else if (p == u"write")
            code = isc_tpb_write;
        else if (p == u"read_committed")
            code = isc_tpb_read_committed;
        else if (p == u"rec_version")
            code = isc_tpb_rec_version;
        else if (p == u"no_rec_version")
            code = isc_tpb_no_rec_version;
        else if (p == u"nowait")
            code = isc_tpb_nowait;
        else if (p == u"wait")
            code = isc_tpb_wait;
        else if (p == u"concurrency")
            code = isc_tpb_concurrency;
        else if (p == u"consistency")
            code = isc_tpb_consistency;
        else
            clientError(QStringLiteral("Unknown transaction parameter \"%1\"").arg(raw));
        tpb.append(char(code));
    }
    return tpb;
}

TFbTransaction::TFbTransaction(TFbAttachment* db, QStringList params) : db_(db), tpb_(BuildTPB(params)) {}

TFbTransaction::~TFbTransaction()
{
    // Whoever owns a transaction ends it deliberately; one still open here goes back, never forward.
    if (handle_ && !Stale()) {
        ISC_STATUS_ARRAY status;
        GDS().isc_rollback_transaction(status, &handle_);
    }
}

bool TFbTransaction::Stale() const
{
    return handle_ && (generation_ != db_->Generation() || !db_->Connected());
}

void TFbTransaction::StartTransaction()
{
    if (handle_)
        clientError(QStringLiteral("Transaction is active"));
    if (!db_->Connected())
        clientError(QStringLiteral("Database not connected"));
    // The transaction existence block of isc_start_multiple, as the client library lays it out.
    struct {
        isc_db_handle* db;
        ISC_LONG tpbLength;
        const ISC_SCHAR* tpb;
    } teb{db_->Handle(), ISC_LONG(tpb_.size()), tpb_.constData()};
    ISC_STATUS_ARRAY status;
    GDS().isc_start_multiple(status, &handle_, 1, &teb);
    if (status[0] == 1 && status[1]) {
        handle_ = 0;
        IBCheck(status);
    }
    generation_ = db_->Generation();
}

void TFbTransaction::Commit()
{
    if (!handle_)
        clientError(QStringLiteral("Transaction is not active"));
    ISC_STATUS_ARRAY status;
    GDS().isc_commit_transaction(status, &handle_);
    IBCheck(status);
    handle_ = 0;
}

void TFbTransaction::Rollback()
{
    if (!handle_)
        clientError(QStringLiteral("Transaction is not active"));
    ISC_STATUS_ARRAY status;
    GDS().isc_rollback_transaction(status, &handle_);
    IBCheck(status);
    handle_ = 0;
}

// -------------------------------------------------------------------------------------------------------------------
// TFbStatement

struct TFbStatement::TSQLDA {
    std::vector<char> mem;
    std::vector<char> data;
    std::vector<short> ind;
    std::vector<XSQLVAR> described;  // input: the types the engine asked for
    std::vector<size_t> offsets;     // of each variable's slot in data
    XSQLDA* da() { return reinterpret_cast<XSQLDA*>(mem.data()); }
    const XSQLDA* da() const { return reinterpret_cast<const XSQLDA*>(mem.data()); }
};

void TFbStatement::allocate(TSQLDA& da, int count)
{
    count = std::max(count, 1);
    da.mem.assign(XSQLDA_LENGTH(count), 0);
    da.da()->version = SQLDA_VERSION1;
    da.da()->sqln = short(count);
}

void TFbStatement::bindBuffers(TSQLDA& sqlda)
{
    XSQLDA* da = sqlda.da();
    size_t size = 0;
    std::vector<size_t>& offsets = sqlda.offsets;
    offsets.assign(size_t(da->sqld), 0);
    for (int i = 0; i < da->sqld; ++i) {
        XSQLVAR& var = da->sqlvar[i];
        size_t len = size_t(var.sqllen);
        if ((var.sqltype & ~1) == SQL_VARYING)
            len += 2;
        offsets[size_t(i)] = size;
        size += (std::max<size_t>(len, 8) + 7) & ~size_t(7);
    }
    sqlda.data.assign(size + 8, 0);
    sqlda.ind.assign(size_t(da->sqld) + 1, 0);
    for (int i = 0; i < da->sqld; ++i) {
        XSQLVAR& var = da->sqlvar[i];
        var.sqldata = sqlda.data.data() + offsets[size_t(i)];
        var.sqlind = &sqlda.ind[size_t(i)];
        var.sqltype |= 1;
    }
}

TFbStatement::TFbStatement(TFbAttachment* db, TFbTransaction* tr) : db_(db), tr_(tr) {}

TFbStatement::~TFbStatement()
{
    try {
        FreeHandle();
    } catch (...) {
    }
}

bool TFbStatement::Stale() const
{
    return stmt_ && (generation_ != db_->Generation() || !db_->Connected());
}

void TFbStatement::FreeHandle()
{
    open_ = false;
    eof_ = true;
    if (!stmt_)
        return;
    if (!Stale()) {
        ISC_STATUS_ARRAY status;
        GDS().isc_dsql_free_statement(status, &stmt_, DSQL_drop);
    }
    stmt_ = 0;
    type_ = TFbStatementKind::Unknown;
}

void TFbStatement::SetSQL(const TSQLText& text, bool paramCheck)
{
    FreeHandle();
    const QString& sql = text.Text();
    sql_ = sql;
    paramNames_.clear();
    paramPositions_.clear();
    if (!paramCheck) {
        processed_ = sql.toUtf8();
        return;
    }
    // ":name" outside literals, quoted names and comments becomes "?".
    QString out;
    out.reserve(sql.size());
    int position = 0;
    qsizetype from = 0;
    for (const TSQLNameRef& ref : text.Params()) {
        out += QStringView(sql).mid(from, ref.Position - from);
        out += u'?';
        from = ref.Position + ref.Length;
        const int index = ParamIndex(ref.Name);
        if (index < 0) {
            paramNames_.push_back(ref.Name);
            paramPositions_.push_back({position});
        } else {
            paramPositions_[size_t(index)].push_back(position);
        }
        ++position;
    }
    out += QStringView(sql).mid(from);
    processed_ = out.toUtf8();
}

int TFbStatement::ParamIndex(const QString& name) const
{
    for (size_t i = 0; i < paramNames_.size(); ++i)
        if (paramNames_[i].compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

void TFbStatement::Prepare()
{
    if (Stale())
        FreeHandle();
    if (stmt_)
        return;
    if (!db_->Connected())
        clientError(QStringLiteral("Database not connected"));
    const TGDSEntries& gds = GDS();
    ISC_STATUS_ARRAY status;
    gds.isc_dsql_alloc_statement2(status, db_->Handle(), &stmt_);
    IBCheck(status);
    generation_ = db_->Generation();
    try {
        if (!out_)
            out_ = std::make_unique<TSQLDA>();
        allocate(*out_, 16);
        isc_tr_handle noTransaction = 0;
        isc_tr_handle* tr = tr_ && tr_->InTransaction() ? tr_->Handle() : &noTransaction;
        gds.isc_dsql_prepare(status, tr, &stmt_, 0, processed_.constData(), SQLDialect, out_->da());
        IBCheck(status);
        if (out_->da()->sqld > out_->da()->sqln) {
            allocate(*out_, out_->da()->sqld);
            gds.isc_dsql_describe(status, &stmt_, SQLDialect, out_->da());
            IBCheck(status);
        }
        bindBuffers(*out_);

        const char typeItem[] = {isc_info_sql_stmt_type};
        char typeBuffer[16] = {};
        gds.isc_dsql_sql_info(status, &stmt_, sizeof typeItem, typeItem, sizeof typeBuffer, typeBuffer);
        IBCheck(status);
        type_ = typeBuffer[0] == isc_info_sql_stmt_type ? TFbStatementKind(vax(typeBuffer + 3, int(vax(typeBuffer + 1, 2))))
                                                        : TFbStatementKind::Unknown;
        static const QRegularExpression insertValues(
            QStringLiteral("^\\s*insert\\s+into\\s+(\"[^\"]+\"|[^\\s(]+)\\s*(\\([^()]*\\))?\\s*values\\s*\\("),
            QRegularExpression::CaseInsensitiveOption);
        singleRowInsert_ = type_ == TFbStatementKind::Insert && insertValues.match(sql_).hasMatch();

        if (!in_)
            in_ = std::make_unique<TSQLDA>();
        int positions = 0;
        for (const auto& p : paramPositions_)
            positions += int(p.size());
        allocate(*in_, std::max(positions, 1));
        gds.isc_dsql_describe_bind(status, &stmt_, SQLDialect, in_->da());
        IBCheck(status);
        if (in_->da()->sqld > in_->da()->sqln) {
            allocate(*in_, in_->da()->sqld);
            gds.isc_dsql_describe_bind(status, &stmt_, SQLDialect, in_->da());
            IBCheck(status);
        }
        XSQLDA* in = in_->da();
        in_->described.assign(in->sqlvar, in->sqlvar + in->sqld);
        for (int i = 0; i < in->sqld; ++i)  // every slot has room for any number or date sent in place of text
            in->sqlvar[i].sqllen = std::max<short>(in->sqlvar[i].sqllen, 8);
        bindBuffers(*in_);
        for (int i = 0; i < in->sqld; ++i) {
            in->sqlvar[i].sqllen = in_->described[size_t(i)].sqllen;
            in_->ind[size_t(i)] = -1;  // unbound parameters are NULL
        }
        inData_.assign(size_t(in->sqld), QByteArray());
    } catch (...) {
        FreeHandle();
        throw;
    }
}

short TFbStatement::ParamSQLType(int index) const
{
    const int position = paramPositions_[size_t(index)].front();
    return short(in_->described[size_t(position)].sqltype & ~1);
}

XSQLVAR& TFbStatement::inVar(int position)
{
    if (!in_ || position >= in_->da()->sqld)
        clientError(QStringLiteral("Parameter index out of range: %1").arg(position));
    return in_->da()->sqlvar[position];
}

void TFbStatement::SetParamNull(int index)
{
    for (int position : paramPositions_[size_t(index)])
        *inVar(position).sqlind = -1;
}

void TFbStatement::SetParam(int index, const Variant& value)
{
    if (!Prepared())
        Prepare();
    if (value.IsEmptyOrNull()) {
        SetParamNull(index);
        return;
    }
    for (int position : paramPositions_[size_t(index)]) {
        XSQLVAR& var = inVar(position);
        const XSQLVAR& described = in_->described[size_t(position)];
        // Each position owns an 8-byte slot at least (bindBuffers); wider described values are sent as text.
        char* slot = nullptr;
        auto asText = [&](const QByteArray& bytes) {
            QByteArray& keep = inData_[size_t(position)];
            keep = bytes;
            var.sqltype = SQL_TEXT | 1;
            var.sqllen = short(std::min<qsizetype>(keep.size(), 32767));
            var.sqldata = keep.data();
        };
        // Re-point at the slot of this position (a text value moved it to its own bytes).
        var.sqldata = in_->data.data() + in_->offsets[size_t(position)];
        slot = var.sqldata;
        var.sqlscale = described.sqlscale;
        var.sqlsubtype = described.sqlsubtype;
        *var.sqlind = 0;
        switch (described.sqltype & ~1) {
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64: {
            qint64 v;
            if (described.sqlscale == 0) {
                v = value.ToInt64();
            } else {
                v = ScaledNumber(value, -described.sqlscale);
            }
            // The described type where the value fits: an input message that keeps its shape is not rebuilt.
            const short type = short(described.sqltype & ~1);
            if (type == SQL_LONG && v >= INT32_MIN && v <= INT32_MAX) {
                const ISC_LONG narrow = ISC_LONG(v);
                var.sqltype = SQL_LONG | 1;
                var.sqllen = 4;
                std::memcpy(slot, &narrow, 4);
            } else if (type == SQL_SHORT && v >= INT16_MIN && v <= INT16_MAX) {
                const short narrow = short(v);
                var.sqltype = SQL_SHORT | 1;
                var.sqllen = 2;
                std::memcpy(slot, &narrow, 2);
            } else {
                var.sqltype = SQL_INT64 | 1;
                var.sqllen = 8;
                std::memcpy(slot, &v, 8);
            }
            break;
        }
        case SQL_VARYING:
        case SQL_TEXT: {
            const QString text = value.ToString();
            const qsizetype room = described.sqllen;
            const bool varying = (described.sqltype & ~1) == SQL_VARYING;
            if (text.size() * 3 <= room) {
                // Text that fits however it encodes goes straight into the slot, with no buffer between.
                QStringEncoder encoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
                char* start = varying ? slot + 2 : slot;
                const qsizetype size = encoder.appendToBuffer(start, text) - start;
                if (varying) {
                    const short len = short(size);
                    std::memcpy(slot, &len, 2);
                    var.sqltype = SQL_VARYING | 1;
                } else {
                    std::memset(start + size, ' ', size_t(room - size));
                    var.sqltype = SQL_TEXT | 1;
                }
                var.sqllen = described.sqllen;
                break;
            }
            QByteArray bytes = text.toUtf8();
            if (bytes.size() > room) {  // too long for the column: the engine reports the truncation
                asText(bytes);
                break;
            }
            // Text of the described shape (a fixed length) keeps the input message as it was prepared.
            if ((described.sqltype & ~1) == SQL_VARYING) {
                const short len = short(bytes.size());
                std::memcpy(slot, &len, 2);
                std::memcpy(slot + 2, bytes.constData(), size_t(bytes.size()));
                var.sqltype = SQL_VARYING | 1;
            } else {
                std::memcpy(slot, bytes.constData(), size_t(bytes.size()));
                std::memset(slot + bytes.size(), ' ', size_t(room - bytes.size()));
                var.sqltype = SQL_TEXT | 1;
            }
            var.sqllen = described.sqllen;
            break;
        }
        case SQL_FLOAT:
        case SQL_DOUBLE:
        case SQL_D_FLOAT: {
            const double v = value.ToDouble();
            var.sqltype = SQL_DOUBLE | 1;
            var.sqllen = 8;
            std::memcpy(slot, &v, 8);
            break;
        }
        case SQL_TIMESTAMP:
        case SQL_TYPE_DATE:
        case SQL_TYPE_TIME: {
            const ISC_TIMESTAMP ts = DateTimeToIBTimestamp(value.ToDateTime().Value);
            const short type = short(described.sqltype & ~1);
            var.sqltype = short(type | 1);
            if (type == SQL_TIMESTAMP) {
                var.sqllen = 8;
                std::memcpy(slot, &ts, 8);
            } else if (type == SQL_TYPE_DATE) {
                var.sqllen = 4;
                std::memcpy(slot, &ts.timestamp_date, 4);
            } else {
                var.sqllen = 4;
                std::memcpy(slot, &ts.timestamp_time, 4);
            }
            break;
        }
        case SQL_BOOLEAN: {
            const FB_BOOLEAN v = value.ToBool() ? FB_TRUE : FB_FALSE;
            var.sqltype = SQL_BOOLEAN | 1;
            var.sqllen = 1;
            std::memcpy(slot, &v, 1);
            break;
        }
        case SQL_BLOB: {
            const QString text = value.ToString();
            const ISC_QUAD id = writeBlob(described.sqlsubtype == 1 ? text.toUtf8() : text.toLatin1());
            var.sqltype = SQL_BLOB | 1;
            var.sqllen = 8;
            std::memcpy(slot, &id, 8);
            break;
        }
        default:
            asText(value.ToString().toUtf8());
            break;
        }
    }
}

void TFbStatement::ExecQuery()
{
    if (!tr_ || !tr_->InTransaction())
        clientError(QStringLiteral("Transaction is not active"));
    if (!Prepared() || Stale())
        Prepare();
    if (open_)
        Close();
    const TGDSEntries& gds = GDS();
    ISC_STATUS_ARRAY status;
    XSQLDA* in = in_ && in_->da()->sqld > 0 ? in_->da() : nullptr;
    if (type_ == TFbStatementKind::Select || type_ == TFbStatementKind::SelectForUpdate) {
        gds.isc_dsql_execute(status, tr_->Handle(), &stmt_, SQLDialect, in);
        IBCheck(status);
        open_ = true;
        eof_ = false;
    } else if (out_ && out_->da()->sqld > 0) {
        std::fill(out_->ind.begin(), out_->ind.end(), short(-1));
        gds.isc_dsql_execute2(status, tr_->Handle(), &stmt_, SQLDialect, in, out_->da());
        IBCheck(status);
    } else {
        gds.isc_dsql_execute(status, tr_->Handle(), &stmt_, SQLDialect, in);
        IBCheck(status);
    }
}

bool TFbStatement::Next()
{
    if (!open_ || eof_)
        return false;
    ISC_STATUS_ARRAY status;
    const ISC_STATUS rc = GDS().isc_dsql_fetch(status, &stmt_, SQLDialect, out_->da());
    if (rc == 100) {
        eof_ = true;
        return false;
    }
    IBCheck(status);
    return true;
}

void TFbStatement::Close()
{
    if (!open_)
        return;
    open_ = false;
    eof_ = true;
    if (Stale())
        return;
    ISC_STATUS_ARRAY status;
    GDS().isc_dsql_free_statement(status, &stmt_, DSQL_close);
    IBCheck(status);
}

qint64 TFbStatement::RowsAffected()
{
    if (!stmt_)
        return 0;
    const char item[] = {isc_info_sql_records};
    char buffer[128] = {};
    ISC_STATUS_ARRAY status;
    GDS().isc_dsql_sql_info(status, &stmt_, sizeof item, item, sizeof buffer, buffer);
    IBCheck(status);
    if (buffer[0] != isc_info_sql_records)
        return 0;
    qint64 rows = 0;
    const int total = int(vax(buffer + 1, 2));
    for (int p = 3; p < 3 + total && buffer[p] != isc_info_end;) {
        const char code = buffer[p];
        const int len = int(vax(buffer + p + 1, 2));
        const qint64 value = vax(buffer + p + 3, len);
        if (code == isc_info_req_insert_count || code == isc_info_req_update_count || code == isc_info_req_delete_count)
            rows += value;
        p += 3 + len;
    }
    return rows;
}

QString TFbStatement::Plan()
{
    if (!stmt_)
        return {};
    const char item[] = {isc_info_sql_get_plan};
    std::vector<char> buffer(16384);
    ISC_STATUS_ARRAY status;
    GDS().isc_dsql_sql_info(status, &stmt_, sizeof item, item, short(buffer.size()), buffer.data());
    IBCheck(status);
    if (buffer[0] != isc_info_sql_get_plan)
        clientError(QStringLiteral("SQL plan retrieve error"));
    const int len = int(vax(buffer.data() + 1, 2));
    return QString::fromUtf8(buffer.data() + 3, len).trimmed();
}

const XSQLVAR& TFbStatement::outVar(int index) const
{
    if (!out_ || index < 0 || index >= out_->da()->sqld)
        clientError(QStringLiteral("Field index out of range: %1").arg(index));
    return out_->da()->sqlvar[index];
}

int TFbStatement::FieldCount() const
{
    return out_ ? out_->da()->sqld : 0;
}

QString TFbStatement::FieldName(int index) const
{
    const XSQLVAR& var = outVar(index);
    return QString::fromUtf8(var.aliasname, var.aliasname_length);
}

short TFbStatement::FieldSQLType(int index) const
{
    return short(outVar(index).sqltype & ~1);
}

short TFbStatement::FieldScale(int index) const
{
    return outVar(index).sqlscale;
}

short TFbStatement::FieldSubType(int index) const
{
    return outVar(index).sqlsubtype;
}

int TFbStatement::FieldLength(int index) const
{
    return outVar(index).sqllen;
}

bool TFbStatement::FieldIsNull(int index) const
{
    const XSQLVAR& var = outVar(index);
    return (var.sqltype & 1) && *var.sqlind < 0;
}

const char* TFbStatement::FieldData(int index) const
{
    return outVar(index).sqldata;
}

Variant TFbStatement::FieldValue(int index) const
{
    const XSQLVAR& var = outVar(index);
    if ((var.sqltype & 1) && *var.sqlind < 0)
        return Null;
    const char* data = var.sqldata;
    auto scaled = [&](qint64 v) -> Variant {
        if (var.sqlscale == 0)
            return v;
        return ScaledNumberValue(v, -var.sqlscale);
    };
    switch (var.sqltype & ~1) {
    case SQL_TEXT: {
        qsizetype len = var.sqllen;
        if (var.sqlsubtype == 1)  // OCTETS: bytes as they are
            return QString::fromLatin1(data, len);
        while (len > 0 && data[len - 1] == ' ')
            --len;
        return QString::fromUtf8(data, len);
    }
    case SQL_VARYING: {
        short len;
        std::memcpy(&len, data, 2);
        if (var.sqlsubtype == 1)
            return QString::fromLatin1(data + 2, len);
        return QString::fromUtf8(data + 2, len);
    }
    case SQL_SHORT: {
        short v;
        std::memcpy(&v, data, 2);
        return var.sqlscale == 0 ? Variant(int(v)) : scaled(v);
    }
    case SQL_LONG: {
        ISC_LONG v;
        std::memcpy(&v, data, 4);
        return var.sqlscale == 0 ? Variant(int(v)) : scaled(v);
    }
    case SQL_INT64: {
        ISC_INT64 v;
        std::memcpy(&v, data, 8);
        return scaled(v);
    }
    case SQL_FLOAT: {
        float v;
        std::memcpy(&v, data, 4);
        return double(v);
    }
    case SQL_DOUBLE:
    case SQL_D_FLOAT: {
        double v;
        std::memcpy(&v, data, 8);
        return v;
    }
    case SQL_TIMESTAMP: {
        ISC_TIMESTAMP ts;
        std::memcpy(&ts, data, 8);
        return TDateTime(IBTimestampToDateTime(ts));
    }
    case SQL_TYPE_DATE: {
        ISC_TIMESTAMP ts{};
        std::memcpy(&ts.timestamp_date, data, 4);
        return TDateTime(IBTimestampToDateTime(ts));
    }
    case SQL_TYPE_TIME: {
        ISC_TIMESTAMP ts{};
        ts.timestamp_date = MJDOfDateTimeZero;
        std::memcpy(&ts.timestamp_time, data, 4);
        return TDateTime(IBTimestampToDateTime(ts));
    }
    case SQL_BOOLEAN:
        return *reinterpret_cast<const FB_BOOLEAN*>(data) != FB_FALSE;
    case SQL_BLOB: {
        ISC_QUAD id;
        std::memcpy(&id, data, 8);
        const QByteArray bytes = readBlob(id);
        return var.sqlsubtype == 1 ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes);
    }
    case SQL_NULL:
        return Null;
    default:
        clientError(QStringLiteral("Unsupported field type %1").arg(var.sqltype & ~1));
    }
}

QByteArray TFbStatement::readBlob(ISC_QUAD id) const
{
    const TGDSEntries& gds = GDS();
    ISC_STATUS_ARRAY status;
    isc_blob_handle blob = 0;
    gds.isc_open_blob2(status, db_->Handle(), tr_->Handle(), &blob, &id, 0, nullptr);
    IBCheck(status);
    QByteArray result;
    char buffer[32768];
    for (;;) {
        unsigned short actual = 0;
        const ISC_STATUS rc = gds.isc_get_segment(status, &blob, &actual, sizeof buffer, buffer);
        if (rc == 0 || rc == isc_code_segment) {
            result.append(buffer, actual);
            continue;
        }
        if (rc == isc_code_segstr_eof)
            break;
        ISC_STATUS_ARRAY closeStatus;
        gds.isc_close_blob(closeStatus, &blob);
        IBCheck(status);
    }
    gds.isc_close_blob(status, &blob);
    IBCheck(status);
    return result;
}

ISC_QUAD TFbStatement::writeBlob(const QByteArray& data)
{
    const TGDSEntries& gds = GDS();
    ISC_STATUS_ARRAY status;
    isc_blob_handle blob = 0;
    ISC_QUAD id{};
    gds.isc_create_blob2(status, db_->Handle(), tr_->Handle(), &blob, &id, 0, nullptr);
    IBCheck(status);
    for (qsizetype pos = 0; pos < data.size(); pos += 32768) {
        const auto len = static_cast<unsigned short>(std::min<qsizetype>(32768, data.size() - pos));
        gds.isc_put_segment(status, &blob, len, data.constData() + pos);
        if (status[0] == 1 && status[1]) {
            ISC_STATUS_ARRAY cancelStatus;
            gds.isc_cancel_blob(cancelStatus, &blob);
            IBCheck(status);
        }
    }
    gds.isc_close_blob(status, &blob);
    IBCheck(status);
    return id;
}
