#pragma once
// The interfaces that every program, module, handler and script exchanges: the object base's support interfaces,
// the parameter bag, its lists, the trace sink, the progress indicator and the log.
#include "Interfaces.h"
#include "ObjectRTTI.h"
#include "Variant.h"
#include "pkg_core_global.h"

#include <vector>

struct IContainedObject : IUnknown {
    FX_INTERFACE(IUnknown, "{2B324200-7927-4A11-90A0-EAAB298396D4}")
    virtual IPtr<IUnknown> GetController() = 0;
    virtual void SetController(IUnknown* controller, bool owned, int linkID) = 0;
};

// The named value bag: names are unique and compared without regard to case; positions are 0-based.
struct IDump : IUnknown {
    FX_INTERFACE(IUnknown, "{F346B0A8-C5A8-473A-A9C6-C9784A57FF2C}")
    virtual QString get_Name(int index) = 0;
    virtual int get_Count() = 0;
    virtual TArrayOfVariant get_Values() = 0;
    virtual Variant get_Value(int index) = 0;
    virtual void set_Value(int index, const Variant& value) = 0;
    virtual Variant get_ByName(const QString& name) = 0;
    virtual void set_ByName(const QString& name, const Variant& value) = 0;
    virtual int IndexOf(const QString& name) = 0;
    virtual bool IsEmpty() = 0;
    virtual void Delete(int index) = 0;
};

struct IDumpList : IUnknown {
    FX_INTERFACE(IUnknown, "{99A3B862-4A23-4C0E-9525-CD92979059A0}")
    virtual IPtr<IDump> get_Item(int index) = 0;
    virtual void set_Item(int index, IDump* dump) = 0;
    virtual int get_Count() = 0;
    virtual int Add(IDump* dump) = 0;
};

struct IfxVarItem : IUnknown {
    FX_INTERFACE(IUnknown, "{A4EE4102-5E42-44F1-911D-F5197D31D8F4}")
    virtual QString get_Name() = 0;
    virtual Variant get_Value() = 0;
    virtual void set_Value(const Variant& value) = 0;
};

struct IfxVarList : IDump {
    FX_INTERFACE(IDump, "{2C0A2C67-683E-48AE-ACB0-ACE0080024F1}")
    virtual IPtr<IfxVarItem> get_Item(int index) = 0;
    virtual int Add(IfxVarItem* item) = 0;
    virtual int Remove(IfxVarItem* item) = 0;
    // Delete(index) is IDump's.
};

// A list of integer identities without duplicates, in insertion order unless sorted.
struct IfxIDList : IUnknown {
    FX_INTERFACE(IUnknown, "{56ED8580-89D8-4007-A9F2-CA74C4412E36}")
    virtual int get_ID(int index) = 0;
    virtual int get_Count() = 0;
    virtual int Add(int id) = 0;
    virtual int IndexOf(int id) = 0;
    virtual bool Find(int id, int& index) = 0;
    virtual bool Remove(int id) = 0;
    virtual void Delete(int index) = 0;
    virtual void Clear() = 0;
    virtual void Sort() = 0;
    virtual bool IsSorted() = 0;
    virtual bool IsEqual(IfxIDList* other, bool ordered) = 0;
    virtual QString GetAsString(QChar delimiter) = 0;
    virtual void SetAsString(const QString& text, QChar delimiter) = 0;
};

// The trace sink of SQL statements and data handlers; the system monitor registers it.
struct IfxSysMonitor : IUnknown {
    FX_INTERFACE(IUnknown, "{107D2A1D-1462-466D-88E7-349A8AF36347}")
    virtual void TraceStart(const QString& category, const QString& operation, const QString& text,
                            const QString& details, int& traceID) = 0;
    virtual void TraceNext(int traceID, const QString& stage, const QString& text) = 0;
};

// A progress and status indicator: heading (Lab), detail line (Txt), steps, and the user's request to stop.
struct IStatus : IUnknown {
    FX_INTERFACE(IUnknown, "{A239371D-63B0-4A35-A0AC-4EB225025BC9}")
    virtual QString Get_Lab() = 0;
    virtual void Set_Lab(const QString& text) = 0;
    virtual QString Get_Txt() = 0;
    virtual void Set_Txt(const QString& text) = 0;
    virtual bool Get_Cancel() = 0;
    virtual void Set_Cancel(bool value) = 0;
    virtual void Show(const QString& lab, int max) = 0;
    virtual void Show(const QString& lab, const QString& txt) = 0;
    virtual void Hide() = 0;
    virtual void Pause() = 0;
    virtual void StepIt(const QString& text) = 0;
};

// A log sink. The programs that log define what they write; the methods are theirs.
struct ILog : IUnknown {
    FX_INTERFACE(IUnknown, "{86DAC437-C176-4E4A-AC20-3A1CD0102ABF}")
    virtual void Add(const QString& text) = 0;
};

// The dump (or dump list) behind a variant that holds an interface; empty for any other variant.
PKG_CORE_EXPORT IPtr<IDump> VariantAsIDump(const Variant& value);
PKG_CORE_EXPORT IPtr<IDumpList> VariantAsIDumpList(const Variant& value);

// The system monitor's registered sink. Without one, tracing does nothing.
class PKG_CORE_EXPORT TfxSysMonitor {
public:
    static void RegIntf(IfxSysMonitor* sink);
    static bool Active();
    static void TraceStart(const QString& category, const QString& operation, const QString& text,
                           const QString& details, int& traceID);
    static void TraceNext(int traceID, const QString& stage, const QString& text);
    static void TraceEnd(int traceID, const QString& text);
};

// The module access points (module list, exports, main interfaces of modules).
#include "ModuleIntf.h"
