#pragma once
// The component model over QObject, without windows: everything a form or data module can hold is a component. A
// component has an owner (who frees it) and a name unique among the owner's components; the QObject parent stays the
// visual parent. Published properties are the Q_PROPERTY declarations whose names start with a capital letter (the
// names the system uses), plus the adaptors a family of classes registers (the widget library adds Left, Top, Width,
// Font.* and the others); they are read and written by name, enumerations and sets by their identifiers. Classes
// register under their class name and are created by it.
#include "Exceptions.h"
#include "UiTypes.h"
#include "platform_classes_global.h"

#include <QVariant>

FX_DECLARE_EXCEPTION(EComponentError, Exception)
FX_DECLARE_EXCEPTION(EPropertyError, Exception)
FX_DECLARE_EXCEPTION(EClassNotFound, Exception)
FX_DECLARE_EXCEPTION(EReadError, Exception)

// ---- owner and name -------------------------------------------------------------------------------------------------
CLASSES_EXPORT QObject* Owner(const QObject* component);
// Moves the component into the owner's list (at its end); the owner frees its components when it goes.
CLASSES_EXPORT void SetOwner(QObject* component, QObject* owner);
CLASSES_EXPORT QList<QObject*> Components(const QObject* owner);
CLASSES_EXPORT int ComponentCount(const QObject* owner);
CLASSES_EXPORT int ComponentIndex(const QObject* component);
// The owned component of that name, case-insensitive; nullptr when none.
CLASSES_EXPORT QObject* FindComponent(const QObject* owner, const QString& name);
// Sets the name after checking that it is an identifier and unique among the owner's components.
CLASSES_EXPORT void SetComponentName(QObject* component, const QString& name);
CLASSES_EXPORT bool IsValidIdent(const QString& name);
// Owner and, for a widget owner, visual parent: what every component constructor does with its owner argument.
CLASSES_EXPORT void InitComponent(QObject* component, QObject* owner);
// Destroys the component after its BeforeDestruction step.
CLASSES_EXPORT void FreeComponent(QObject* component);

// Extra life-cycle steps that components of the framework take part in.
class CLASSES_EXPORT TComponentHooks {
public:
    virtual ~TComponentHooks();
    // After the component's form resource has been read and references fixed up.
    virtual void Loaded() {}
    // Before the component is destroyed, while its class is still whole (its owner, Free and deferred deletion call it).
    virtual void BeforeDestruction() {}
    // The form is scaled from D to M percent; bounds and fonts are the scaler's, anything else the component's.
    virtual void ChangeScale(int M, int D) {}
    // A container's area for aligned children (a form less its title band, say).
    virtual void AdjustClientRect(QRect& rect) {}
    // The component that contains this one in a form resource (a menu item's parent item, an action's list);
    // nullptr for the default rule (a widget's parent widget, otherwise the root).
    virtual QObject* GetParentComponent() const { return nullptr; }
    // Places the component into its container while a form resource is read; false for the default rule.
    virtual bool SetParentComponent(QObject* parent) { return false; }
    // Whether the writer stores the property now (a menu item bound to an action leaves its caption to the action).
    virtual bool IsPropStored(const QString& name) const { return true; }
};

// A list of persistent items that a property holds ("Panels = < item ... end >").
class TCollection;
class CLASSES_EXPORT TCollectionItem : public QObject {
    Q_OBJECT
public:
    explicit TCollectionItem(TCollection* collection);
    ~TCollectionItem() override;
    TCollection* Collection() const { return collection_; }
    int Index() const;
    void SetIndex(int index);

private:
    friend class TCollection;
    TCollection* collection_;
};

class CLASSES_EXPORT TCollection : public QObject {
    Q_OBJECT
public:
    using TItemFactory = std::function<TCollectionItem*(TCollection*)>;
    TCollection(QObject* owner, TItemFactory itemFactory);
    ~TCollection() override;

    QObject* GetOwner() const { return owner_; }
    int Count() const { return int(items_.size()); }
    TCollectionItem* Items(int index) const;
    TCollectionItem* Add();
    TCollectionItem* Insert(int index);
    void Delete(int index);
    void Clear();
    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return updateCount_; }

protected:
    virtual TCollectionItem* CreateItem();
    // Called after any change (item nullptr: the whole list) unless an update is open.
    virtual void Update(TCollectionItem* item) {}
    void Changed();

private:
    friend class TCollectionItem;
    QObject* owner_;
    TItemFactory itemFactory_;
    QList<TCollectionItem*> items_;
    int updateCount_ = 0;
};
// True while the component's properties are being read from a form resource (alignment waits meanwhile).
CLASSES_EXPORT bool IsLoading(const QObject* component);
CLASSES_EXPORT void SetLoading(const QObject* component, bool loading);

// ---- classes by name ------------------------------------------------------------------------------------------------
using TComponentFactory = std::function<QObject*(QObject* owner)>;
// factory: the class's ordinary construction (a form reads its resource); plainFactory: construction without the
// resource, for comparing with the defaults (the same as factory when not given).
CLASSES_EXPORT void RegisterClass(const QMetaObject* metaObject, TComponentFactory factory,
                             TComponentFactory plainFactory = nullptr);
