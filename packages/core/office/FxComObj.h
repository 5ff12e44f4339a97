#pragma once
// TfxEventSink receives the events of an automation object through its connection point and calls the handlers
// registered for each dispatch id.
#include "Dispatch.h"
#include "Exceptions.h"
#include "Variant.h"
#include "pkg_core_global.h"

#include <QList>
#include <functional>

// The class library's automation error: a failing result code.
class PKG_CORE_EXPORT EOleSysError : public Exception {
public:
    EOleSysError(HRESULT errorCode, const QString& message);
    ~EOleSysError() override;
    HRESULT ErrorCode() const { return errorCode_; }

private:
    HRESULT errorCode_;
};
// Raises EOleSysError for a failing code.
PKG_CORE_EXPORT void OleCheck(HRESULT code);

// An event handler: called with the object it was registered for (the sender) and the event's arguments in their
// declared order; a by-reference argument is the caller's own variant, so the handler can change it.
using TfxEventMethod = std::function<void(TObject* sender, const QList<Variant*>& args)>;

class PKG_CORE_EXPORT TfxEventSink : public TObject, public IDispatch {
public:
    TfxEventSink() = default;
    ~TfxEventSink() override;
    TfxEventSink(const TfxEventSink&) = delete;
    TfxEventSink& operator=(const TfxEventSink&) = delete;

    // Connects to the source's connection point for the event interface (after Unadvise).
    void Advise(IUnknown* source, const GUID& eventIID);
    void Unadvise();
    void AddEvent(DISPID dispID, TObject* object, TfxEventMethod method);
    void ClearEvents();

    IUnknown* Source() const { return source_.get(); }

    HRESULT QueryInterface(const GUID& iid, void** obj) override;
    // Counted on the source while one is set; the sink itself lives as long as its owner keeps it.
    int32_t _AddRef() override;
    int32_t _Release() override;
    HRESULT GetTypeInfoCount(int32_t& count) override;
    HRESULT GetTypeInfo(int32_t index, int32_t localeID, IUnknown** typeInfo) override;
    HRESULT GetIDsOfNames(const GUID& iid, const QString* names, int32_t nameCount, int32_t localeID,
                          DISPID* dispIDs) override;
    HRESULT Invoke(DISPID dispID, const GUID& iid, int32_t localeID, uint16_t flags, DISPPARAMS& params,
                   Variant* varResult, void* excepInfo, uint32_t* argErr) override;

private:
    struct THandler {
        DISPID DispID;
        TObject* Object;
        TfxEventMethod Method;
    };
    void InvokeEvent(const THandler& handler, DISPPARAMS& params);

    IPtr<IUnknown> source_;
    IUnknown* rawSource_ = nullptr;
    GUID eventIID_;
    int32_t cookie_ = 0;
    QList<THandler> handlers_;
};
