#pragma once
// The serial port component: opens a tty, applies line settings, buffer sizes and read/write timeouts, watches line
// events on a reader thread of its own and hands received bytes and events to handlers, synchronised with the thread
// that owns the port or directly on the reader thread. Its line settings are stored as one mode string. It is a
// component: a form resource stores its published properties and opens a port stored as active once it is read.
#include "Components.h"
#include "Registry.h"
#include "UiTypes.h"
#include "platform_os_global.h"

#include <QByteArray>
#include <QEvent>
#include <QObject>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

using TfxCommPortNumber = int;    // 1..16
using TfxCommPortBaudRate = int;  // 110..256000
using TfxCommPortDataBits = int;  // 5..8

FX_ENUM(TfxCommPortParity, ptNone, ptOdd, ptEven, ptMark, ptSpace)
FX_ENUM(TfxCommPortStopBits, sb1, sb1p5, sb2)
FX_ENUM(TfxCommPortFlowControl, fcNone, fcHardware, fcXonXoff)
FX_ENUM(TfxCommSyncMethod, smThreadSync, smWindowSync, smNone)
FX_ENUM(TfxCommEvent, evRxChar, evTxEmpty, evRxFlag, evRing, evBreak, evCTS, evDSR, evError, evRLSD, evRx80Full)

// A set of TfxCommEvent: bit (1 << event), written in a form resource as "[evRxChar, evRing]".
class TfxCommEvents : public TSetBase {
public:
    constexpr TfxCommEvents() = default;
    constexpr TfxCommEvents(std::initializer_list<TfxCommEvent> events)
    {
        for (auto e : events)
            TSetBase::Bits |= 1u << e;
    }
    static constexpr TfxCommEvents All() { return FromBits(0x3FF); }
    static constexpr TfxCommEvents FromBits(uint32_t bits) { TfxCommEvents s; s.TSetBase::Bits = bits & 0x3FF; return s; }
    constexpr uint32_t Bits() const { return TSetBase::Bits; }
    constexpr bool Contains(TfxCommEvent e) const { return TSetBase::Bits & (1u << e); }
    constexpr bool IsEmpty() const { return TSetBase::Bits == 0; }
    constexpr TfxCommEvents operator*(TfxCommEvents o) const { return FromBits(Bits() & o.Bits()); }
    constexpr TfxCommEvents operator+(TfxCommEvents o) const { return FromBits(Bits() | o.Bits()); }
    constexpr bool operator==(const TfxCommEvents& o) const { return Bits() == o.Bits(); }
};
inline const bool fx_set_registered_TfxCommEvents =
    (RegisterSetInfo(QMetaType::fromType<TfxCommEvents>(), QMetaType::fromType<TfxCommEvent>()), true);

// The line's communication event bits (character received 1, event character 2, transmit empty 4, CTS 8, DSR 16,
// RLSD 32, break 64, error 128, ring 256, receive buffer 80 % full 1024) to and from the event set.
OS_EXPORT uint32_t CommEventsToMask(TfxCommEvents events);
OS_EXPORT TfxCommEvents CommMaskToEvents(uint32_t mask);

// The standard rate at or below the requested one (110 at least).
OS_EXPORT int StandardBaudRate(int rate);

// The line settings record the port builds and applies.
struct TDCB {
    uint32_t DCBlength = 28;
    uint32_t BaudRate = 0;
    uint32_t Flags = 0;  // DCB_* below
    uint16_t XonLim = 0;
    uint16_t XoffLim = 0;
    uint8_t ByteSize = 8;
    uint8_t Parity = 0;    // 0..4 = ptNone..ptSpace
    uint8_t StopBits = 0;  // 0 one, 1 one and a half, 2 two
};
inline constexpr uint32_t DCB_Binary = 0x0001;
inline constexpr uint32_t DCB_OutxCtsFlow = 0x0004;
inline constexpr uint32_t DCB_OutX = 0x0100;
inline constexpr uint32_t DCB_InX = 0x0200;
inline constexpr uint32_t DCB_RtsHandshake = 0x2000;

// Parses a mode string as the system's mode command does ("BAUD=9600 PARITY=N DATA=8 STOP=1" or "96,n,8,1") into
// the record; false when it does not parse.
OS_EXPORT bool BuildCommDCB(const QString& mode, TDCB& dcb);

