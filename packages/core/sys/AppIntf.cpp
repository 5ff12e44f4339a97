#include "AppIntf.h"

#include "SysDump.h"
#include "SysServ.h"
#include "ViewIntf.h"
#include "XData.h"

TfxRegistryIntf::TfxRegistryIntf(HKEY rootKey) : reg_(rootKey) {}

bool TfxRegistryIntf::OpenKey(const QString& key, bool forWrite)
{
    return forWrite ? reg_.OpenKey(key, true) : reg_.OpenKeyReadOnly(key);
}

bool TfxRegistryIntf::DeleteKey(const QString& key)
{
    return reg_.DeleteKey(key);
}

void TfxRegistryIntf::CloseKey()
{
    reg_.CloseKey();
}

bool TfxRegistryIntf::DeleteValue(const QString& name)
{
    return reg_.HasOpenKey() && reg_.DeleteValue(name);
}

// Reads never fail: settings of another type, or a damaged file, leave the caller's default.
template <class T, class Read>
T TfxRegistryIntf::read(const QString& name, const T& defaultValue, Read readValue)
{
    try {
        if (reg_.HasOpenKey() && reg_.ValueExists(name))
            return readValue();
    } catch (const ERegistryException&) {
    }
    return defaultValue;
}

QString TfxRegistryIntf::ReadString(const QString& name, const QString& defaultValue)
{
    return read(name, defaultValue, [&] { return reg_.ReadString(name); });
}

int TfxRegistryIntf::ReadInteger(const QString& name, int defaultValue)
{
    return read(name, defaultValue, [&] { return int(reg_.ReadInteger(name)); });
}

bool TfxRegistryIntf::ReadBool(const QString& name, bool defaultValue)
{
    return read(name, defaultValue, [&] { return reg_.ReadBool(name); });
}

void TfxRegistryIntf::WriteInteger(const QString& name, int value)
{
    reg_.WriteInteger(name, value);
}

void TfxRegistryIntf::WriteBool(const QString& name, bool value)
{
    reg_.WriteBool(name, value);
}

void TfxRegistryIntf::WriteString(const QString& name, const QString& value)
{
    reg_.WriteString(name, value);
}

void TfxRegistryIntf::GetKeyNames(QStringList& strings)
{
    strings = reg_.GetKeyNames();
}

void TfxRegistryIntf::GetValueNames(QStringList& strings)
{
    strings = reg_.GetValueNames();
}

void GetRegIntf(HKEY rootKey, IPtr<IRegistry>& reg)
{
    reg = make_intf<TfxRegistryIntf, IRegistry>(rootKey);
}

// ---- host hooks

TGetErrListIntfProc FGetErrListIntf = nullptr;
TGetEventHostIntfProc FGetEventHostIntf = nullptr;
TGetEnvIntfProc FGetEnvIntf = nullptr;
TGetAppDataIntfProc FGetAppDataIntf = nullptr;
TGetScriptIntfProc FGetScriptIntf = nullptr;
TGetPersistIntfProc FGetPersistIntf = nullptr;
TRegisterRWObjProc FRegisterRWObjProc = nullptr;
TGetPagerDumpIntfProc FGetPagerDumpIntf = nullptr;
TShowBrowserProc FShowBrowserProc = nullptr;
TDataActionProc FDataActionProc = nullptr;

void GetErrListIntf(QObject* owner, const QString& caption, IPtr<IfxErrList>& list)
{
    list = nullptr;
    if (!FGetErrListIntf)
        DIE(QStringLiteral("IfxErrList: not implemented"));
    FGetErrListIntf(owner, caption, list);
}

IPtr<IfxEventHost> EventHost()
{
    if (!FGetEventHostIntf)
        DIE(QStringLiteral("IfxEventHost: not implemented"));
    IPtr<IfxEventHost> host;
    FGetEventHostIntf(host);
    return host;
}

IPtr<IfxEnv> Env()
{
    if (!FGetEnvIntf)
        DIE(QStringLiteral("IEnv: not implemented"));
    IPtr<IfxEnv> env;
    FGetEnvIntf(env);
    return env;
}

IPtr<IfxAppData> AppData()
{
    if (!FGetAppDataIntf)
        DIE(QStringLiteral("IAppData: not implemented"));
    IPtr<IfxAppData> data;
    FGetAppDataIntf(data);
    return data;
}

void GetScriptIntf(IPtr<IfxScript>& script)
{
    script = nullptr;
    if (!FGetScriptIntf)
        DIE(QStringLiteral("IfxScript: not implemented"));
    FGetScriptIntf(script);
}

// ---- settings storage

bool GetPersistStgIntf(int version, const QString& path, IPtr<IPersistStg>& stg)
{
    stg = nullptr;
    if (!FGetPersistIntf)
        throw Exception(QStringLiteral("IPersistStg: not implemented"));
    FGetPersistIntf(version, path, stg);
    return true;
}

bool GetPersistStgIntf(int version, const QString& path, const QString& subName, IPtr<IPersistStg>& stg)
{
    const bool result = GetPersistStgIntf(version, path, stg);
    if (!subName.isEmpty() && stg) {
        IPtr<IPersistStg> sub;
        stg->OpenStg(subName, sub);
        stg = sub;
    }
    return result;
}

