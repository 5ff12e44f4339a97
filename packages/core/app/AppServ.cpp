#include "AppServ.h"

#include "CodePages.h"
#include "Components.h"
#include "Controls.h"
#include "Menus.h"
#include "ActnList.h"
#include "Exceptions.h"
#include "FxModules.h"
#include "Forms.h"
#include "XIntf.h"
#include "fxActions.h"
#include "fxAppDlgs.h"
#include "fxDraw.h"
#include "fxMenus.h"
#include "Messages.h"
#include "LcLib.h"
#include "SysServ.h"
#include "ViewIntf.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDevice>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QMutex>
#include <QPointer>
#include <QMetaProperty>
#include <QMimeData>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThread>
#include <QVersionNumber>
#include <QWhatsThis>
#include <QWidget>
#include <dlfcn.h>
#include <unistd.h>

#include <map>
#include <memory>

namespace {

// ---- parameter text

// Numbers with "." and dates month first with "/", as the text has always been written.
const TFormatSettings& paramSettings()
{
    static const TFormatSettings settings = [] {
        TFormatSettings s = InvariantFormatSettings();
        s.DecimalSeparator = u'.';
        s.ThousandSeparator = QChar();
        s.DateSeparator = u'/';
        s.TimeSeparator = u':';
        s.ShortDateFormat = QStringLiteral("mm/dd/yyyy");
        s.LongTimeFormat = QStringLiteral("hh:nn:ss");
        return s;
    }();
    return settings;
}

bool isStringType(TVarType t)
{
    return t == varString || t == varUString || t == varOleStr;
}

QString paramValueText(const Variant& value)
{
    const TVarType t = value.VarType();
    if (value.IsEmptyOrNull())
        return QString();
    if (value.IsArray())
        throw EConvertError(QStringLiteral("Text_AddParam: an array cannot be written as parameter text"));
    switch (t) {
    case varSingle:
    case varDouble:
        return FloatToStr(value.ToDouble(), paramSettings());
    case varCurrency:
        return CurrToStr(value.ToCurrency(), paramSettings());
    case varDate: {
        const TDateTime dt = value.ToDateTime();
        int y, m, d, h, n, s, ms;
        DecodeDate(dt, y, m, d);
        DecodeTime(dt, h, n, s, ms);
        QString text = QString::asprintf("%02d/%02d/%04d", m, d, y);
        if (h || n || s || ms)
            text += QString::asprintf(" %02d:%02d:%02d", h, n, s);
        return text;
    }
    default:
        return value.ToString();
    }
}

// The type code as the text has always carried it: every kind of string is 256.
int paramTypeCode(const Variant& value)
{
    return isStringType(value.VarType()) ? int(varString) : int(value.VarType());
}

bool convertParam(const QString& text, int code, Variant& value)
{
    const TFormatSettings& s = paramSettings();
    try {
        switch (code) {
        case varEmpty:
            value = Variant();
            return true;
        case varNull:
            value = Variant(Null);
            return true;
        case varSmallint: case varInteger: case varShortInt: case varByte: case varWord: case varLongWord:
        case varInt64: case varUInt64: {
            qint64 v = 0;
            if (!TryStrToInt64(text, v))
                return false;
            value = Variant::OfType(TVarType(code), Variant(v));
            return true;
        }
        case varSingle:
        case varDouble: {
            double v = 0;
            if (!TryStrToFloat(text, v, s))
                return false;
            value = Variant::OfType(TVarType(code), Variant(v));
            return true;
        }
        case varCurrency: {
            Currency v;
            if (!TryStrToCurr(text, v, s))
                return false;
            value = Variant(v);
            return true;
        }
        case varDate: {
            TDateTime v;
            if (!TryStrToDateTime(text, v, s))
                return false;
            value = Variant(v);
            return true;
        }
        case varBoolean:
            value = Variant(Variant(text).ToBool());
            return true;
        case varOleStr: case varString: case varUString:
            value = Variant(text);
            return true;
        default:
            return false;
        }
    } catch (const Exception&) {
        return false;
    }
}

QStringList splitLines(const QString& text)
{
    TStringList lines;
    lines.SetTextStr(text);
    return lines.ToStringList();
}

// ---- sections

bool isHead(const QString& line, QChar openChar, QChar closeChar, QString& name)
{
    const QString t = line.trimmed();
    if (t.isEmpty())
        return false;
    qsizetype from = 0;
    qsizetype to = t.size();
    if (!openChar.isNull()) {
        if (t[0] != openChar)
            return false;
        from = 1;
    }
    if (!closeChar.isNull()) {
        if (to - from < 1 || t[to - 1] != closeChar)
            return false;
        --to;
    }
    name = t.mid(from, to - from).trimmed();
    return true;
}

bool getSection(const TStrings& strings, const QString& name, QChar openChar, QChar closeChar, QString& text)
{
    text.clear();
    bool found = false;
    for (int i = 0; i < strings.Count(); ++i) {
        const QString line = strings[i];
        QString head;
        if (isHead(line, openChar, closeChar, head)) {
            if (found)
                break;
            found = head.compare(name, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (found)
            text += line + QStringLiteral("\r\n");
    }
    return found;
}

}  // namespace

void Text_AddParam(QString& text, const QString& name, const Variant& value, bool skipEmpty, bool withType)
{
    if (skipEmpty && value.IsEmptyOrNull())
        return;
    if (name.contains(u'\r') || name.contains(u'\n'))
        throw EConvertError(Format(QStringLiteral("Text_AddParam: the name \"%s\" holds a line break"), {name}));
    const QString valueText = paramValueText(value);
    if (valueText.contains(u'\t'))
        throw EConvertError(Format(QStringLiteral("Text_AddParam: the value of \"%s\" holds a TAB character"), {name}));
    for (const QString& line : splitLines(valueText))
        if (line.startsWith(u'#'))
            throw EConvertError(
                Format(QStringLiteral("Text_AddParam: the value of \"%s\" holds a line beginning with \"#\""), {name}));
    if (!text.isEmpty())
        text += u'\r';
    text += u'#' + name + u'\r' + valueText;
    if (withType)
        text += u'\t' + QString::number(paramTypeCode(value));
}

QString Dump_AsText(IDump* dump, bool skipEmpty, bool withType)
{
    QString text;
    const int n = dump ? dump->get_Count() : 0;
    for (int i = 0; i < n; ++i) {
        const Variant value = dump->get_Value(i);
        if (value.IsInterface())
            continue;  // an object has no text form
        Text_AddParam(text, dump->get_Name(i), value, skipEmpty, withType);
    }
    return text;
}

IPtr<IDump> Text_AsDump(const QString& text)
{
    struct Entry {
        QString name;
        QString value;
        bool hasValue = false;
    };
    std::vector<Entry> entries;
    const QStringList lines = splitLines(text);
    for (int i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (line.isEmpty())
            continue;
        if (line.startsWith(u'#')) {
            entries.push_back({line.mid(1), QString(), false});
            continue;
        }
        if (entries.empty())
            throw EConvertError(
                Format(QStringLiteral("Text_AsDump: line %d holds a value before the first \"#\" line: \"%s\""),
                       {i + 1, line}));
        Entry& e = entries.back();
        if (e.hasValue)
            e.value += u'\r';
        e.value += line;
        e.hasValue = true;
    }

    IPtr<IDump> dump = GetDumpIntf();
    for (const Entry& e : entries) {
        QString valueText = e.value;
        int code = varString;
        const qsizetype tab = valueText.indexOf(u'\t');
        if (tab >= 0) {
            const QString codeText = valueText.mid(tab + 1).trimmed();
            if (!TryStrToInt(codeText, code))
                throw EConvertError(Format(QStringLiteral("Text_AsDump: the type code of \"%s\" is not a number: \"%s\""),
                                           {e.name, codeText}));
            valueText = valueText.left(tab);
        }
        valueText = valueText.trimmed();
        Variant value;
        if (!convertParam(valueText, code, value))
            value = Variant();
        dump->set_ByName(e.name, value);
    }
    return dump;
}

bool Text_Get(const TStrings& strings, const QString& name, QString& value)
{
    return getSection(strings, name, u'#', QChar(), value);
}

QString Text_Get(const TStrings& strings, const QString& name)
{
    QString value;
    Text_Get(strings, name, value);
    return value;
}

QString Text_Get(const QString& text, const QString& name)
{
    TStringList lines;
    lines.SetTextStr(text);
    return Text_Get(lines, name);
}

bool Strings_GetSection(const TStrings& strings, const QString& name, QString& text)
{
    return getSection(strings, name, u'[', u']', text);
}

QString Strings_GetSection(const TStrings& strings, const QString& name, QChar openChar, QChar closeChar)
{
    QString text;
    getSection(strings, name, openChar, closeChar, text);
    return text;
}

void Strings_ReadSectionValues(const TStrings& strings, const QString& name, TStrings* target)
{
    target->Clear();
    QString text;
    if (!Strings_GetSection(strings, name, text))
        return;
    target->SetTextStr(text);
    for (int i = target->Count() - 1; i >= 0; --i)
        if (target->Names(i).isEmpty())
            target->Delete(i);
}

bool Strings_GetSection_List(const TStrings& strings, TStrings* target, QChar openChar, QChar closeChar,
                             bool afterBlankOnly)
{
    target->Clear();
    bool headAllowed = true;  // at the start of the text or after a blank line
    for (int i = 0; i < strings.Count(); ++i) {
        const QString line = strings[i];
        if (line.trimmed().isEmpty()) {
            headAllowed = true;
            continue;
        }
        const bool allowed = !afterBlankOnly || headAllowed;
        headAllowed = false;
        if (!allowed || line.isEmpty() || (!openChar.isNull() && line[0] != openChar))
            continue;
        const qsizetype from = openChar.isNull() ? 0 : 1;
        qsizetype to = line.size();
        if (!closeChar.isNull()) {
            to = line.indexOf(closeChar, from);
            if (to < 0)
                continue;
        }
        const QString name = line.mid(from, to - from).trimmed();
        if (!name.isEmpty())
            target->Add(name);
    }
    return target->Count() > 0;
}

bool Strings_Locate(const TStrings& strings, const QString& text, bool ignoreCase, int& index)
{
    const Qt::CaseSensitivity cs = ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
    index = strings.Count();
    for (qsizetype len = text.size(); len >= 1; --len) {
        const QStringView part = QStringView(text).left(len);
        for (int i = 0; i < strings.Count(); ++i) {
            if (strings[i].startsWith(part, cs)) {
                index = i;
                return strings[i].size() == len;
            }
        }
    }
    return false;
}

// ---- registry values and window positions

IPtr<IRegistry> GetRegistryIntf(HKEY rootKey)
{
    IPtr<IRegistry> reg;
    GetRegIntf(rootKey, reg);
    return reg;
}

namespace {

QStringList splitNames(const QString& names)
{
    QStringList list;
    for (const QString& part : names.split(u';'))
        list << part.trimmed();
    return list;
}

Variant readRegValue(TRegistry& reg, const QString& name)
{
    try {
        switch (reg.GetDataType(name)) {
        case TRegDataType::rdString:
        case TRegDataType::rdExpandString:
            return Variant(reg.ReadString(name));
        case TRegDataType::rdInteger:
        case TRegDataType::rdBoolean:  // the store keeps Booleans apart; they are integers to the caller
            return Variant(int(reg.ReadInteger(name)));
        case TRegDataType::rdBinary:
            if (reg.GetDataSize(name) == 8)
                return Variant(reg.ReadFloat(name));
            return Variant();
        default:
            return Variant();
        }
    } catch (const ERegistryException&) {
        return Variant();
    }
}

void writeRegValue(TRegistry& reg, const QString& name, const Variant& value)
{
    switch (value.VarType()) {
    case varSmallint: case varInteger: case varShortInt: case varByte: case varWord: case varLongWord:
    case varInt64: case varUInt64:
        reg.WriteInteger(name, int32_t(value.ToInt64()));
        break;
    case varSingle:
    case varDouble:
        reg.WriteFloat(name, value.ToDouble());
        break;
    case varCurrency:
        reg.WriteCurrency(name, value.ToCurrency());
        break;
    case varDate:
        reg.WriteDateTime(name, value.ToDateTime());
        break;
    case varString: case varUString: case varOleStr:
        reg.WriteString(name, value.ToString());
        break;
    default:
        break;  // other kinds have no registry form
    }
}

}  // namespace

Variant GetRegValues(HKEY rootKey, const QString& key, const QString& names)
{
    const QStringList list = splitNames(names);
    TRegistry reg(rootKey);
    bool opened = false;
    try {
        opened = reg.OpenKeyReadOnly(key);
    } catch (const ERegistryException&) {
    }
    auto valueOf = [&](const QString& name) { return opened ? readRegValue(reg, name) : Variant(); };
    if (list.size() == 1)
        return valueOf(list[0]);
    Variant result = VarArrayCreate(0, int(list.size()) - 1);
    for (int i = 0; i < list.size(); ++i)
        result[i] = valueOf(list[i]);
    return result;
}

void SetRegValues(HKEY rootKey, const QString& key, const QString& names, const Variant& value, uint32_t access)
{
    const QStringList list = splitNames(names);
    TRegistry reg(rootKey);
    if (access & KEY_SET_VALUE) {
        if (!reg.OpenKey(key, true))
            return;
    } else if (!reg.OpenKeyReadOnly(key)) {
        return;
    }
    if (list.size() == 1 && !value.IsArray()) {
        writeRegValue(reg, list[0], value);
        return;
    }
    for (int i = 0; i < list.size(); ++i) {
        const int at = value.IsArray() ? value.ArrayLowBound() + i : -1;
        if (value.IsArray() && at > value.ArrayHighBound())
            break;
        writeRegValue(reg, list[i], value.IsArray() ? value.At(at) : value);
    }
}

namespace {

// The value of an enumeration property by its identifier ("BorderStyle" = "bsDialog"); false when the form's class
// has no such property or identifier.
bool hasEnumProp(const QObject* obj, const char* name, const char* key)
{
    const QMetaObject* meta = obj->metaObject();
    const int index = meta->indexOfProperty(name);
    if (index < 0 || !meta->property(index).isEnumType())
        return false;
    bool ok = false;
    const int value = meta->property(index).enumerator().keyToValue(key, &ok);
    return ok && meta->property(index).read(obj).toInt() == value;
}

bool isDialogWindow(const QWidget* form)
{
    return hasEnumProp(form, "BorderStyle", "bsDialog") || form->windowType() == Qt::Dialog ||
           form->windowType() == Qt::Sheet;
}

// A form class with a placement mode keeps the bounds it is given from now on.
void keepDesignedPosition(QWidget* form)
{
    const QMetaObject* meta = form->metaObject();
    const int index = meta->indexOfProperty("Position");
    if (index < 0 || !meta->property(index).isEnumType())
        return;
    bool ok = false;
    const int value = meta->property(index).enumerator().keyToValue("poDesigned", &ok);
    if (ok)
        meta->property(index).write(form, value);
}

}  // namespace

bool RegLoadFormPosition(IRegistry* reg, const QString& name, QWidget* form)
{
    const QStringList parts = reg->ReadString(name, QString()).split(u',');
    if (parts.size() < 5)
        return false;
    int v[5];
    for (int i = 0; i < 5; ++i)
        if (!TryStrToInt(parts[i], v[i]))
            return false;
    keepDesignedPosition(form);
    if (isDialogWindow(form)) {
        form->move(v[0], v[1]);
        return true;
    }
    form->setGeometry(v[0], v[1], v[2] - v[0], v[3] - v[1]);
    Qt::WindowStates state = form->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
    if (v[4] == 1)
        state |= Qt::WindowMinimized;
    else if (v[4] == 2)
        state |= Qt::WindowMaximized;
    form->setWindowState(state);
    return true;
}

bool RegSaveFormPosition(IRegistry* reg, const QString& name, QWidget* form)
{
    if (form->parentWidget())
        return false;
    const QRect r = form->normalGeometry();
    if (!r.isValid()) {
        reg->WriteString(name, QString());
        return true;
    }
    const Qt::WindowStates states = form->windowState();
    const int state = states & Qt::WindowMinimized ? 1 : states & Qt::WindowMaximized ? 2 : 0;
    reg->WriteString(name, Format(QStringLiteral("%d,%d,%d,%d,%d"),
                                  {r.left(), r.top(), r.left() + r.width(), r.top() + r.height(), state}));
    return true;
}

// ---- enumerations

QString EnumName(const QMetaEnum& type, int value)
{
    const char* key = type.isValid() ? type.valueToKey(value) : nullptr;
    return key ? QString::fromLatin1(key) : QStringLiteral("Error");
}

// ---- files

namespace {

QString fromAnsi(const QByteArray& bytes)
{
    return CodePage1251().Decode(bytes);
}

QByteArray toAnsi(const QString& text)
{
    return CodePage1251().Encode(text);
}

[[noreturn]] void fileError(const QString& fileName, const QString& why)
{
    throw EOSError(0, Format(QStringLiteral("Cannot write file \"%s\". %s"), {fileName, why}));
}

}  // namespace

QString TfxTextPr::LoadFromFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EOSError(0, Format(QStringLiteral("Cannot open file \"%s\". %s"), {fileName, file.errorString()}));
    return fromAnsi(file.readAll());
}

void TfxTextPr::SaveToFile(const QString& fileName, const QString& text, bool append)
{
    const QByteArray bytes = toAnsi(text);
    if (append && QFile::exists(fileName)) {
        QFile file(fileName);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
            fileError(fileName, file.errorString());
        if (file.write(bytes) != bytes.size() || !file.flush())
            fileError(fileName, file.errorString());
        return;
    }
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        fileError(fileName, file.errorString());
    if (file.write(bytes) != bytes.size() || !file.commit())
        fileError(fileName, file.errorString());
}

QString TfxTextPr::LoadFromStream(QIODevice* stream)
{
    if (!stream->isSequential())
        stream->seek(0);
    return fromAnsi(stream->readAll());
}

void TfxTextPr::SaveToStream(QIODevice* stream, const QString& text, bool append)
{
    const QByteArray bytes = toAnsi(text);
    if (!stream->isSequential())
        stream->seek(append ? stream->size() : 0);
    if (stream->write(bytes) != bytes.size())
        throw EOSError(0, Format(QStringLiteral("Stream write error. %s"), {stream->errorString()}));
    if (!append && !stream->isSequential()) {
        if (auto* file = qobject_cast<QFileDevice*>(stream))
            file->resize(stream->pos());
        else if (auto* buffer = qobject_cast<QBuffer*>(stream))
            buffer->buffer().truncate(stream->pos());
    }
}

// ---- clipboard

void TfxClipboardPr::PutText(const QString& text)
{
    // The clipboard carries Unicode text here, so no locale has to travel with it.
    QGuiApplication::clipboard()->setText(text);
}

void TfxClipboardPr::SetBuffer(const QString& format, const char* buffer, int size)
{
    auto* data = new QMimeData;
    data->setData(format, QByteArray(buffer, size));
    QGuiApplication::clipboard()->setMimeData(data);
}

// ---- published properties

namespace {
bool ofClass(const QObject* obj, const QMetaObject* cls)
{
    return !cls || obj->metaObject()->inherits(cls);
}

// The controls placed on the widget (child windows are forms of their own).
QList<QWidget*> childControls(const QObject* parent)
{
    QList<QWidget*> result;
    if (parent->isWidgetType())
        for (QObject* child : parent->children())
            if (auto* w = qobject_cast<QWidget*>(child); w && !w->isWindow())
                result << w;
    return result;
}

int tagOf(const QObject* obj)
{
    return IsPublishedProp(obj, QStringLiteral("Tag")) ? GetPropValue(obj, QStringLiteral("Tag")).toInt() : 0;
}

[[noreturn]] void compareError()
{
    DIE(QStringLiteral("ComparePropValue: property compare error"));
}

// An ordinal as the component model sees it: a Boolean is 0 or 1 (true is -1 only as a variant).
qint64 ordinalOf(const Variant& value)
{
    if (value.VarType() == varBoolean)
        return value.ToBool() ? 1 : 0;
    return value.ToInt64();
}
}  // namespace

bool Compt_ByName(QObject* owner, const QString& name, QObject*& component)
{
    component = owner ? FindComponent(owner, name) : nullptr;
    return component != nullptr;
}

QObject* Compt_ByPropValue(QWidget* parent, const QMetaObject* cls, const QString& propName, const Variant& value)
{
    if (!parent)
        return nullptr;
    const auto matches = [&](QObject* obj) {
        return ofClass(obj, cls) && IsPublishedProp(obj, propName) && ComparePropValue(obj, propName, value) == 0;
    };
    for (QObject* c : Components(parent))
        if (matches(c))
            return c;
    for (QWidget* child : childControls(parent)) {
        if (matches(child))
            return child;
        if (QObject* found = Compt_ByPropValue(child, cls, propName, value))
            return found;
    }
    return nullptr;
}

void SetPropValueEx(QObject* obj, const QString& propName, const Variant& value)
{
    TPropInfo info;
    if (!obj || !FindPropInfo(obj, propName, info))
        return;
    if (info.Kind == TPropKind::Enum && value.VarType() == varBoolean) {
        SetPropValue(obj, info, MakeEnumVariant(info.Type, value.ToBool() ? 1 : 0));
        return;
    }
    if (info.Kind == TPropKind::Class) {
        // An object comes as an interface of a component; a number never becomes an address, only 0 clears.
        QObject* target = nullptr;
        if (value.IsInterface()) {
            target = dynamic_cast<QObject*>(value.ToInterface().get());
            if (!target && value.ToInterface())
                throw EPropertyError(Format("%s.%s: the value is not a component", {obj->objectName(), info.Name}));
        } else if (!value.IsEmptyOrNull() && !(value.IsOrdinal() && value.ToInt64() == 0)) {
            throw EPropertyError(Format("%s.%s: a number does not name an object", {obj->objectName(), info.Name}));
        }
        SetPropValue(obj, info, QVariant::fromValue(target));
        return;
    }
    SetPropValue(obj, info, value.ToQVariant());
}

void SetPropValueEx(const QList<QObject*>& objects, const QString& propName, const Variant& value)
{
    for (QObject* obj : objects)
        SetPropValueEx(obj, propName, value);
}

void SetCompsPropValue(QObject* root, const QMetaObject* cls, int tagMask, const QString& propName,
                       const Variant& value)
{
    if (!root)
        return;
    const auto passes = [&](QObject* obj) { return ofClass(obj, cls) && (tagMask == 0 || (tagOf(obj) & tagMask)); };
    for (QObject* c : Components(root))
        if (passes(c))
            SetPropValueEx(c, propName, value);
    for (QWidget* child : childControls(root)) {
        if (passes(child))
            SetPropValueEx(child, propName, value);
        SetCompsPropValue(child, cls, tagMask, propName, value);
    }
}

void SetCompsPropValue(QObject* root, const QMetaObject* cls, const QString& propName, const Variant& value)
{
    SetCompsPropValue(root, cls, 0, propName, value);
}

int ComparePropValue(QObject* component, const QString& propName, const Variant& value)
{
    TPropInfo info;
    if (!component || !FindPropInfo(component, propName, info))
        compareError();
    const QVariant current = GetPropValue(component, info);
    switch (info.Kind) {
    case TPropKind::Float:
        return Variant(current.toDouble() - value.ToDouble()).ToInt();
    case TPropKind::Integer:
    case TPropKind::Color:
    case TPropKind::Enum:
    case TPropKind::Set:
        return int(qint64(GetOrdProp(component, info.Name)) - ordinalOf(value));
    case TPropKind::Boolean:
        return int((current.toBool() ? 1 : 0) - ordinalOf(value));
    case TPropKind::String:
        return current.toString().localeAwareCompare(VarToStr(value));
    default:
        compareError();
    }
}

// ---- modules

HMODULE HResInstance = GetHModule(ModuleFileNameOf(FX_HINSTANCE));
TInitActionProc InitActionProc = InitActionByCommand;
TLogoutProc LogoutProc = nullptr;

namespace {

// Modules loaded here, released when the package unloads.
struct LoadedModules {
    std::map<QString, void*> handles;
    ~LoadedModules()
    {
        for (auto& [name, handle] : handles)
            dlclose(handle);
    }
};

LoadedModules& loadedModules()
{
    static LoadedModules modules;
    return modules;
}

}  // namespace

HMODULE GetHModule(const QString& name)
{
    if (name.isEmpty()) {
        static void* self = dlopen(nullptr, RTLD_NOW);
        return self;
    }
    const QString path = TfxModuleLink::ModulePath(name);
    auto& handles = loadedModules().handles;
    const auto it = handles.find(path);
    if (it != handles.end())
        return it->second;
    void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (handle)
        handles.emplace(path, handle);
    return handle;
}

namespace {
struct ModulePictures {
    QMutex lock;
    std::map<HMODULE, QHash<QString, QImage>> byModule;
    std::map<HMODULE, QHash<QString, std::function<QImage()>>> painters;  // not painted yet
};

ModulePictures& modulePictures()
{
    static ModulePictures pictures;
    return pictures;
}
}  // namespace

void RegisterBitmapResource(HMODULE module, const QString& name, const QImage& image)
{
    ModulePictures& pictures = modulePictures();
    QMutexLocker locker(&pictures.lock);
    pictures.byModule[module].insert(name.toUpper(), image);
    pictures.painters[module].remove(name.toUpper());
}

void RegisterBitmapResource(HMODULE module, const QString& name, std::function<QImage()> paint)
{
    ModulePictures& pictures = modulePictures();
    QMutexLocker locker(&pictures.lock);
    pictures.byModule[module].remove(name.toUpper());
    pictures.painters[module].insert(name.toUpper(), std::move(paint));
}

QImage LoadBitmapResource(const QString& name, HMODULE module)
{
    if (!module)
        module = HResInstance;
    ModulePictures& pictures = modulePictures();
    QMutexLocker locker(&pictures.lock);
    const QString key = name.toUpper();
    if (const auto p = pictures.painters.find(module); p != pictures.painters.end())
        if (const std::function<QImage()> paint = p->second.take(key))
            pictures.byModule[module].insert(key, paint());
    const auto it = pictures.byModule.find(module);
    return it == pictures.byModule.end() ? QImage() : it->second.value(key);
}

void DrawImage(TCanvas* canvas, const TRect& rect, TCustomImageList* images, bool centered, int index)
{
    canvas->FillRect(rect);
    if (!images)
        return;
    int x = rect.Left, y = rect.Top;
    if (centered) {
        x += (rect.Width() - images->Width()) / 2;
        y += (rect.Height() - images->Height()) / 2;
    }
    images->Draw(canvas, x, y, index);
}

void DrawImageText(TCanvas* canvas, const TRect& rect, TCustomImageList* images, int index, const QString& text)
{
    canvas->FillRect(rect);
    TRect textRect = rect;
    if (images) {
        images->Draw(canvas, rect.Left + 2, rect.Top + (rect.Height() - images->Height()) / 2, index);
        textRect.Left += 2 + images->Width();
    }
    textRect.Left += 4;
    canvas->DrawText(textRect, text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, true);
}

void SendFormsMessage(int msg, qintptr wParam, qintptr lParam, bool post)
{
    QWidget* active = QApplication::activeWindow();
    if (!qobject_cast<TForm*>(active))
        return;
    QList<QPointer<QWidget>> forms{active};
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != active && qobject_cast<TForm*>(w))
            forms << w;
    // A receiver may close other forms while it handles the message.
    for (const QPointer<QWidget>& f : forms) {
        if (!f)
            continue;
        if (post)
            PostMessage(f, msg, wParam, lParam);
        else
            SendMessage(f, msg, wParam, lParam);
    }
}