// The tty behind port number n: /dev/ttyS(n-1) unless the site (or a test) maps the number elsewhere, for example to
// a USB adapter or a pseudo-terminal. An empty path restores the default.
OS_EXPORT void SetCommPortDevice(int number, const QString& path);
OS_EXPORT QString CommPortDevice(int number);

// How an exception raised by a handler that runs synchronised with the owner's thread is shown; the default writes it
// to the log. The application's exception display goes here.
using TCommShowExceptionProc = void (*)(const std::exception& e);
OS_EXPORT extern TCommShowExceptionProc FCommShowExceptionProc;

class TfxCommPort;
class TCommThread;

class OS_EXPORT TfxCommBuffer : public QObject {
    Q_OBJECT
    Q_PROPERTY(int InputSize READ InputSize WRITE SetInputSize)
    Q_PROPERTY(int OutputSize READ OutputSize WRITE SetOutputSize)
    Q_PROPERTY(int ReadTimeout READ ReadTimeout WRITE SetReadTimeout)
    Q_PROPERTY(int WriteTimeout READ WriteTimeout WRITE SetWriteTimeout)
public:
    explicit TfxCommBuffer(TfxCommPort* port);
    int InputSize() const { return inputSize_; }
    int OutputSize() const { return outputSize_; }
    int ReadTimeout() const { return readTimeout_; }
    int WriteTimeout() const { return writeTimeout_; }
    // A positive odd size is lowered by one; a change applies to an open port at once.
    void SetInputSize(int value);
    void SetOutputSize(int value);
    void SetReadTimeout(int value) { readTimeout_ = value; }
    void SetWriteTimeout(int value) { writeTimeout_ = value; }

private:
    TfxCommPort* port_;
    std::atomic<int> inputSize_{2048};  // the reader thread measures the receive queue against it
    int outputSize_ = 2048;
    int readTimeout_ = 0;
    int writeTimeout_ = 0;
};

// Milliseconds; a negative value means "no limit" as the largest unsigned value did. Reads and writes take the values
// in force when they start.
class OS_EXPORT TfxCommTimeouts : public QObject {
    Q_OBJECT
    Q_PROPERTY(int ReadInterval MEMBER ReadInterval)
    Q_PROPERTY(int ReadTotalMultiplier MEMBER ReadTotalMultiplier)
    Q_PROPERTY(int ReadTotalConstant MEMBER ReadTotalConstant)
    Q_PROPERTY(int WriteTotalMultiplier MEMBER WriteTotalMultiplier)
    Q_PROPERTY(int WriteTotalConstant MEMBER WriteTotalConstant)
public:
    int ReadInterval = -1;
    int ReadTotalMultiplier = 0;
    int ReadTotalConstant = 0;
    int WriteTotalMultiplier = 100;
    int WriteTotalConstant = 1000;
};

// The event that carries line events from the reader thread to the thread that owns the port; its number is the
// framework's serial-port message (CM_SERIALPORT of the UI layer, which this layer stands below).
inline constexpr QEvent::Type CM_COMMEVENT = QEvent::Type(1347);

class OS_EXPORT TfxCommPort : public QObject, public TComponentHooks {
    Q_OBJECT
    Q_PROPERTY(bool Active READ Active WRITE SetActive)
    Q_PROPERTY(int PortNumber READ PortNumber WRITE SetPortNumber)
    Q_PROPERTY(int BaudRate READ BaudRate WRITE SetBaudRate)
    Q_PROPERTY(int DataBits READ DataBits WRITE SetDataBits)
    Q_PROPERTY(TfxCommPortParity Parity READ Parity WRITE SetParity)
    Q_PROPERTY(TfxCommPortStopBits StopBits READ StopBits WRITE SetStopBits)
    Q_PROPERTY(TfxCommPortFlowControl FlowControl READ FlowControl WRITE SetFlowControl)
    Q_PROPERTY(TfxCommBuffer* Buffer READ BufferObject)
    Q_PROPERTY(TfxCommTimeouts* Timeouts READ TimeoutsObject)
    Q_PROPERTY(TfxCommEvents Events READ Events WRITE SetEvents)
    Q_PROPERTY(TfxCommSyncMethod SyncMethod READ SyncMethod WRITE SetSyncMethod)
public:
    using TfxCommPortReceiveDataEvent = std::function<void(TfxCommPort* sender, const void* data, int size)>;
    using TfxCommPortEvent = std::function<void(TfxCommPort* sender, TfxCommEvents events)>;

