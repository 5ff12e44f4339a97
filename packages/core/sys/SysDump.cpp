#include "SysDump.h"

#include "Format.h"
#include "SysServ.h"
#include "SysStr.h"

namespace {
const TSysCharSet semicolon{u';'};

QStringList splitNames(const QString& names)
{
    QStringList r;
    int pos = 1;
    QString part;
    while (ExtractStr(names, pos, semicolon, part))
        r << part.trimmed();
    return r;
}
}  // namespace

// ---- Reading

bool Dump_GetValue(IDump* dump, const QString& name, Variant& value)
{
    value.Clear();
    const int index = dump->IndexOf(name);
    if (index < 0)
        return false;
    value = dump->get_Value(index);
    return true;
}

bool Dump_GetValue(IDump* dump, const QString& name, QString& value)
{
    Variant v;
    const bool found = Dump_GetValue(dump, name, v);
    value = VarToStr(v);
    return found;
}

bool Dump_GetValue(IDump* dump, const QString& name, Extended& value)
{
    Variant v;
    if (!Dump_GetValue(dump, name, v))
        return false;
    value = VarAsFloat(v);
    return true;
}

bool Dump_GetValue(IDump* dump, const QString& name, int& value)
{
    Variant v;
    if (!Dump_GetValue(dump, name, v))
        return false;
    value = VarAsInt(v);
    return true;
}

bool Dump_GetValue(IDump* dump, const QString& name, bool& value)
{
    Variant v;
    if (!Dump_GetValue(dump, name, v))
        return false;
    value = VarAsBool(v);
    return true;
}

bool Dump_GetValue(IDump* dump, const QString& name, TDateTime& value)
{
    Variant v;
    if (!Dump_GetValue(dump, name, v))
        return false;
    value = v.ToDateTime();
    return true;
}

bool Dump_GetVS(IDump* dump, const QString& name, QString& value)
{
    return Dump_GetValue(dump, name, value) && !value.isEmpty();
}

Variant Dump_DefValue(IDump* dump, const QString& name, const Variant& def, bool whenEmpty)
{
    const int index = dump->IndexOf(name);
    if (index < 0)
        return def;
    Variant v = dump->get_Value(index);
    if (whenEmpty && v.IsEmptyOrNull())
        return def;
    return v;
}

bool Dump_IfDef(IDump* dump, const QString& name)
{
    return dump->IndexOf(name) >= 0;
}

bool Dump_GetIntf(IDump* dump, const QString& name, const GUID& iid, void** intf, bool must)
{
    *intf = nullptr;
    Variant v;
    if (must)
        v = dump->get_ByName(name);
    else if (!Dump_GetValue(dump, name, v))
        return false;
    if (v.IsInterface()) {
        const IPtr<IUnknown> unk = v.ToInterface();
        if (unk && unk->QueryInterface(iid, intf) == S_OK)
            return true;
        *intf = nullptr;
    }
    if (must)
        DIE(QStringLiteral("Dump_GetIntf: parameter \"%s\" is not supported interface \"%s\""), {name, iid.toString()});
    return false;
}

bool Dump_GetIntf(IDump* dump, const GUID& iid, void** intf, bool must)
{
    *intf = nullptr;
    for (int i = 0, n = dump->get_Count(); i < n; ++i) {
        const Variant v = dump->get_Value(i);
        if (v.VarType() != varUnknown)
            continue;
        const IPtr<IUnknown> unk = v.ToInterface();
        if (unk && unk->QueryInterface(iid, intf) == S_OK)
            return true;
        *intf = nullptr;
    }
    if (must)
        DIE(QStringLiteral("Dump_GetIntf: interface \"%s\" not found"), {iid.toString()});
    return false;
}

QString Dump_Names(IDump* dump, const QString& delimiter)
{
    return Dump_Names_Exclude(dump, {}, delimiter);
}

QString Dump_Names_Exclude(IDump* dump, const QStringList& exclude, const QString& delimiter)
{
    QString r;
    for (int i = 0, n = dump->get_Count(); i < n; ++i) {
        const QString name = dump->get_Name(i);
        if (!exclude.contains(name, Qt::CaseInsensitive))
            StrJoin(r, name, delimiter);
    }
    return r;
}

bool Dump_ContainsNames(IDump* dump, const QString& names)
{
    for (const QString& name : splitNames(names))
        if (dump->IndexOf(name) >= 0)
            return true;
    return false;
}

