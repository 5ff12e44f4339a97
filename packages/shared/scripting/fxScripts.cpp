#include "fxScripts.h"

#include "SysClasses.h"

// The application's file set comes with the XML library; without it no unit text is found.
#if __has_include("XData.h")
#include "XData.h"
#define FX_SCRIPTS_HAVE_XFILES 1
#endif

std::function<bool(TfxFastScript*)> fxScript_CompileHook;
std::function<void(TfxFastScript*)> fxScript_ExecuteHook;

TScript* GlobalUnit()
{
    return TScript::GlobalUnit();
}

// ---- TfxClassVariable, TfxScriptPr

TfxClassVariable::TfxClassVariable(TScript* owner, const QString& name, const QString& ancestorName)
    : TScriptClass(owner, name, ancestorName)
{
}

TfxClassVariable::~TfxClassVariable() = default;

TfxClassVariable* TfxScriptPr::AddClass(const QString& className, TScript* script, const QString& ancestorName,
                                        const IPtr<IUnknown>& description)
{
    if (!script || script->FindLocal(className))
        return nullptr;
    auto cls = std::make_shared<TfxClassVariable>(script, className, ancestorName);
    cls->Description = description;
    TfxClassVariable* r = cls.get();
    script->AddClass(std::move(cls));
    if (TScriptClass* ancestor = script->FindClass(ancestorName); ancestor && ancestor != r)
        if (TScriptMember* def = ancestor->DefaultProperty())
            r->SetDefaultProperty(def);
    return r;
}

QString TfxScriptPr::GetUnitText(const QString& unitName)
{
#ifdef FX_SCRIPTS_HAVE_XFILES
    return XFilesPr::LoadFileText(unitName);
#else
    Q_UNUSED(unitName);
    return {};
#endif
}

// ---- TfxFastScript

namespace {

Variant evaluate(TScript* caller, const QString& name, Variant& params)
{
    if (name != QLatin1String("EVALUATE"))
        return {};
    return caller->Evaluate(params[0].ToString());
}

Variant execScript(TScript* caller, const QString& name, Variant& params)
{
    if (name != QLatin1String("EXECSCRIPT"))
        return {};
    const QString text = params[0].ToString();
    // The nested script runs without the caller's line hook (a debugger stepping the caller would otherwise step
    // through text it does not show); the hook comes back however the nested script ends.
    auto savedLineHook = std::move(caller->OnRunLine);
    caller->OnRunLine = nullptr;
    struct Restore {
        TScript* caller;
        std::function<void(TScript*, const QString&, int, int)>& saved;
        ~Restore() { caller->OnRunLine = std::move(saved); }
    } restore{caller, savedLineHook};
    TScript nested(caller);
    nested.OnGetUnit = caller->OnGetUnit;
    nested.Name = caller->Name;
    nested.SetText(text);
    if (!nested.Compile())
        throw Exception(QStringLiteral("ExecScript:\r") + nested.ErrorMsg + QStringLiteral(" at ") + nested.ErrorPos +
                        QStringLiteral("\r\r") + text);
    nested.Execute();
    return {};
}

}  // namespace

TfxFastScript::TfxFastScript() : TScript(TScript::GlobalUnit())
{
    // Identifiers in Cyrillic as well as Latin.
    ExtendedCharset = true;
    AddMethod(QStringLiteral("function Evaluate(const Expression: string): Variant"), evaluate);
    AddMethod(QStringLiteral("procedure ExecScript(const Script: string)"), execScript);
    OnGetUnit = [](TScript*, const QString& unitName, QString& text) {
        text = TfxScriptPr::GetUnitText(unitName);
        return !text.isEmpty();
    };
}

TfxFastScript::~TfxFastScript() = default;

void TfxFastScript::AddIntf(const QString& name, IUnknown* intf)
{
    TObject* obj = ObjRef(intf, false);
    AddObject(name, Variant(intf), obj ? obj->ClassName() : QStringLiteral("Variant"));
}

bool TfxFastScript::Compile(bool useHook)
{
    if (useHook && fxScript_CompileHook)
        return fxScript_CompileHook(this);
    return TScript::Compile();
}

void TfxFastScript::Execute(bool useHook)
{
    if (useHook && fxScript_ExecuteHook) {
        fxScript_ExecuteHook(this);
        return;
    }
    TScript::Execute();
}

bool TfxFastScript::Run(bool useHook)
{
    if (!Compile(useHook))
        return false;
    Execute(useHook);
    return true;
}

// ---- TfxBase_RTTI

TfxBase_RTTI::TfxBase_RTTI(TScript* script) : TScriptModule(script) {}

TfxBase_RTTI::~TfxBase_RTTI() = default;

HRESULT TfxBase_RTTI::QueryInterface(const GUID& iid, void** obj)
{
    if (!obj)
        return E_POINTER;
    if (iid == IUnknown::IID) {
        *obj = static_cast<IUnknown*>(this);
        return S_OK;
    }
    *obj = nullptr;
    return E_NOINTERFACE;
}

bool TfxBase_RTTI::Get_RTTI(IUnknown* instance, IPtr<IObjectRTTI>& rtti)
{
    rtti = IPtr<IUnknown>(instance).query<IObjectRTTI>();
    return bool(rtti);
}

Variant TfxBase_RTTI::CallMethod(IUnknown* instance, const QString& classType, const QString& methodName,
                                 Variant& params)
{
    IPtr<IObjectRTTI> rtti;
    if (!instance) {
        // A constructor: the class's binding object answers it.
        const TRTTIClass* c = FindRTTIClass(classType);
        rtti = c && c->Binding ? c->Binding() : IPtr<IObjectRTTI>();
        if (!rtti)
            return {};
        return rtti->CallMethod(nullptr, classType, GetMemberName(classType, methodName), params);
    }
    if (!Get_RTTI(instance, rtti))
        return {};
    return rtti->CallMethod(ObjRef(instance, false), classType, GetMemberName(classType, methodName), params);
}

Variant TfxBase_RTTI::GetProp(IUnknown* instance, const QString& classType, const QString& propName)
{
    IPtr<IObjectRTTI> rtti;
    if (!Get_RTTI(instance, rtti))
        return {};
    return rtti->GetProp(ObjRef(instance, false), classType, GetMemberName(classType, propName));
}

void TfxBase_RTTI::SetProp(IUnknown* instance, const QString& classType, const QString& propName, const Variant& value)
{
    IPtr<IObjectRTTI> rtti;
    if (Get_RTTI(instance, rtti))
        rtti->SetProp(ObjRef(instance, false), classType, GetMemberName(classType, propName), value);
}

TfxClassVariable* TfxBase_RTTI::AddClass(const QString& className, const QString& ancestorName,
                                         const IPtr<IUnknown>& description)
{
    TfxClassVariable* cls = TfxScriptPr::AddClass(className, Script, ancestorName, description);
    if (!cls)
        return nullptr;
    cls->OnCallMethod = [this](IUnknown* inst, TScriptClass* c, const QString& name, Variant& params) {
        return CallMethod(inst, c->Name(), name, params);
    };
    cls->OnGetProp = [this](IUnknown* inst, TScriptClass* c, const QString& name) { return GetProp(inst, c->Name(), name); };
    cls->OnSetProp = [this](IUnknown* inst, TScriptClass* c, const QString& name, const Variant& v) {
        SetProp(inst, c->Name(), name, v);
    };
    return cls;
}
