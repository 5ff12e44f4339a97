#include "XUTech.h"

#include "AppServ.h"
#include "FormResource.h"
#include "RTTIUtils.h"
#include "SysClasses.h"
#include "SysServ.h"
#include "XData.h"

#include <QHash>
#include <QRegularExpression>

namespace {
QHash<const QMetaObject*, QString>& units()
{
    static QHash<const QMetaObject*, QString> map;
    return map;
}

QString attrText(IXItem* item, const QString& name)
{
    return VarToStr(item->get_Attr(name));
}

QString itemText(IXItem* item)
{
    return item->get_IsCDATA() ? item->get_CDATA() : VarToStr(item->get_Value());
}

// The first item of the schema, depth first, with that tag whose "name" is name.
IPtr<IXItem> findDecl(IXItem* schema, const QString& tag, const QString& name)
{
    const int n = schema->get_Count();
    for (int i = 0; i < n; ++i) {
        IPtr<IXItem> c = schema->get_Items(i);
        if (c->get_Name() == tag && attrText(c.get(), QStringLiteral("name")).compare(name, Qt::CaseInsensitive) == 0)
            return c;
        if (IPtr<IXItem> deeper = findDecl(c.get(), tag, name))
            return deeper;
    }
    return {};
}

QString quoted(const QString& text)
{
    QString s = text;
    s.replace(u'\'', QStringLiteral("''"));
    return u'\'' + s + u'\'';
}

void setProp(QObject* root, QObject* instance, QObject* object, const Variant& value, const TPropInfo& info,
             const QString& path)
{
    QString text = VarToStr(value);
    switch (info.Kind) {
    case TPropKind::Enum:
    case TPropKind::Boolean: {
        QString name;
        if (info.Kind == TPropKind::Boolean) {
            if (QStringLiteral("true").endsWith(text, Qt::CaseInsensitive) && !text.isEmpty())
                name = QStringLiteral("True");
            else if (QStringLiteral("false").endsWith(text, Qt::CaseInsensitive) && !text.isEmpty())
                name = QStringLiteral("False");
        } else if (!Prop_GetEnumByEnds(info, text, name)) {
            name.clear();
        }
        if (name.isEmpty())
            return;  // no value ends so: nothing is set
        text = name;
        break;
    }
    case TPropKind::String:
        text = quoted(text);
        break;
    case TPropKind::StringList:
        SetPropValue(object, info, QVariant(text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")))));
        return;
    default:
        break;
    }
    if (text.isEmpty() && (info.Kind == TPropKind::Class || info.Kind == TPropKind::Method))
        text = QStringLiteral("nil");
    const QString resource = QStringLiteral("inherited %1\r\n%2 = %3\r\nend")
                                 .arg(QString::fromLatin1(instance->metaObject()->className()), path, text);
    try {
        ReadCompInst(root, instance, resource);
    } catch (const Exception& e) {
        throw Exception(e.Message() + QStringLiteral("\r\r") + resource);
    }
}

void walk(QObject* root, QObject* instance, QObject* object, const QString& path, IXItem* schema, IXItem* item)
{
    auto sub = [&](const QString& name) { return path.isEmpty() ? name : path + u'.' + name; };
    if (schema) {
        IPtr<IDump> attrs;
        if (item->GetAttrList(attrs) && attrs)
            for (int i = 0; i < attrs->get_Count(); ++i) {
                const QString name = attrs->get_Name(i);
                IPtr<IXItem> decl = findDecl(schema, QStringLiteral("attrib"), name);
                TPropInfo info;
                if (decl && attrText(decl.get(), QStringLiteral("prop")).compare("true", Qt::CaseInsensitive) == 0 &&
                    FindPropInfo(object, name, info))
                    setProp(root, instance, object, attrs->get_Value(i), info, sub(info.Name));
            }
    }
    const int n = item->get_Count();
    for (int i = 0; i < n; ++i) {
        IPtr<IXItem> c = item->get_Items(i);
        TPropInfo info;
        if (c->get_Name() == QLatin1String("property")) {
            const QString name = attrText(c.get(), QStringLiteral("name"));
            if (!FindPropInfo(object, name, info))
                continue;
            if (info.Kind == TPropKind::Class) {
                QObject* subObject = GetObjectProp(object, info.Name);
                if (c->get_Count() == 0)
                    setProp(root, instance, subObject ? subObject : object, Variant(itemText(c.get())), info,
                            sub(info.Name));
                else if (subObject)
                    walk(root, instance, subObject, sub(info.Name), nullptr, c.get());
            } else {
                setProp(root, instance, object, Variant(itemText(c.get())), info, sub(info.Name));
            }
        } else if (schema && FindPropInfo(object, c->get_Name(), info) && info.Kind == TPropKind::Class) {
            QObject* subObject = GetObjectProp(object, info.Name);
            IPtr<IXItem> element = findDecl(schema, QStringLiteral("element"), c->get_Name());
            const QString type = element ? attrText(element.get(), QStringLiteral("type")) : QString();
            if (type.isEmpty())
                setProp(root, instance, subObject ? subObject : object, Variant(itemText(c.get())), info,
                        sub(info.Name));
            else if (subObject)
                walk(root, instance, subObject, sub(info.Name), XUTypeLib()->GetTypeInfo(type).get(), c.get());
        }
    }
}
}  // namespace

void RCDATA::RegisterUnit(const QMetaObject* formClass, const QString& unitName)
{
    units().insert(formClass, unitName);
}

QString RCDATA::UnitName(const QMetaObject* formClass)
{
    return units().value(formClass);
}

bool RCDATA::LoadForm(QObject* owner, const QString& fileName, const QString& formName, IDump* params, bool scale)
{
    QString file = fileName;
    if (file.isEmpty()) {
        const QString unit = UnitName(owner->metaObject());
        if (unit.isEmpty())
            DIE(QStringLiteral("XU: Модуль класса \"%s\" не зарегистрирован"),
                {QString::fromLatin1(owner->metaObject()->className())});
        file = unit + QStringLiteral(".rcdata.xml");
    }
    TXULayout* layout = GetXULayout(owner);
    IPtr<IXLib> lib;
    GetXLibIntf(file, false, lib);
    const QString name = formName.isEmpty() ? QString::fromLatin1(owner->metaObject()->className()) : formName;
    bool result = false;
    const int n = lib ? lib->get_Count() : 0;
    for (int i = 0; i < n; ++i) {
        IPtr<IXItem> root = lib->get_Items(i);
        const int m = root->get_Count();
        for (int j = 0; j < m; ++j) {
            IPtr<IXItem> form = root->get_Items(j);
            if (form->get_Name() == QLatin1String("form") &&
                attrText(form.get(), QStringLiteral("name")).compare(name, Qt::CaseInsensitive) == 0) {
                result = LoadForm(layout, form.get(), params, scale) || result;
                break;
            }
        }
    }
    return result;
}

bool RCDATA::LoadForm(QObject* owner, IXItem* form, IDump* params, bool scale)
{
    return LoadForm(GetXULayout(owner), form, params, scale);
}

bool RCDATA::LoadForm(TXULayout* layout, IXItem* form, IDump* params, bool scale)
{
    IPtr<IDump> none;
    if (!params) {
        none = GetDumpIntf();
        params = none.get();
    }
    bool result = false;
    const int n = form->get_Count();
    for (int i = 0; i < n; ++i) {
        IPtr<IXItem> templ = form->get_Items(i);
        if (templ->get_Name() != QLatin1String("template") || !XMatchParams(templ.get(), params, true, 2))
            continue;
        IPtr<IXItem> dfm, rcdata;
        if (templ->FindItem(QStringLiteral("dfm"), dfm) && dfm) {
            const QString text = itemText(dfm.get());
            ParseFormResource(text);  // a broken text raises with its line before anything is created
            ReadCompsFromText(layout->get_Owner(), text);
        }
        if (templ->FindItem(QStringLiteral("rcdata"), rcdata) && rcdata)
            layout->Load(rcdata.get(), scale);
        result = true;
    }
    return result;
}

bool RCDATA::LoadInst(QObject* owner, IXItem* item, IDump* params, bool scale)
{
    bool loaded = false;
    const int n = item->get_Count();
    for (int i = 0; i < n; ++i) {
        IPtr<IXItem> child = item->get_Items(i);
        if (child->get_Name().compare(QLatin1String("form"), Qt::CaseInsensitive) != 0)
            continue;
        IPtr<IXItem> form, url;
        const QString urlAttr = attrText(child.get(), QStringLiteral("url"));
        const QString idref = attrText(child.get(), QStringLiteral("idref"));
        if (child->FindItem(QStringLiteral("url"), url) && url)
            form = XLib_LoadXItem(itemText(url.get()).trimmed(), true);
        else if (!urlAttr.isEmpty() && !idref.isEmpty())
            form = XLib_LoadXItem(urlAttr, QStringLiteral("form"), QStringLiteral("id"), Variant(idref), true);
        else
            form = child;
        LoadForm(owner, form.get(), params, scale);
        loaded = true;
    }
    if (loaded)
        Form_InitActions(owner);
    return loaded;
}

void RCDATA::InitProps(QObject* root, QObject* instance, IXItem* typeInfo, IXItem* typeData)
{
    walk(root, instance, instance, QString(), typeInfo, typeData);
}
