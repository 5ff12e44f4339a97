#include "SysClasses.h"

#include "Components.h"
#include "SysServ.h"

#include <QLoggingCategory>
#include <algorithm>

namespace {
const QString SErrItemNotFound = QStringLiteral("Элемент/параметр с именем \"%1\" не найден");

void checkIndex(qsizetype index, size_t count)
{
    if (index < 0 || size_t(index) >= count)
        ListIndexError(index);
}
}  // namespace

// -------------------------------------------------------------------------------------------------------------------
// TfxObject

TfxObject::TfxObject(bool refCounted) : refCounted_(refCounted) {}

TfxObject::~TfxObject()
{
    if (refCounted_ && RefCount() != 0)
        qCritical("%s destroyed while %d interface references remain", qPrintable(ClassName()), RefCount());
    FreeLinks();
    ReleaseController();
}

std::vector<TfxObject::TLinkRec>& TfxObject::Links()
{
    if (!links_)
        links_ = std::make_unique<std::vector<TLinkRec>>();
    return *links_;
}

void TfxObject::FreeLinks()
{
    if (!links_)
        return;
    // Each part takes its own records out of the list as it is destroyed.
    while (!links_->empty()) {
        TfxObject* part = links_->front().Part;
        delete part;
    }
    links_.reset();
}

void TfxObject::ReleaseController()
{
    if (controller_ && controller_->links_) {
        auto& links = *controller_->links_;
        for (auto i = links.size(); i-- > 0;)
            if (links[i].Part == this)
                links.erase(links.begin() + qsizetype(i));
    }
    controller_ = nullptr;
    controllerRef_.reset();
}

IPtr<IUnknown> TfxObject::GetController()
{
    return controller_ ? IPtr<IUnknown>(controller_->AsUnknown()) : IPtr<IUnknown>();
}

void TfxObject::SetController(IUnknown* controller, bool owned, int linkID)
{
    TfxObject* newController = nullptr;
    if (controller) {
        IPtr<IObjectReference> ref = IPtr<IUnknown>(controller).query<IObjectReference>();
        if (!ref)
            DIE(QStringLiteral("IObjectReference required"));
        newController = dynamic_cast<TfxObject*>(ref->GetInstance());
        if (!newController)
            DIE(QStringLiteral("TfxObject required"));
    }
    if (newController == controller_)
        return;
    ReleaseController();
    controller_ = newController;
    refCounted_ = !owned;
    if (controller_)
        controller_->Links().push_back({this, linkID});
    // Refreshes the counted controller reference: kept while this object is referenced, dropped otherwise.
    _AddRef();
    _Release();
}

int32_t TfxObject::_AddRef()
{
    IUnknown* current = controller_ ? controller_->AsUnknown() : nullptr;
    if (controllerRef_.get() != current)
        controllerRef_ = IPtr<IUnknown>(current);
    return refCount_.fetch_add(1, std::memory_order_relaxed) + 1;
}

int32_t TfxObject::_Release()
{
    const int32_t count = refCount_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (count == 0) {
        if (refCounted_) {
            delete this;
        } else {
            // An unreferenced part no longer keeps its controller alive. Dropping the reference may destroy the
            // controller, which destroys this part: nothing of this object may be touched afterwards.
            IPtr<IUnknown> drop = std::move(controllerRef_);
        }
    }
    return count;
}

HRESULT TfxObject::QueryByLinks(const GUID& iid, int linkID, void** obj)
{
    if (links_)
        for (const TLinkRec& link : *links_)
            if (link.LinkID == linkID && link.Part->QueryInterface(iid, obj) == S_OK)
                return S_OK;
    *obj = nullptr;
    return E_NOINTERFACE;
}

HRESULT TfxObject::QueryInterfaceEx(const GUID& iid, int linkID, void** obj)
{
    if (!obj)
        return E_POINTER;
    if (void* own = GetInterfaceEntry(iid)) {
        *obj = own;
        _AddRef();
        return S_OK;
    }
    return QueryByLinks(iid, linkID, obj);
}

HRESULT TfxObject::QueryInterface(const GUID& iid, void** obj)
{
    return QueryInterfaceEx(iid, 0, obj);
}

bool TfxObject::GetIntf(const GUID& iid, int linkID, void** intf)
{
    return QueryInterfaceEx(iid, linkID, intf) == S_OK;
}

// -------------------------------------------------------------------------------------------------------------------
// TfxDump

TfxDump::TfxDump(bool refCounted) : Implements(refCounted) {}

TfxDump::~TfxDump()
{
    Clear();
}

