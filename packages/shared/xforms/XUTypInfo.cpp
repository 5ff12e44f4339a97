#include "XUTypInfo.h"

#include "SysServ.h"
#include "XData.h"

#include <memory>
#include <set>

namespace {
std::unique_ptr<TXUTypeLib>& instance()
{
    static std::unique_ptr<TXUTypeLib> lib;
    return lib;
}

bool sameId(const Variant& value, const QString& id)
{
    return VarToStr(value).compare(id, Qt::CaseInsensitive) == 0;
}
}  // namespace

TXUTypeLib* XUTypeLib()
{
    auto& lib = instance();
    if (!lib)
        lib = std::make_unique<TXUTypeLib>();
    return lib.get();
}

bool XU_FindLibItem(IXLib* lib, const QString& tagName, const QString& id, IPtr<IXItem>& item)
{
    item = nullptr;
    if (!lib)
        return false;
    IPtr<IXItemIndex> index;
    if (lib->GetIndex(tagName, QStringLiteral("id"), index) && index && index->Find(Variant(id), item) && item)
        return true;
    // libraries without an index of that key are searched in document order
    IPtr<IXItemList> list;
    if (!lib->Select(tagName, list) || !list)
        return false;
    const int n = list->get_Count();
    for (int i = 0; i < n; ++i) {
        IPtr<IXItem> candidate = list->get_Items(i);
        if (sameId(candidate->get_Attr(QStringLiteral("id")), id)) {
            item = candidate;
            return true;
        }
    }
    return false;
}

TXUTypeLib::TXUTypeLib() = default;

TXUTypeLib::~TXUTypeLib()
{
    Clear();
}

void TXUTypeLib::RegisterType(const QString& name, TXUTypeProc proc)
{
    entries_.push_back({name, proc, nullptr});
}

bool TXUTypeLib::IsRegistered(const QString& name) const
{
    for (const Entry& e : entries_)
        if (e.name.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void TXUTypeLib::GetType(const QString& name, IPtr<IXUType>& handler)
{
    for (Entry& e : entries_)
        if (e.name.compare(name, Qt::CaseInsensitive) == 0) {
            if (!e.handler) {
                e.proc(name, e.handler);
                if (!e.handler)
                    DIE(QStringLiteral("XU: Обработчик типа \"%s\" не зарегистрирован"), {name});
            }
            handler = e.handler;
            return;
        }
    DIE(QStringLiteral("XU: Обработчик типа \"%s\" не зарегистрирован"), {name});
}

IPtr<IXItem> TXUTypeLib::GetTypeInfo(const QString& name)
{
    IPtr<IXLib> lib = get_TypesLib();
    IPtr<IXItem> info;
    GetXItemIntf(info);
    std::set<QString> seen;
    QString current = name;
    while (!current.isEmpty()) {
        if (!seen.insert(current.toLower()).second)
            DIE(QStringLiteral("XU: Циклическое наследование типа \"%s\""), {current});
        IPtr<IXItem> decl;
        if (!XU_FindLibItem(lib.get(), QStringLiteral("type"), current, decl))
            DIE(QStringLiteral("XU: Неизвестный тип \"%s\""), {current});
        XAssign(info.get(), decl.get());
        current = VarToStr(decl->get_Attr(QStringLiteral("inherit")));
    }
    info->set_Attr(QStringLiteral("id"), Variant(name));
    return info;
}

IPtr<IXLib> TXUTypeLib::get_TypesLib()
{
    if (!types_)
        GetXLibIntf(QStringLiteral("*.xu.types.xml"), true, types_);
    return types_;
}

IPtr<IXLib> TXUTypeLib::get_StylesLib()
{
    if (!styles_)
        GetXLibIntf(QStringLiteral("*.xu.styles.xml"), true, styles_);
    return styles_;
}

void TXUTypeLib::Clear()
{
    // handlers are released last first, each outside the list (a handler's destructor may look at the registry)
    while (!entries_.empty()) {
        IPtr<IXUType> handler = std::move(entries_.back().handler);
        entries_.pop_back();
        handler = nullptr;
    }
    ResetLibs();
}

void TXUTypeLib::ResetLibs()
{
    types_ = nullptr;
    styles_ = nullptr;
}
