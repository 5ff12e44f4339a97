#include "SQLFmt.h"

#include "SysServ.h"
#include "Variant.h"

#include <QRegularExpression>

namespace {

const QString kBadField = QStringLiteral("GenUpdateSQL: Неверный синтаксис поля \"%s\"");

QStringList splitList(const QString& list)
{
    QStringList out;
    int position = 1;
    QString item;
    while (TfxSQLFmt::ExtractFieldName(list, position, item))
        out << item;
    return out;
}

QString cutTail(QString text, const QString& tail)
{
    if (text.endsWith(tail))
        text.chop(tail.size());
    return text;
}

} // namespace

bool SQLSameValue(const Variant& a, const Variant& b)
{
    if (a.IsArray() || b.IsArray()) {
        if (!a.IsArray() || !b.IsArray() || a.ArrayCount() != b.ArrayCount())
            return false;
        for (int i = 0; i < a.ArrayCount(); ++i)
            if (!SQLSameValue(a.At(a.ArrayLowBound() + i), b.At(b.ArrayLowBound() + i)))
                return false;
        return true;
    }
    if (a.IsEmptyOrNull() || b.IsEmptyOrNull())
        return VarIsNull(a) == VarIsNull(b) && VarIsEmpty(a) == VarIsEmpty(b);
    try {
        return VarSameValue(a, b);
    } catch (const Exception&) {
        return false;  // values that cannot be compared differ
    }
}

bool TfxSQLFmt::ExtractFieldName(const QString& list, int& position, QString& item)
{
    item.clear();
    while (position <= list.size()) {
        int sep = list.indexOf(u';', position - 1);
        if (sep < 0)
            sep = list.size();
        item = list.mid(position - 1, sep - (position - 1)).trimmed();
        position = sep + 2;
        if (!item.isEmpty())
            return true;
    }
    return false;
}

bool TfxSQLFmt::ParseFieldName(const QString& fieldDef, QString& field, QString& paramName, QString& valueExpr,
                               QString& kinds)
{
    field.clear();
    paramName.clear();
    valueExpr.clear();
    kinds.clear();
    QString body = fieldDef;
    const int slash = fieldDef.indexOf(u'/');
    if (slash >= 0) {
        kinds = fieldDef.mid(slash + 1).trimmed().toUpper();
        body = fieldDef.left(slash);
    }
    body = body.trimmed();
    if (body.isEmpty())
        return false;
    const int eq = body.indexOf(u'=');
    if (eq < 0) {
        field = body;
        paramName = field;
        valueExpr = u':' + field;
        return true;
    }
    field = body.left(eq).trimmed();
    if (field.isEmpty())
        DIE(kBadField, {fieldDef});
    valueExpr = body.mid(eq + 1).trimmed();
    if (valueExpr.startsWith(u':'))
        paramName = valueExpr.mid(1);
    return true;
}

bool TfxSQLFmt::GetUpdateFieldValueName(const QString& fieldDef, int updateKind, IDump* values, QString& field,
                                        QString& paramName, QString& valueExpr)
{
    QString kinds;
    if (!ParseFieldName(fieldDef, field, paramName, valueExpr, kinds))
        return false;
    if (kinds.size() > 1)
        DIE(kBadField, {fieldDef});
    if (kinds.size() == 1) {
        static const QString uid = QStringLiteral("UID");
        if (updateKind < 0 || updateKind >= uid.size() || kinds[0] != uid[updateKind])
            return false;
    }
    if (values && !paramName.isEmpty()) {
        const int index = values->IndexOf(paramName);
        if (index < 0 || VarIsEmpty(values->get_Value(index)))
            return false;
    }
    return true;
}

QString TfxSQLFmt::GetColSQL(const QString& tableAlias, const QString& column, bool addAliasName)
{
    QString name = column;
    QString annotation;
    const int bracket = column.indexOf(u'[');
    if (bracket >= 0) {
        name = column.left(bracket).trimmed();
        annotation = column.mid(bracket);
    }
    QString result = name;
    if (!tableAlias.isEmpty()) {
        result = tableAlias + u'.' + name;
        if (addAliasName)
            result += u" as "_qs + tableAlias + u'_' + name;
    }
    result = result.toLower();
    if (!annotation.isEmpty())
        result += u' ' + annotation;
    return result;
}

bool TfxSQLFmt::GetSelectSQL(const QString& table, const QString& alias, const QString& fields, const QString& keys,
                             QString& sql)
{
    const QStringList list = splitList(fields);
    sql = u"select"_qs;
    for (const QString& f : list)
        sql += u"\r  "_qs + (alias.isEmpty() ? f : alias + u'.' + f) + u',';
    sql = cutTail(sql, u","_qs);
    sql += u"\rfrom\r  "_qs + table;
    if (!alias.isEmpty())
        sql += u' ' + alias;
    sql += GetWhereSQL(alias, QString(), keys, nullptr);
    return !list.isEmpty();
}