uint32_t Delay(uint32_t milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, int(qMax<qint64>(1, deadline.remainingTime())));
        if (!deadline.hasExpired())
            QThread::msleep(qMin<qint64>(5, qMax<qint64>(0, deadline.remainingTime())));
    }
    return uint32_t(timer.elapsed());
}

// ---- start-up checks

namespace {

// One copy of a program per user: the first copy holds a lock file and listens on a local socket named after the
// program, its title and the user; a later copy finds the lock held, asks the first to come forward and gives way.
struct SingleInstance {
    std::unique_ptr<QLockFile> lock;
    std::unique_ptr<QLocalServer> server;
};

SingleInstance& singleInstance()
{
    static SingleInstance instance;
    return instance;
}

// The lock and the socket live in the user's private runtime folder, named after the program and its title.
QString instancePath()
{
    const QString identity = TfxAppInfoPr::ExeName() + u'\n' + QGuiApplication::applicationDisplayName();
    const QByteArray hash = QCryptographicHash::hash(identity.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return QDir(dir).filePath(QStringLiteral("fx-app-%1-%2").arg(getuid()).arg(QString::fromLatin1(hash)));
}

void bringToFront()
{
    QWidget* window = MainForm();
    if (!window)
        window = QApplication::activeWindow();
    if (!window)
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible()) {
                window = w;
                break;
            }
    if (!window)
        return;
    if (window->windowState() & Qt::WindowMinimized)
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace

bool AppLoaded()
{
    SingleInstance& instance = singleInstance();
    if (instance.lock)
        return false;  // this copy is the first one
    const QString key = instancePath();
    auto lock = std::make_unique<QLockFile>(key + QStringLiteral(".lock"));
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        QLocalSocket socket;
        socket.connectToServer(key);
        if (socket.waitForConnected(1000)) {
            socket.write("show\n");
            socket.waitForBytesWritten(1000);
            socket.disconnectFromServer();
        }
        return true;
    }
    QLocalServer::removeServer(key);  // left by a copy that crashed
    auto server = std::make_unique<QLocalServer>();
    server->setSocketOptions(QLocalServer::UserAccessOption);
    QObject::connect(server.get(), &QLocalServer::newConnection, server.get(), [srv = server.get()] {
        while (QLocalSocket* socket = srv->nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            bringToFront();
        }
    });
    server->listen(key);
    instance.lock = std::move(lock);
    instance.server = std::move(server);
    return false;
}

int AppExeVersion()
{
    TFixedFileInfo info;
    if (!TfxAppInfoPr::GetFixedInfo(info))
        DIE(QStringLiteral("Выполняемый файл %s не содержит информации о версии."), {TfxAppInfoPr::ExeName()});
    return int(info.FileVersionMS);
}

void InitAppTitle()
{
    try {
        const QString name = TfxAppInfoPr::GetProductName(true);
        QGuiApplication::setApplicationDisplayName(_(name));
    } catch (const std::exception&) {
    }
}

bool CheckComCtl32()
{
    // The widget library in use must be at least the one the program was built with.
    const QVersionNumber running = QVersionNumber::fromString(QString::fromLatin1(qVersion()));
    const QVersionNumber built(QT_VERSION_MAJOR, QT_VERSION_MINOR);
    if (running >= built)
        return true;
    ShowSystemMessageBox(QGuiApplication::applicationDisplayName(),
                         QStringLiteral("Для работы программы версия COMCTL32.DLL должна быть 4.71 или выше.\r\r"
                                        "Запустите обновление 401COMUPD.EXE или установите Microsoft Internet "
                                        "Explorer версии 4.0 или выше."));
    return false;
}

bool DevEnvRunning()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("TracerPid:"))
            return line.mid(10).trimmed().toInt() != 0;
    return false;
}

