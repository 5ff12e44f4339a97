#pragma once
// Script support: the system's script object over the engine, with the system functions (Evaluate, ExecScript),
// interface variables, the compile and execute hooks of the host's debugger and error dialog, unit texts from the
// application's file set, and the base of the RTTI modules through which scripts reach IObjectRTTI objects.
#include "ScriptEngine.h"
#include "SysIntf.h"
#include "pkg_scripting_global.h"

#include <functional>

class TfxFastScript;

// Set by the host at start-up; empty otherwise.
PKG_SCRIPTING_EXPORT extern std::function<bool(TfxFastScript* script)> fxScript_CompileHook;
PKG_SCRIPTING_EXPORT extern std::function<void(TfxFastScript* script)> fxScript_ExecuteHook;

// The process-wide unit that holds every registered class, function, type and constant.
PKG_SCRIPTING_EXPORT TScript* GlobalUnit();

// A class registered in a script together with its description (the XML element of a class description file),
// which the declaration tree shows.
class PKG_SCRIPTING_EXPORT TfxClassVariable : public TScriptClass {
public:
    TfxClassVariable(TScript* owner, const QString& name, const QString& ancestorName);
    ~TfxClassVariable() override;
    IPtr<IUnknown> Description;
};

class PKG_SCRIPTING_EXPORT TfxScriptPr {
public:
    // Registers a class in a script unless the script already holds something of that name (then nullptr). A class
    // whose ancestor the script holds takes over the ancestor's default property.
    static TfxClassVariable* AddClass(const QString& className, TScript* script, const QString& ancestorName,
                                      const IPtr<IUnknown>& description);
    // The text of the file of that name from the application's file set ("" when there is none).
    static QString GetUnitText(const QString& unitName);
};

class PKG_SCRIPTING_EXPORT TfxFastScript : public TScript {
public:
    TfxFastScript();
    ~TfxFastScript() override;

    // The debugger attached to the script, for the host's hooks.
    IPtr<IUnknown> Debugger;

    // A variable of that name typed by the class of the object that implements the interface.
    void AddIntf(const QString& name, IUnknown* intf);
    using TScript::Compile;
    using TScript::Execute;
    using TScript::Run;
    bool Compile(bool useHook);
    void Execute(bool useHook);
    bool Run(bool useHook);
};

// The base of the modules that describe classes to scripts: member access goes to the object's IObjectRTTI with the
// member name as the object understands it (GetMemberName). It answers IInterface without counting references.
class PKG_SCRIPTING_EXPORT TfxBase_RTTI : public TScriptModule, public IUnknown {
public:
    explicit TfxBase_RTTI(TScript* script);
    ~TfxBase_RTTI() override;

    // The member name the object understands for a name as the script wrote it.
    virtual QString GetMemberName(const QString& className, const QString& memberName) = 0;
    HRESULT QueryInterface(const GUID& iid, void** obj) override;
    int32_t _AddRef() override { return -1; }
    int32_t _Release() override { return -1; }
    virtual Variant CallMethod(IUnknown* instance, const QString& classType, const QString& methodName, Variant& params);
    virtual Variant GetProp(IUnknown* instance, const QString& classType, const QString& propName);
    virtual void SetProp(IUnknown* instance, const QString& classType, const QString& propName, const Variant& value);

    // Registers a class whose members this module serves.
    TfxClassVariable* AddClass(const QString& className, const QString& ancestorName,
                               const IPtr<IUnknown>& description = {});
    static bool Get_RTTI(IUnknown* instance, IPtr<IObjectRTTI>& rtti);
};