TfxDump::Entry& TfxDump::at(int index)
{
    checkIndex(index, entries_.size());
    return entries_[size_t(index)];
}

QString TfxDump::get_Name(int index)
{
    return at(index).Name;
}

int TfxDump::get_Count()
{
    return int(entries_.size());
}

TArrayOfVariant TfxDump::get_Values()
{
    TArrayOfVariant values;
    values.reserve(entries_.size());
    for (const Entry& e : entries_)
        values.push_back(e.Value);
    return values;
}

Variant TfxDump::get_Value(int index)
{
    return at(index).Value;
}

void TfxDump::set_Value(int index, const Variant& value)
{
    at(index).Value = value;
}

bool TfxDump::Find(const QString& name, int& index)
{
    for (size_t i = 0; i < entries_.size(); ++i)
        if (SameName(entries_[i].Name, name)) {
            index = int(i);
            return true;
        }
    index = -1;
    return false;
}

Variant TfxDump::get_ByName(const QString& name)
{
    int index = -1;
    if (!name.contains(u';')) {
        if (!Find(name, index))
            DIE(SErrItemNotFound.arg(name));
        return entries_[size_t(index)].Value;
    }
    const QStringList names = name.split(u';', Qt::SkipEmptyParts);
    Variant result = Variant::Array(0, int(names.size()) - 1);
    for (int k = 0; k < names.size(); ++k) {
        if (!Find(names[k], index))
            DIE(SErrItemNotFound.arg(names[k]));
        result[k] = entries_[size_t(index)].Value;
    }
    return result;
}

void TfxDump::set_ByName(const QString& name, const Variant& value)
{
    int index = -1;
    if (Find(name, index))
        entries_[size_t(index)].Value = value;
    else
        entries_.push_back({name, value});
}

int TfxDump::IndexOf(const QString& name)
{
    int index = -1;
    Find(name, index);
    return index;
}

bool TfxDump::IsEmpty()
{
    return entries_.empty();
}

void TfxDump::Delete(int index)
{
    checkIndex(index, entries_.size());
    entries_.erase(entries_.begin() + index);
}

void TfxDump::Assign(TfxDump* source)
{
    if (!source || source == this)
        return;
    for (const Entry& e : source->entries_)
        set_ByName(e.Name, e.Value);
}

void TfxDump::Clear()
{
    // Values may hold interfaces whose release reaches back into this dump; take them out first.
    std::vector<Entry> old;
    old.swap(entries_);
}

Variant TfxDump::GetProp(TObject*, const QString&, const QString& name)
{
    if (name == QLatin1String("COUNT"))
        return get_Count();
    return Variant();
}

void TfxDump::SetProp(TObject*, const QString&, const QString&, const Variant&) {}

namespace {
const Variant& arg(const Variant& params, int k)
{
    return params.At(params.ArrayLowBound() + k);
}

QChar firstChar(const Variant& v)
{
    const QString s = v.ToString();
    return s.isEmpty() ? QChar() : s[0];
}
}  // namespace

Variant TfxDump::CallMethod(TObject*, const QString&, const QString& name, Variant& params)
{
    if (name == QLatin1String("CREATE"))
        return Variant(GetDumpIntf());
    if (name == QLatin1String("INDEXOF"))
        return IndexOf(arg(params, 0).ToString());
    if (name == QLatin1String("NAME.GET"))
        return get_Name(arg(params, 0).ToInt());
    if (name == QLatin1String("VALUE.GET"))
        return get_Value(arg(params, 0).ToInt());
    if (name == QLatin1String("VALUE.SET")) {
        set_Value(arg(params, 0).ToInt(), arg(params, 1));
        return Variant();
    }
    if (name == QLatin1String("BYNAME.GET"))
        return get_ByName(arg(params, 0).ToString());
    if (name == QLatin1String("BYNAME.SET")) {
        set_ByName(arg(params, 0).ToString(), arg(params, 1));
        return Variant();
    }
    if (name == QLatin1String("ASSIGN")) {
        if (IPtr<IDump> source = VariantAsIDump(arg(params, 0)))
            for (int i = 0; i < source->get_Count(); ++i)
                set_ByName(source->get_Name(i), source->get_Value(i));
        return Variant();
    }
    if (name == QLatin1String("DELETE")) {
        Delete(arg(params, 0).ToInt());
        return Variant();
    }
    if (name == QLatin1String("REMOVE")) {
        for (const QString& n : arg(params, 0).ToString().split(u';', Qt::SkipEmptyParts)) {
            const int index = IndexOf(n);
            if (index >= 0)
                Delete(index);
        }
        return Variant();
    }
    return Variant();
}

