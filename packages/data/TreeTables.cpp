#include "TreeTables.h"

#include "LcLib.h"
#include "SQLFmt.h"
#include "SysClasses.h"
#include "SysServ.h"

#include <QRegularExpression>
#include <QSet>

namespace {

const QString SCycling = QStringLiteral("Зацикливание древовидных данных в таблице \"%s\".\r\rID = %d\rParent_ID = %d");
const QString SDuplicate = QStringLiteral("Дублирование данных со значением \"%s\"");

// One value for a row of one column, else an array of the values in column order.
Variant rowValues(IDump* row)
{
    const int count = row->get_Count();
    if (count == 1)
        return row->get_Value(0);
    Variant values = VarArrayCreate(0, count - 1);
    for (int i = 0; i < count; ++i)
        values[i] = row->get_Value(i);
    return values;
}

// Under the transaction rule: transaction 1 is started and committed here only when none is active; an error rolls
// back what was started here and is raised again.
template <class F>
void inMainTransaction(IDataBase* db, F&& work)
{
    const bool started = !db->InTransaction();
    if (started)
        db->StartTransaction(1);
    try {
        work();
        if (started)
            db->Commit(1);
    } catch (...) {
        if (started && db->InTransaction())
            db->Rollback(1);
        throw;
    }
}

bool isPositive(const Variant& value)
{
    // A Boolean True reads as -1 in numeric conversions; here it means "set".
    if (value.VarType() == varBoolean)
        return value.ToBool();
    if (value.IsEmptyOrNull())
        return false;
    return value.ToDouble() > 0;
}

Variant fieldValue(TDataSet* dataSet, const QString& name)
{
    TField* field = dataSet->FindField(name);
    return field ? field->Value() : Variant(Null);
}

Variant queryValue(IQuery* query, const QString& name)
{
    for (int i = 0; i < query->get_FieldCount(); ++i)
        if (query->get_FieldName(i).compare(name, Qt::CaseInsensitive) == 0)
            return query->get_FieldValue(i);
    return Null;
}

}  // namespace

void CheckSQLIdentifier(const QString& name, const QString& what)
{
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]*$"));
    if (!identifier.match(name).hasMatch())
        DIE(QStringLiteral("Недопустимое имя %1 \"%2\"").arg(what, name));
}

// -------------------------------------------------------------------------------------------------------------------
// TfxTreeDataPr

QString TfxTreeDataPr::GetPath(IDataBase* db, const QString& table, qint64 n1, int n2, const QString& text)
{
    CheckSQLIdentifier(table, QStringLiteral("таблицы"));
    IPtr<IDump> row;
    RunSelectSQL(db, QStringLiteral("select PATH from TREE_GET_PATH(:TABLE_NAME, :N1, :N2, :TEXT)"),
                 PutParam(QStringLiteral("TABLE_NAME"), table,
                          PutParam(QStringLiteral("N1"), n1,
                                   PutParam(QStringLiteral("N2"), n2, PutParam(QStringLiteral("TEXT"), text)))),
                 row, true);
    return VarToStr(row->get_ByName(QStringLiteral("PATH")));
}

bool TfxTreeDataPr::CheckCycling(IDataBase* db, const QString& table, qint64 id, qint64 parentID, bool raiseError)
{
    CheckSQLIdentifier(table, QStringLiteral("таблицы"));
    IPtr<IDump> row;
    RunSelectSQL(db, QStringLiteral("select OK from TREE_CHECK_CYCLING(:TABLE_NAME, :ID, :PARENT_ID)"),
                 PutParam(QStringLiteral("TABLE_NAME"), table,
                          PutParam(QStringLiteral("ID"), id, PutParam(QStringLiteral("PARENT_ID"), parentID))),
                 row, true);
    const Variant ok = row->get_ByName(QStringLiteral("OK"));
    if (!ok.IsNull() && ok.ToDouble() > 0)
        return true;
    if (raiseError)
        DIE(SCycling, {table, id, parentID});
    return false;
}