// ---- messages and questions ---------------------------------------------------------------------------------------
int MsgBox(const QString& text, int flags)
{
    return TfxDlg::MsgBox(text, flags);
}

int MsgBox(const QString& format, const QList<FormatArg>& args, int flags)
{
    return TfxDlg::MsgBox(format, args, flags);
}

void ErrDlg(const QString& text, TMsgDlgType dlgType, bool doAbort)
{
    static const int icons[] = {MB_ICONWARNING, MB_ICONERROR, MB_ICONINFORMATION, MB_ICONQUESTION, 0};
    MsgBox(text, MB_OK | icons[dlgType]);
    if (doAbort)
        throw EAbort();
}

void ErrDlgFmt(const QString& format, const QList<FormatArg>& args, TMsgDlgType dlgType, bool doAbort)
{
    ErrDlg(Format(format, args), dlgType, doAbort);
}

bool ReqDlg(const QString& text, bool yesNo)
{
    const int code = MsgBox(text, MB_ICONQUESTION | (yesNo ? MB_YESNO : MB_OKCANCEL));
    return code == IDOK || code == IDYES;
}

bool ReqDlgFmt(const QString& format, const QList<FormatArg>& args, bool yesNo)
{
    return ReqDlg(Format(format, args), yesNo);
}

void ShowError(QObject* control, const QString& text)
{
    if (auto* w = qobject_cast<QWidget*>(control)) {
        SetControlVisible(w, true);
        if (w->isVisible() && w->isEnabled() && w->focusPolicy() != Qt::NoFocus)
            w->setFocus(Qt::OtherFocusReason);
    }
    if (!text.isEmpty())
        ErrDlg(text, mtError, true);
    throw EAbort();
}