bool GetPersistObjs(IPersistStg* stg, const QList<QObject*>& components)
{
    bool result = true;
    for (QObject* component : components)
        if (component && !stg->LoadComponent(component, QString()))
            result = false;
    return result;
}

bool PutPersistObjs(IPersistStg* stg, const QList<QObject*>& components)
{
    for (QObject* component : components)
        if (component)
            stg->SaveComponent(component, QString());
    return true;
}

namespace {

template <class T, class Convert>
T loadStored(IPersistStg* stg, const QString& name, const T& defaultValue, Convert convert)
{
    try {
        Variant value;
        if (stg->ReadValue(name, value) && !value.IsEmptyOrNull())
            return convert(value);
    } catch (const Exception&) {
    }
    return defaultValue;
}

}  // namespace

int Stg_Load(IPersistStg* stg, const QString& name, int defaultValue)
{
    return loadStored(stg, name, defaultValue, [](const Variant& v) { return v.ToInt(); });
}

TDateTime Stg_Load(IPersistStg* stg, const QString& name, TDateTime defaultValue)
{
    return loadStored(stg, name, defaultValue, [](const Variant& v) { return v.ToDateTime(); });
}

long double Stg_Load(IPersistStg* stg, const QString& name, long double defaultValue)
{
    return loadStored(stg, name, defaultValue, [](const Variant& v) { return static_cast<long double>(v.ToDouble()); });
}

QString Stg_Load(IPersistStg* stg, const QString& name, const QString& defaultValue)
{
    return loadStored(stg, name, defaultValue, [](const Variant& v) { return v.ToString(); });
}

void RegisterRWObjProc(const QMetaObject* cls, TReadObjProc readProc, TWriteObjProc writeProc, bool flag)
{
    if (FRegisterRWObjProc)
        FRegisterRWObjProc(cls, readProc, writeProc, flag);
}

// ---- pagers

void GetPagerDumpIntf(IXItem* item, IDump* params, IPtr<IfxPagerDump>& dump)
{
    dump = nullptr;
    if (!FGetPagerDumpIntf)
        throw Exception(QStringLiteral("FGetPagerDumpIntf: not assigned"));
    FGetPagerDumpIntf(item, params, dump);
}

bool GetPagerDump(IXItem* item, IDump* params, IPtr<IDump>& result, bool interactive)
{
    result = nullptr;
    IPtr<IfxPagerDump> pager;
    GetPagerDumpIntf(item, params, pager);
    const bool done = pager->Execute(interactive, nullptr);
    pager->GetDump(result);
    return done;
}

bool GetPagerDump(const QString& libMask, const QString& pagerID, IDump* params, IPtr<IDump>& result,
                  bool interactive)
{
    result = nullptr;
    IPtr<IXItem> item = XLib_LoadXItem(libMask, QStringLiteral("pager"), QStringLiteral("id"), Variant(pagerID), true);
    return GetPagerDump(item.get(), params, result, interactive);
}

bool GetPagerDump(const QString& address, IDump* params, IPtr<IDump>& result, bool interactive)
{
    result = nullptr;
    IPtr<IXItem> item = XLib_LoadXItem(address, true);
    return GetPagerDump(item.get(), params, result, interactive);
}

namespace {

bool mergeInto(IDump* params, bool done, const IPtr<IDump>& result)
{
    if (done && params && result && result.get() != params)
        Dump_Assign(params, result.get(), QString());
    return done;
}

}  // namespace

bool GetPagerDump(IXItem* item, IDump* params, bool interactive)
{
    IPtr<IDump> result;
    const bool done = GetPagerDump(item, params, result, interactive);
    return mergeInto(params, done, result);
}

bool GetPagerDump(const QString& libMask, const QString& pagerID, IDump* params, bool interactive)
{
    IPtr<IDump> result;
    const bool done = GetPagerDump(libMask, pagerID, params, result, interactive);
    return mergeInto(params, done, result);
}

bool GetPagerDump(const QString& address, IDump* params, bool interactive)
{
    IPtr<IDump> result;
    const bool done = GetPagerDump(address, params, result, interactive);
    return mergeInto(params, done, result);
}

bool GetViewDump(const QString& viewName, IDump* params, IPtr<IDump>& result, bool interactive)
{
    result = nullptr;
    IPtr<IXItem> item;
    TfxViewPr::GetItem(viewName, item, true);
    return GetPagerDump(item.get(), params, result, interactive);
}

bool GetViewDump(const QString& viewName, IDump* params, bool interactive)
{
    IPtr<IDump> result;
    const bool done = GetViewDump(viewName, params, result, interactive);
    return mergeInto(params, done, result);
}

// ---- browser and data actions

void ShowBrowser(const QString& caption, const QString& content)
{
    if (!FShowBrowserProc)
        throw Exception(QStringLiteral("Call browser not implemented"));
    FShowBrowserProc(caption, content);
}

void ExecDataAction(const QString& action, IXItem* item)
{
    if (!FDataActionProc)
        DIE(QStringLiteral("ExecDataAction: hook not registered"));
    FDataActionProc(action, item);
}