bool TfxSQLFmt::GetSelectSQL(const QString& table, const QString& alias, const QStringList& fields,
                             const QString& keys, QString& sql)
{
    return GetSelectSQL(table, alias, fields.join(u';'), keys, sql);
}

QString TfxSQLFmt::GetWhereSQL(const QString& tableAlias, const QString& fieldDefs, const QString& keys, IDump* values)
{
    const QStringList defList = splitList(fieldDefs);
    QString where;
    for (const QString& key : splitList(keys)) {
        QString paramName, valueExpr;
        bool defined = false;
        for (const QString& fieldDef : defList) {
            QString field, param, expr, kinds;
            if (ParseFieldName(fieldDef, field, param, expr, kinds) && field.compare(key, Qt::CaseInsensitive) == 0) {
                paramName = param;
                valueExpr = expr;
                defined = true;
                break;
            }
        }
        if (!defined) {
            paramName = key;
            valueExpr = u":\""_qs + key + u'"';
        }
        const QString column = tableAlias.isEmpty() ? key : tableAlias + u'.' + key;
        QString condition = column + u" = "_qs + valueExpr;
        if (values && !paramName.isEmpty()) {
            const QString oldName = u"old_"_qs + paramName;
            if (values->IndexOf(oldName) >= 0) {
                condition = column + u" = :\""_qs + oldName + u'"';
            } else {
                const int index = values->IndexOf(paramName);
                const Variant value = index >= 0 ? values->get_Value(index) : Variant(Null);
                if (VarIsNull(value))
                    condition = column + u" is null"_qs;
            }
        }
        where += u"\r  "_qs + condition + u" AND"_qs;
    }
    if (where.isEmpty())
        return {};
    return u"\rwhere"_qs + cutTail(where, u" AND"_qs);
}

QString TfxSQLFmt::GetWhereSQL(const QString& keys, IDump* values)
{
    return GetWhereSQL(QString(), QString(), keys, values);
}

bool TfxSQLFmt::GetInsertSQL(const QString& table, const QString& fieldDefs, IDump* values, QString& sql)
{
    sql.clear();
    QString fields = u"  ("_qs, exprs = u"  ("_qs;
    bool any = false;
    for (const QString& fieldDef : splitList(fieldDefs)) {
        QString field, param, expr;
        if (!GetUpdateFieldValueName(fieldDef, 1, values, field, param, expr))
            continue;
        if (values && !param.isEmpty() && VarIsNull(values->get_ByName(param)))
            continue;  // left out so the column default applies
        fields += field + u", "_qs;
        exprs += expr + u", "_qs;
        any = true;
    }
    if (!any)
        return false;
    auto trim = [](QString s) {
        while (s.endsWith(u' ') || s.endsWith(u','))
            s.chop(1);
        return s;
    };
    sql = u"insert into "_qs + table + u'\r' + trim(fields) + u")\rvalues\r"_qs + trim(exprs) + u')';
    return true;
}

bool TfxSQLFmt::GetUpdateSQL(const QString& table, const QString& fieldDefs, const QString& keys, IDump* values,
                             QString& sql)
{
    sql.clear();
    QString text = u"update\r  "_qs + table + u"\rset"_qs;
    bool any = false;
    for (const QString& fieldDef : splitList(fieldDefs)) {
        QString field, param, expr;
        if (!GetUpdateFieldValueName(fieldDef, 0, values, field, param, expr))
            continue;
        if (values && !param.isEmpty()) {
            const int oldIndex = values->IndexOf(u"old_"_qs + param);
            if (oldIndex >= 0 && SQLSameValue(values->get_ByName(param), values->get_Value(oldIndex)))
                continue;
        }
        text += u"\r  "_qs + field + u" = "_qs + expr + u',';
        any = true;
    }
    if (!any)
        return false;
    sql = cutTail(text, u","_qs) + GetWhereSQL(QString(), fieldDefs, keys, values);
    return true;
}

bool TfxSQLFmt::GetDeleteSQL(const QString& table, const QString& fieldDefs, const QString& keys, IDump* values,
                             QString& sql)
{
    sql = u"delete from\r  "_qs + table + GetWhereSQL(QString(), fieldDefs, keys, values);
    return true;
}

bool TfxSQLFmt::GetDeleteSQL(const QString& table, const QString& keys, IDump* values, QString& sql)
{
    return GetDeleteSQL(table, QString(), keys, values, sql);
}