CLASSES_EXPORT QObject* CreateComponentNew(const QString& className, QObject* owner);  // nullptr when not registered
CLASSES_EXPORT const QMetaObject* FindClass(const QString& className);  // nullptr when not registered
CLASSES_EXPORT QList<const QMetaObject*> RegisteredClasses();
CLASSES_EXPORT const QMetaObject* GetClass(const QString& className);   // raises EClassNotFound
CLASSES_EXPORT QObject* CreateComponent(const QString& className, QObject* owner);
// The class or one of its ancestors has that name (case-insensitive).
CLASSES_EXPORT bool InheritsFrom(const QMetaObject* metaObject, const QString& className);

// Classes whose construction reads their form resource register a factory that does so (see Forms.h).
template <class T>
void RegisterClass()
{
    RegisterClass(&T::staticMetaObject, [](QObject* owner) -> QObject* { return new T(owner); });
}
template <class T>
void RegisterClasses()
{
    RegisterClass<T>();
}
template <class T, class U, class... More>
void RegisterClasses()
{
    RegisterClass<T>();
    RegisterClasses<U, More...>();
}

// ---- published properties -------------------------------------------------------------------------------------------
enum class TPropKind { Unknown, Integer, Int64, Float, String, Boolean, Enum, Set, Class, Method, StringList, Bytes,
                       Color, Variant };

// A property that is not a Q_PROPERTY but common to a family of classes (Left of every widget).
struct TPropAdaptor {
    QString Name;
    const QMetaObject* AppliesTo;
    QMetaType Type;
    std::function<QVariant(const QObject*)> Get;
    std::function<void(QObject*, const QVariant&)> Set;
    bool Stored = true;
    bool Leading = false;  // listed before the class's own properties (Left, Top, Width, Height)
};
CLASSES_EXPORT void RegisterPropAdaptor(TPropAdaptor adaptor);

struct CLASSES_EXPORT TPropInfo {
    QString Name;
    QMetaProperty Prop;                      // valid for a Q_PROPERTY
    const TPropAdaptor* Adaptor = nullptr;   // set for an adaptor
    QMetaType Type;
    TPropKind Kind = TPropKind::Unknown;
    bool Writable = false;
    bool Stored = true;

    const TEnumInfo* EnumInfo() const;  // enumerations and colours: the value names; sets: the element names
    const QMetaObject* ClassType() const;  // object properties: the declared class
};

// Published properties of the object's class, in declaration order (ancestors first).
CLASSES_EXPORT QList<TPropInfo> GetPropList(const QObject* obj);
CLASSES_EXPORT bool FindPropInfo(const QObject* obj, const QString& name, TPropInfo& info);
CLASSES_EXPORT bool FindPropInfo(const QMetaObject* metaObject, const QString& name, TPropInfo& info);
// The property's information; EPropertyError "Property X does not exist in TClass" when it is not published.
CLASSES_EXPORT TPropInfo GetPropInfo(const QObject* obj, const QString& name);
CLASSES_EXPORT bool IsPublishedProp(const QObject* obj, const QString& name);

CLASSES_EXPORT QVariant GetPropValue(const QObject* obj, const QString& name);
CLASSES_EXPORT QVariant GetPropValue(const QObject* obj, const TPropInfo& info);
// Converts the value to the property's type (identifiers for enumerations, [a, b] or a list for sets); raises
// EPropertyError naming the class and property for a value of the wrong type.
CLASSES_EXPORT void SetPropValue(QObject* obj, const QString& name, const QVariant& value);
CLASSES_EXPORT void SetPropValue(QObject* obj, const TPropInfo& info, const QVariant& value);

CLASSES_EXPORT int GetOrdProp(const QObject* obj, const QString& name);
CLASSES_EXPORT void SetOrdProp(QObject* obj, const QString& name, int value);
CLASSES_EXPORT QString GetStrProp(const QObject* obj, const QString& name);
CLASSES_EXPORT void SetStrProp(QObject* obj, const QString& name, const QString& value);
CLASSES_EXPORT QString GetEnumProp(const QObject* obj, const QString& name);
CLASSES_EXPORT void SetEnumProp(QObject* obj, const QString& name, const QString& ident);
CLASSES_EXPORT QString GetSetProp(const QObject* obj, const QString& name, bool brackets = false);
CLASSES_EXPORT void SetSetProp(QObject* obj, const QString& name, const QString& idents);
CLASSES_EXPORT QObject* GetObjectProp(const QObject* obj, const QString& name);
CLASSES_EXPORT void SetObjectProp(QObject* obj, const QString& name, QObject* value);
CLASSES_EXPORT TMethod GetMethodProp(const QObject* obj, const QString& name);
CLASSES_EXPORT void SetMethodProp(QObject* obj, const QString& name, const TMethod& method);
// Binds the event property to the target's method of that name; false when the object has no such event property,
// the target is nil or has no method of that name and signature.
CLASSES_EXPORT bool BindEventProp(QObject* obj, const QString& eventName, QObject* target, const QString& methodName);

// Enumeration value by identifier of a property; EPropertyError for an unknown identifier.
CLASSES_EXPORT int EnumValueOf(const TPropInfo& info, const QString& ident);
CLASSES_EXPORT QString SetToString(const TPropInfo& info, quint32 bits, bool brackets);
CLASSES_EXPORT quint32 StringToSet(const TPropInfo& info, const QString& text);
CLASSES_EXPORT quint32 SetBitsOf(const QVariant& value);
CLASSES_EXPORT QVariant MakeSetVariant(const QMetaType& type, quint32 bits);
CLASSES_EXPORT QVariant MakeEnumVariant(const QMetaType& type, int value);
CLASSES_EXPORT QVariant MakeMethodVariant(const QMetaType& type, const TMethod& method);
CLASSES_EXPORT TMethod MethodOf(const QVariant& value);
