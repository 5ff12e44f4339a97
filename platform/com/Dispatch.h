#pragma once
// The automation dispatch interface and connection points: an object that fires events offers a connection point per
// event interface, and a sink connected to it receives every event as an Invoke with the event's dispatch id.
#include "Interfaces.h"

class Variant;

using DISPID = int32_t;
inline constexpr uint16_t DISPATCH_METHOD = 1;
inline constexpr uint16_t DISPATCH_PROPERTYGET = 2;
inline constexpr uint16_t DISPATCH_PROPERTYPUT = 4;
inline constexpr HRESULT CONNECT_E_NOCONNECTION = HRESULT(0x80040200u);
inline constexpr HRESULT CONNECT_E_CANNOTCONNECT = HRESULT(0x80040202u);
inline constexpr HRESULT DISP_E_UNKNOWNNAME = HRESULT(0x80020006u);

// One argument of an Invoke: a value, or (Ref set) a reference to the caller's variant that the callee may change.
struct TDispArg {
    Variant* Value = nullptr;
    bool ByRef = false;
};

// The arguments of an Invoke, last argument first, as the automation model passes them.
struct DISPPARAMS {
    TDispArg* rgvarg = nullptr;
    DISPID* rgdispidNamedArgs = nullptr;
    uint32_t cArgs = 0;
    uint32_t cNamedArgs = 0;
};

struct COM_EXPORT IDispatch : IUnknown {
    FX_INTERFACE(IUnknown, "{00020400-0000-0000-C000-000000000046}")
    virtual HRESULT GetTypeInfoCount(int32_t& count) = 0;
    virtual HRESULT GetTypeInfo(int32_t index, int32_t localeID, IUnknown** typeInfo) = 0;
    virtual HRESULT GetIDsOfNames(const GUID& iid, const QString* names, int32_t nameCount, int32_t localeID,
                                  DISPID* dispIDs) = 0;
    virtual HRESULT Invoke(DISPID dispID, const GUID& iid, int32_t localeID, uint16_t flags, DISPPARAMS& params,
                           Variant* varResult, void* excepInfo, uint32_t* argErr) = 0;

protected:
    ~IDispatch() = default;
};

struct COM_EXPORT IConnectionPoint : IUnknown {
    FX_INTERFACE(IUnknown, "{B196B286-BAB4-101A-B69C-00AA00341D07}")
    virtual HRESULT GetConnectionInterface(GUID& iid) = 0;
    virtual HRESULT Advise(IUnknown* sink, int32_t& cookie) = 0;
    virtual HRESULT Unadvise(int32_t cookie) = 0;

protected:
    ~IConnectionPoint() = default;
};

struct COM_EXPORT IConnectionPointContainer : IUnknown {
    FX_INTERFACE(IUnknown, "{B196B284-BAB4-101A-B69C-00AA00341D07}")
    virtual HRESULT FindConnectionPoint(const GUID& iid, IConnectionPoint** point) = 0;

protected:
    ~IConnectionPointContainer() = default;
};