// -------------------------------------------------------------------------------------------------------------------
// TfxDumpList

IPtr<IDump> TfxDumpList::get_Item(int index)
{
    QMutexLocker locker(&lock_);
    checkIndex(index, items_.size());
    return items_[size_t(index)];
}

void TfxDumpList::set_Item(int index, IDump* dump)
{
    IPtr<IDump> old;
    QMutexLocker locker(&lock_);
    checkIndex(index, items_.size());
    old = std::exchange(items_[size_t(index)], IPtr<IDump>(dump));
}

int TfxDumpList::get_Count()
{
    QMutexLocker locker(&lock_);
    return int(items_.size());
}

int TfxDumpList::Add(IDump* dump)
{
    QMutexLocker locker(&lock_);
    items_.emplace_back(dump);
    return int(items_.size()) - 1;
}

// -------------------------------------------------------------------------------------------------------------------
// TfxVarItem, TfxVarList

Variant TfxVarItem::get_Value()
{
    QMutexLocker locker(&lock_);
    return value_;
}

void TfxVarItem::set_Value(const Variant& value)
{
    Variant old;
    QMutexLocker locker(&lock_);
    old = std::exchange(value_, value);
}

IPtr<IfxVarItem> TfxVarList::item(int index)
{
    QMutexLocker locker(&lock_);
    checkIndex(index, items_.size());
    return items_[size_t(index)];
}

QString TfxVarList::get_Name(int index)
{
    return item(index)->get_Name();
}

int TfxVarList::get_Count()
{
    QMutexLocker locker(&lock_);
    return int(items_.size());
}

TArrayOfVariant TfxVarList::get_Values()
{
    std::vector<IPtr<IfxVarItem>> items;
    {
        QMutexLocker locker(&lock_);
        items = items_;
    }
    TArrayOfVariant values;
    for (const auto& it : items)
        values.push_back(it->get_Value());
    return values;
}

Variant TfxVarList::get_Value(int index)
{
    return item(index)->get_Value();
}

void TfxVarList::set_Value(int index, const Variant& value)
{
    item(index)->set_Value(value);
}

int TfxVarList::IndexOf(const QString& name)
{
    QMutexLocker locker(&lock_);
    for (size_t i = 0; i < items_.size(); ++i)
        if (SameName(items_[i]->get_Name(), name))
            return int(i);
    return -1;
}

Variant TfxVarList::get_ByName(const QString& name)
{
    const int index = IndexOf(name);
    if (index < 0)
        DIE(SErrItemNotFound.arg(name));
    return get_Value(index);
}

void TfxVarList::set_ByName(const QString& name, const Variant& value)
{
    IPtr<IfxVarItem> target;
    {
        QMutexLocker locker(&lock_);
        for (const auto& it : items_)
            if (SameName(it->get_Name(), name)) {
                target = it;
                break;
            }
        if (!target) {
            target = make_intf<TfxVarItem, IfxVarItem>(name);
            items_.push_back(target);
        }
    }
    target->set_Value(value);
}

bool TfxVarList::IsEmpty()
{
    return get_Count() == 0;
}

void TfxVarList::Delete(int index)
{
    IPtr<IfxVarItem> old;
    QMutexLocker locker(&lock_);
    checkIndex(index, items_.size());
    old = items_[size_t(index)];
    items_.erase(items_.begin() + index);
}

IPtr<IfxVarItem> TfxVarList::get_Item(int index)
{
    return item(index);
}

int TfxVarList::Add(IfxVarItem* item)
{
    QMutexLocker locker(&lock_);
    items_.emplace_back(item);
    return int(items_.size()) - 1;
}

int TfxVarList::Remove(IfxVarItem* item)
{
    IPtr<IfxVarItem> old;
    QMutexLocker locker(&lock_);
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].get() == item) {
            old = items_[i];
            items_.erase(items_.begin() + qsizetype(i));
            return int(i);
        }
    return -1;
}

// -------------------------------------------------------------------------------------------------------------------
// TfxIDList

int TfxIDList::get_ID(int index)
{
    checkIndex(index, ids_.size());
    return ids_[size_t(index)];
}

int TfxIDList::get_Count()
{
    return int(ids_.size());
}

int TfxIDList::Add(int id)
{
    const int index = IndexOf(id);
    if (index >= 0)
        return index;
    ids_.push_back(id);
    return int(ids_.size()) - 1;
}

int TfxIDList::IndexOf(int id)
{
    const auto it = std::find(ids_.begin(), ids_.end(), id);
    return it == ids_.end() ? -1 : int(it - ids_.begin());
}