    explicit TfxCommPort(QObject* owner = nullptr);
    ~TfxCommPort() override;

    void Open();
    void Close();
    bool Active() const { return active_; }
    void SetActive(bool value);

    // While the component is read from a form resource (or marked as loading here) Active only records the wish and
    // the other properties may follow it; Loaded opens a port stored as active.
    void SetLoading(bool loading) { loading_ = loading; }
    void Loaded() override;

    TfxCommPortNumber PortNumber() const { return portNumber_; }
    void SetPortNumber(TfxCommPortNumber value);
    TfxCommPortBaudRate BaudRate() const { return baudRate_; }
    void SetBaudRate(TfxCommPortBaudRate value);
    TfxCommPortDataBits DataBits() const { return dataBits_; }
    void SetDataBits(TfxCommPortDataBits value);
    TfxCommPortParity Parity() const { return parity_; }
    void SetParity(TfxCommPortParity value);
    TfxCommPortStopBits StopBits() const { return stopBits_; }
    void SetStopBits(TfxCommPortStopBits value);
    TfxCommPortFlowControl FlowControl() const { return flowControl_; }
    void SetFlowControl(TfxCommPortFlowControl value);
    TfxCommEvents Events() const { return events_; }
    void SetEvents(TfxCommEvents value);
    TfxCommSyncMethod SyncMethod() const { return syncMethod_; }
    void SetSyncMethod(TfxCommSyncMethod value);

    TfxCommBuffer& Buffer() { return buffer_; }
    TfxCommTimeouts& Timeouts() { return timeouts_; }
    TfxCommBuffer* BufferObject() { return &buffer_; }
    TfxCommTimeouts* TimeoutsObject() { return &timeouts_; }

    TfxCommPortEvent OnEvent;
    TfxCommPortReceiveDataEvent OnReceiveData;

    void BuildDCB(TDCB& dcb) const;
    void AssignDCB(const TDCB& dcb);

    // A negative timeout takes the buffer's default; each returns the bytes transferred.
    int Read(void* buffer, int count, int timeout = -1);
    int Write(const void* buffer, int count, int timeout = -1);
    int ReadStr(QByteArray& str, int count, int timeout = -1);
    int WriteStr(const QByteArray& str, int timeout = -1);

    int InputCount() const;
    int OutputCount() const;
    void ClearBuffers();

    // The line settings as the value "Comm.DCB" of the key: "COM2: BAUD=9600 PARITY=N DATA=8 STOP=1".
    bool RegSaveParams(HKEY rootKey, const QString& key) const;
    bool RegLoadParams(HKEY rootKey, const QString& key, bool loadPort);

protected:
    virtual void HandleEvents(TfxCommEvents events);
    bool event(QEvent* e) override;

private:
    friend class TfxCommBuffer;
    friend class TCommThread;

    void checkClosed() const;
    bool loading() const;
    void applyLineSettings();
    void dispatchFromThread(uint32_t mask);
    void doReceive();
    int readOnce(uint8_t* buffer, int count, int64_t deadlineMs);
    int writeOnce(const uint8_t* buffer, int count);
    void raiseOSError() const;

    bool active_ = false;
    bool loading_ = false;
    TfxCommPortNumber portNumber_ = 2;
    TfxCommPortBaudRate baudRate_ = 9600;
    TfxCommPortDataBits dataBits_ = 8;
    TfxCommPortParity parity_ = ptNone;
    TfxCommPortStopBits stopBits_ = sb1;
    TfxCommPortFlowControl flowControl_ = fcNone;
    TfxCommEvents events_ = TfxCommEvents::All();
    TfxCommSyncMethod syncMethod_ = smThreadSync;
    TfxCommBuffer buffer_{this};
    TfxCommTimeouts timeouts_;

    int handle_ = -1;
    std::unique_ptr<TCommThread> thread_;
    std::atomic<bool> txPending_{false};
};
