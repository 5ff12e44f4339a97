#include "FxComObj.h"

#include "SysServ.h"

#include <QCoreApplication>

EOleSysError::EOleSysError(HRESULT errorCode, const QString& message) : Exception(message), errorCode_(errorCode) {}
EOleSysError::~EOleSysError() = default;

void OleCheck(HRESULT code)
{
    if (code < 0)
        throw EOleSysError(code, QStringLiteral("OLE error %1").arg(uint32_t(code), 8, 16, QChar(u'0')).toUpper());
}

TfxEventSink::~TfxEventSink()
{
    try {
        Unadvise();
    } catch (...) {
    }
    ClearEvents();
}

void TfxEventSink::Advise(IUnknown* source, const GUID& eventIID)
{
    Unadvise();
    IPtr<IConnectionPointContainer> container;
    if (!source || !Supports(source, container))
        throw Exception(QStringLiteral("IConnectionPointContainer: not implemented"));
    source_ = source;
    rawSource_ = source;
    eventIID_ = eventIID;
    IConnectionPoint* point = nullptr;
    try {
        OleCheck(container->FindConnectionPoint(eventIID, &point));
        IPtr<IConnectionPoint> connection = IPtr<IConnectionPoint>::attach(point);
        // The connection point's reference to the sink counts on the source, which so lives until Unadvise.
        OleCheck(connection->Advise(static_cast<IDispatch*>(this), cookie_));
    } catch (...) {
        source_ = nullptr;
        rawSource_ = nullptr;
        throw;
    }
}

void TfxEventSink::Unadvise()
{
    if (!rawSource_)
        return;
    IPtr<IUnknown> source = source_;
    IPtr<IConnectionPointContainer> container;
    const int32_t cookie = cookie_;
    cookie_ = 0;
    if (Supports(source, container)) {
        IConnectionPoint* point = nullptr;
        if (container->FindConnectionPoint(eventIID_, &point) == S_OK) {
            IPtr<IConnectionPoint> connection = IPtr<IConnectionPoint>::attach(point);
            connection->Unadvise(cookie);
        }
    }
    source_ = nullptr;
    rawSource_ = nullptr;
}

void TfxEventSink::AddEvent(DISPID dispID, TObject* object, TfxEventMethod method)
{
    handlers_.append({dispID, object, std::move(method)});
}

void TfxEventSink::ClearEvents()
{
    handlers_.clear();
}

HRESULT TfxEventSink::QueryInterface(const GUID& iid, void** obj)
{
    if (!obj)
        return E_POINTER;
    if (iid == IUnknown::IID || iid == IDispatch::IID || (rawSource_ && iid == eventIID_)) {
        *obj = static_cast<IDispatch*>(this);
        _AddRef();
        return S_OK;
    }
    *obj = nullptr;
    return E_NOINTERFACE;
}

int32_t TfxEventSink::_AddRef()
{
    return rawSource_ ? rawSource_->_AddRef() : -1;
}

int32_t TfxEventSink::_Release()
{
    return rawSource_ ? rawSource_->_Release() : -1;
}

HRESULT TfxEventSink::GetTypeInfoCount(int32_t& count)
{
    count = 0;
    return S_OK;
}

HRESULT TfxEventSink::GetTypeInfo(int32_t, int32_t, IUnknown** typeInfo)
{
    if (typeInfo)
        *typeInfo = nullptr;
    return E_NOTIMPL;
}

HRESULT TfxEventSink::GetIDsOfNames(const GUID&, const QString*, int32_t, int32_t, DISPID*)
{
    return E_NOTIMPL;
}

HRESULT TfxEventSink::Invoke(DISPID dispID, const GUID&, int32_t, uint16_t, DISPPARAMS& params, Variant*, void*, uint32_t*)
{
    // Handlers may be added or removed by a handler; run over the list as it was.
    const QList<THandler> handlers = handlers_;
    for (const THandler& h : handlers)
        if (h.DispID == dispID)
            InvokeEvent(h, params);
    return S_OK;
}

void TfxEventSink::InvokeEvent(const THandler& handler, DISPPARAMS& params)
{
    if (!handler.Method)
        return;
    // The parameter array holds the arguments last first; by-value arguments are handed over as copies.
    QList<Variant> copies;
    copies.reserve(params.cArgs);
    QList<Variant*> args;
    for (int i = int(params.cArgs) - 1; i >= 0; --i) {
        TDispArg& arg = params.rgvarg[i];
        if (arg.ByRef) {
            args.append(arg.Value);
        } else {
            copies.append(arg.Value ? *arg.Value : Variant());
            args.append(nullptr);
        }
    }
    for (qsizetype i = 0, c = 0; i < args.size(); ++i)
        if (!args[i])
            args[i] = &copies[c++];
    try {
        handler.Method(handler.Object, args);
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        ShowSystemMessageBox(QCoreApplication::applicationName(), QString::fromUtf8(e.what()));
    }
}
