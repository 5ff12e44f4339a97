#include "SQLParams.h"

#include "SQLFmt.h"
#include "SysClasses.h"
#include "SysServ.h"

#include <QLocale>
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