bool TfxIDList::Find(int id, int& index)
{
    index = IndexOf(id);
    return index >= 0;
}

bool TfxIDList::Remove(int id)
{
    const int index = IndexOf(id);
    if (index < 0)
        return false;
    ids_.erase(ids_.begin() + index);
    return true;
}

void TfxIDList::Delete(int index)
{
    checkIndex(index, ids_.size());
    ids_.erase(ids_.begin() + index);
}

void TfxIDList::Clear()
{
    ids_.clear();
}

void TfxIDList::Sort()
{
    std::sort(ids_.begin(), ids_.end());
}

bool TfxIDList::IsSorted()
{
    return std::is_sorted(ids_.begin(), ids_.end());
}

bool TfxIDList::IsEqual(IfxIDList* other, bool ordered)
{
    if (!other || other->get_Count() != get_Count())
        return false;
    for (size_t i = 0; i < ids_.size(); ++i) {
        if (ordered ? other->get_ID(int(i)) != ids_[i] : other->IndexOf(ids_[i]) < 0)
            return false;
    }
    return true;
}

QString TfxIDList::GetAsString(QChar delimiter)
{
    QString text;
    for (size_t i = 0; i < ids_.size(); ++i) {
        if (i)
            text += delimiter;
        text += QString::number(ids_[i]);
    }
    return text;
}

void TfxIDList::SetAsString(const QString& text, QChar delimiter)
{
    // Converts every part before adding any, so that a bad part leaves the list as it was.
    std::vector<int> parsed;
    for (const QString& part : text.split(delimiter, Qt::SkipEmptyParts))
        parsed.push_back(StrToInt(part.trimmed()));
    for (int id : parsed)
        Add(id);
}

Variant TfxIDList::GetProp(TObject*, const QString&, const QString&)
{
    return Variant();
}

void TfxIDList::SetProp(TObject*, const QString&, const QString&, const Variant&) {}

Variant TfxIDList::CallMethod(TObject*, const QString&, const QString& name, Variant& params)
{
    if (name == QLatin1String("CREATE"))
        return Variant(GetIDListIntf());
    if (name == QLatin1String("COUNT"))
        return get_Count();
    if (name == QLatin1String("ADD")) {
        Add(arg(params, 0).ToInt());
        return Variant();
    }
    if (name == QLatin1String("FIND")) {
        int index = -1;
        const bool found = Find(arg(params, 0).ToInt(), index);
        params[params.ArrayLowBound() + 1] = index;
        return found;
    }
    if (name == QLatin1String("REMOVE"))
        return Remove(arg(params, 0).ToInt());
    if (name == QLatin1String("DELETE")) {
        Delete(arg(params, 0).ToInt());
        return Variant();
    }
    if (name == QLatin1String("ID.GET"))
        return get_ID(arg(params, 0).ToInt());
    if (name == QLatin1String("ASSIGN")) {
        // Only a list is copied in; a number, a text or another object leaves the list as it is.
        const Variant& a = arg(params, 0);
        if (IPtr<IfxIDList> source = a.IsInterface() ? a.ToIntf<IfxIDList>() : nullptr)
            for (int i = 0; i < source->get_Count(); ++i)
                Add(source->get_ID(i));
        return Variant();
    }
    if (name == QLatin1String("GETASSTRING"))
        return GetAsString(firstChar(arg(params, 0)));
    if (name == QLatin1String("SETASSTRING")) {
        SetAsString(arg(params, 0).ToString(), firstChar(arg(params, 1)));
        return Variant();
    }
    return Variant();
}

// -------------------------------------------------------------------------------------------------------------------
// Class list and routines

namespace {
std::vector<TRTTIClass>& rttiClasses()
{
    static std::vector<TRTTIClass> classes;
    return classes;
}

// The package registers its own script-visible classes when it loads.
const bool registered = [] {
    RegisterRTTI(QStringLiteral("TfxDump"), [] { return make_intf<TfxDump, IObjectRTTI>(); });
    RegisterRTTI(QStringLiteral("TfxIDList"), [] { return make_intf<TfxIDList, IObjectRTTI>(); });
    return true;
}();
}  // namespace

const std::vector<TRTTIClass>& RTTI_Classes()
{
    return rttiClasses();
}

void RegisterRTTI(const QString& className, std::function<IPtr<IObjectRTTI>()> binding)
{
    rttiClasses().push_back({className, std::move(binding)});
}