void ShowErrorFmt(QObject* control, const QString& format, const QList<FormatArg>& args)
{
    ShowError(control, Format(format, args));
}

// ---- input checks -------------------------------------------------------------------------------------------------
void Edit_CheckText(QObject* control, const QString& caption)
{
    if (!control)
        return;
    QString text;
    TPropInfo info;
    if (FindPropInfo(control, QStringLiteral("Text"), info)) {
        text = GetPropValue(control, info).toString();
    } else if (auto* w = qobject_cast<QWidget*>(control)) {
        const QVariant own = w->property("text");
        text = own.isValid() ? own.toString() : w->windowTitle();
    } else {
        ErrDlgFmt(QStringLiteral("Свойство \"Text\" для компонента \"%s\" не определено.\r\r"
                                 "Невозможная ошибка (BUG). Пожалуйста, обратитесь к разработчикам."),
                  {control->objectName()}, mtError, false);
        return;
    }
    if (text.trimmed().isEmpty())
        ShowErrorFmt(control, QStringLiteral("Нет данных в поле \"%s\""), {caption});
}

void Edit_CheckText(QObject* control, QObject* label)
{
    QString caption;
    if (label)
        caption = GetPropValue(label, QStringLiteral("Caption")).toString().remove(u'&');
    else if (control)
        caption = control->objectName();
    Edit_CheckText(control, caption);
}

