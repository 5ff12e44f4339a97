#pragma once
// Application service interfaces. A host program fills one procedure variable per service in its unit
// initialisations; everything else reaches the services through the accessors below, which fail loudly while their
// variable is empty. Registry access is served by the package itself.
#include "Format.h"
#include "Registry.h"
#include "SysIntf.h"
#include "XIntf.h"

#include <QList>
#include <QStringList>

class QMetaObject;
class QObject;
class TReader;
class TWriter;

// The application's environment variables (named values).
struct IfxEnv : IUnknown {
    FX_INTERFACE(IUnknown, "{694A0A58-B38D-487D-9660-6548635E672E}")
    // Adds the name=value lines of an ini section, then applies the command line again so that it wins.
    virtual void LoadIni(const QString& fileName, const QString& section) = 0;
    // Adds the "var" children of every "env" element of the "env.xml" documents, then the command line again.
    virtual void LoadXML() = 0;
    virtual IPtr<IDump> GetVars() = 0;
    virtual QString GetStr(const QString& name, const QString& defaultValue) = 0;
    // "true", "yes" or an integer above 0; absent or unreadable gives the default.
    virtual bool GetBool(const QString& name, bool defaultValue) = 0;
    virtual int GetInt(const QString& name, int defaultValue) = 0;
    // The trimmed value; the default when that is empty.
    virtual QString GetStrDef(const QString& name, const QString& defaultValue) = 0;
};

// The application's catalogues as indexes, each built on first use and kept.
struct IfxAppData : IUnknown {
    FX_INTERFACE(IUnknown, "{DFB4520A-2DEB-4FA5-90B8-2C6D4EE4F14F}")
    virtual void GetAttributes(IPtr<IXItemIndex>& index) = 0;  // *.att.xml by "id", inheritance resolved
    virtual void GetViews(IPtr<IXItemIndex>& index) = 0;       // *.views.xml by "id"
    virtual void GetCommands(IPtr<IXItemIndex>& index) = 0;    // *.cmd.xml "cmds/cmd" by "code"
    virtual void GetProviders(IPtr<IXItemIndex>& index) = 0;   // *.dm.xml by "id"
    virtual void GetActions(IPtr<IXItemIndex>& index) = 0;     // *.cfg.xml actions by "code"
    virtual void GetObjects(IPtr<IXItemIndex>& index) = 0;     // *.cfg.xml "objects/object" by "id"
    // Drops the kept view, command, action and object indexes.
    virtual void Reset() = 0;
};

struct IfxEventHandler : IUnknown {
    FX_INTERFACE(IUnknown, "{A7FBC4C9-0EC4-478E-9A95-DE5268861199}")
    virtual void HandleEvent(int code, const QString& subCode, IDump* params) = 0;
};

// A subscription to the event bus; it unsubscribes when its last reference goes.
struct IfxEventPoint : IUnknown {
    FX_INTERFACE(IUnknown, "{E299DD99-EADE-43B6-A797-BF3B6B4CF5C2}")
    virtual int GetID() = 0;
    // Puts the point's number into the bag as "__event.point_id__" and fires through the host.
    virtual void FireEvent(int code, const QString& subCode, bool posted, IDump* params) = 0;
};

// The application event bus.
struct IfxEventHost : IUnknown {
    FX_INTERFACE(IUnknown, "{5B8F5E43-C34D-4CB4-BE74-C6ABA94F2657}")
    virtual bool IsSuspended() = 0;
    virtual void Suspend() = 0;
    virtual void Resume() = 0;
    // A subscription with the next number (1, 2, ...), which is returned.
    virtual int CreateEventPoint(IfxEventHandler* handler, IPtr<IfxEventPoint>& point) = 0;
    virtual void FireEvent(int code, const QString& subCode, bool posted, IDump* params) = 0;
};

// The link from a collected error to the place at fault (a control, a data field, a grid cell).
struct IfxErrLink : IUnknown {
    FX_INTERFACE(IUnknown, "{0428052E-658F-4D75-9F8C-02426B13ACBB}")
    // Shows and focuses that place.
    virtual bool Click() = 0;
};

