#include "RTTIUtils.h"

#include "Format.h"

#include <QFile>

bool SetOrdPropEx(QObject* obj, const QString& propName, int value, bool must)
{
    const bool published = IsPublishedProp(obj, propName);
    if (published || must)
        SetOrdProp(obj, propName, value);
    return published;
}

TPropInfo Prop_FindInfo(QObject* obj, const QString& name)
{
    return GetPropInfo(obj, name);
}

QObject* Prop_GetObjInst(QObject* obj, const QString& propName, const QString& className)
{
    const TPropInfo info = GetPropInfo(obj, propName);
    if (info.Kind != TPropKind::Class)
        return nullptr;
    QObject* inst = GetPropValue(obj, info).value<QObject*>();
    if (!className.isEmpty() && (!inst || !InheritsFrom(inst->metaObject(), className)))
        throw Exception(Format("Prop_GetObjInst: Объект должен быть класса: %s", {className}));
    return inst;
}

void Prop_SetText(QObject* obj, const QString& propName, const QString& text)
{
    const TPropInfo info = GetPropInfo(obj, propName);
    if (info.Kind == TPropKind::StringList) {
        QString t = text;
        t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        if (t.endsWith(u'\n'))
            t.chop(1);
        SetPropValue(obj, info, QVariant(t.isEmpty() ? QStringList() : t.split(u'\n')));
    } else {
        SetPropValue(obj, info, QVariant(text));
    }
}

bool Prop_GetEnumByEnds(const TPropInfo& info, const QString& ending, QString& name)
{
    const TEnumInfo* e = info.EnumInfo();
    if (info.Kind == TPropKind::Boolean) {
        for (const char* b : {"False", "True"})
            if (QString::fromLatin1(b).endsWith(ending, Qt::CaseInsensitive)) {
                name = QString::fromLatin1(b);
                return true;
            }
        return false;
    }
    if (!e)
        return false;
    // From the lowest value up.
    QList<int> order;
    for (int i = 0; i < e->Values.size(); ++i)
        order << i;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return e->Values[a] < e->Values[b]; });
    for (int i : order)
        if (e->Names[i].endsWith(ending, Qt::CaseInsensitive)) {
            name = e->Names[i];
            return true;
        }
    return false;
}

bool Prop_SetEnumByEnds(QObject* obj, const TPropInfo& info, const QString& ending)
{
    QString name;
    if (!Prop_GetEnumByEnds(info, ending, name))
        return false;
    SetPropValue(obj, info, QVariant(name));
    return true;
}

bool Prop_SetEnumByEnds(QObject* obj, const QString& propName, const QString& ending)
{
    return Prop_SetEnumByEnds(obj, GetPropInfo(obj, propName), ending);
}

bool TrySetEventProp(QObject* obj, QObject* target, const QString& eventName, const QString& methodName)
{
    return BindEventProp(obj, eventName, target, methodName);
}

void ReadCompInst(QObject* root, QObject* component, const QString& text)
{
    ReadComponentInstance(root, component, text);
}

void ReadCompInst(QObject* root, QObject* component, QIODevice* stream)
{
    ReadComponentInstance(root, component, QString::fromUtf8(stream->readAll()));
}

void ReadCompsFromStream(QObject* root, QIODevice* stream)
{
    ReadComponentsFromText(root, QString::fromUtf8(stream->readAll()));
}

void ReadCompsFromText(QObject* root, const QString& text)
{
    ReadComponentsFromText(root, text);
}

void ReadCompsFromFile(QObject* root, const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EReadError(Format("Cannot open file %s: %s", {fileName, file.errorString()}));
    ReadComponentsFromText(root, QString::fromUtf8(file.readAll()));
}
