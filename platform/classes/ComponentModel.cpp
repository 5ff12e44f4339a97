#include "ComponentModel.h"

#include "Format.h"

#include <QHash>
#include <QMetaEnum>
#include <QMutex>
#include <QSet>
#include <deque>

EComponentError::~EComponentError() = default;
EPropertyError::~EPropertyError() = default;
EClassNotFound::~EClassNotFound() = default;
EReadError::~EReadError() = default;

TComponentHooks::~TComponentHooks() = default;

// ---------------------------------------------------------------------------------------------------------------------
namespace {
const char* const kOwnerProp = "_fx_owner";
const char* const kListName = "_fx_components";

// The owner's list of its components, kept as a hidden child. Destroying it (with the owner) frees the components
// that are still alive, the last one first.
class ComponentList : public QObject {
public:
    explicit ComponentList(QObject* owner) : QObject(owner) { setObjectName(QLatin1String(kListName)); }
    ~ComponentList() override
    {
        while (!items.isEmpty()) {
            QPointer<QObject> c = items.takeLast();
            if (c) {
                c->setProperty(kOwnerProp, QVariant());
                FreeComponent(c.data());
            }
        }
    }
    void compact()
    {
        items.removeIf([](const QPointer<QObject>& p) { return p.isNull(); });
    }
    QList<QPointer<QObject>> items;
};

ComponentList* listOf(const QObject* owner, bool create)
{
    if (!owner)
        return nullptr;
    for (QObject* child : owner->children())
        if (child->objectName() == QLatin1String(kListName))
            if (auto* list = dynamic_cast<ComponentList*>(child))
                return list;
    return create ? new ComponentList(const_cast<QObject*>(owner)) : nullptr;
}

// Components being read from a form resource.
QSet<const QObject*>& loadingSet()
{
    static QSet<const QObject*> set;
    return set;
}
}  // namespace

void SetLoading(const QObject* component, bool loading)
{
    if (loading)
        loadingSet().insert(component);
    else
        loadingSet().remove(component);
}

bool IsLoading(const QObject* component)
{
    return loadingSet().contains(component);
}

QObject* Owner(const QObject* component)
{
    if (!component)
        return nullptr;
    return component->property(kOwnerProp).value<QObject*>();
}

void SetOwner(QObject* component, QObject* owner)
{
    QObject* old = Owner(component);
    if (old == owner)
        return;
    if (old)
        if (ComponentList* list = listOf(old, false))
            list->items.removeAll(component);
    if (owner) {
        if (!component->objectName().isEmpty() && FindComponent(owner, component->objectName()))
            throw EComponentError(Format("A component named %s already exists", {component->objectName()}));
        ComponentList* list = listOf(owner, true);
        list->compact();
        list->items.append(component);
        component->setProperty(kOwnerProp, QVariant::fromValue<QObject*>(owner));
    } else {
        component->setProperty(kOwnerProp, QVariant());
    }
}

QList<QObject*> Components(const QObject* owner)
{
    QList<QObject*> result;
    if (ComponentList* list = listOf(owner, false))
        for (const QPointer<QObject>& p : list->items)
            if (p)
                result.append(p.data());
    return result;
}

int ComponentCount(const QObject* owner)
{
    return int(Components(owner).size());
}

int ComponentIndex(const QObject* component)
{
    return int(Components(Owner(component)).indexOf(const_cast<QObject*>(component)));
}