// A collector of the input errors of one owner, shown together in the host's error monitor. Kinds are bit flags:
// 1 and 2 are errors, 4 and 8 warnings; kind 0 never counts.
struct IfxErrList : IUnknown {
    FX_INTERFACE(IUnknown, "{EC0F00D5-439A-4DC2-B720-57D09BFB602A}")
    virtual QObject* GetOwner() = 0;
    // With counted messages: shows the monitor ("Монитор ошибок") and ends the operation with the silent abort.
    virtual void Show(int mode) = 0;
    virtual void Hide() = 0;
    virtual void Clear() = 0;
    virtual void Add(const QString& text) = 0;
    // Appends, except when the last message has the same kind, text and link.
    virtual void AddMsg(int kind, const QString& text, IfxErrLink* link) = 0;
    virtual void AddMsgFmt(int kind, const QString& fmt, IfxErrLink* link, FormatArgs args) = 0;
    // False, after adding a message, when the control's text is empty or missing; true for a nil control.
    virtual bool CheckText(QObject* control, int kind) = 0;
    virtual int Count(int kindMask) = 0;
};

// The host's script engine.
struct IfxScript : IUnknown {
    FX_INTERFACE(IUnknown, "{89110605-E73D-4DC9-9A5B-657043082D48}")
    virtual void GetText(QString& text) = 0;
    virtual void SetText(const QString& text) = 0;
    // With raiseErrors a failed compilation fails with the engine's message.
    virtual bool Compile(bool raiseErrors) = 0;
    // args: a variant array of the arguments.
    virtual void CallFunction(const QString& name, const Variant& args, Variant& result) = 0;
};

struct IPersistStg;

// An object that keeps its own state in the settings storage.
struct IPersistObj : IUnknown {
    FX_INTERFACE(IUnknown, "{1BDB56A6-0C20-4620-B1B1-63A79A8938DA}")
    virtual void LoadFromStg(IPersistStg* stg) = 0;
    virtual void SaveToStg(IPersistStg* stg) = 0;
};

// A node of the per-user settings storage. Values and component states are kept when the last reference goes.
struct IPersistStg : IUnknown {
    FX_INTERFACE(IUnknown, "{333443CD-CFD4-4E53-869E-3930C276784F}")
    // The sub-storage of that name, created when absent.
    virtual void OpenStg(const QString& name, IPtr<IPersistStg>& stg) = 0;
    virtual bool ReadValue(const QString& name, Variant& value) = 0;
    virtual bool ReadOleValue(const QString& name, OleVariant& value) = 0;
    virtual bool WriteValue(const QString& name, const Variant& value) = 0;
    // A component's state through the reader and writer procedures registered for its class; name may be empty.
    virtual bool LoadComponent(QObject* component, const QString& name) = 0;
    virtual bool SaveComponent(QObject* component, const QString& name) = 0;
    // An IPersistObj object loads (saves) itself, a component goes through LoadComponent (SaveComponent); anything
    // else is an internal error.
    virtual void LoadObject(TObject* obj) = 0;
    virtual void SaveObject(TObject* obj) = 0;
};

// The parameter values of a pager (a tabbed parameter dialog described by an XML "pager" entry).
struct IfxPagerDump : IUnknown {
    FX_INTERFACE(IUnknown, "{7098E16B-84E1-411C-AFAC-4AA07D1A5126}")
    // The computed value, else the given parameter's, else Null.
    virtual void GetValue(const QString& name, Variant& value) = 0;
    virtual void SetValue(const QString& name, const Variant& value) = 0;
    virtual void GetXItem(IPtr<IXItem>& item) = 0;
    virtual void GetDump(IPtr<IDump>& dump) = 0;
    // Runs the pager (showing its dialog when interactive); false when the user cancels.
    virtual bool Execute(bool interactive, IDump* params) = 0;
};

