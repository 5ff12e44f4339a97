#include "BCReader.h"

#include "Exceptions.h"
#include "SysServ.h"

#include <QCoreApplication>
#include <QApplication>
#include <QWidget>

#include <memory>

TBCServerHook BCServerHook = nullptr;

TBCScanEvent::~TBCScanEvent() = default;

namespace {
std::unique_ptr<TBCServer>& serverHolder()
{
    static std::unique_ptr<TBCServer> server;
    return server;
}

// The application's exception display: the message in a box; the silent abort shows nothing.
void showException(const std::exception& e)
{
    if (dynamic_cast<const EAbort*>(&e))
        return;
    ShowSystemMessageBox(QCoreApplication::applicationName(), QString::fromUtf8(e.what()));
}
}  // namespace

TBCServer* BCServer()
{
    auto& server = serverHolder();
    if (!server)
        server = std::make_unique<TBCServer>();
    return server.get();
}

// ---------------------------------------------------------------------------------------------------------------------

TBCReader::TBCReader(QObject* owner) : QObject(owner) {}

TBCReader::~TBCReader()
{
    try {
        SetActive(false);
    } catch (const std::exception& e) {
        qWarning("%s", e.what());
    }
}

void TBCReader::SetActive(bool value)
{
    if (value == active_)
        return;
    if (value) {
        BCServer()->AddReader(this);
        active_ = true;
    } else {
        active_ = false;
        BCServer()->RemoveReader(this);
    }
}

void TBCReader::Scan(const QString& code)
{
    lastCode_ = code;
    // The application is in front while one of its windows is the active one.
    if (!QApplication::activeWindow())
        return;
    if (OnScan)
        OnScan(this, code);
    // The form handles the scan after the current event.
    if (auto* owner = qobject_cast<QWidget*>(parent()))
        QCoreApplication::postEvent(owner, new TBCScanEvent(this));
}

// ---------------------------------------------------------------------------------------------------------------------

TBCServer::TBCServer()
{
    notify(bcsCreated);
}

TBCServer::~TBCServer()
{
    notify(bcsDestroying);
    try {
        Close();
    } catch (...) {
    }
    for (TBCReader* reader : std::as_const(readers_))
        reader->active_ = false;
}

void TBCServer::notify(int event)
{
    if (BCServerHook)
        BCServerHook(this, event);
}

void TBCServer::AddReader(TBCReader* reader)
{
    readers_.append(reader);
    try {
        Open();
    } catch (...) {
        // A reader that could not be switched on is not left half on.
        readers_.removeOne(reader);
        throw;
    }
    notify(bcsReaderAdded);
}

void TBCServer::RemoveReader(TBCReader* reader)
{
    readers_.removeOne(reader);
    if (readers_.isEmpty())
        Close();
    notify(bcsReaderRemoved);
}

TBCReader* TBCServer::GetReader(int index) const
{
    if (index < 0 || index >= readers_.size())
        ListIndexError(index);
    return readers_[index];
}

void TBCServer::Open()
{
    if (active_ || readers_.isEmpty())
        return;
    QList<IPtr<IBCReader>> devices;
    IPtr<IDevices> registry;
    GetDevices(registry);
    QStringList names;
    registry->ListDevices(DEV_BCREADER, QString(), names);
    for (const QString& name : std::as_const(names)) {
        IPtr<IBCReader> device;
        if (!GetDeviceIntf(DEV_BCREADER, name, true, device))
            continue;
        device->SetLink(this);
        devices.append(device);
    }
    devices_ = devices;
    active_ = true;
    notify(bcsOpened);
}

void TBCServer::Close()
{
    if (!active_)
        return;
    devices_.clear();
    active_ = false;
    notify(bcsClosed);
}

void TBCServer::Scan(const QString& code)
{
    // A reader's handler may switch readers off: run over the list as it was, skipping readers gone meanwhile.
    const QList<TBCReader*> readers = readers_;
    for (TBCReader* reader : readers) {
        if (!readers_.contains(reader))
            continue;
        try {
            reader->Scan(code);
        } catch (const std::exception& e) {
            showException(e);
        }
    }
}

bool TBCServer::GetDevList(QStringList& keys) const
{
    keys.clear();
    for (const auto& device : devices_) {
        QString key;
        device->GetKey(key);
        keys << key;
    }
    return !keys.isEmpty();
}

HRESULT TBCServer::QueryInterface(const GUID& iid, void** obj)
{
    if (!obj)
        return E_POINTER;
    if (iid == IUnknown::IID || iid == IBCReaderLink::IID) {
        *obj = static_cast<IBCReaderLink*>(this);
        return S_OK;
    }
    *obj = nullptr;
    return E_NOINTERFACE;
}