bool Dump_SameValues(IDump* a, IDump* b)
{
    for (int i = 0, n = a->get_Count(); i < n; ++i) {
        const int j = b->IndexOf(a->get_Name(i));
        if (j < 0 || !VarSameValue(a->get_Value(i), b->get_Value(j)))
            return false;
    }
    return true;
}

// ---- Writing

void Dump_Define(IDump* dump, const QString& name)
{
    dump->set_ByName(name, Variant::OfType(varByte, 1));
}

bool Dump_Undef(IDump* dump, const QString& name)
{
    const int index = dump->IndexOf(name);
    if (index < 0)
        return false;
    dump->Delete(index);
    return true;
}

void Dump_Remove(IDump* dump, const QString& names)
{
    for (const QString& name : splitNames(names))
        Dump_Undef(dump, name);
}

void Dump_Clear(IDump* dump)
{
    while (dump->get_Count() > 0)
        dump->Delete(0);
}

bool Dump_Assign(IDump* target, IDump* source, const QString& names)
{
    return Dump_Assign(target, source, splitNames(names));
}

bool Dump_Assign(IDump* target, IDump* source, const QStringList& names)
{
    if (!source)
        return false;
    if (names.isEmpty()) {
        const int n = source->get_Count();
        for (int i = 0; i < n; ++i)
            target->set_ByName(source->get_Name(i), source->get_Value(i));
        return n > 0;
    }
    bool copied = false;
    for (const QString& name : names) {
        const int index = source->IndexOf(name);
        if (index < 0)
            continue;
        target->set_ByName(name, source->get_Value(index));
        copied = true;
    }
    return copied;
}

void Dump_Localize(IDump* dump, const QString& map)
{
    int pos = 1;
    QString pair;
    while (ExtractStr(map, pos, semicolon, pair)) {
        QString newName;
        const QString oldName = StrDiv(pair, newName, u'=');
        const int index = dump->IndexOf(oldName);
        if (index >= 0)
            dump->set_ByName(newName, dump->get_Value(index));
    }
}

void Dump_FromString(IDump* dump, const QString& text, QChar delimiter)
{
    const TSysCharSet delims{delimiter.unicode()};
    int pos = 1;
    QString part;
    while (ExtractStr(text, pos, delims, part)) {
        QString value;
        const QString name = StrDiv(part, value, u'=');
        dump->set_ByName(name, Variant::OfType(varString, value));
    }
}

// ---- Readable form

QString Dump_AsString(IDump* dump, const QString& delimiter)
{
    QStringList parts;
    for (int i = 0, n = dump->get_Count(); i < n; ++i) {
        const Variant v = dump->get_Value(i);
        if (v.IsInterface())
            continue;
        const QString name = dump->get_Name(i);
        if (!v.IsArray()) {
            parts << name + u'=' + VarToStr(v);
            continue;
        }
        parts << name + QStringLiteral(" array [") + QString::number(v.ArrayHighBound() + 1) + u']';
        for (int k = v.ArrayLowBound(); k <= v.ArrayHighBound(); ++k)
            if (!v.At(k).IsInterface())
                parts << name + u'[' + QString::number(k) + QStringLiteral("]=") + VarToStr(v.At(k));
    }
    return parts.join(delimiter);
}

QString DumpValues_AsString(IDump* dump, const QString& delimiter)
{
    QStringList parts;
    for (int i = 0, n = dump->get_Count(); i < n; ++i) {
        const Variant v = dump->get_Value(i);
        if (v.IsInterface())
            continue;
        if (!v.IsArray()) {
            parts << VarToStr(v);
            continue;
        }
        parts << QStringLiteral(" array [") + QString::number(v.ArrayHighBound() + 1) + u']';
        for (int k = v.ArrayLowBound(); k <= v.ArrayHighBound(); ++k)
            if (!v.At(k).IsInterface())
                parts << VarToStr(v.At(k));
    }
    return parts.join(delimiter);
}

// ---- Stored form

