#pragma once
// Services over any parameter bag (IDump): typed reading with defaults, flags, interfaces kept in a bag, copying,
// comparing, renaming and removing entries, and the two text forms of a bag: a readable one for messages and logs and
// a typed, TAB-separated one that stores a bag and restores it with its variant types.
//
// Everything here goes through IDump's own methods, so it serves TfxDump and TfxVarList alike.
#include "SysIntf.h"
#include "SysNum.h"
#include "pkg_core_global.h"

#include <QStringList>

// Reading. The value is cleared first; false when the name is absent.
PKG_CORE_EXPORT bool Dump_GetValue(IDump* dump, const QString& name, Variant& value);
// Absent: "" for the text; the other typed values keep what they held.
PKG_CORE_EXPORT bool Dump_GetValue(IDump* dump, const QString& name, QString& value);
PKG_CORE_EXPORT bool Dump_GetValue(IDump* dump, const QString& name, Extended& value);
PKG_CORE_EXPORT bool Dump_GetValue(IDump* dump, const QString& name, int& value);
PKG_CORE_EXPORT bool Dump_GetValue(IDump* dump, const QString& name, bool& value);
PKG_CORE_EXPORT bool Dump_GetValue(IDump* dump, const QString& name, TDateTime& value);
// True only when the entry exists and its text is not empty.
PKG_CORE_EXPORT bool Dump_GetVS(IDump* dump, const QString& name, QString& value);
PKG_CORE_EXPORT Variant Dump_DefValue(IDump* dump, const QString& name, const Variant& def, bool whenEmpty = false);
PKG_CORE_EXPORT bool Dump_IfDef(IDump* dump, const QString& name);

// The interface iid of the value stored under name; intf receives a counted reference. With must, a missing name or
// a value without that interface raises.
PKG_CORE_EXPORT bool Dump_GetIntf(IDump* dump, const QString& name, const GUID& iid, void** intf, bool must = true);
// The first value of type varUnknown that offers iid.
PKG_CORE_EXPORT bool Dump_GetIntf(IDump* dump, const GUID& iid, void** intf, bool must = true);
template <class T>
bool Dump_GetIntf(IDump* dump, const QString& name, IPtr<T>& intf, bool must = true)
{
    void* out = nullptr;
    const bool found = Dump_GetIntf(dump, name, T::IID, &out, must);
    intf = IPtr<T>::attach(static_cast<T*>(out));
    return found;
}
template <class T>
bool Dump_GetIntf(IDump* dump, IPtr<T>& intf, bool must = true)
{
    void* out = nullptr;
    const bool found = Dump_GetIntf(dump, T::IID, &out, must);
    intf = IPtr<T>::attach(static_cast<T*>(out));
    return found;
}

PKG_CORE_EXPORT QString Dump_Names(IDump* dump, const QString& delimiter);
PKG_CORE_EXPORT QString Dump_Names_Exclude(IDump* dump, const QStringList& exclude, const QString& delimiter);
// At least one of the ";"-separated names exists.
PKG_CORE_EXPORT bool Dump_ContainsNames(IDump* dump, const QString& names);
// Every entry of a is in b with the same value; b may hold more.
PKG_CORE_EXPORT bool Dump_SameValues(IDump* a, IDump* b);

// Writing
PKG_CORE_EXPORT void Dump_Define(IDump* dump, const QString& name);  // a flag: the byte 1
PKG_CORE_EXPORT bool Dump_Undef(IDump* dump, const QString& name);
PKG_CORE_EXPORT void Dump_Remove(IDump* dump, const QString& names);
PKG_CORE_EXPORT void Dump_Clear(IDump* dump);
// Copies the ";"-separated names that exist in the source, or everything when names is empty.
PKG_CORE_EXPORT bool Dump_Assign(IDump* target, IDump* source, const QString& names);
PKG_CORE_EXPORT bool Dump_Assign(IDump* target, IDump* source, const QStringList& names);
// "old=new; ..." pairs: each existing old value is also stored under the new name.
PKG_CORE_EXPORT void Dump_Localize(IDump* dump, const QString& map);
// "name=value" parts separated by the delimiter, stored as texts.
PKG_CORE_EXPORT void Dump_FromString(IDump* dump, const QString& text, QChar delimiter);

// Readable form: name=value parts joined by the delimiter; interfaces left out.
PKG_CORE_EXPORT QString Dump_AsString(IDump* dump, const QString& delimiter);
PKG_CORE_EXPORT QString DumpValues_AsString(IDump* dump, const QString& delimiter);

// Stored form: name:typecode=text entries joined by TAB. Interfaces are left out; arrays, and texts holding a TAB,
// cannot be stored and raise.
PKG_CORE_EXPORT QString Dump_ToStr(IDump* dump);
PKG_CORE_EXPORT QString Dump_ToStr(IDump* dump, const QStringList& names);
// Reads the stored form. A malformed entry or a value that does not convert raises EConvertError, and then the dump
// is left as it was.
PKG_CORE_EXPORT void Dump_FromStr(IDump* dump, const QString& text);

class PKG_CORE_EXPORT TfxDumpPr {
public:
    // Empty, the single value, or a 0-based variant array of all values.
    static Variant GetValues(IDump* dump);
    // The ";"-separated names receive the array's elements in order, or all the one value.
    static void SetValues(IDump* dump, const QString& names, const Variant& values);
};