void Edit_SetEnabled(QObject* control, bool enabled, TColor disabledColor, TColor enabledColor)
{
    SetPropValueEx(control, QStringLiteral("Enabled"), Variant(enabled));
    SetPropValueEx(control, QStringLiteral("Color"), Variant(int(enabled ? enabledColor : disabledColor)));
}

void Edit_SetEnabled(QObject* control, bool enabled, TColor disabledColor)
{
    Edit_SetEnabled(control, enabled, disabledColor, DrawTheme()->EditorColor(false));
}

void Edit_SetEnabled(QObject* control, bool enabled)
{
    Edit_SetEnabled(control, enabled, DrawTheme()->EditorColor(true), DrawTheme()->EditorColor(false));
}

void Edit_SetReadOnly(QObject* control, bool readOnly)
{
    SetPropValueEx(control, QStringLiteral("ReadOnly"), Variant(readOnly));
    SetPropValueEx(control, QStringLiteral("Color"),
                   Variant(int(readOnly ? DrawTheme()->InfoColor() : DrawTheme()->EditorColor(false))));
}

// ---- actions of forms ---------------------------------------------------------------------------------------------
namespace {

// The name without its three-letter prefix; for pictures also cut at the first "_".
QString shortName(const QObject* c, bool forPicture)
{
    QString name = c->objectName().mid(3);
    if (forPicture)
        if (const int u = int(name.indexOf(u'_')); u >= 0)
            name = name.left(u);
    return name;
}

void initActionList(QObject* root, TActionList* list, HMODULE resModule)
{
    IPtr<IfxActionImages> images = ActionImages();
    if (!list->Images())
        list->SetImages(images->GetImages());
    const HMODULE module = resModule ? resModule : HResInstance;
    for (int i = 0; i < list->ActionCount(); ++i)
        if (auto* a = qobject_cast<TAction*>(list->Actions(i)); a && a->ImageIndex() < 0)
            a->SetImageIndex(images->GetImageIndex(QStringLiteral("B16") + shortName(a, true), module));
    for (int i = 0; i < list->ActionCount(); ++i) {
        TContainedAction* a = list->Actions(i);
        if (InitActionProc)
            InitActionProc(a);
        TPropInfo hint;
        if (FindPropInfo(a, QStringLiteral("Hint"), hint) && GetPropValue(a, hint).toString().isEmpty())
            SetPropValue(a, hint, QVariant(a->text()));
    }
    Form_SetActions(root, list);
}

void visitActionLists(QObject* root, QObject* component, HMODULE resModule)
{
    if (auto* list = qobject_cast<TActionList*>(component))
        initActionList(root, list, resModule);
    for (QObject* owned : Components(component))
        visitActionLists(root, owned, resModule);
}

void giveMenuImages(QObject* menu, TCustomImageList* images)
{
    if (!menu || !images)
        return;
    TPropInfo info;
    if (FindPropInfo(menu, QStringLiteral("HotImages"), info) && !GetPropValue(menu, info).value<QObject*>())
        SetObjectProp(menu, QStringLiteral("HotImages"), images);
    if (FindPropInfo(menu, QStringLiteral("Images"), info) && !GetPropValue(menu, info).value<QObject*>())
        SetObjectProp(menu, QStringLiteral("Images"), images);
}

}  // namespace

