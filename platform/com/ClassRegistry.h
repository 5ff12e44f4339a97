#pragma once
// The class registry: classes are created by ProgID or CLSID through registered factories. A class that lives in a
// driver's shared object is registered by the object's file name and the object is loaded on the first request; it
// then either registers its factories while it loads or answers through its FxCreateInstance export.
#include "Interfaces.h"

#include <QString>
#include <functional>
#include <optional>

inline constexpr HRESULT REGDB_E_CLASSNOTREG = HRESULT(0x80040154u);
inline constexpr HRESULT CO_E_CLASSSTRING = HRESULT(0x800401F3u);
inline constexpr HRESULT CO_E_DLLNOTFOUND = HRESULT(0x800401F8u);
inline constexpr HRESULT CO_E_ERRORINDLL = HRESULT(0x800401F9u);

// Creates a new object of the class and hands out its first reference.
using TClassFactoryProc = std::function<IPtr<IUnknown>()>;

// The export a driver's shared object may offer instead of registering factories:
// extern "C" HRESULT FxCreateInstance(const GUID* clsid, const GUID* iid, void** obj);
using TFxCreateInstanceProc = HRESULT (*)(const GUID* clsid, const GUID* iid, void** obj);

// Registers a class created in this process; a second registration of the ProgID or CLSID replaces the first.
COM_EXPORT void RegisterClassFactory(const QString& progID, const GUID& clsid, TClassFactoryProc factory);
// Registers a class whose code is in a shared object; a relative file name is taken from the program's folder.
COM_EXPORT void RegisterClassLibrary(const QString& progID, const GUID& clsid, const QString& libraryFile);
COM_EXPORT void UnregisterClass(const GUID& clsid);

// ProgIDs compare without regard to case.
COM_EXPORT std::optional<GUID> CLSIDFromProgID(const QString& progID);
COM_EXPORT HRESULT CoCreateInstance(const GUID& clsid, const GUID& iid, void** obj);
COM_EXPORT HRESULT CreateObjectByProgID(const QString& progID, const GUID& iid, void** obj);

template <class I>
HRESULT CreateObjectByProgID(const QString& progID, IPtr<I>& out)
{
    void* obj = nullptr;
    const HRESULT hr = CreateObjectByProgID(progID, I::IID, &obj);
    out = hr == S_OK ? IPtr<I>::attach(static_cast<I*>(obj)) : IPtr<I>();
    return hr;
}
