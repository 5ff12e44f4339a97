#include "SQLParams.h"

#include "SQLFmt.h"
#include "SQLNames.h"
#include "SQLParser.h"
#include "DBClasses.h"
#include "SysDump.h"
#include "SysStr.h"
#include "SysClasses.h"
#include "SysServ.h"

#include <QLocale>
#include <QRegularExpression>
#include <atomic>
#include <cmath>

const QString SUpdateKind[3] = {QStringLiteral("MODIFY"), QStringLiteral("INSERT"), QStringLiteral("DELETE")};
const QString SUpdateClause[3] = {QStringLiteral("UPDATE"), QStringLiteral("INSERT"), QStringLiteral("DELETE")};

namespace {

const QString SNoFieldName = QStringLiteral("Нет поля с именем \"%s\"");
const QString SVarToSQLError = QStringLiteral("Ошибка преобразования Variant в SQL значение для типа (%d)");

TSQLParamList makeNode(const QString& name, const Variant& value, TFieldType dataType, TXParamType kind,
                       TSQLParamList next)
{
    auto* node = new TSQLParam{name, value, dataType, kind, std::move(next)};
    return TSQLParamList(node);
}

TSQLParam* tailOf(TSQLParam* node)
{
    while (node && node->Next)
        node = node->Next.get();
    return node;
}

QStringList splitNames(const QString& names)
{
    QStringList out;
    for (const QString& part : names.split(u';')) {
        const QString name = part.trimmed();
        if (!name.isEmpty())
            out << name;
    }
    return out;
}

QString twoDigits(int n)
{
    return QString::number(n).rightJustified(2, u'0');
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------------
// TSQLParamList

TSQLParamList& TSQLParamList::operator=(TSQLParamList&& other) noexcept
{
    if (this != &other) {
        TSQLParam* head = other.release();
        Clear();
        head_ = head;
    }
    return *this;
}

void TSQLParamList::Clear() noexcept
{
    // Node by node: a long chain must not free itself by recursion.
    TSQLParam* node = release();
    while (node) {
        TSQLParam* next = node->Next.release();
        delete node;
        node = next;
    }
}

int TSQLParamList::Count() const noexcept
{
    int n = 0;
    for (const TSQLParam* node = head_; node; node = node->Next.get())
        ++n;
    return n;
}

TParamType XParamTypeToParamType(TXParamType kind)
{
    switch (kind) {
    case xptInput: return ptInput;
    case xptOutput: return ptOutput;
    case xptKey: return ptInput;
    case xptWhere: break;
    }
    return ptUnknown;
}

// ---------------------------------------------------------------------------------------------------------------
// Building lists

TSQLParamList PutParam(const QString& name, const Variant& value, TFieldType dataType, TSQLParamList next)
{
    return makeNode(name, value, dataType, xptInput, std::move(next));
}

TSQLParamList PutParam(const QString& name, const Variant& value, TSQLParamList next)
{
    return makeNode(name, value, ftUnknown, xptInput, std::move(next));
}

TSQLParamList PutParam(const TField* field, TSQLParamList next)
{
    if (!field)
        BUG(QStringLiteral("PutParam: field is nil"));
    return makeNode(field->FieldName, field->Value(), field->DataType(), xptInput, std::move(next));
}

TSQLParamList PutAsKey(const QString& name, const Variant& value, TSQLParamList next)
{
    return makeNode(name, value, ftUnknown, xptKey, std::move(next));
}

TSQLParamList PutAsOut(const QString& name, TFieldType dataType, TSQLParamList next)
{
    return makeNode(name, Variant(), dataType, xptOutput, std::move(next));
}

TSQLParamList PutWhere(const QString& condition, TSQLParamList next)
{
    // Each condition gets a name of its own, so that two of them never merge in a dump.
    static std::atomic<quint32> serial{0};
    const QString name = u'W' + IntToHex(qint64(++serial), 8);
    return makeNode(name, condition, ftUnknown, xptWhere, std::move(next));
}

TSQLParamList PutCond(const QString& field, const QString& op, const Variant& value, TSQLParamList next)
{
    const QString literal = VarToSQLValue(value);  // raises before a node exists
    return PutWhere(field + u' ' + op + u' ' + literal, std::move(next));
}

void AddParam(TSQLParamList& list, TSQLParamList node)
{
    if (!node)
        return;
    if (TSQLParam* tail = tailOf(list.get()))
        tail->Next = std::move(node);
    else
        list = std::move(node);
}

void AddParam(TSQLParamList& list, const QString& name, const Variant& value, TFieldType dataType, bool isKey)
{
    AddParam(list, makeNode(name, value, dataType, isKey ? xptKey : xptInput, {}));
}

void AddParam(TSQLParamList& list, const QString& name, const Variant& value, bool isKey)
{
    AddParam(list, name, value, ftUnknown, isKey);
}

void AddParams(TSQLParamList& list, IDump* values, bool isKey)
{
    if (!values)
        return;
    TSQLParamList added;
    TSQLParam* tail = nullptr;
    const int count = values->get_Count();
    for (int i = 0; i < count; ++i) {
        TSQLParamList node = makeNode(values->get_Name(i), values->get_Value(i), ftUnknown, isKey ? xptKey : xptInput, {});
        TSQLParam* raw = node.get();
        if (tail)
            tail->Next = std::move(node);
        else
            added = std::move(node);
        tail = raw;
    }
    AddParam(list, std::move(added));
}

void AddParamsDS(TSQLParamList& list, TDataSet* dataSet, const QString& fields, bool isKey)
{
    if (!dataSet)
        BUG(QStringLiteral("AddParamsDS: data set is nil"));
    std::vector<TField*> chosen;
    if (fields.trimmed().isEmpty()) {
        for (int i = 0; i < dataSet->FieldCount(); ++i)
            chosen.push_back(dataSet->Fields()[i]);
    } else {
        for (const QString& name : splitNames(fields)) {
            TField* field = dataSet->FindField(name);
            if (!field)
                DIE(SNoFieldName, {name});
            chosen.push_back(field);
        }
    }
    // Built apart and appended whole: a missing field leaves the caller's list as it was.
    TSQLParamList added;
    for (auto it = chosen.rbegin(); it != chosen.rend(); ++it)
        added = makeNode((*it)->FieldName, (*it)->Value(), (*it)->DataType(), isKey ? xptKey : xptInput,
                         std::move(added));
    AddParam(list, std::move(added));
}

// ---------------------------------------------------------------------------------------------------------------
// TfxSQLParamPr

void TfxSQLParamPr::AssignTo(const TSQLParam* list, IDump* params)
{
    if (!params)
        return;
    for (const TSQLParam* node = list; node; node = node->Next.get())
        params->set_ByName(node->Name, node->Value);
}

void TfxSQLParamPr::GetDump(TSQLParamList list, IPtr<IDump>& params)
{
    params = GetDumpIntf();
    AssignTo(list.get(), params.get());
}

IPtr<IDump> TfxSQLParamPr::GetDump(TSQLParamList list)
{
    IPtr<IDump> params;
    GetDump(std::move(list), params);
    return params;
}

void TfxSQLParamPr::FreeParams(TSQLParamList list)
{
    list.Clear();
}

// ---------------------------------------------------------------------------------------------------------------
// Parameter collections

void AssignParams(TParams& params, const TSQLParam* list, bool create)
{
    for (const TSQLParam* node = list; node; node = node->Next.get()) {
        if (node->Kind == xptWhere)
            continue;
        bool matched = false;
        for (TParam& param : params) {
            if (!SameName(param.Name, node->Name))
                continue;
            if (node->DataType != ftUnknown)
                param.DataType = node->DataType;
            param.SetValue(node->Value);
            matched = true;
        }
        if (!matched && create) {
            TParam& param = params.CreateParam(ftUnknown, node->Name, XParamTypeToParamType(node->Kind));
            if (node->DataType != ftUnknown)
                param.DataType = node->DataType;
            param.SetValue(node->Value);
        }
    }
}

void AssignParams(TParams& params, IDump* values, bool create)
{
    TSQLParamList list;
    AddParams(list, values, false);
    AssignParams(params, list.get(), create);
}

void AssignDumpParams(IDump* values, const TParams& params)
{
    if (!values)
        return;
    for (const TParam& param : params)
        values->set_ByName(param.Name, param.Value());
}

void Params2Dump(IDump* values, const TParams& params)
{
    if (!values)
        return;
    for (const TParam& param : params)
        values->set_ByName(param.Name, param.AsString());
}

bool Param_ByName(TParams& params, const QString& name, TParam*& param)
{
    param = params.FindParam(name);
    return param != nullptr;
}

// ---------------------------------------------------------------------------------------------------------------
// SQL literals

QString DateToSQLDate(TDateTime date, bool quoted)
{
    int year = 0, month = 0, day = 0;
    DecodeDate(date, year, month, day);
    const QString text = twoDigits(month) + u'/' + twoDigits(day) + u'/' + QString::number(year).rightJustified(4, u'0');
    return quoted ? u'\'' + text + u'\'' : text;
}

QString DateTimeToSQLDate(TDateTime dateTime, bool quoted)
{
    int hour = 0, minute = 0, second = 0, msec = 0;
    DecodeTime(dateTime, hour, minute, second, msec);
    const QString text = DateToSQLDate(dateTime, false) + u' ' + twoDigits(hour) + u':' + twoDigits(minute) + u':'
                         + twoDigits(second);
    return quoted ? u'\'' + text + u'\'' : text;
}

bool VarToSQLValue(const Variant& value, QString& text)
{
    switch (value.VarType()) {
    case varNull:
        text = QStringLiteral("NULL");
        return true;
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
        text = QString::number(value.ToInt64());
        return true;
    case varSingle:
    case varDouble: {
        const double d = value.ToDouble();
        if (!std::isfinite(d))
            return false;
        // The shortest text that reads back as the same number; never the regional separator.
        text = QString::number(d, 'g', QLocale::FloatingPointShortest);
        return true;
    }
    case varCurrency:
        text = CurrToStr(value.ToCurrency(), InvariantFormatSettings());
        return true;
    case varDecimal:
        text = value.ToDecimal().ToString();
        return true;
    case varDate:
        text = DateToSQLDate(value.ToDateTime(), true);
        return true;
    case varBoolean:
        text = value.ToBool() ? QStringLiteral("1") : QStringLiteral("0");
        return true;
    case varString:
    case varUString:
        text = TfxSQLFmt::QuotedSQL(value.ToString());
        return true;
    default:
        return false;
    }
}

QString VarToSQLValue(const Variant& value)
{
    QString text;
    if (!VarToSQLValue(value, text))
        throw EVariantError(Format(SVarToSQLError, {int(value.VarType())}));
    return text;
}

QString FmtSQL(const QString& format, FormatArgs args)
{
    // Copies of the arguments: the caller's values stay as they are.
    QList<FormatArg> quoted;
    quoted.reserve(qsizetype(args.size()));
    for (const FormatArg& arg : args) {
        if (arg.kind() == FormatArg::Kind::String)
            quoted.append(FormatArg(QString(arg.stringValue()).replace(u'\'', u"''"_qs)));
        else if (arg.kind() == FormatArg::Kind::Variant && arg.variantValue().IsStr())
            quoted.append(FormatArg(arg.variantValue().ToString().replace(u'\'', u"''"_qs)));
        else
            quoted.append(arg);
    }
    return Format(format, quoted, InvariantFormatSettings());
}

void CheckRecNotEmpty(const Variant& value)
{
    if (value.IsEmpty())
        DIE(QStringLiteral("Информация в базе данных была изменена другим пользователем.\r\rОбновите данные и "
                           "повторите операцию."));
}

QString GenSelectSQL(const QString& table, const QString& fields, const QString& keys)
{
    QString sql;
    TfxSQLFmt::GetSelectSQL(table, QString(), fields, keys, sql);
    return sql;
}

// ---------------------------------------------------------------------------------------------------------------
// Checks before running

namespace {

// Statements that carry a procedural body, whose ":name" are its own variables when no parameters are bound.
bool hasProceduralBody(const QString& statement)
{
    static const QRegularExpression head(QStringLiteral("^\\s*(create|alter|recreate|declare|execute\\s+block)\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
    return head.match(statement).hasMatch();
}

// Every parameter of a statement (the part [from, to) of the text) must have a value; the error names the first
// that lacks one, with its place in the whole text.
void checkParams(const TSQLText& text, qsizetype from, qsizetype to, IDump* params)
{
    const bool bound = params && params->get_Count() > 0;
    bool procedural = false, asked = false;
    for (const TSQLNameRef& ref : text.Params()) {
        if (ref.Position < from || ref.Position >= to || (bound && params->IndexOf(ref.Name) >= 0))
            continue;
        if (!asked) {
            asked = true;
            procedural = !bound && hasProceduralBody(text.Text().mid(from, to - from));
        }
        if (procedural)
            return;
        text.Fail(ref.Position, QStringLiteral("параметр \"%1\" не задан").arg(ref.Name));
    }
}

// The text of one statement, read and checked before it runs.
TSQLText checkStatement(const QString& sql, IDump* params)
{
    TSQLText text(sql);
    text.Check();
    checkParams(text, 0, sql.size(), params);
    return text;
}

// A statement of a script as the run routine takes it: sent to the server, or a commit point of the routine's own
// transaction.
struct TStatement {
    QString Text;
    qsizetype Offset;
    bool Commit = false;
};

// Commands of an interactive SQL front end that only set up the front end itself; a script may carry them.
bool isFrontEndCommand(const QString& first, const QString& second)
{
    static const QStringList settings = {u"term"_qs,  u"autoddl"_qs, u"names"_qs, u"sql"_qs,     u"echo"_qs,
                                         u"list"_qs,  u"count"_qs,   u"stats"_qs, u"plan"_qs,    u"planonly"_qs,
                                         u"heading"_qs, u"warnings"_qs, u"bail"_qs, u"blobdisplay"_qs, u"width"_qs,
                                         u"rowcount"_qs};
    return first.compare(u"set"_qs, Qt::CaseInsensitive) == 0 && settings.contains(second, Qt::CaseInsensitive);
}

// The statements of a script, cut at the separator where it stands outside literals, comments and the bodies of
// blocks and procedures; "set term X" switches the separator for the statements after it. Front-end commands are
// consumed here; COMMIT becomes a commit point; ROLLBACK and SET TRANSACTION are refused, before anything runs.
std::vector<TStatement> splitScript(const QString& sql, QChar separator)
{
    std::vector<TStatement> out;
    auto add = [&](const QString& text, qsizetype offset) {
        TSQLCursor p = text.constData();
        QString first, second, third;
        TfxSQLPr::ExtractToken(p, first, true);
        TfxSQLPr::ExtractToken(p, second, true);
        TfxSQLPr::ExtractToken(p, third, true);
        auto is = [](const QString& word, const char* keyword) {
            return word.compare(QLatin1StringView(keyword), Qt::CaseInsensitive) == 0;
        };
        if (isFrontEndCommand(first, second))
            return;
        const bool toSavepoint = is(second, "to") || (is(second, "work") && is(third, "to"));
        if ((is(first, "rollback") && !toSavepoint) || (is(first, "set") && is(second, "transaction")))
            SQLTextError(sql, offset,
                         QStringLiteral("оператор %1 в сценарии не выполняется: сценарий идет в одной транзакции")
                             .arg(text.section(u' ', 0, 0).toUpper()));
        out.push_back({text, offset, is(first, "commit")});
    };
    if (separator.isNull()) {
        const QString text = sql.trimmed();
        if (!text.isEmpty())
            add(text, sql.indexOf(text));
        return out;
    }
    const TSQLCursor base = sql.constData();
    TSQLCursor p = base;
    QString terminator(separator), statement;
    for (;;) {
        const qsizetype from = p - base;
        if (!TfxSQLPr::ExtractSqlFromScript(p, terminator, statement))
            break;
        const QString text = statement.trimmed();
        if (!text.isEmpty())
            add(text, sql.indexOf(text, from));
        if (p->isNull())
            break;
    }
    return out;
}

IDataBase* checkDB(IDataBase* db, const char* routine)
{
    if (!db)
        BUG(QStringLiteral("%s: database is nil"), {routine});
    return db;
}

bool isSelect(const QString& sql)
{
    return sql.trimmed().toUpper().startsWith(u"SELECT"_qs);
}

// The first row of an open cursor as a new dump.
IPtr<IDump> firstRow(IQuery* query)
{
    IPtr<IDump> row = GetDumpIntf();
    if (!query->IsEmpty() && !query->Eof()) {
        const int count = query->get_FieldCount();
        for (int i = 0; i < count; ++i)
            row->set_ByName(query->get_FieldName(i), query->get_FieldValue(i));
    }
    return row;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------------
// Running

Variant RunSQL(IDataBase* db, const QString& sql, IDump* params, QChar separator)
{
    checkDB(db, "RunSQL");
    if (isSelect(sql)) {
        IPtr<IDump> row;
        RunSelectSQL(db, sql, params, row, false);
        return TfxDumpPr::GetValues(row.get());
    }
    // Everything is checked before the first statement runs.
    const TSQLText text(sql);
    text.Check();
    const std::vector<TStatement> statements = splitScript(sql, separator);
    for (const TStatement& s : statements) {
        if (!s.Commit)
            checkParams(text, s.Offset, s.Offset + s.Text.size(), params);
        else if (db->InTransaction())
            // The caller's transaction is the caller's to end.
            SQLTextError(sql, s.Offset, QStringLiteral("оператор COMMIT в сценарии внутри начатой транзакции"));
    }
    RunUnderMainTransaction(db, [&] {
        for (const TStatement& s : statements) {
            if (s.Commit) {
                db->Commit(1);
                db->StartTransaction(1);
            } else {
                db->ExecSQL(s.Text, params);
            }
        }
    });
    return Variant();
}

Variant RunSQL(IDataBase* db, const QString& sql, TSQLParamList list, QChar separator)
{
    IPtr<IDump> params = TfxSQLParamPr::GetDump(std::move(list));
    return RunSQL(db, sql, params.get(), separator);
}

Variant RunSQLFmt(IDataBase* db, const QString& format, FormatArgs args, TSQLParamList list, QChar separator)
{
    IPtr<IDump> params = TfxSQLParamPr::GetDump(std::move(list));
    return RunSQL(db, FmtSQL(format, args), params.get(), separator);
}

bool RunSelectSQL(IDataBase* db, const QString& sql, IDump* params, IPtr<IDump>& row, bool raiseIfEmpty)
{
    checkDB(db, "RunSelectSQL");
    const TSQLText text = checkStatement(sql, params);
    IPtr<IQuery> query = db->OpenQueryParams(text, params);
    if (raiseIfEmpty && (query->IsEmpty() || query->Eof()))
        CheckRecNotEmpty(Variant());
    row = firstRow(query.get());
    return !row->IsEmpty();
}

bool RunSelectSQL(IDataBase* db, const QString& sql, TSQLParamList list, IPtr<IDump>& row, bool raiseIfEmpty)
{
    for (const TSQLParam* node = list.get(); node; node = node->Next.get())
        if (node->Kind == xptWhere)
            DIE(QStringLiteral("RunSelectSQL: param type \"WHERE\" is not allowed"));
    IPtr<IDump> params = TfxSQLParamPr::GetDump(std::move(list));
    return RunSelectSQL(db, sql, params.get(), row, raiseIfEmpty);
}

bool RunSelectSQL(IDataBase* db, const QString& table, const QString& fields, TSQLParamList list, IPtr<IDump>& row,
                  bool raiseIfEmpty)
{
    QString extra;
    IPtr<IDump> keys = GetDumpIntf();
    QStringList keyNames;
    for (const TSQLParam* node = list.get(); node; node = node->Next.get()) {
        if (node->Kind == xptWhere) {
            extra += u"AND ("_qs + node->Value.ToString() + u") "_qs;
        } else if (node->Value.IsNull()) {
            extra += u"AND "_qs + node->Name + u" IS NULL "_qs;
        } else {
            if (keys->IndexOf(node->Name) < 0)
                keyNames << node->Name;
            keys->set_ByName(node->Name, node->Value);
        }
    }
    list.Clear();
    QString sql = GenSelectSQL(table, fields, keyNames.join(u';'));
    if (!extra.isEmpty()) {
        if (keys->IsEmpty()) {
            sql += u"\r\nWHERE"_qs;
            extra.remove(0, 4);
        }
        sql += u"\r\n"_qs + extra;
    }
    return RunSelectSQL(db, sql, keys.get(), row, raiseIfEmpty);
}

Variant RunSelectSQL(IDataBase* db, const QString& table, const QString& fields, TSQLParamList list,
                     bool raiseIfEmpty)
{
    IPtr<IDump> row;
    RunSelectSQL(db, table, fields, std::move(list), row, raiseIfEmpty);
    return TfxDumpPr::GetValues(row.get());
}

bool RunUpdateSQL(IDataBase* db, TUpdateKind kind, const QString& table, const QString& keys, const QString& fields,
                  IDump* values, int& rows)
{
    checkDB(db, "RunUpdateSQL");
    rows = 0;
    QString fieldList = fields;
    if (fieldList.trimmed().isEmpty() && values) {
        QStringList names;
        for (int i = 0; i < values->get_Count(); ++i) {
            const QString name = values->get_Name(i);
            if (!name.startsWith(u"old_"_qs, Qt::CaseInsensitive))
                names << name;
        }
        fieldList = names.join(u';');
    }
    QString sql;
    if (!TfxSQLFmt::GenUpdateSQL(int(kind), table, fieldList, keys, values, sql) || sql.isEmpty())
        return false;
    rows = db->ExecSQL(checkStatement(sql, values), values);
    return true;
}

bool RunUpdateSQL(IDataBase* db, TUpdateKind kind, const QString& table, const QString& keys, const QString& fields,
                  IDump* values)
{
    int rows = 0;
    return RunUpdateSQL(db, kind, table, keys, fields, values, rows);
}

bool RunUpdateSQL(IDataBase* db, TUpdateKind kind, const QString& table, const QString& keys, IDump* values)
{
    return RunUpdateSQL(db, kind, table, keys, QString(), values);
}

bool RunUpdateSQL(IDataBase* db, TUpdateKind kind, const QString& table, const QString& keys, const QString& fields,
                  IDump* newValues, IDump* oldValues)
{
    IPtr<IDump> values = GetDumpIntf();
    if (newValues)
        for (int i = 0; i < newValues->get_Count(); ++i)
            values->set_ByName(newValues->get_Name(i), newValues->get_Value(i));
    if (oldValues)
        for (int i = 0; i < oldValues->get_Count(); ++i) {
            const Variant value = oldValues->get_Value(i);
            values->set_ByName(u"OLD_"_qs + oldValues->get_Name(i), value.IsEmpty() ? Variant(Null) : value);
        }
    return RunUpdateSQL(db, kind, table, keys, fields, values.get());
}

bool RunUpdateSQL(IDataBase* db, TUpdateKind kind, const QString& table, TSQLParamList list)
{
    static const QString kindLetters = QStringLiteral("UID");  // by TUpdateKind
    QStringList keys, fields;
    TSQLParam* node = list.get();
    if (node && node->Name.isEmpty())
        node = node->Next.get();
    for (; node; node = node->Next.get()) {
        if (node->Kind != xptInput && node->Kind != xptKey)
            continue;
        QString mark;
        const int slash = PosCh(node->Name, TSysCharSet{u'/'}, TSysCharSet{u'\'', u'"'});
        if (slash > 0) {
            mark = node->Name.mid(slash).trimmed().toUpper();
            node->Name = node->Name.left(slash - 1);
        }
        if (node->Kind == xptKey && kind != ukInsert)
            keys << node->Name;
        else if (mark.isEmpty() || mark[0] == kindLetters[int(kind)])
            fields << node->Name;
    }
    IPtr<IDump> values = TfxSQLParamPr::GetDump(std::move(list));
    return RunUpdateSQL(db, kind, table, keys.join(u';'), fields.join(u';'), values.get());
}

bool RunSQLProc(IDataBase* db, const QString& proc, TSQLParamList list, IPtr<IDump>& outputs, bool noTransaction)
{
    checkDB(db, "RunSQLProc");
    TParams params;
    AssignParams(params, list.get(), true);
    list.Clear();
    RunUnderMainTransaction(db, [&] { db->ExecProc(proc, &params, noTransaction); }, noTransaction);
    outputs = GetDumpIntf();
    for (const TParam& param : params)
        if (param.ParamType == ptOutput || param.ParamType == ptInputOutput)
            outputs->set_ByName(param.Name, param.IsNull() ? Variant(Null) : param.Value());
    return !outputs->IsEmpty();
}

Variant RunSQLProc(IDataBase* db, const QString& proc, TSQLParamList list, bool noTransaction)
{
    IPtr<IDump> outputs;
    RunSQLProc(db, proc, std::move(list), outputs, noTransaction);
    return TfxDumpPr::GetValues(outputs.get());
}

Variant RunSQLProc(const QString& dbName, const QString& proc, TSQLParamList list, bool noTransaction)
{
    IPtr<IDataBase> db = DBSession()->GetDataBase(dbName);
    return RunSQLProc(db.get(), proc, std::move(list), noTransaction);
}

void CreateQuery(IDataBase* db, const QString& sql, TSQLParamList list, IPtr<IQuery>& query)
{
    checkDB(db, "CreateQuery");
    IPtr<IDump> params = TfxSQLParamPr::GetDump(std::move(list));
    query = db->OpenQueryParams(checkStatement(sql, params.get()), params.get());
}

IPtr<IQuery> CreateQuery(IDataBase* db, const QString& sql, TSQLParamList list)
{
    IPtr<IQuery> query;
    CreateQuery(db, sql, std::move(list), query);
    return query;
}

IPtr<IDump> GetRecByIden(IDataBase* db, const QString& table, const QString& fields, qint64 id, bool raiseIfEmpty,
                         const QString& keyField)
{
    IPtr<IDump> row;
    RunSelectSQL(db, table, fields, PutAsKey(keyField, id), row, raiseIfEmpty);
    return row;
}

IPtr<IDump> GetRecByIden(const QString& dbName, const QString& table, const QString& fields, qint64 id,
                         bool raiseIfEmpty, const QString& keyField)
{
    IPtr<IDataBase> db = DBSession()->GetDataBase(dbName);
    return GetRecByIden(db.get(), table, fields, id, raiseIfEmpty, keyField);
}

int GenMax_NN(IDataBase* db, const QString& table, const QString& field, IDump* conditions, int start)
{
    TSQLParamList list;
    AddParams(list, conditions, true);
    IPtr<IDump> row;
    if (!RunSelectSQL(db, table, u"max("_qs + field + u") as NN"_qs, std::move(list), row, false))
        return start;
    const Variant nn = row->get_ByName(u"NN"_qs);
    if (nn.IsEmptyOrNull() || nn.ToInt64() < start)
        return start;
    return int(nn.ToInt64() + 1);
}

int GenMax_ID(IDataBase* db, const QString& table, const QString& field, int start)
{
    return GenMax_NN(db, table, field, nullptr, start);
}

void DeleteByIden(IDataBase* db, const QString& table, qint64 id)
{
    RunUpdateSQL(db, ukDelete, table, PutAsKey(u"id"_qs, id));
}

TDateTime DBNow(IDataBase* db)
{
    IPtr<IDump> row;
    RunSelectSQL(db, u"select current_timestamp from rdb$database"_qs, static_cast<IDump*>(nullptr), row, true);
    return row->get_Value(0).ToDateTime();
}

// ---------------------------------------------------------------------------------------------------------------
// Parameter and macro names

namespace {

// The literal of a parameter value; 64-bit and unsigned integers are written as digits too.
QString paramLiteral(const Variant& value)
{
    switch (value.VarType()) {
    case varEmpty:
        return QStringLiteral("NULL");
    case varLongWord:
    case varInt64:
    case varUInt64:
        return value.ToString();
    default:
        return VarToSQLValue(value);
    }
}

// The text with every marked name that has a value replaced by the value's text. A name without a value, or with an
// Empty one, stays as written, or is an error when strict.
QString replaceNames(const QString& sql, IDump* values, QChar marker, bool strict)
{
    QString out;
    out.reserve(sql.size());
    qsizetype from = 0;
    for (const TSQLNameRef& ref : ScanSQLNames(sql, marker)) {
        const int index = values->IndexOf(ref.Name);
        if (index < 0) {
            if (strict)
                DIE(QStringLiteral("Parameter \"%s\" not found"), {ref.Name});
            continue;
        }
        const Variant value = values->get_Value(index);
        if (value.IsEmpty()) {
            if (strict)
                DIE(QStringLiteral("Value of parameter \"%s\" is empty"), {ref.Name});
            continue;
        }
        out += QStringView(sql).mid(from, ref.Position - from);
        out += VarToStr(value);
        from = ref.Position + ref.Length;
    }
    out += QStringView(sql).mid(from);
    return out;
}

}  // namespace

void GetSQLParams(const QString& sql, IPtr<IDump>& names, QChar marker)
{
    names = GetDumpIntf();
    for (const TSQLNameRef& ref : ScanSQLNames(sql, marker))
        if (names->IndexOf(ref.Name) < 0)
            names->set_ByName(ref.Name, Variant());
}

void ParseSQLParams(const QString& sql, TParams& params, QChar marker, TFieldType dataType)
{
    IPtr<IDump> names;
    GetSQLParams(sql, names, marker);
    for (int i = 0; i < names->get_Count(); ++i)
        if (!params.FindParam(names->get_Name(i)))
            params.CreateParam(dataType, names->get_Name(i), ptInput);
}

QString ReplaceSQLParams(const QString& sql, const TParams& params, QChar marker, bool strict)
{
    IPtr<IDump> literals = GetDumpIntf();
    for (const TParam& param : params)
        literals->set_ByName(param.Name, paramLiteral(param.Value()));
    return replaceNames(sql, literals.get(), marker, strict);
}

QString ReplaceSQLMacros(const QString& sql, const TParams& macros)
{
    IPtr<IDump> texts = GetDumpIntf();
    for (const TParam& macro : macros)
        texts->set_ByName(macro.Name, macro.AsString());
    return replaceNames(sql, texts.get(), u'%', false);
}

QString ReplaceSQLMacros(const QString& sql, TSQLParamList list)
{
    IPtr<IDump> texts = GetDumpIntf();
    for (const TSQLParam* node = list.get(); node; node = node->Next.get())
        texts->set_ByName(node->Name, VarToStr(node->Value));
    return replaceNames(sql, texts.get(), u'%', false);
}

void ReplaceSQLMacros(QStringList& sql, const TParams& macros)
{
    sql = ReplaceSQLMacros(sql.join(u'\n'), macros).split(u'\n');
}

bool Data_PutMacro(TParams& macros, const QString& name, const QString& text, bool withAnd)
{
    TParam* macro = macros.FindParam(name);
    if (!macro)
        return false;
    macro->SetAsString(withAnd && !text.isEmpty() ? u" AND "_qs + text : text);
    return !text.isEmpty();
}

TFieldType StrToFieldType(const QString& word)
{
    return word.isEmpty() ? ftUnknown : FieldTypeByName(word);
}