void Form_InitActions(QObject* root, QObject* component, HMODULE resModule)
{
    visitActionLists(root, component, resModule);
}

void Form_InitActions(QObject* form, HMODULE resModule)
{
    Form_InitActions(form, form, resModule);
}

void Form_SetActions(QObject* root, TActionList* list)
{
    for (QObject* c : Components(root)) {
        TPropInfo info;
        if (!FindPropInfo(c, QStringLiteral("Action"), info) || GetPropValue(c, info).value<QObject*>())
            continue;
        const QString name = shortName(c, false);
        for (int i = 0; i < list->ActionCount(); ++i) {
            TContainedAction* a = list->Actions(i);
            if (a->objectName().size() < 3 || shortName(a, false).compare(name, Qt::CaseInsensitive) != 0)
                continue;
            TPropInfo caption;
            const bool hasCaption = FindPropInfo(c, QStringLiteral("Caption"), caption);
            const QVariant saved = hasCaption ? GetPropValue(c, caption) : QVariant();
            SetObjectProp(c, QStringLiteral("Action"), a);
            if (hasCaption && a->text().isEmpty())
                SetPropValue(c, caption, saved);
            QObject* menu = nullptr;
            if (auto* item = qobject_cast<TMenuItem*>(c))
                menu = item->GetParentMenu();
            else if (auto* w = qobject_cast<QWidget*>(c))
                menu = w->parentWidget();
            giveMenuImages(menu, list->Images());
            break;
        }
    }
}

