#include "FxModules.h"

#include "SysServ.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <dlfcn.h>
#include <link.h>
#include <memory>

namespace {
const QString SProcNotFound = QStringLiteral("Процедура \"%s\" не найдена в модуле \"%s\"");

int compareNames(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive);
}

// The link as a part of a caller's controller: the controller then answers IfxModuleLink, and, holding a counted
// reference, it keeps the module loaded for as long as the controller (and so everything the module gave it) lives.
// Making the cached link itself the part would let the controller's destruction free the link under the cache.
class TfxModuleLinkPart : public Implements<TfxObject, IfxModuleLink> {
public:
    explicit TfxModuleLinkPart(IPtr<IfxModuleLink> link) : Implements(false), link_(std::move(link)) {}
    QString get_FileName() override { return link_->get_FileName(); }
    void* GetProc(const QString& name) override { return link_->GetProc(name); }
    IfxModuleLink* Link() const { return link_.get(); }

private:
    IPtr<IfxModuleLink> link_;
};

void attachLink(IUnknown* controller, const IPtr<IfxModuleLink>& link)
{
    if (auto* owner = dynamic_cast<TfxObject*>(ObjRef(controller, false)))
        for (const TfxObject::TLinkRec& rec : owner->Links())
            if (auto* part = dynamic_cast<TfxModuleLinkPart*>(rec.Part); part && part->Link() == link.get())
                return;
    auto* part = new TfxModuleLinkPart(link);
    try {
        SetControllerIntf(part->AsUnknown(), controller, true, 0);
    } catch (...) {
        delete part;
        throw;
    }
}

QString programDir()
{
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
}
}  // namespace

// -------------------------------------------------------------------------------------------------------------------
// TfxModuleLink

QString TfxModuleLink::ModulesDir()
{
    return programDir() + QStringLiteral("/modules");
}

QString TfxModuleLink::ModulePath(const QString& name)
{
    QString path = name;
    if (path.endsWith(QLatin1String(".dll"), Qt::CaseInsensitive))
        path.chop(4);
    if (!QFileInfo(path).fileName().contains(u'.'))
        path += QStringLiteral(".so");
    if (!path.contains(u'/'))
        path = ModulesDir() + u'/' + path;
    // Catalogues were written for a file system that ignores case.
    const QFileInfo info(path);
    if (!info.exists())
        for (const QString& entry : info.dir().entryList(QDir::Files))
            if (compareNames(entry, info.fileName()) == 0)
                return info.dir().filePath(entry);
    return path;
}

TfxModuleLink::TfxModuleLink(const QString& fileName)
{
    const QString path = ModulePath(fileName);
    handle_ = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* error = dlerror();
        const int code = QFileInfo::exists(path) ? ENOEXEC : ENOENT;
        throw EOSError(code, QStringLiteral("LoadLibrary('%1')\r\r%2")
                                 .arg(fileName, error ? QString::fromLocal8Bit(error) : SysErrorMessageFmt(code, {})));
    }
}

TfxModuleLink::~TfxModuleLink()
{
    // Objects of the module that are still parts of the link, and the controller, go while the code is loaded.
    FreeLinks();
    ReleaseController();
    if (handle_)
        dlclose(handle_);
}

