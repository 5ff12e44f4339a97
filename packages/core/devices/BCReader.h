#pragma once
// Barcode readers of forms and the one barcode server of the process. A form that accepts scanned codes owns a
// TBCReader and switches it on; while at least one reader is on, the server keeps the workstation's barcode-reader
// devices open and passes every code they (or the host's own scanner handling) report to all readers. A reader hands
// the code to its OnScan handler and posts the scan event (48429) to its owner.
#include "DevIntf.h"
#include "Messages.h"
#include "pkg_core_global.h"

#include <QEvent>
#include <QList>
#include <QObject>
#include <functional>

class TBCReader;
class TBCServer;

inline constexpr QEvent::Type CM_BCSCAN = QEvent::Type(CM_BARCODESCANNED);

// The scan event posted to a reader's owner: the reader that received the code.
class PKG_CORE_EXPORT TBCScanEvent : public QEvent {
public:
    explicit TBCScanEvent(TBCReader* reader) : QEvent(CM_BCSCAN), Reader(reader) {}
    ~TBCScanEvent() override;
    TBCReader* Reader;
};

using TBCScanEvent_ = std::function<void(TBCReader* sender, const QString& code)>;

class PKG_CORE_EXPORT TBCReader : public QObject {
    Q_OBJECT
public:
    explicit TBCReader(QObject* owner = nullptr);
    ~TBCReader() override;

    bool Active() const { return active_; }
    void SetActive(bool value);
    const QString& LastCode() const { return lastCode_; }

    // Called for each code while the application is the active one.
    TBCScanEvent_ OnScan;

    // Stores the code; with the application in front, runs OnScan and posts the scan event to a windowed owner.
    virtual void Scan(const QString& code);

private:
    friend class TBCServer;
    bool active_ = false;
    QString lastCode_;
};

// What the server tells the host's hook.
enum TBCServerEvent { bcsCreated = 0, bcsDestroying = 1, bcsOpened = 2, bcsClosed = 3, bcsReaderAdded = 4, bcsReaderRemoved = 5 };
using TBCServerHook = void (*)(TBCServer* server, int event);
PKG_CORE_EXPORT extern TBCServerHook BCServerHook;

class PKG_CORE_EXPORT TBCServer : public TObject, public IBCReaderLink {
public:
    TBCServer();
    ~TBCServer() override;

    void AddReader(TBCReader* reader);
    void RemoveReader(TBCReader* reader);
    int FindReader(TBCReader* reader) const { return int(readers_.indexOf(reader)); }
    void Open();
    void Close();

    // Passes the code to every reader in the order they were switched on.
    void Scan(const QString& code) override;

    bool GetDevList(QStringList& keys) const;
    bool GetActive() const { return active_; }
    int GetDevCount() const { return int(devices_.size()); }
    int GetReaderCount() const { return int(readers_.size()); }
    TBCReader* GetReader(int index) const;

    // Not reference-counted: the server lives as long as the process.
    HRESULT QueryInterface(const GUID& iid, void** obj) override;
    int32_t _AddRef() override { return -1; }
    int32_t _Release() override { return -1; }

private:
    void notify(int event);

    QList<TBCReader*> readers_;
    QList<IPtr<IBCReader>> devices_;
    bool active_ = false;
};

// The one server of the process, created on first use.
PKG_CORE_EXPORT TBCServer* BCServer();
