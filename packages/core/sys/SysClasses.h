#pragma once
// The object base with aggregation (TfxObject) and the value carriers: the dump, the variable list, the ID list and
// the dump list.
#include "SysIntf.h"

#include <QMutex>
#include <QObject>
#include <functional>
#include <memory>

// Base of framework objects. An object can be made a part of a controller: the controller then answers interface
// queries for its parts (those linked with identity 0) and destroys them with itself. A part that is referenced holds
// a counted reference to its controller, so the controller cannot go away while a part is in use.
class PKG_CORE_EXPORT TfxObject : public Implements<TInterfacedObject, IObjectReference, IContainedObject> {
public:
    struct TLinkRec {
        TfxObject* Part;
        int LinkID;
    };

    // refCounted: the last interface reference destroys the object; otherwise it lives until its controller
    // (or whoever created it) destroys it.
    explicit TfxObject(bool refCounted);
    ~TfxObject() override;

    HRESULT QueryInterface(const GUID& iid, void** obj) override;
    int32_t _AddRef() override;
    int32_t _Release() override;

    TObject* GetInstance() override { return this; }
    IPtr<IUnknown> GetController() override;
    void SetController(IUnknown* controller, bool owned, int linkID) override;

    // The interface from this object's own class, else from the first linked part with that link identity.
    bool GetIntf(const GUID& iid, int linkID, void** intf);
    template <class T>
    IPtr<T> GetIntf(int linkID)
    {
        void* out = nullptr;
        return GetIntf(T::IID, linkID, &out) ? IPtr<T>::attach(static_cast<T*>(out)) : IPtr<T>();
    }
    HRESULT QueryInterfaceEx(const GUID& iid, int linkID, void** obj);

    std::vector<TLinkRec>& Links();
    void FreeLinks();
    void ReleaseController();
    bool RefCounted() const { return refCounted_; }
    TfxObject* Controller() const { return controller_; }

protected:
    HRESULT QueryByLinks(const GUID& iid, int linkID, void** obj);

private:
    TfxObject* controller_ = nullptr;
    IPtr<IUnknown> controllerRef_;  // held while this object is referenced
    std::unique_ptr<std::vector<TLinkRec>> links_;
    bool refCounted_;
};

// A TfxObject that its last interface reference always destroys.
class PKG_CORE_EXPORT TfxInterfacedObject : public TfxObject {
public:
    TfxInterfacedObject() : TfxObject(true) {}
};

class PKG_CORE_EXPORT TfxDump : public Implements<TfxObject, IDump, IObjectRTTI> {
public:
    explicit TfxDump(bool refCounted = true);
    ~TfxDump() override;

    QString get_Name(int index) override;
    int get_Count() override;
    TArrayOfVariant get_Values() override;
    Variant get_Value(int index) override;
    void set_Value(int index, const Variant& value) override;
    Variant get_ByName(const QString& name) override;
    void set_ByName(const QString& name, const Variant& value) override;
    int IndexOf(const QString& name) override;
    bool IsEmpty() override;
    void Delete(int index) override;

    Variant GetProp(TObject* instance, const QString& classType, const QString& name) override;
    void SetProp(TObject* instance, const QString& classType, const QString& name, const Variant& value) override;
    Variant CallMethod(TObject* instance, const QString& classType, const QString& name, Variant& params) override;

    void Assign(TfxDump* source);
    bool Find(const QString& name, int& index);
    // Adds an entry at the end without looking for the name: for callers that know it is not there yet.
    void Append(const QString& name, const Variant& value) { entries_.push_back({name, value}); }
    void Clear();

private:
    struct Entry {
        QString Name;
        Variant Value;
    };
    Entry& at(int index);
    std::vector<Entry> entries_;
};

class PKG_CORE_EXPORT TfxDumpList : public Implements<TInterfacedObject, IDumpList> {
public:
    IPtr<IDump> get_Item(int index) override;
    void set_Item(int index, IDump* dump) override;
    int get_Count() override;
    int Add(IDump* dump) override;

private:
    QMutex lock_;
    std::vector<IPtr<IDump>> items_;
};

class PKG_CORE_EXPORT TfxVarItem : public Implements<TInterfacedObject, IfxVarItem> {
public:
    explicit TfxVarItem(const QString& name) : name_(name) {}
    QString get_Name() override { return name_; }
    Variant get_Value() override;
    void set_Value(const Variant& value) override;

private:
    QString name_;
    QMutex lock_;
    Variant value_;
};