namespace {

void deleteSubtree(IDataBase* db, const QString& table, const QString& keyField, const QString& parentField,
                   const Variant& id, QSet<QString>& visited)
{
    // Child keys are read in full first: the rows are deleted while the walk goes on.
    std::vector<Variant> children;
    {
        IPtr<IQuery> query = CreateQuery(db, GenSelectSQL(table, keyField, parentField), PutParam(parentField, id));
        for (; !query->Eof(); query->Next())
            children.push_back(query->get_FieldValue(0));
    }
    for (const Variant& child : children) {
        // A row met twice means the parent links form a cycle: the walk would never end.
        if (visited.contains(VarToStr(child)))
            DIE(QString(SCycling).replace(QStringLiteral("%d"), QStringLiteral("%s")),
                {table, VarToStr(child), VarToStr(id)});
        visited.insert(VarToStr(child));
        deleteSubtree(db, table, keyField, parentField, child, visited);
    }
    RunUpdateSQL(db, ukDelete, table, PutAsKey(keyField, id));
}

}  // namespace

void TfxTreeDataPr::DeleteRecursive(IDataBase* db, const QString& table, const QString& keyField,
                                    const QString& parentField, const Variant& id)
{
    CheckSQLIdentifier(table, QStringLiteral("таблицы"));
    CheckSQLIdentifier(keyField, QStringLiteral("поля"));
    CheckSQLIdentifier(parentField, QStringLiteral("поля"));
    inMainTransaction(db, [&] {
        QSet<QString> visited{VarToStr(id)};
        deleteSubtree(db, table, keyField, parentField, id, visited);
    });
}

// -------------------------------------------------------------------------------------------------------------------
// TfxDataPr

bool TfxDataPr::CheckDup(IDataBase* db, const QString& table, IDump* values, IDump* exclude, bool pattern,
                         Variant& found, bool raiseError)
{
    CheckSQLIdentifier(table, QStringLiteral("таблицы"));
    if (!values || values->get_Count() == 0)
        BUG(QStringLiteral("CheckDup: no values to compare"));
    const int excludeCount = exclude ? exclude->get_Count() : 0;

    // The row's Exclude columns are what a caller gets back; without them, the compared columns.
    IDump* selected = excludeCount > 0 ? exclude : values;
    QStringList columns;
    for (int i = 0; i < selected->get_Count(); ++i) {
        CheckSQLIdentifier(selected->get_Name(i), QStringLiteral("поля"));
        columns << selected->get_Name(i);
    }

    IPtr<IDump> params = GetDumpIntf();
    QStringList conditions;
    auto bind = [&](const Variant& value) {
        const QString name = QStringLiteral("P%1").arg(params->get_Count() + 1);
        params->set_ByName(name, value);
        return u':' + name;
    };
    QStringList shown;
    for (int i = 0; i < values->get_Count(); ++i) {
        const QString field = values->get_Name(i);
        CheckSQLIdentifier(field, QStringLiteral("поля"));
        const Variant value = values->get_Value(i);
        shown << VarToStr(value);
        if (value.IsEmptyOrNull()) {
            conditions << field + QStringLiteral(" is null");
        } else if (pattern && value.IsStr()) {
            // An upper-case search pattern: "*" and "#" are wildcards, everything else is compared as typed.
            const QString search = TfxSQLFmt::SrchFmt(value.ToString(), srchUpper);
            QString rest;
            int mode = 0;
            TfxSQLFmt::SrchExtractPfxMode(search, rest, mode);
            QString column = field;
            if (mode & srchUnified)
                column = QStringLiteral("srchstr(%1)").arg(field);
            else if (mode & srchUpper)
                column = QStringLiteral("upper(%1)").arg(field);
            bool escaped = false;
            const QString prepared = TfxSQLFmt::SrchSqlPrepare(search, true, escaped);
            if (TfxSQLFmt::SrchHasLikeChars(rest))
                conditions << column + QStringLiteral(" like ") + bind(prepared) +
                                  (escaped ? QStringLiteral(" escape '!'") : QString());
            else
                conditions << column + QStringLiteral(" = ") + bind(prepared);
        } else {
            conditions << field + QStringLiteral(" = ") + bind(value);
        }
    }
    for (int i = 0; i < excludeCount; ++i) {
        const QString field = exclude->get_Name(i);
        const Variant value = exclude->get_Value(i);
        if (value.IsEmptyOrNull())
            conditions << field + QStringLiteral(" is not null");
        else
            conditions << field + QStringLiteral(" <> ") + bind(value);
    }

    QString sql;
    TfxSQLFmt::GetSelectSQL(table, QString(), columns, QString(), sql);
    sql += QStringLiteral("\rwhere\r  ") + conditions.join(QStringLiteral(" AND\r  "));
    IPtr<IDump> row;
    if (!RunSelectSQL(db, sql, params.get(), row))
        return true;
    if (raiseError)
        DIE(_(SDuplicate), {shown.join(u';')});
    found = rowValues(row.get());
    return false;
}