bool TfxSQLFmt::GenUpdateSQL(int updateKind, const QString& table, const QString& fieldDefs, const QString& keys,
                             IDump* values, QString& sql)
{
    switch (updateKind) {
    case 0: return GetUpdateSQL(table, fieldDefs, keys, values, sql);
    case 1: return GetInsertSQL(table, fieldDefs, values, sql);
    case 2: return GetDeleteSQL(table, fieldDefs, keys, values, sql);
    default: sql.clear(); return false;
    }
}

QString TfxSQLFmt::IncludeMacro(const QString& sql, const QString& name)
{
    if (name.isEmpty())
        return sql;
    // The marker names keep the case they were written in.
    const QString quoted = QRegularExpression::escape(name);
    QString result = sql;
    result.replace(QRegularExpression(u'(' + quoted + u") \\*\\*>"_qs, QRegularExpression::CaseInsensitiveOption),
                   u"\\1 **/"_qs);
    result.replace(QRegularExpression(u"<\\*\\* ("_qs + quoted + u')', QRegularExpression::CaseInsensitiveOption),
                   u"/** \\1"_qs);
    return result;
}

void TfxSQLFmt::IncludeMacro(QStringList& sql, const QString& name)
{
    sql = IncludeMacro(sql.join(u'\n'), name).split(u'\n');
}

QString TfxSQLFmt::SrchUnifiedStr(const QString& text)
{
    static const QString dropped = QStringLiteral(" ()+,-./:;\\");
    static const QString cyrillic = QStringLiteral("авсенкмортху");
    static const QString latin = QStringLiteral("abcehkmoptxy");
    QString result;
    result.reserve(text.size());
    for (QChar c : text.toLower()) {
        if (dropped.contains(c))
            continue;
        const int at = cyrillic.indexOf(c);
        result += at >= 0 ? latin[at] : c;
    }
    return result;
}

bool TfxSQLFmt::SrchExtractPfxMode(const QString& text, QString& rest, int& mode)
{
    mode = 0;
    rest = text;
    for (;;) {
        if (rest.startsWith(u"!^"_qs))
            mode |= srchUpper;
        else if (rest.startsWith(u"!$"_qs))
            mode |= srchUnified;
        else
            break;
        rest.remove(0, 2);
    }
    return mode != 0;
}

int TfxSQLFmt::SrchGetPfxMode(const QString& text)
{
    QString rest;
    int mode;
    SrchExtractPfxMode(text, rest, mode);
    return mode;
}

bool TfxSQLFmt::SrchHasLikeChars(const QString& text)
{
    return text.contains(u'*') || text.contains(u'#');
}

bool TfxSQLFmt::SrchReplaceLikeChars(QString& text)
{
    if (!SrchHasLikeChars(text))
        return false;
    text.replace(u'*', u'%');
    text.replace(u'#', u'_');
    return true;
}

QString TfxSQLFmt::SrchSqlPrepare(const QString& text, bool likeAllowed, bool& escaped)
{
    QString rest;
    int mode;
    SrchExtractPfxMode(text, rest, mode);
    if (mode & srchUnified)
        rest = SrchUnifiedStr(rest);
    else if (mode & srchUpper)
        rest = rest.toUpper();
    escaped = false;
    if (likeAllowed && SrchHasLikeChars(rest)) {
        // The escape character itself is doubled too, so that a "!" typed by the user stays a plain character.
        QString out;
        out.reserve(rest.size() + 4);
        for (QChar c : rest) {
            if (c == u'%' || c == u'_' || c == u'!') {
                out += u'!';
                escaped = true;
            }
            out += c;
        }
        SrchReplaceLikeChars(out);
        rest = out;
    }
    return rest;
}

QString TfxSQLFmt::SrchFmt(const QString& text, int flags)
{
    if (text.isEmpty())
        return text;
    QString rest;
    int mode;
    const bool hadPrefix = SrchExtractPfxMode(text, rest, mode);
    if (!SrchHasLikeChars(rest)) {
        if (flags & srchWildStart)
            rest.prepend(u'*');
        if (flags & srchWildEnd)
            rest.append(u'*');
    }
    if (!hadPrefix)
        mode = flags;
    if (mode & srchUnified)
        rest.prepend(u"!$"_qs);
    else if (mode & srchUpper)
        rest.prepend(u"!^"_qs);
    return rest;
}

QString TfxSQLFmt::QuotedSQL(const QString& value)
{
    QString quoted = value;
    quoted.replace(u'\'', u"''"_qs);
    return u'\'' + quoted + u'\'';
}