namespace {
const QString storedDateFormat = QStringLiteral("dd-mm-yyyy hh:nn:ss.zzz");

QString storedEntry(const QString& name, const Variant& v)
{
    QString text;
    if (v.VarType() == varDate)
        text = FormatDateTime(storedDateFormat, v.ToDateTime());
    else if (!v.IsEmptyOrNull())
        text = v.ToString();  // arrays raise the conversion error here
    // A TAB inside would end the entry early and the rest would be read as another entry.
    if (text.contains(u'\t') || name.contains(u'\t'))
        throw EConvertError(Format(QStringLiteral("Dump_ToStr: the value of \"%s\" holds a TAB character"), {name}));
    return name + u':' + QString::number(v.VarType()) + u'=' + text;
}

// The codes a stored value can carry: interfaces and arrays are never written.
bool isStoredType(uint t)
{
    switch (t) {
    case varEmpty: case varNull: case varSmallint: case varInteger: case varSingle: case varDouble: case varCurrency:
    case varDate: case varOleStr: case varBoolean: case varShortInt: case varByte: case varWord: case varLongWord:
    case varInt64: case varUInt64: case varString: case varUString:
        return true;
    default:
        return false;
    }
}

bool isStringType(TVarType t)
{
    return t == varString || t == varUString || t == varOleStr;
}

[[noreturn]] void storedFormError(const QString& part, const QString& why)
{
    throw EConvertError(Format(QStringLiteral("Dump_FromStr: %s: \"%s\""), {why, part}));
}

Variant storedValue(const QString& part, TVarType type, const QString& text)
{
    if (type == varEmpty)
        return Variant();
    if (type == varNull)
        return Variant(Null);
    if (type == varDate) {
        if (text.isEmpty())
            return Variant();
        TFormatSettings settings = FormatSettings;
        settings.ShortDateFormat = QStringLiteral("dd-mm-yyyy");
        settings.DateSeparator = u'-';
        settings.TimeSeparator = u':';
        settings.DecimalSeparator = u'.';
        TDateTime dt;
        return TryStrToDateTime(text, dt, settings) ? Variant(dt) : Variant();
    }
    // An empty text keeps its string type, so that an empty string is not read back as an unassigned value.
    if (text.isEmpty())
        return isStringType(type) ? Variant::OfType(type, QString()) : Variant();
    try {
        return Variant::OfType(type, Variant(text));
    } catch (const Exception& e) {
        storedFormError(part, e.Message());
    }
}
}  // namespace

QString Dump_ToStr(IDump* dump)
{
    QStringList entries;
    for (int i = 0, n = dump->get_Count(); i < n; ++i) {
        const Variant v = dump->get_Value(i);
        if (!v.IsInterface())
            entries << storedEntry(dump->get_Name(i), v);
    }
    return entries.join(u'\t');
}

QString Dump_ToStr(IDump* dump, const QStringList& names)
{
    QStringList entries;
    for (const QString& name : names) {
        const int index = dump->IndexOf(name);
        if (index < 0)
            continue;
        const Variant v = dump->get_Value(index);
        if (!v.IsInterface())
            entries << storedEntry(dump->get_Name(index), v);
    }
    return entries.join(u'\t');
}

void Dump_FromStr(IDump* dump, const QString& text)
{
    // Everything is read first and stored only when the whole text is good.
    std::vector<std::pair<QString, Variant>> values;
    for (const QString& part : text.split(u'\t', Qt::SkipEmptyParts)) {
        const qsizetype colon = part.indexOf(u':');
        const qsizetype equals = colon < 0 ? -1 : part.indexOf(u'=', colon + 1);
        if (colon < 0 || equals < 0)
            storedFormError(part, QStringLiteral("the entry is incomplete"));
        const QString name = part.left(colon).trimmed();
        const QString code = part.mid(colon + 1, equals - colon - 1).trimmed();
        const QString valueText = part.mid(equals + 1).trimmed();
        bool ok = false;
        const uint type = code.toUInt(&ok);
        if (!ok)
            continue;  // not a type code: the entry is skipped
        if (!isStoredType(type))
            storedFormError(part, QStringLiteral("unknown type code"));
        values.emplace_back(name, storedValue(part, TVarType(type), valueText));
    }
    for (const auto& [name, value] : values)
        dump->set_ByName(name, value);
}

// ---- TfxDumpPr

Variant TfxDumpPr::GetValues(IDump* dump)
{
    const int n = dump->get_Count();
    if (n == 0)
        return Variant();
    if (n == 1)
        return dump->get_Value(0);
    Variant r = VarArrayCreate(0, n - 1);
    for (int i = 0; i < n; ++i)
        r[i] = dump->get_Value(i);
    return r;
}

void TfxDumpPr::SetValues(IDump* dump, const QString& names, const Variant& values)
{
    const QStringList list = splitNames(names);
    for (int k = 0; k < list.size(); ++k)
        dump->set_ByName(list[k], values.IsArray() ? values.At(k) : values);
}