QString TfxModuleLink::get_FileName()
{
    link_map* map = nullptr;
    if (dlinfo(handle_, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name)
        return QString();
    return QFile::decodeName(map->l_name);
}

void* TfxModuleLink::GetProc(const QString& name)
{
    void* proc = dlsym(handle_, name.toUtf8().constData());
    if (!proc)
        DIE(SProcNotFound, {name, get_FileName()});
    return proc;
}

// -------------------------------------------------------------------------------------------------------------------
// TfxModuleList

TfxModuleList::~TfxModuleList()
{
    try {
        Clear();
    } catch (const std::exception& e) {
        qWarning("Module list: %s", e.what());
    }
}

bool TfxModuleList::Find(const QString& name, int& index) const
{
    auto it = std::lower_bound(items_.begin(), items_.end(), name,
                               [](const auto& item, const QString& key) { return compareNames(item.first, key) < 0; });
    index = int(it - items_.begin());
    return it != items_.end() && compareNames(it->first, name) == 0;
}

void TfxModuleList::AddModule(const QString& name, const IPtr<IfxModuleLink>& link)
{
    int index = 0;
    Find(name, index);
    items_.insert(items_.begin() + index, {name, TfxModuleItem{link, ModuleTTL}});
}

void TfxModuleList::DeleteModule(int index)
{
    if (index < 0 || index >= Count())
        ListIndexError(index);
    // The entry goes first, so that it is gone even when unloading the module fails.
    IPtr<IfxModuleLink> link = std::move(items_[size_t(index)].second.Link);
    items_.erase(items_.begin() + index);
    link = nullptr;
}

void TfxModuleList::Clear()
{
    while (!items_.empty())
        DeleteModule(0);
}

TfxModuleItem& TfxModuleList::GetItem(int index)
{
    if (index < 0 || index >= Count())
        ListIndexError(index);
    return items_[size_t(index)].second;
}

QString TfxModuleList::GetName(int index) const
{
    if (index < 0 || index >= Count())
        ListIndexError(index);
    return items_[size_t(index)].first;
}

void TfxModuleList::Sweep()
{
    for (int i = Count() - 1; i >= 0; --i) {
        TfxModuleItem& item = items_[size_t(i)].second;
        int others;
        {
            IPtr<IfxModuleLink> held = item.Link;
            held->_AddRef();
            others = held->_Release() - 1;
        }
        if (others > 1)
            continue;  // in use elsewhere: keeps its TTL
        if (item.TTL != 0)
            --item.TTL;
        else
            DeleteModule(i);
    }
}

void TfxModuleList::countRequest()
{
    if (++requestCount_ >= SweepPeriod) {
        requestCount_ = 0;
        Sweep();
    }
}

void TfxModuleList::GetModule(const QString& name, IPtr<IfxModuleLink>& link)
{
    link = nullptr;
    try {
        int index = 0;
        if (Find(name, index)) {
            TfxModuleItem& item = items_[size_t(index)].second;
            item.TTL = ModuleTTL;
            link = item.Link;
        } else {
            IPtr<IfxModuleLink> created = make_intf<TfxModuleLink, IfxModuleLink>(name);
            AddModule(name, created);
            link = created;
        }
    } catch (...) {
        countRequest();
        throw;
    }
    countRequest();
}

void TfxModuleList::GetModuleIntf(const QString& moduleName, const QString& procName, IUnknown* controller,
                                  IPtr<IUnknown>& intf)
{
    intf = nullptr;
    IPtr<IfxModuleLink> link;
    GetModule(moduleName, link);
    IUnknown* controllerArg = link.get();
    if (controller) {
        attachLink(controller, link);
        controllerArg = controller;
    }
    auto proc = reinterpret_cast<TfxModuleProc>(link->GetProc(procName));
    IPtr<IUnknown> result;
    proc(controllerArg, result);
    if (result)
        SetControllerIntf(result.get(), controllerArg, false, 0);  // on failure the result is dropped here
    intf = std::move(result);
}

// -------------------------------------------------------------------------------------------------------------------

void* GetDLLProc(const QString& libName, const QString& procName, void*& handle)
{
    handle = nullptr;
    QString path = TfxModuleLink::ModulePath(libName);
    if (!QFileInfo::exists(path)) {
        // Not a module of ours: the loader's own search path decides.
        path = libName;
        if (path.endsWith(QLatin1String(".dll"), Qt::CaseInsensitive))
            path = path.chopped(4) + QStringLiteral(".so");
    }
    void* lib = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        const QString error = QString::fromLocal8Bit(dlerror());
        if (error.contains(QLatin1String("No such file or directory")))
            throw EOSError(ENOENT, QStringLiteral("%1: %2").arg(SysErrorMessageFmt(ENOENT, {}), libName));
        throw EOSError(ENOEXEC, error);
    }
    void* proc = dlsym(lib, procName.toUtf8().constData());
    if (!proc) {
        dlclose(lib);
        DIE(SProcNotFound, {procName, libName});
    }
    handle = lib;
    return proc;
}

TfxModuleList& ModuleList()
{
    static const std::unique_ptr<TfxModuleList> list = std::make_unique<TfxModuleList>();
    return *list;
}

namespace {
void listGetModule(const QString& name, IPtr<IfxModuleLink>& link)
{
    ModuleList().GetModule(name, link);
}

void listGetModuleIntf(const QString& moduleName, const QString& procName, IUnknown* controller, IPtr<IUnknown>& intf)
{
    ModuleList().GetModuleIntf(moduleName, procName, controller, intf);
}

// The module access points are bound when pkg_core loads.
const bool accessPointsBound = [] {
    FGetModuleLink = listGetModule;
    FGetModuleIntf = listGetModuleIntf;
    return true;
}();
}  // namespace