QObject* FindComponent(const QObject* owner, const QString& name)
{
    if (name.isEmpty())
        return nullptr;
    for (QObject* c : Components(owner))
        if (c->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return nullptr;
}

bool IsValidIdent(const QString& name)
{
    if (name.isEmpty() || !(name[0].isLetter() || name[0] == u'_'))
        return false;
    for (QChar ch : name)
        if (!(ch.isLetterOrNumber() || ch == u'_'))
            return false;
    return true;
}

void SetComponentName(QObject* component, const QString& name)
{
    if (component->objectName() == name)
        return;
    if (!name.isEmpty() && !IsValidIdent(name))
        throw EComponentError(Format("\"%s\" is not a valid component name", {name}));
    if (QObject* owner = Owner(component)) {
        QObject* same = FindComponent(owner, name);
        if (same && same != component)
            throw EComponentError(Format("A component named %s already exists", {name}));
    }
    component->setObjectName(name);
}

void InitComponent(QObject* component, QObject* owner)
{
    SetOwner(component, owner);
}

void FreeComponent(QObject* component)
{
    if (!component)
        return;
    if (auto* hooks = dynamic_cast<TComponentHooks*>(component))
        hooks->BeforeDestruction();
    delete component;
}

// ---------------------------------------------------------------------------------------------------------------------
namespace {
struct ClassEntry {
    const QMetaObject* MetaObject;
    TComponentFactory Factory;
    TComponentFactory PlainFactory;
};
QHash<QString, ClassEntry>& classes()
{
    static QHash<QString, ClassEntry> map;
    return map;
}
}  // namespace

void RegisterClass(const QMetaObject* metaObject, TComponentFactory factory, TComponentFactory plainFactory)
{
    if (!plainFactory)
        plainFactory = factory;
    classes().insert(QString::fromLatin1(metaObject->className()).toLower(),
                     {metaObject, std::move(factory), std::move(plainFactory)});
}

QObject* CreateComponentNew(const QString& className, QObject* owner)
{
    auto it = classes().constFind(className.toLower());
    return it == classes().constEnd() ? nullptr : it->PlainFactory(owner);
}

const QMetaObject* FindClass(const QString& className)
{
    auto it = classes().constFind(className.toLower());
    return it == classes().constEnd() ? nullptr : it->MetaObject;
}

QList<const QMetaObject*> RegisteredClasses()
{
    QList<const QMetaObject*> result;
    for (const ClassEntry& e : classes())
        result.append(e.MetaObject);
    return result;
}

const QMetaObject* GetClass(const QString& className)
{
    if (const QMetaObject* mo = FindClass(className))
        return mo;
    throw EClassNotFound(Format("Class %s not found", {className}));
}

QObject* CreateComponent(const QString& className, QObject* owner)
{
    auto it = classes().constFind(className.toLower());
    if (it == classes().constEnd())
        throw EClassNotFound(Format("Class %s not found", {className}));
    return it->Factory(owner);
}

bool InheritsFrom(const QMetaObject* metaObject, const QString& className)
{
    for (const QMetaObject* mo = metaObject; mo; mo = mo->superClass())
        if (QString::fromLatin1(mo->className()).compare(className, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// ---------------------------------------------------------------------------------------------------------------------
namespace {
// A deque keeps the adaptors where they are while more are added: property infos point at them.
std::deque<TPropAdaptor>& adaptorStore()
{
    static std::deque<TPropAdaptor> store;
    return store;
}
QList<const TPropAdaptor*>& adaptors()
{
    static QList<const TPropAdaptor*> list;
    return list;
}

TPropKind kindOf(const QMetaType& type, const QMetaProperty* prop)
{
    if (type == QMetaType::fromType<TColor>())
        return TPropKind::Color;
    if (FindEventTypeInfo(type))
        return TPropKind::Method;
    if (FindSetElementInfo(type) || (prop && prop->isFlagType()))
        return TPropKind::Set;
    if (FindEnumInfo(type) || (prop && prop->isEnumType()))
        return TPropKind::Enum;
    switch (type.id()) {
    case QMetaType::Int: case QMetaType::Short: case QMetaType::UShort: case QMetaType::UInt: case QMetaType::Char:
    case QMetaType::SChar: case QMetaType::UChar: case QMetaType::Long: case QMetaType::ULong:
        return TPropKind::Integer;
    case QMetaType::LongLong: case QMetaType::ULongLong:
        return TPropKind::Int64;
    case QMetaType::Double: case QMetaType::Float:
        return TPropKind::Float;
    case QMetaType::QString:
        return TPropKind::String;
    case QMetaType::Bool:
        return TPropKind::Boolean;
    case QMetaType::QStringList:
        return TPropKind::StringList;
    case QMetaType::QByteArray:
        return TPropKind::Bytes;
    case QMetaType::QVariant:
        return TPropKind::Variant;
    default:
        break;
    }
    if (type.flags() & QMetaType::PointerToQObject)
        return TPropKind::Class;
    return TPropKind::Unknown;
}

// Published: a capitalised name (the system's own names), or one that the class lists in its "fx_published" class info
// (stored names written in lower case, such as "ver_sign").
bool isPublished(const QMetaObject* mo, const char* name)
{
    if (name && name[0] >= 'A' && name[0] <= 'Z')
        return true;
    for (int i = 0; i < mo->classInfoCount(); ++i)
        if (qstrcmp(mo->classInfo(i).name(), "fx_published") == 0 &&
            QByteArray(mo->classInfo(i).value()).split(';').contains(QByteArray(name)))
            return true;
    return false;
}

TPropInfo infoOf(const QMetaProperty& p)
{
    TPropInfo info;
    info.Name = QString::fromLatin1(p.name());
    info.Prop = p;
    info.Type = p.metaType();
    info.Kind = kindOf(info.Type, &p);
    info.Writable = p.isWritable();
    info.Stored = p.isStored();
    return info;
}

TPropInfo infoOf(const TPropAdaptor* a)
{
    TPropInfo info;
    info.Name = a->Name;
    info.Adaptor = a;
    info.Type = a->Type;
    info.Kind = kindOf(a->Type, nullptr);
    info.Writable = bool(a->Set);
    info.Stored = a->Stored;
    return info;
}

// Enumerations declared with Q_ENUM/Q_FLAG are described by their QMetaEnum.
const TEnumInfo* metaEnumInfo(const QMetaEnum& e)
{
    static QHash<QByteArray, TEnumInfo> cache;
    const QByteArray key = QByteArray(e.scope()) + "::" + e.name();
    auto it = cache.find(key);
    if (it == cache.end()) {
        TEnumInfo info{key, {}, {}};
        for (int i = 0; i < e.keyCount(); ++i) {
            info.Names << QString::fromLatin1(e.key(i));
            info.Values << e.value(i);
        }
        it = cache.insert(key, info);
    }
    return &it.value();
}

[[noreturn]] void propError(const QObject* obj, const QString& name, const QString& problem)
{
    const QString who = obj ? (obj->objectName().isEmpty() ? QString::fromLatin1(obj->metaObject()->className())
                                                            : obj->objectName())
                            : QString();
    throw EPropertyError(Format("%s.%s: %s", {who, name, problem}));
}
}  // namespace

const TEnumInfo* TPropInfo::EnumInfo() const
{
    if (Kind == TPropKind::Set) {
        if (const TEnumInfo* e = FindSetElementInfo(Type))
            return e;
        return Prop.isValid() ? metaEnumInfo(Prop.enumerator()) : nullptr;
    }
    if (const TEnumInfo* e = FindEnumInfo(Type))
        return e;
    return Prop.isValid() && Prop.isEnumType() ? metaEnumInfo(Prop.enumerator()) : nullptr;
}

const QMetaObject* TPropInfo::ClassType() const
{
    return Type.metaObject();
}

void RegisterPropAdaptor(TPropAdaptor adaptor)
{
    adaptorStore().push_back(std::move(adaptor));
    adaptors().append(&adaptorStore().back());
}

namespace {
bool adaptorApplies(const TPropAdaptor* a, const QMetaObject* mo)
{
    for (const QMetaObject* m = mo; m; m = m->superClass())
        if (m == a->AppliesTo || qstrcmp(m->className(), a->AppliesTo->className()) == 0)
            return true;
    return false;
}
}  // namespace

QList<TPropInfo> GetPropList(const QObject* obj)
{
    const QMetaObject* mo = obj->metaObject();
    QList<TPropInfo> result;
    QSet<QString> seen;
    auto addAdaptors = [&](bool leading) {
        for (const TPropAdaptor* a : adaptors())
            if (a->Leading == leading && adaptorApplies(a, mo) && !seen.contains(a->Name.toLower())) {
                seen.insert(a->Name.toLower());
                result.append(infoOf(a));
            }
    };
    for (int i = 0; i < mo->propertyCount(); ++i)
        if (isPublished(mo, mo->property(i).name()))
            seen.insert(QString::fromLatin1(mo->property(i).name()).toLower());
    addAdaptors(true);
    // A class may redeclare an ancestor's property (to change whether it is stored): the redeclaration wins.
    QHash<QString, qsizetype> position;
    for (int i = 0; i < mo->propertyCount(); ++i) {
        const QMetaProperty p = mo->property(i);
        if (!isPublished(mo, p.name()))
            continue;
        const QString key = QString::fromLatin1(p.name()).toLower();
        if (position.contains(key)) {
            result[position[key]] = infoOf(p);
        } else {
            position.insert(key, result.size());
            result.append(infoOf(p));
        }
    }
    addAdaptors(false);
    return result;
}

bool FindPropInfo(const QMetaObject* mo, const QString& name, TPropInfo& info)
{
    for (int i = mo->propertyCount() - 1; i >= 0; --i) {
        const QMetaProperty p = mo->property(i);
        if (isPublished(mo, p.name()) && QString::fromLatin1(p.name()).compare(name, Qt::CaseInsensitive) == 0) {
            info = infoOf(p);
            return true;
        }
    }
    for (const TPropAdaptor* a : adaptors())
        if (a->Name.compare(name, Qt::CaseInsensitive) == 0 && adaptorApplies(a, mo)) {
            info = infoOf(a);
            return true;
        }
    return false;
}

bool FindPropInfo(const QObject* obj, const QString& name, TPropInfo& info)
{
    return obj && FindPropInfo(obj->metaObject(), name, info);
}

TPropInfo GetPropInfo(const QObject* obj, const QString& name)
{
    TPropInfo info;
    if (!FindPropInfo(obj, name, info))
        throw EPropertyError(Format("Property %s does not exist in %s",
                                    {name, QString::fromLatin1(obj->metaObject()->className())}));
    return info;
}

bool IsPublishedProp(const QObject* obj, const QString& name)
{
    TPropInfo info;
    return FindPropInfo(obj, name, info);
}

QVariant GetPropValue(const QObject* obj, const TPropInfo& info)
{
    if (info.Adaptor)
        return info.Adaptor->Get(obj);
    return info.Prop.read(obj);
}

QVariant GetPropValue(const QObject* obj, const QString& name)
{
    return GetPropValue(obj, GetPropInfo(obj, name));
}

quint32 SetBitsOf(const QVariant& value)
{
    if (FindSetElementInfo(value.metaType()))
        return static_cast<const TSetBase*>(value.constData())->Bits;
    return value.toUInt();
}

QVariant MakeSetVariant(const QMetaType& type, quint32 bits)
{
    if (FindSetElementInfo(type)) {
        TSetBase s;
        s.Bits = bits;
        return QVariant(type, &s);
    }
    QVariant v(bits);
    v.convert(type);
    return v;
}

QVariant MakeEnumVariant(const QMetaType& type, int value)
{
    if (type.sizeOf() == sizeof(int) && (type.flags() & QMetaType::IsEnumeration))
        return QVariant(type, &value);
    QVariant v(value);
    v.convert(type);
    return v;
}

QVariant MakeMethodVariant(const QMetaType& type, const TMethod& method)
{
    QVariant v{type};
    *static_cast<TMethod*>(v.data()) = method;
    return v;
}

TMethod MethodOf(const QVariant& value)
{
    if (FindEventTypeInfo(value.metaType()))
        return *static_cast<const TMethod*>(value.constData());
    return {};
}

int EnumValueOf(const TPropInfo& info, const QString& ident)
{
    const TEnumInfo* e = info.EnumInfo();
    int value = 0;
    if (e && e->ValueOf(ident, value))
        return value;
    throw EPropertyError(Format("Invalid property value %s", {ident}));
}

QString SetToString(const TPropInfo& info, quint32 bits, bool brackets)
{
    const TEnumInfo* e = info.EnumInfo();
    QStringList names;
    const bool qtFlags = !FindSetElementInfo(info.Type);
    if (e)
        for (int i = 0; i < e->Names.size(); ++i) {
            const quint32 bit = qtFlags ? quint32(e->Values[i]) : (quint32(1) << e->Values[i]);
            if (bit && (bits & bit) == bit)
                names << e->Names[i];
        }
    const QString text = names.join(QStringLiteral(", "));
    return brackets ? u'[' + text + u']' : text;
}

quint32 StringToSet(const TPropInfo& info, const QString& text)
{
    QString t = text.trimmed();
    if (t.startsWith(u'[') && t.endsWith(u']'))
        t = t.mid(1, t.size() - 2);
    const TEnumInfo* e = info.EnumInfo();
    const bool qtFlags = !FindSetElementInfo(info.Type);
    quint32 bits = 0;
    for (const QString& part : t.split(u',', Qt::SkipEmptyParts)) {
        int value = 0;
        if (!e || !e->ValueOf(part.trimmed(), value))
            throw EPropertyError(Format("Invalid property value %s", {part.trimmed()}));
        bits |= qtFlags ? quint32(value) : (quint32(1) << value);
    }
    return bits;
}

namespace {
bool toInteger(const QVariant& value, qint64& out)
{
    switch (value.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Long: case QMetaType::ULong:
        out = value.toLongLong();
        return true;
    case QMetaType::QString: {
        bool ok = false;
        QString s = value.toString().trimmed();
        out = s.startsWith(u'$') ? s.mid(1).toLongLong(&ok, 16) : s.toLongLong(&ok);
        return ok;
    }
    default:
        return false;
    }
}

// The value converted to what the property holds; an exception describes the problem.
QVariant convertFor(const TPropInfo& info, const QVariant& value)
{
    auto wrongType = [&]() -> QVariant {
        throw EPropertyError(Format("Invalid property value %s (%s expected)",
                                    {value.toString().isEmpty() ? QString::fromLatin1(value.typeName())
                                                                : value.toString(),
                                     QString::fromLatin1(info.Type.name())}));
    };
    if (value.metaType() == info.Type && info.Kind != TPropKind::Unknown)
        return value;
    switch (info.Kind) {
    case TPropKind::Integer:
    case TPropKind::Int64: {
        qint64 n = 0;
        if (!toInteger(value, n))
            return wrongType();
        QVariant v(n);
        v.convert(info.Type);
        return v;
    }
    case TPropKind::Float: {
        if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
            return QVariant(value.toDouble());
        qint64 n = 0;
        if (toInteger(value, n))
            return QVariant(double(n));
        bool ok = false;
        const double d = value.toString().toDouble(&ok);
        return ok ? QVariant(d) : wrongType();
    }
    case TPropKind::String:
        if (value.typeId() == QMetaType::QString)
            return value;
        if (value.canConvert<QString>() && value.typeId() != QMetaType::QStringList)
            return QVariant(value.toString());
        return wrongType();
    case TPropKind::Boolean:
        if (value.typeId() == QMetaType::Bool)
            return value;
        if (value.typeId() == QMetaType::QString) {
            if (value.toString().compare(u"True", Qt::CaseInsensitive) == 0)
                return QVariant(true);
            if (value.toString().compare(u"False", Qt::CaseInsensitive) == 0)
                return QVariant(false);
        }
        return wrongType();
    case TPropKind::Enum:
    case TPropKind::Color: {
        qint64 n = 0;
        if (value.typeId() == QMetaType::QString && !value.toString().startsWith(u'$') &&
            !value.toString().front().isDigit() && !value.toString().startsWith(u'-'))
            return MakeEnumVariant(info.Type, EnumValueOf(info, value.toString()));
        if (!toInteger(value, n))
            return wrongType();
        if (info.Kind == TPropKind::Enum) {
            const TEnumInfo* e = info.EnumInfo();
            if (e && !e->Values.contains(int(n)))
                throw EPropertyError(Format("Invalid property value %d", {n}));
        }
        return MakeEnumVariant(info.Type, int(n));
    }
    case TPropKind::Set:
        if (value.typeId() == QMetaType::QString)
            return MakeSetVariant(info.Type, StringToSet(info, value.toString()));
        if (value.typeId() == QMetaType::QStringList)
            return MakeSetVariant(info.Type, StringToSet(info, value.toStringList().join(u',')));
        return wrongType();
    case TPropKind::StringList:
        if (value.typeId() == QMetaType::QStringList)
            return value;
        if (value.typeId() == QMetaType::QString)
            return QVariant(value.toString().split(u'\n'));
        return wrongType();
    case TPropKind::Bytes:
        if (value.typeId() == QMetaType::QByteArray)
            return value;
        return wrongType();
    case TPropKind::Class: {
        if (!value.isValid() || value.isNull())
            return QVariant(info.Type, nullptr);
        if (!(value.metaType().flags() & QMetaType::PointerToQObject))
            return wrongType();
        QObject* o = value.value<QObject*>();
        if (o && info.ClassType() && !o->metaObject()->inherits(info.ClassType()))
            throw EPropertyError(Format("Invalid property value %s (%s expected)",
                                        {QString::fromLatin1(o->metaObject()->className()),
                                         QString::fromLatin1(info.ClassType()->className())}));
        return QVariant(info.Type, &o);
    }
    case TPropKind::Method:
        if (FindEventTypeInfo(value.metaType()))
            return MakeMethodVariant(info.Type, MethodOf(value));
        return wrongType();
    case TPropKind::Variant:
        return QVariant::fromValue(value);
    case TPropKind::Unknown: {
        QVariant v = value;
        if (v.convert(info.Type))
            return v;
        return wrongType();
    }
    }
    return value;
}
}  // namespace

void SetPropValue(QObject* obj, const TPropInfo& info, const QVariant& value)
{
    if (!info.Writable)
        propError(obj, info.Name, QStringLiteral("the property is read-only"));
    QVariant v;
    try {
        v = convertFor(info, value);
    } catch (const EPropertyError& e) {
        propError(obj, info.Name, e.Message());
    }
    if (info.Adaptor)
        info.Adaptor->Set(obj, v);
    else if (!info.Prop.write(obj, v))
        propError(obj, info.Name, Format("Invalid property value (%s)", {QString::fromLatin1(v.typeName())}));
}

void SetPropValue(QObject* obj, const QString& name, const QVariant& value)
{
    SetPropValue(obj, GetPropInfo(obj, name), value);
}

int GetOrdProp(const QObject* obj, const QString& name)
{
    const TPropInfo info = GetPropInfo(obj, name);
    const QVariant v = GetPropValue(obj, info);
    if (info.Kind == TPropKind::Set)
        return int(SetBitsOf(v));
    if (info.Kind == TPropKind::Enum || info.Kind == TPropKind::Color)
        return *static_cast<const int*>(v.constData());
    return v.toInt();
}

void SetOrdProp(QObject* obj, const QString& name, int value)
{
    const TPropInfo info = GetPropInfo(obj, name);
    if (info.Kind == TPropKind::Set)
        SetPropValue(obj, info, MakeSetVariant(info.Type, quint32(value)));
    else if (info.Kind == TPropKind::Boolean)
        SetPropValue(obj, info, QVariant(value != 0));
    else
        SetPropValue(obj, info, QVariant(value));
}

QString GetStrProp(const QObject* obj, const QString& name)
{
    return GetPropValue(obj, name).toString();
}

void SetStrProp(QObject* obj, const QString& name, const QString& value)
{
    SetPropValue(obj, name, QVariant(value));
}

QString GetEnumProp(const QObject* obj, const QString& name)
{
    const TPropInfo info = GetPropInfo(obj, name);
    const QVariant v = GetPropValue(obj, info);
    if (info.Kind == TPropKind::Boolean)
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    const TEnumInfo* e = info.EnumInfo();
    const int n = (info.Type.flags() & QMetaType::IsEnumeration) ? *static_cast<const int*>(v.constData()) : v.toInt();
    return e ? e->NameOf(n) : QString::number(n);
}

void SetEnumProp(QObject* obj, const QString& name, const QString& ident)
{
    SetPropValue(obj, name, QVariant(ident));
}

QString GetSetProp(const QObject* obj, const QString& name, bool brackets)
{
    const TPropInfo info = GetPropInfo(obj, name);
    return SetToString(info, SetBitsOf(GetPropValue(obj, info)), brackets);
}

void SetSetProp(QObject* obj, const QString& name, const QString& idents)
{
    SetPropValue(obj, name, QVariant(idents));
}

QObject* GetObjectProp(const QObject* obj, const QString& name)
{
    const TPropInfo info = GetPropInfo(obj, name);
    if (info.Kind != TPropKind::Class)
        return nullptr;
    return GetPropValue(obj, info).value<QObject*>();
}

void SetObjectProp(QObject* obj, const QString& name, QObject* value)
{
    SetPropValue(obj, name, QVariant::fromValue(value));
}

TMethod GetMethodProp(const QObject* obj, const QString& name)
{
    return MethodOf(GetPropValue(obj, name));
}

void SetMethodProp(QObject* obj, const QString& name, const TMethod& method)
{
    const TPropInfo info = GetPropInfo(obj, name);
    if (info.Kind != TPropKind::Method)
        propError(obj, name, QStringLiteral("not an event property"));
    SetPropValue(obj, info, MakeMethodVariant(info.Type, method));
}

bool BindEventProp(QObject* obj, const QString& eventName, QObject* target, const QString& methodName)
{
    TPropInfo info;
    if (!target || !FindPropInfo(obj, eventName, info) || info.Kind != TPropKind::Method)
        return false;
    TMethod m;
    if (!m.Bind(target, methodName, FindEventTypeInfo(info.Type)->ParamTypes))
        return false;
    SetPropValue(obj, info, MakeMethodVariant(info.Type, m));
    return true;
}

// ---------------------------------------------------------------------------------------------------------------------
TCollectionItem::TCollectionItem(TCollection* collection) : QObject(collection), collection_(collection) {}

TCollectionItem::~TCollectionItem()
{
    if (collection_) {
        collection_->items_.removeAll(this);
        collection_->Changed();
    }
}

int TCollectionItem::Index() const
{
    return collection_ ? int(collection_->items_.indexOf(const_cast<TCollectionItem*>(this))) : -1;
}

void TCollectionItem::SetIndex(int index)
{
    const int current = Index();
    if (current < 0 || index == current)
        return;
    index = qBound(0, index, collection_->Count() - 1);
    collection_->items_.move(current, index);
    collection_->Changed();
}

TCollection::TCollection(QObject* owner, TItemFactory itemFactory)
    : QObject(owner), owner_(owner), itemFactory_(std::move(itemFactory))
{
}

TCollection::~TCollection()
{
    ++updateCount_;
    while (!items_.isEmpty()) {
        TCollectionItem* item = items_.takeLast();
        item->collection_ = nullptr;
        delete item;
    }
}

TCollectionItem* TCollection::Items(int index) const
{
    if (index < 0 || index >= items_.size())
        ListIndexError(index);
    return items_[index];
}

TCollectionItem* TCollection::CreateItem()
{
    return itemFactory_ ? itemFactory_(this) : new TCollectionItem(this);
}

TCollectionItem* TCollection::Add()
{
    return Insert(Count());
}

TCollectionItem* TCollection::Insert(int index)
{
    ++updateCount_;
    TCollectionItem* item = nullptr;
    try {
        item = CreateItem();
        items_.insert(qBound(0, index, int(items_.size())), item);
    } catch (...) {
        --updateCount_;
        throw;
    }
    --updateCount_;
    Changed();
    return item;
}

void TCollection::Delete(int index)
{
    delete Items(index);
}

void TCollection::Clear()
{
    if (items_.isEmpty())
        return;
    BeginUpdate();
    while (!items_.isEmpty())
        delete items_.last();
    EndUpdate();
}

void TCollection::BeginUpdate()
{
    ++updateCount_;
}

void TCollection::EndUpdate()
{
    if (--updateCount_ == 0)
        Changed();
}

void TCollection::Changed()
{
    if (updateCount_ == 0)
        Update(nullptr);
}