void Form_HelpContext(QWidget*)
{
    QWhatsThis::enterWhatsThisMode();
}

void InitActionByCommand(TContainedAction* action)
{
    auto* a = qobject_cast<TCustomAction*>(action);
    if (!a || !FGetAppDataIntf || a->objectName().isEmpty() || a->text() == QLatin1String("-"))
        return;
    QString key = a->objectName();
    if (key.startsWith(QLatin1String("act")))
        key = key.mid(3);
    if (const int u = int(key.indexOf(u'_')); u >= 0)
        key = key.left(u);
    IPtr<IXItemIndex> index;
    AppData()->GetCommands(index);
    IPtr<IXItem> entry;
    if (!index || !index->Find(Variant(key), entry) || !entry)
        return;
    if (a->text().isEmpty() || a->text() == a->objectName()) {
        IPtr<IXItem> caption;
        a->setText(_(entry->FindItem(QStringLiteral("caption"), caption) ? VarToStr(caption->get_Value())
                                                                          : QStringLiteral("?")));
    }
    QList<QKeySequence> keys;
    for (int i = 0; i < entry->get_Count(); ++i) {
        IPtr<IXItem> child = entry->get_Items(i);
        if (child->get_Name() != QLatin1String("shortcut"))
            continue;
        const QString text = VarToStr(child->get_Value());
        if (!text.isEmpty())
            if (const TShortCut key = TextToShortCut(text))
                keys.append(QKeySequence(key));
    }
    if (!keys.isEmpty())
        a->setShortcuts(keys);
}

