#pragma once
// The module list: a process-wide cache of loaded plug-in modules. A module stays loaded while its link is referenced;
// one that nobody has asked for over many requests is unloaded by the periodic sweep.
#include "ModuleIntf.h"
#include "SysClasses.h"

#include <utility>
#include <vector>

// A loaded shared object. The module is unloaded when the last reference to its link goes.
class PKG_CORE_EXPORT TfxModuleLink : public Implements<TfxInterfacedObject, IfxModuleLink> {
public:
    // Loads the module: a catalogue's "name.dll" or bare "name" is "name.so" in the modules folder. A failure raises
    // EOSError "LoadLibrary('name')" followed by two carriage returns and the loader's text.
    explicit TfxModuleLink(const QString& fileName);
    ~TfxModuleLink() override;

    QString get_FileName() override;
    void* GetProc(const QString& name) override;

    // The shared object that a module name stands for.
    static QString ModulePath(const QString& name);
    // <program folder>/modules
    static QString ModulesDir();

private:
    void* handle_ = nullptr;
};

struct TfxModuleItem {
    IPtr<IfxModuleLink> Link;
    int32_t TTL = 0;  // idle sweeps left before the module is dropped
};

class PKG_CORE_EXPORT TfxModuleList : public TObject {
public:
    static constexpr int32_t ModuleTTL = 50;
    static constexpr int32_t SweepPeriod = 30;

    ~TfxModuleList() override;

    void GetModule(const QString& name, IPtr<IfxModuleLink>& link);
    void GetModuleIntf(const QString& moduleName, const QString& procName, IUnknown* controller, IPtr<IUnknown>& intf);

    // Counts down the idle modules' TTL and drops those whose TTL has run out.
    void Sweep();
    void AddModule(const QString& name, const IPtr<IfxModuleLink>& link);
    void DeleteModule(int index);
    void Clear();
    TfxModuleItem& GetItem(int index);
    QString GetName(int index) const;
    int Count() const { return int(items_.size()); }
    bool Find(const QString& name, int& index) const;
    int RequestCount() const { return requestCount_; }

private:
    void countRequest();

    std::vector<std::pair<QString, TfxModuleItem>> items_;  // sorted by name, without regard to case
    int32_t requestCount_ = 0;
};

// The process-wide module list, created on first use and freed when pkg_core unloads.
PKG_CORE_EXPORT TfxModuleList& ModuleList();