class PKG_CORE_EXPORT TfxVarList : public Implements<TInterfacedObject, IfxVarList> {
public:
    QString get_Name(int index) override;
    int get_Count() override;
    TArrayOfVariant get_Values() override;
    Variant get_Value(int index) override;
    void set_Value(int index, const Variant& value) override;
    Variant get_ByName(const QString& name) override;
    void set_ByName(const QString& name, const Variant& value) override;
    int IndexOf(const QString& name) override;
    bool IsEmpty() override;
    void Delete(int index) override;
    IPtr<IfxVarItem> get_Item(int index) override;
    int Add(IfxVarItem* item) override;
    int Remove(IfxVarItem* item) override;

private:
    IPtr<IfxVarItem> item(int index);
    QMutex lock_;
    std::vector<IPtr<IfxVarItem>> items_;
};

class PKG_CORE_EXPORT TfxIDList : public Implements<TInterfacedObject, IObjectReference, IObjectRTTI, IfxIDList> {
public:
    TObject* GetInstance() override { return this; }

    int get_ID(int index) override;
    int get_Count() override;
    int Add(int id) override;
    int IndexOf(int id) override;
    bool Find(int id, int& index) override;
    bool Remove(int id) override;
    void Delete(int index) override;
    void Clear() override;
    void Sort() override;
    bool IsSorted() override;
    bool IsEqual(IfxIDList* other, bool ordered) override;
    QString GetAsString(QChar delimiter) override;
    void SetAsString(const QString& text, QChar delimiter) override;

    Variant GetProp(TObject* instance, const QString& classType, const QString& name) override;
    void SetProp(TObject* instance, const QString& classType, const QString& name, const Variant& value) override;
    Variant CallMethod(TObject* instance, const QString& classType, const QString& name, Variant& params) override;

private:
    std::vector<int> ids_;
};

// Classes whose objects scripts may create and call: a name and a prototype that answers class-level calls
// ("CREATE") of the binding.
struct TRTTIClass {
    QString ClassName;
    std::function<IPtr<IObjectRTTI>()> Binding;
};
PKG_CORE_EXPORT const std::vector<TRTTIClass>& RTTI_Classes();
PKG_CORE_EXPORT void RegisterRTTI(const QString& className, std::function<IPtr<IObjectRTTI>()> binding);
PKG_CORE_EXPORT const TRTTIClass* FindRTTIClass(const QString& className);

PKG_CORE_EXPORT IPtr<IDump> GetDumpIntf();
PKG_CORE_EXPORT IPtr<IDump> Dump_Clone(IDump* source);
PKG_CORE_EXPORT IPtr<IDump> Dump_ByValues(const QString& names, const Variant& values);
PKG_CORE_EXPORT bool GetIDumpListIntf(IPtr<IDumpList>& list);
PKG_CORE_EXPORT bool GetIDListIntf(IPtr<IfxIDList>& list);
PKG_CORE_EXPORT IPtr<IfxIDList> GetIDListIntf();
PKG_CORE_EXPORT IPtr<IfxVarList> GetVarListIntf();
PKG_CORE_EXPORT bool VarList_Find(IfxVarList* list, const QString& name, IPtr<IfxVarItem>& item);
PKG_CORE_EXPORT bool VarList_Get(IfxVarList* list, const QString& name, bool must, IPtr<IfxVarItem>& item);
PKG_CORE_EXPORT IPtr<IfxIDList> Dump_GetIDList(IDump* dump);

// The object behind an interface (through IObjectReference). Scripts pass objects as interface values; a variant that
// holds anything else does not lead to an object.
PKG_CORE_EXPORT TObject* ObjRef(IUnknown* intf, bool must);
PKG_CORE_EXPORT TObject* ObjRef(const Variant& value, bool must);
PKG_CORE_EXPORT IPtr<IUnknown> ObjIntf(const Variant& value);
PKG_CORE_EXPORT IPtr<IUnknown> ObjIntf(TObject* obj);
PKG_CORE_EXPORT void SetControllerIntf(IUnknown* instance, IUnknown* controller, bool owned, int linkID);
PKG_CORE_EXPORT void CheckPropReadOnly(TObject* obj, const QString& propName, bool readOnly);
// Follows a "."-separated path of component names, each step among the components owned by the previous one.
PKG_CORE_EXPORT QObject* FindComponentEx(QObject* root, const QString& path);

// Case-insensitive name comparison of dumps, lists and catalogues (Cyrillic included).
inline bool SameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}
