#include "UiTypes.h"

#include <QDebug>
#include <QHash>
#include <QMutex>

namespace {
struct Registries {
    QMutex lock;
    QHash<QByteArray, TEnumInfo> enums;
    QHash<QByteArray, QByteArray> setElements;  // set type name -> element type name
    QHash<QByteArray, TEventTypeInfo> events;
};
Registries& registries()
{
    static Registries r;
    return r;
}

// Types are keyed by name: a type declared in a header has one name in every library that sees it.
QByteArray typeKey(const QMetaType& type)
{
    return QByteArray(type.name());
}
}  // namespace

bool TEnumInfo::ValueOf(const QString& ident, int& value) const
{
    for (int i = 0; i < Names.size(); ++i)
        if (Names[i].compare(ident, Qt::CaseInsensitive) == 0) {
            value = Values[i];
            return true;
        }
    return false;
}

QString TEnumInfo::NameOf(int value) const
{
    const int i = Values.indexOf(value);
    return i < 0 ? QString() : Names[i];
}

int TEnumInfo::MinValue() const
{
    return Values.isEmpty() ? 0 : *std::min_element(Values.begin(), Values.end());
}

int TEnumInfo::MaxValue() const
{
    return Values.isEmpty() ? 0 : *std::max_element(Values.begin(), Values.end());
}

void RegisterEnumInfo(const QMetaType& type, const char* names)
{
    QStringList list;
    QList<int> values;
    int next = 0;
    for (QString part : QString::fromLatin1(names).split(u',', Qt::SkipEmptyParts)) {
        part = part.trimmed();
        const int eq = part.indexOf(u'=');
        if (eq >= 0) {
            bool ok = false;
            next = part.mid(eq + 1).trimmed().toInt(&ok, 0);
            part = part.left(eq).trimmed();
        }
        list << part;
        values << next++;
    }
    RegisterEnumInfo(type, list, values);
}

void RegisterEnumInfo(const QMetaType& type, const QStringList& names, const QList<int>& values)
{
    Registries& r = registries();
    QMutexLocker guard(&r.lock);
    r.enums.insert(typeKey(type), TEnumInfo{typeKey(type), names, values});
}

const TEnumInfo* FindEnumInfo(const QByteArray& typeName)
{
    Registries& r = registries();
    QMutexLocker guard(&r.lock);
    auto it = r.enums.constFind(typeName);
    return it == r.enums.constEnd() ? nullptr : &it.value();
}

const TEnumInfo* FindEnumInfo(const QMetaType& type)
{
    return FindEnumInfo(typeKey(type));
}

void RegisterSetInfo(const QMetaType& setType, const QMetaType& elementType)
{
    Registries& r = registries();
    QMutexLocker guard(&r.lock);
    r.setElements.insert(typeKey(setType), typeKey(elementType));
}

const TEnumInfo* FindSetElementInfo(const QMetaType& setType)
{
    QByteArray element;
    {
        Registries& r = registries();
        QMutexLocker guard(&r.lock);
        element = r.setElements.value(typeKey(setType));
    }
    return element.isEmpty() ? nullptr : FindEnumInfo(element);
}

void RegisterEventType(const QMetaType& type, const char* params)
{
    TEventTypeInfo info{typeKey(type), {}};
    for (const QString& p : QString::fromLatin1(params).split(u',', Qt::SkipEmptyParts))
        info.ParamTypes << QMetaObject::normalizedType(p.trimmed().toLatin1().constData());
    Registries& r = registries();
    QMutexLocker guard(&r.lock);
    r.events.insert(info.TypeName, info);
}

const TEventTypeInfo* FindEventTypeInfo(const QMetaType& type)
{
    Registries& r = registries();
    QMutexLocker guard(&r.lock);
    auto it = r.events.constFind(typeKey(type));
    return it == r.events.constEnd() ? nullptr : &it.value();
}

// ---------------------------------------------------------------------------------------------------------------------
namespace {
// The system palette: the classic light desktop scheme, fixed so that painting does not depend on the desktop.
TColor sysColors[31] = {
    RGB(200, 200, 200), RGB(0, 0, 0),       RGB(153, 180, 209), RGB(191, 205, 219), RGB(240, 240, 240),
    RGB(255, 255, 255), RGB(100, 100, 100), RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),
    RGB(180, 180, 180), RGB(244, 247, 252), RGB(171, 171, 171), RGB(0, 120, 215),   RGB(255, 255, 255),
    RGB(240, 240, 240), RGB(160, 160, 160), RGB(109, 109, 109), RGB(0, 0, 0),       RGB(0, 0, 0),
    RGB(255, 255, 255), RGB(105, 105, 105), RGB(227, 227, 227), RGB(0, 0, 0),       RGB(255, 255, 225),
    RGB(0, 0, 0),       RGB(0, 102, 204),   RGB(185, 209, 234), RGB(215, 228, 242), RGB(51, 153, 255),
    RGB(240, 240, 240)};