// One key of the registry under a root key.
struct IRegistry : IUnknown {
    FX_INTERFACE(IUnknown, "{345E8CE8-098E-4D5E-8A25-E79981376FC4}")
    // Read-only, or full access with the missing keys created.
    virtual bool OpenKey(const QString& key, bool forWrite) = 0;
    virtual bool DeleteKey(const QString& key) = 0;
    virtual void CloseKey() = 0;
    virtual bool DeleteValue(const QString& name) = 0;
    // The default when no key is open or the value is absent (or unreadable).
    virtual QString ReadString(const QString& name, const QString& defaultValue) = 0;
    virtual int ReadInteger(const QString& name, int defaultValue) = 0;
    virtual bool ReadBool(const QString& name, bool defaultValue) = 0;
    virtual void WriteInteger(const QString& name, int value) = 0;
    virtual void WriteBool(const QString& name, bool value) = 0;
    virtual void WriteString(const QString& name, const QString& value) = 0;
    virtual void GetKeyNames(QStringList& strings) = 0;
    virtual void GetValueNames(QStringList& strings) = 0;
};

class PKG_CORE_EXPORT TfxRegistryIntf : public Implements<TInterfacedObject, IRegistry> {
public:
    explicit TfxRegistryIntf(HKEY rootKey);

    bool OpenKey(const QString& key, bool forWrite) override;
    bool DeleteKey(const QString& key) override;
    void CloseKey() override;
    bool DeleteValue(const QString& name) override;
    QString ReadString(const QString& name, const QString& defaultValue) override;
    int ReadInteger(const QString& name, int defaultValue) override;
    bool ReadBool(const QString& name, bool defaultValue) override;
    void WriteInteger(const QString& name, int value) override;
    void WriteBool(const QString& name, bool value) override;
    void WriteString(const QString& name, const QString& value) override;
    void GetKeyNames(QStringList& strings) override;
    void GetValueNames(QStringList& strings) override;

private:
    template <class T, class Read>
    T read(const QString& name, const T& defaultValue, Read readValue);

    TRegistry reg_;
};

// A new registry accessor on the root key.
PKG_CORE_EXPORT void GetRegIntf(HKEY rootKey, IPtr<IRegistry>& reg);

// ---- host hooks: empty until the host program assigns them

using TGetErrListIntfProc = void (*)(QObject* owner, const QString& caption, IPtr<IfxErrList>& list);
using TGetEventHostIntfProc = void (*)(IPtr<IfxEventHost>& host);
using TGetEnvIntfProc = void (*)(IPtr<IfxEnv>& env);
using TGetAppDataIntfProc = void (*)(IPtr<IfxAppData>& data);
using TGetScriptIntfProc = void (*)(IPtr<IfxScript>& script);
using TGetPersistIntfProc = void (*)(int version, const QString& path, IPtr<IPersistStg>& stg);
using TReadObjProc = void (*)(QObject* obj, TReader* reader);
using TWriteObjProc = bool (*)(QObject* obj, TWriter* writer);
using TRegisterRWObjProc = void (*)(const QMetaObject* cls, TReadObjProc readProc, TWriteObjProc writeProc, bool flag);
using TGetPagerDumpIntfProc = void (*)(IXItem* item, IDump* params, IPtr<IfxPagerDump>& dump);
using TShowBrowserProc = void (*)(const QString& caption, const QString& content);
using TDataActionProc = void (*)(const QString& action, IXItem* item);

PKG_CORE_EXPORT extern TGetErrListIntfProc FGetErrListIntf;
PKG_CORE_EXPORT extern TGetEventHostIntfProc FGetEventHostIntf;
PKG_CORE_EXPORT extern TGetEnvIntfProc FGetEnvIntf;
PKG_CORE_EXPORT extern TGetAppDataIntfProc FGetAppDataIntf;
PKG_CORE_EXPORT extern TGetScriptIntfProc FGetScriptIntf;
PKG_CORE_EXPORT extern TGetPersistIntfProc FGetPersistIntf;
PKG_CORE_EXPORT extern TRegisterRWObjProc FRegisterRWObjProc;
PKG_CORE_EXPORT extern TGetPagerDumpIntfProc FGetPagerDumpIntf;
PKG_CORE_EXPORT extern TShowBrowserProc FShowBrowserProc;
PKG_CORE_EXPORT extern TDataActionProc FDataActionProc;