const TRTTIClass* FindRTTIClass(const QString& className)
{
    for (const TRTTIClass& c : rttiClasses())
        if (SameName(c.ClassName, className))
            return &c;
    return nullptr;
}

IPtr<IDump> GetDumpIntf()
{
    return make_intf<TfxDump, IDump>();
}

IPtr<IDump> Dump_Clone(IDump* source)
{
    IPtr<IDump> dump = GetDumpIntf();
    if (source)
        for (int i = 0; i < source->get_Count(); ++i)
            dump->set_ByName(source->get_Name(i), source->get_Value(i));
    return dump;
}

IPtr<IDump> Dump_ByValues(const QString& names, const Variant& values)
{
    IPtr<IDump> dump = GetDumpIntf();
    if (values.IsArray()) {
        int k = values.ArrayLowBound();
        for (const QString& name : names.split(u';', Qt::SkipEmptyParts))
            dump->set_ByName(name, values.At(k++));
    } else {
        dump->set_ByName(names, values);
    }
    return dump;
}

bool GetIDumpListIntf(IPtr<IDumpList>& list)
{
    list = make_intf<TfxDumpList, IDumpList>();
    return true;
}

bool GetIDListIntf(IPtr<IfxIDList>& list)
{
    list = make_intf<TfxIDList, IfxIDList>();
    return true;
}

IPtr<IfxIDList> GetIDListIntf()
{
    return make_intf<TfxIDList, IfxIDList>();
}

IPtr<IfxVarList> GetVarListIntf()
{
    return make_intf<TfxVarList, IfxVarList>();
}

bool VarList_Find(IfxVarList* list, const QString& name, IPtr<IfxVarItem>& item)
{
    item = nullptr;
    const int index = list ? list->IndexOf(name) : -1;
    if (index >= 0)
        item = list->get_Item(index);
    return bool(item);
}

bool VarList_Get(IfxVarList* list, const QString& name, bool must, IPtr<IfxVarItem>& item)
{
    const bool found = VarList_Find(list, name, item);
    if (!found && must)
        DIE(SErrItemNotFound.arg(name));
    return found;
}

IPtr<IfxIDList> Dump_GetIDList(IDump* dump)
{
    const int index = dump->IndexOf(QStringLiteral("IDs"));
    if (index >= 0)
        if (IPtr<IfxIDList> list = dump->get_Value(index).IsInterface() ? dump->get_Value(index).ToIntf<IfxIDList>()
                                                                       : IPtr<IfxIDList>())
            return list;
    IPtr<IfxIDList> list = GetIDListIntf();
    list->Add(dump->get_ByName(QStringLiteral("id")).ToInt());
    return list;
}

TObject* ObjRef(IUnknown* intf, bool must)
{
    TObject* obj = InstanceOf(intf);
    if (!obj && intf && must)
        DIE(QStringLiteral("IObjectReference not implemented"));
    return obj;
}

TObject* ObjRef(const Variant& value, bool must)
{
    if (value.IsInterface())
        return ObjRef(value.ToInterface().get(), must);
    // A number is not taken as an object's address: nothing a script hands over may become a raw pointer.
    if (must && !value.IsEmptyOrNull())
        DIE(QStringLiteral("IObjectReference not implemented"));
    return nullptr;
}

IPtr<IUnknown> ObjIntf(TObject* obj)
{
    auto* intfObj = dynamic_cast<TInterfacedObject*>(obj);
    if (!intfObj)
        BUG(QStringLiteral("ObjIntf: IUnknown not implemented"));
    return IPtr<IUnknown>(intfObj->AsUnknown());
}

IPtr<IUnknown> ObjIntf(const Variant& value)
{
    if (value.IsInterface())
        return value.ToInterface().query<IUnknown>();
    return ObjIntf(ObjRef(value, false));
}

void SetControllerIntf(IUnknown* instance, IUnknown* controller, bool owned, int linkID)
{
    IPtr<IContainedObject> contained = IPtr<IUnknown>(instance).query<IContainedObject>();
    if (!contained)
        DIE(QStringLiteral("IContainedObject required"));
    contained->SetController(controller, owned, linkID);
}

void CheckPropReadOnly(TObject* obj, const QString& propName, bool readOnly)
{
    if (readOnly)
        DIE(QStringLiteral("%1: свойство \"%2\" только для чтения").arg(obj ? obj->ClassName() : QString(), propName));
}

QObject* FindComponentEx(QObject* root, const QString& path)
{
    QObject* current = root;
    for (const QString& name : path.split(u'.')) {
        if (!current)
            return nullptr;
        current = FindComponent(current, name);
    }
    return current;
}