const bool colorNamesRegistered = [] {
    const QStringList names = {
        "clBlack", "clMaroon", "clGreen", "clOlive", "clNavy", "clPurple", "clTeal", "clGray", "clSilver", "clRed",
        "clLime", "clYellow", "clBlue", "clFuchsia", "clAqua", "clWhite", "clMoneyGreen", "clSkyBlue", "clCream",
        "clMedGray", "clNone", "clDefault", "clScrollBar", "clBackground", "clActiveCaption", "clInactiveCaption",
        "clMenu", "clWindow", "clWindowFrame", "clMenuText", "clWindowText", "clCaptionText", "clActiveBorder",
        "clInactiveBorder", "clAppWorkSpace", "clHighlight", "clHighlightText", "clBtnFace", "clBtnShadow",
        "clGrayText", "clBtnText", "clInactiveCaptionText", "clBtnHighlight", "cl3DDkShadow", "cl3DLight",
        "clInfoText", "clInfoBk", "clHotLight", "clGradientActiveCaption", "clGradientInactiveCaption",
        "clMenuHighlight", "clMenuBar"};
    const QList<int> values = {
        clBlack, clMaroon, clGreen, clOlive, clNavy, clPurple, clTeal, clGray, clSilver, clRed, clLime, clYellow,
        clBlue, clFuchsia, clAqua, clWhite, clMoneyGreen, clSkyBlue, clCream, clMedGray, clNone, clDefault,
        clScrollBar, clBackground, clActiveCaption, clInactiveCaption, clMenu, clWindow, clWindowFrame, clMenuText,
        clWindowText, clCaptionText, clActiveBorder, clInactiveBorder, clAppWorkSpace, clHighlight, clHighlightText,
        clBtnFace, clBtnShadow, clGrayText, clBtnText, clInactiveCaptionText, clBtnHighlight, cl3DDkShadow, cl3DLight,
        clInfoText, clInfoBk, clHotLight, clGradientActiveCaption, clGradientInactiveCaption, clMenuHighlight,
        clMenuBar};
    RegisterEnumInfo(QMetaType::fromType<TColor>(), names, values);
    return true;
}();
}  // namespace

TColor ColorToRGB(TColor color)
{
    if (color < 0) {
        const int index = color & 0xFF;
        return index < 31 ? sysColors[index] : clBlack;
    }
    if (color == clNone)
        return clBlack;
    if (color == clDefault)
        return sysColors[5];
    return TColor(color & 0xFFFFFF);
}

QColor ToQColor(TColor color)
{
    const TColor c = ColorToRGB(color);
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

TColor FromQColor(const QColor& color)
{
    return RGB(color.red(), color.green(), color.blue());
}

void SetSysColor(int index, TColor rgb)
{
    if (index >= 0 && index < 31)
        sysColors[index] = ColorToRGB(rgb);
}

TColor GetSysColor(int index)
{
    return index >= 0 && index < 31 ? sysColors[index] : clBlack;
}

QDebug operator<<(QDebug d, const TRect& r)
{
    QDebugStateSaver saver(d);
    d.nospace() << "TRect(" << r.Left << ", " << r.Top << ", " << r.Right << ", " << r.Bottom << ")";
    return d;
}

// ---------------------------------------------------------------------------------------------------------------------
bool TMethod::Assigned() const
{
    return callable_ || (hasTarget_ && target_);
}

QString TMethod::MethodName() const
{
    if (!hasTarget_ || !target_)
        return {};
    return QString::fromLatin1(target_->metaObject()->method(methodIndex_).name());
}

void TMethod::Clear()
{
    target_ = nullptr;
    methodIndex_ = -1;
    hasTarget_ = false;
    callable_.reset();
}

bool TMethod::Bind(QObject* target, const QString& methodName, const QList<QByteArray>& paramTypes)
{
    if (!target)
        return false;
    const QMetaObject* mo = target->metaObject();
    for (int i = mo->methodCount() - 1; i >= 0; --i) {
        const QMetaMethod m = mo->method(i);
        if (m.methodType() == QMetaMethod::Signal || m.methodType() == QMetaMethod::Constructor)
            continue;
        if (QString::fromLatin1(m.name()).compare(methodName, Qt::CaseInsensitive) != 0)
            continue;
        if (m.parameterTypes() != paramTypes)
            continue;
        Clear();
        target_ = target;
        methodIndex_ = i;
        hasTarget_ = true;
        return true;
    }
    return false;
}

bool operator==(const TMethod& a, const TMethod& b)
{
    return a.target_ == b.target_ && a.methodIndex_ == b.methodIndex_ && a.callable_ == b.callable_;
}

void TMethod::invoke(void** argv) const
{
    if (callable_)
        (*callable_)(argv);
    else if (hasTarget_ && target_)
        QMetaObject::metacall(target_.data(), QMetaObject::InvokeMetaMethod, methodIndex_, argv);
}