bool TfxDataPr::CheckDup(IDataBase* db, const QString& table, TSQLParamList valuesList, TSQLParamList excludeList,
                         bool pattern, Variant& found, bool raiseError)
{
    IPtr<IDump> values = TfxSQLParamPr::GetDump(std::move(valuesList));
    IPtr<IDump> exclude = TfxSQLParamPr::GetDump(std::move(excludeList));
    return CheckDup(db, table, values.get(), exclude.get(), pattern, found, raiseError);
}

bool TfxDataPr::CheckDup(IDataBase* db, const QString& table, TSQLParamList valuesList, const Variant& id,
                         bool raiseError)
{
    Variant found;
    return CheckDup(db, table, std::move(valuesList), PutAsKey(QStringLiteral("ID"), id), true, found, raiseError);
}

bool TfxDataPr::CheckDup(IDataBase* db, const QString& table, TSQLParamList valuesList, const Variant& id,
                         Variant& foundID)
{
    Variant found;
    if (CheckDup(db, table, std::move(valuesList), PutAsKey(QStringLiteral("ID"), id), false, found, false))
        return true;
    foundID = found;
    return false;
}

// -------------------------------------------------------------------------------------------------------------------
// TfxDataProp

QChar TfxDataProp::VT(const Variant& value)
{
    const QString text = value.IsEmptyOrNull() ? QString() : VarToStr(value);
    return text.isEmpty() ? QChar(u' ') : text.at(0);
}

QChar TfxDataProp::VT(TDataSet* dataSet)
{
    return VT(fieldValue(dataSet, QStringLiteral("vtype")));
}

Variant TfxDataProp::GetValue(QChar vType, const Variant& vs, const Variant& vn, const Variant& vd, const Variant& vid)
{
    switch (vType.unicode()) {
    case u'B':
        return isPositive(vn) ? 1 : 0;
    case u'D':
        return vd;
    case u'E':
    case u'S':
        return vs;
    case u'F':
        return vid;
    case u'I':
    case u'N':
        return vn;
    default:
        BUG(QStringLiteral("TfxDataProp: unknown value type \"%1\"").arg(vType));
    }
}

Variant TfxDataProp::GetValue(TDataSet* dataSet)
{
    return GetValue(VT(dataSet), fieldValue(dataSet, QStringLiteral("vs")), fieldValue(dataSet, QStringLiteral("vn")),
                    fieldValue(dataSet, QStringLiteral("vd")), fieldValue(dataSet, QStringLiteral("v_id")));
}

Variant TfxDataProp::GetValue(IQuery* query)
{
    return GetValue(VT(queryValue(query, QStringLiteral("vtype"))), queryValue(query, QStringLiteral("vs")),
                    queryValue(query, QStringLiteral("vn")), queryValue(query, QStringLiteral("vd")),
                    queryValue(query, QStringLiteral("v_id")));
}

QString TfxDataProp::ValueText(QChar vType, const Variant& value)
{
    if (value.IsEmptyOrNull())
        return {};
    switch (vType.unicode()) {
    case u'B':
        return isPositive(value) ? QStringLiteral("1") : QStringLiteral("0");
    case u'D':
        return DateToStr(value.ToDateTime());
    case u'I':
    case u'N':
    case u'S':
        return VarToStr(value);
    default:
        BUG(QStringLiteral("TfxDataProp: unknown value type \"%1\"").arg(vType));
    }
}

QString TfxDataProp::ValueText(TDataSet* dataSet)
{
    return ValueText(VT(dataSet), GetValue(dataSet));
}

Variant TfxDataProp::FldValue(QChar vType, const Variant& value, QString& column)
{
    switch (vType.unicode()) {
    case u'B':
        column = QStringLiteral("vn");
        return value.IsEmptyOrNull() ? value : Variant(isPositive(value) ? 1 : 0);
    case u'D':
        column = QStringLiteral("vd");
        return value;
    case u'E':
    case u'S':
        column = QStringLiteral("vs");
        return value;
    case u'F':
        column = QStringLiteral("v_id");
        return value;
    case u'I':
    case u'N':
        column = QStringLiteral("vn");
        return value;
    default:
        BUG(QStringLiteral("TfxDataProp: unknown value type \"%1\"").arg(vType));
    }
}