// ---- accessors

// The host gives the same list again (cleared) for the same owner.
PKG_CORE_EXPORT void GetErrListIntf(QObject* owner, const QString& caption, IPtr<IfxErrList>& list);
PKG_CORE_EXPORT IPtr<IfxEventHost> EventHost();
PKG_CORE_EXPORT IPtr<IfxEnv> Env();
PKG_CORE_EXPORT IPtr<IfxAppData> AppData();
PKG_CORE_EXPORT void GetScriptIntf(IPtr<IfxScript>& script);

// Version 0 in nearly every case: the host ignores data stored under another number.
PKG_CORE_EXPORT bool GetPersistStgIntf(int version, const QString& path, IPtr<IPersistStg>& stg);
// Then its sub-storage of that name when one is given.
PKG_CORE_EXPORT bool GetPersistStgIntf(int version, const QString& path, const QString& subName,
                                       IPtr<IPersistStg>& stg);
// LoadComponent of each non-nil component in order; true when every load returned true.
PKG_CORE_EXPORT bool GetPersistObjs(IPersistStg* stg, const QList<QObject*>& components);
// SaveComponent of each non-nil component; always true.
PKG_CORE_EXPORT bool PutPersistObjs(IPersistStg* stg, const QList<QObject*>& components);

// The stored value converted to the default's type; the default when absent or when the conversion fails, so that a
// changed setting type never stops a form from opening.
PKG_CORE_EXPORT int Stg_Load(IPersistStg* stg, const QString& name, int defaultValue);
PKG_CORE_EXPORT TDateTime Stg_Load(IPersistStg* stg, const QString& name, TDateTime defaultValue);
PKG_CORE_EXPORT long double Stg_Load(IPersistStg* stg, const QString& name, long double defaultValue);
PKG_CORE_EXPORT QString Stg_Load(IPersistStg* stg, const QString& name, const QString& defaultValue);

// Ignored while the host has no storage hook.
PKG_CORE_EXPORT void RegisterRWObjProc(const QMetaObject* cls, TReadObjProc readProc, TWriteObjProc writeProc,
                                       bool flag);

PKG_CORE_EXPORT void GetPagerDumpIntf(IXItem* item, IDump* params, IPtr<IfxPagerDump>& dump);
// Each runs the pager (Execute with the interactive flag) and returns its result with its computed values. The forms
// without a result bag merge the values into the given bag after a successful run. By description, by library mask
// and pager id (the "pager" entry with that "id", which must exist), or by library address.
PKG_CORE_EXPORT bool GetPagerDump(IXItem* item, IDump* params, IPtr<IDump>& result, bool interactive);
PKG_CORE_EXPORT bool GetPagerDump(const QString& libMask, const QString& pagerID, IDump* params,
                                  IPtr<IDump>& result, bool interactive);
PKG_CORE_EXPORT bool GetPagerDump(const QString& address, IDump* params, IPtr<IDump>& result, bool interactive);
PKG_CORE_EXPORT bool GetPagerDump(IXItem* item, IDump* params, bool interactive);
PKG_CORE_EXPORT bool GetPagerDump(const QString& libMask, const QString& pagerID, IDump* params, bool interactive);
PKG_CORE_EXPORT bool GetPagerDump(const QString& address, IDump* params, bool interactive);
// The same over the description of a view of the view catalogue (which must exist).
PKG_CORE_EXPORT bool GetViewDump(const QString& viewName, IDump* params, IPtr<IDump>& result, bool interactive);
PKG_CORE_EXPORT bool GetViewDump(const QString& viewName, IDump* params, bool interactive);

// The host's browser window with that caption over HTML content.
PKG_CORE_EXPORT void ShowBrowser(const QString& caption, const QString& content);
// Runs a data action by name with an XML description (the data layer's implementation).
PKG_CORE_EXPORT void ExecDataAction(const QString& action, IXItem* item);