HMODULE InitResLibrary(const QString& fileName)
{
    if (HResInstance != GetHModule(ModuleFileNameOf(FX_HINSTANCE)))
        return HResInstance;
    HMODULE module = GetHModule(fileName);
    if (module)
        HResInstance = module;
    return module;
}

// ---- menus --------------------------------------------------------------------------------------------------------
void CopyMenu(TMenuItem* source, TMenuItem* target, int index, int count, int first, bool separator)
{
    TfxMenuPr::CopyItems(source, target, separator, index, count, first);
}

void Menu_AddActions(TMenuItem* item, const QList<TContainedAction*>& actions, bool separator, int index)
{
    TfxMenuPr::AddActions(item, actions, index, separator);
}

void Menu_AddActionsAfter(TMenuItem* item, TContainedAction* afterAction, const QList<TContainedAction*>& actions,
                          bool separator)
{
    TfxMenuPr::AddActionsAfter(item, afterAction, actions, separator);
}

void Menu_AddActionsByList(TMenuItem* item, TActionList* list, const QString& categories, bool separator, int index)
{
    TfxMenuPr::AddActions(item, list, categories, separator, index);
}

TMenuItem* Menu_FindItemByAction(TMenuItem* item, TContainedAction* action)
{
    return TfxMenuPr::FindItemByAct(item, action);
}
