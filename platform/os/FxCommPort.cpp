#include "FxCommPort.h"

#include "CommBaud_p.h"
#include "Exceptions.h"
#include "Format.h"

#include <QCoreApplication>
#include <QHash>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

const QString SPortBusy = QStringLiteral("Порт COM%d занят или недоступен.");
const QString SPortOpen = QStringLiteral("Порт уже открыт.\r\rОперация невозможна.");

constexpr uint32_t EV_RXCHAR = 0x0001;
constexpr uint32_t EV_RXFLAG = 0x0002;
constexpr uint32_t EV_TXEMPTY = 0x0004;
constexpr uint32_t EV_CTS = 0x0008;
constexpr uint32_t EV_DSR = 0x0010;
constexpr uint32_t EV_RLSD = 0x0020;
constexpr uint32_t EV_BREAK = 0x0040;
constexpr uint32_t EV_ERR = 0x0080;
constexpr uint32_t EV_RING = 0x0100;
constexpr uint32_t EV_RX80FULL = 0x0400;

constexpr uint32_t kEventBits[] = {EV_RXCHAR, EV_TXEMPTY, EV_RXFLAG, EV_RING,  EV_BREAK,
                                   EV_CTS,    EV_DSR,     EV_ERR,    EV_RLSD, EV_RX80FULL};

constexpr int kStandardRates[] = {110,   300,   600,   1200,  2400,   4800,   9600,  14400,
                                  19200, 38400, 56000, 57600, 115200, 128000, 256000};

int64_t nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

[[noreturn]] void throwOSError(int code)
{
    throw EOSError(code, QStringLiteral("System Error.  Code: %1.\n%2").arg(code).arg(QString::fromLocal8Bit(strerror(code))));
}

// Waits until the descriptor is ready for the given events or the time runs out (-1: no limit).
bool waitReady(int fd, short events, int64_t timeoutMs)
{
    for (;;) {
        pollfd p{fd, events, 0};
        const int r = poll(&p, 1, timeoutMs < 0 ? -1 : int(std::min<int64_t>(timeoutMs, INT32_MAX)));
        if (r < 0 && errno == EINTR)
            continue;
        return r > 0;
    }
}

QHash<int, QString>& deviceMap()
{
    static QHash<int, QString> map;
    return map;
}

void showException(const std::exception& e)
{
    if (FCommShowExceptionProc)
        FCommShowExceptionProc(e);
}

bool onOwnersThread(const QObject* o)
{
    return QThread::currentThread() == o->thread();
}

}  // namespace

TCommShowExceptionProc FCommShowExceptionProc = [](const std::exception& e) { qWarning("%s", e.what()); };

uint32_t CommEventsToMask(TfxCommEvents events)
{
    uint32_t mask = 0;
    for (int e = evRxChar; e <= evRx80Full; ++e)
        if (events.Contains(TfxCommEvent(e)))
            mask |= kEventBits[e];
    return mask;
}

TfxCommEvents CommMaskToEvents(uint32_t mask)
{
    uint32_t bits = 0;
    for (int e = evRxChar; e <= evRx80Full; ++e)
        if (mask & kEventBits[e])
            bits |= 1u << e;
    return TfxCommEvents::FromBits(bits);
}

int StandardBaudRate(int rate)
{
    int result = kStandardRates[0];
    for (int r : kStandardRates)
        if (r <= rate)
            result = r;
    return result;
}

void SetCommPortDevice(int number, const QString& path)
{
    if (path.isEmpty())
        deviceMap().remove(number);
    else
        deviceMap().insert(number, path);
}

QString CommPortDevice(int number)
{
    return deviceMap().value(number, QStringLiteral("/dev/ttyS%1").arg(number - 1));
}

bool BuildCommDCB(const QString& mode, TDCB& dcb)
{
    TDCB result = dcb;
    auto setParity = [&](const QString& v) {
        static const QString letters = QStringLiteral("NOEMS");
        const int i = v.size() == 1 ? int(letters.indexOf(v.toUpper())) : -1;
        if (i < 0)
            return false;
        result.Parity = uint8_t(i);
        return true;
    };
    auto setData = [&](const QString& v) {
        bool ok = false;
        const int bits = v.toInt(&ok);
        if (!ok || bits < 5 || bits > 8)
            return false;
        result.ByteSize = uint8_t(bits);
        return true;
    };
    auto setStop = [&](const QString& v) {
        if (v == u"1")
            result.StopBits = 0;
        else if (v == u"1.5")
            result.StopBits = 1;
        else if (v == u"2")
            result.StopBits = 2;
        else
            return false;
        return true;
    };
    auto setBaud = [&](const QString& v, bool abbreviations) {
        bool ok = false;
        int rate = v.toInt(&ok);
        if (!ok || rate <= 0)
            return false;
        if (abbreviations) {
            static const QHash<int, int> shortForms = {{11, 110},   {15, 150},   {30, 300},   {60, 600}, {12, 1200},
                                                       {24, 2400}, {48, 4800}, {96, 9600}, {19, 19200}};
            rate = shortForms.value(rate, rate);
        }
        result.BaudRate = uint32_t(rate);
        return true;
    };

    const QString text = mode.trimmed();
    if (text.isEmpty())
        return false;
    if (!text.contains(u'=')) {
        // The old form: baud[,parity[,data[,stop[,retry]]]]
        const QStringList parts = text.split(u',');
        if (parts.size() > 5 || !setBaud(parts[0].trimmed(), true))
            return false;
        if (parts.size() > 1 && !parts[1].trimmed().isEmpty() && !setParity(parts[1].trimmed()))
            return false;
        if (parts.size() > 2 && !parts[2].trimmed().isEmpty() && !setData(parts[2].trimmed()))
            return false;
        if (parts.size() > 3 && !parts[3].trimmed().isEmpty() && !setStop(parts[3].trimmed()))
            return false;
        dcb = result;
        return true;
    }
    static const QStringList ignored = {u"TO"_qs, u"XON"_qs, u"ODSR"_qs, u"OCTS"_qs, u"DTR"_qs, u"RTS"_qs, u"IDSR"_qs};
    for (const QString& token : text.split(u' ', Qt::SkipEmptyParts)) {
        const qsizetype eq = token.indexOf(u'=');
        if (eq <= 0)
            return false;
        const QString key = token.left(eq).toUpper();
        const QString value = token.mid(eq + 1);
        bool ok = true;
        if (key == u"BAUD")
            ok = setBaud(value, false);
        else if (key == u"PARITY")
            ok = setParity(value);
        else if (key == u"DATA")
            ok = setData(value);
        else if (key == u"STOP")
            ok = setStop(value);
        else
            ok = ignored.contains(key) && !value.isEmpty();
        if (!ok)
            return false;
    }
    dcb = result;
    return true;
}

// ---------------------------------------------------------------------------------------------------------------------
// The reader thread

namespace {
// One hand-over of events to the owner's thread: the reader waits until it is done or the port stops.
struct TCommSync {
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    bool cancelled = false;
};

class TCommEventMsg : public QEvent {
public:
    TCommEventMsg(uint32_t mask, std::shared_ptr<TCommSync> sync) : QEvent(CM_COMMEVENT), mask(mask), sync(std::move(sync)) {}
    ~TCommEventMsg() override
    {
        // An event dropped unhandled (the port went away) still releases the reader.
        std::lock_guard lock(sync->m);
        sync->done = true;
        sync->cv.notify_all();
    }
    uint32_t mask;
    std::shared_ptr<TCommSync> sync;
};
}  // namespace

class TCommThread {
public:
    TCommThread(TfxCommPort* port, uint32_t mask) : port_(port), fd_(port->handle_), mask_(mask)
    {
        stopFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (stopFd_ < 0)
            throwOSError(errno);
        thread_ = std::thread([this] { Execute(); });
    }
    ~TCommThread()
    {
        stopping_ = true;
        const uint64_t one = 1;
        [[maybe_unused]] auto w = ::write(stopFd_, &one, sizeof one);
        {
            std::lock_guard lock(pendingMutex_);
            if (pending_) {
                std::lock_guard syncLock(pending_->m);
                pending_->cancelled = true;
                pending_->cv.notify_all();
            }
        }
        std::this_thread::yield();
        if (thread_.joinable())
            thread_.join();
        ::close(stopFd_);
    }

private:
    void Execute();
    void dispatch(uint32_t mask);

    TfxCommPort* port_;
    int fd_;
    uint32_t mask_;
    int stopFd_ = -1;
    std::atomic<bool> stopping_{false};
    std::mutex pendingMutex_;
    std::shared_ptr<TCommSync> pending_;
    std::thread thread_;
};

void TCommThread::Execute()
{
    const bool watchLines = mask_ & (EV_CTS | EV_DSR | EV_RLSD | EV_RING);
    const bool periodic = watchLines || (mask_ & (EV_TXEMPTY | EV_RX80FULL));
    int lines = 0;
    const bool haveLines = watchLines && ioctl(fd_, TIOCMGET, &lines) == 0;
    while (!stopping_) {
        pollfd fds[2] = {{fd_, short(mask_ & EV_RXCHAR ? POLLIN : 0), 0}, {stopFd_, POLLIN, 0}};
        const int r = poll(fds, 2, periodic ? 20 : -1);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (fds[1].revents || stopping_)
            break;
        uint32_t events = 0;
        const bool hungUp = fds[0].revents & (POLLHUP | POLLERR | POLLNVAL);
        if (fds[0].revents & POLLIN) {
            int queued = 0;
            if (!hungUp || (ioctl(fd_, FIONREAD, &queued) == 0 && queued > 0))
                events |= EV_RXCHAR;
        }
        if (mask_ & EV_RX80FULL) {
            int queued = 0;
            if (ioctl(fd_, FIONREAD, &queued) == 0 && queued * 5 >= port_->buffer_.InputSize() * 4)
                events |= EV_RX80FULL;
        }
        if (haveLines) {
            int now = 0;
            if (ioctl(fd_, TIOCMGET, &now) == 0) {
                const int changed = now ^ lines;
                lines = now;
                if (changed & TIOCM_CTS) events |= EV_CTS;
                if (changed & TIOCM_DSR) events |= EV_DSR;
                if (changed & TIOCM_CD) events |= EV_RLSD;
                if ((changed & TIOCM_RNG) && (now & TIOCM_RNG)) events |= EV_RING;
            }
        }
        if ((mask_ & EV_TXEMPTY) && port_->txPending_) {
            int outq = 0;
            if (ioctl(fd_, TIOCOUTQ, &outq) == 0 && outq == 0 && port_->txPending_.exchange(false))
                events |= EV_TXEMPTY;
        }
        events &= mask_;
        if (events)
            dispatch(events);
        // The line is gone (device unplugged, the peer of a pseudo-terminal closed): no more events will come.
        if (hungUp)
            break;
    }
}

void TCommThread::dispatch(uint32_t mask)
{
    if (port_->syncMethod_ == smNone) {
        try {
            port_->HandleEvents(CommMaskToEvents(mask));
        } catch (const std::exception& e) {
            showException(e);
        }
        return;
    }
    auto sync = std::make_shared<TCommSync>();
    {
        std::lock_guard lock(pendingMutex_);
        if (stopping_)
            return;
        pending_ = sync;
    }
    QCoreApplication::postEvent(port_, new TCommEventMsg(mask, sync));
    {
        std::unique_lock lock(sync->m);
        sync->cv.wait(lock, [&] { return sync->done || sync->cancelled; });
    }
    std::lock_guard lock(pendingMutex_);
    pending_.reset();
}

// ---------------------------------------------------------------------------------------------------------------------
// TfxCommBuffer

TfxCommBuffer::TfxCommBuffer(TfxCommPort* port) : port_(port) {}

// The receive limit is read by the reader thread for every event and the flow-control thresholds are derived from
// it, so an open port takes new sizes at once.
void TfxCommBuffer::SetInputSize(int value)
{
    inputSize_ = value > 0 && value % 2 ? value - 1 : value;
    if (port_->handle_ >= 0)
        port_->applyLineSettings();
}

void TfxCommBuffer::SetOutputSize(int value)
{
    outputSize_ = value > 0 && value % 2 ? value - 1 : value;
    if (port_->handle_ >= 0)
        port_->applyLineSettings();
}

// ---------------------------------------------------------------------------------------------------------------------
// TfxCommPort

TfxCommPort::TfxCommPort(QObject* owner) : QObject(owner)
{
    InitComponent(this, owner);
}

namespace {
const bool commPortRegistered = (RegisterClass<TfxCommPort>(), true);
}  // namespace

bool TfxCommPort::loading() const
{
    return loading_ || IsLoading(this);
}

TfxCommPort::~TfxCommPort()
{
    Close();
}

void TfxCommPort::raiseOSError() const
{
    throwOSError(errno);
}

void TfxCommPort::checkClosed() const
{
    // A form resource may store Active before the settings it opens with.
    if (active_ && handle_ < 0 && loading())
        return;
    if (active_)
        throw Exception(SPortOpen);
}

void TfxCommPort::SetActive(bool value)
{
    if (value)
        Open();
    else
        Close();
}

void TfxCommPort::Open()
{
    if (active_)
        return;
    if (loading()) {
        active_ = true;
        return;
    }
    const QByteArray path = CommPortDevice(portNumber_).toLocal8Bit();
    const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    // Exclusive use: another port object or program holding the line makes it busy.
    if (fd < 0 || flock(fd, LOCK_EX | LOCK_NB) != 0 || !isatty(fd)) {
        if (fd >= 0)
            ::close(fd);
        throw Exception(Format(SPortBusy, {portNumber_}));
    }
    ioctl(fd, TIOCEXCL);
    handle_ = fd;
    try {
        applyLineSettings();
        if (!events_.IsEmpty())
            thread_ = std::make_unique<TCommThread>(this, CommEventsToMask(events_));
    } catch (...) {
        ::close(handle_);
        handle_ = -1;
        throw;
    }
    active_ = true;
}

void TfxCommPort::Close()
{
    if (handle_ >= 0) {
        ClearBuffers();
        thread_.reset();
        ::close(handle_);
        handle_ = -1;
    }
    active_ = false;
}

void TfxCommPort::Loaded()
{
    const bool open = active_ && handle_ < 0;
    loading_ = false;
    if (!open)
        return;
    active_ = false;
    try {
        Open();
    } catch (const std::exception& e) {
        showException(e);
    }
}

void TfxCommPort::SetPortNumber(TfxCommPortNumber value)
{
    if (value == portNumber_)
        return;
    checkClosed();
    portNumber_ = value;
}

void TfxCommPort::SetEvents(TfxCommEvents value)
{
    if (value == events_)
        return;
    checkClosed();
    events_ = value;
}

void TfxCommPort::SetSyncMethod(TfxCommSyncMethod value)
{
    if (value == syncMethod_)
        return;
    checkClosed();
    syncMethod_ = value;
}

#define FX_LINE_SETTER(Name, member, Type)                                                                              \
    void TfxCommPort::Set##Name(Type value)                                                                             \
    {                                                                                                                   \
        if (value == member)                                                                                            \
            return;                                                                                                     \
        member = value;                                                                                                 \
        if (handle_ >= 0)                                                                                               \
            applyLineSettings();                                                                                        \
    }
FX_LINE_SETTER(DataBits, dataBits_, TfxCommPortDataBits)
FX_LINE_SETTER(Parity, parity_, TfxCommPortParity)
FX_LINE_SETTER(StopBits, stopBits_, TfxCommPortStopBits)
FX_LINE_SETTER(FlowControl, flowControl_, TfxCommPortFlowControl)
#undef FX_LINE_SETTER

void TfxCommPort::SetBaudRate(TfxCommPortBaudRate value)
{
    value = StandardBaudRate(value);
    if (value == baudRate_)
        return;
    baudRate_ = value;
    if (handle_ >= 0)
        applyLineSettings();
}

void TfxCommPort::BuildDCB(TDCB& dcb) const
{
    dcb.DCBlength = 28;
    dcb.BaudRate = uint32_t(StandardBaudRate(baudRate_));
    dcb.ByteSize = uint8_t(dataBits_);
    dcb.Parity = uint8_t(parity_);
    dcb.StopBits = uint8_t(stopBits_);
    dcb.XonLim = dcb.XoffLim = uint16_t(buffer_.InputSize() / 4);
    dcb.Flags = DCB_Binary;
    if (flowControl_ == fcHardware)
        dcb.Flags |= DCB_OutxCtsFlow | DCB_RtsHandshake;
    else if (flowControl_ == fcXonXoff)
        dcb.Flags |= DCB_OutX | DCB_InX;
}

void TfxCommPort::AssignDCB(const TDCB& dcb)
{
    baudRate_ = StandardBaudRate(int(dcb.BaudRate));
    dataBits_ = dcb.ByteSize;
    parity_ = TfxCommPortParity(std::min<int>(dcb.Parity, ptSpace));
    stopBits_ = TfxCommPortStopBits(std::min<int>(dcb.StopBits, sb2));
    if (handle_ >= 0)
        applyLineSettings();
}

void TfxCommPort::applyLineSettings()
{
    TDCB dcb;
    BuildDCB(dcb);
    termios tio{};
    if (tcgetattr(handle_, &tio) != 0)
        raiseOSError();
    cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    static const tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
    tio.c_cflag |= sizes[std::clamp<int>(dcb.ByteSize, 5, 8) - 5];
    switch (dcb.Parity) {
    case ptOdd: tio.c_cflag |= PARENB | PARODD; break;
    case ptEven: tio.c_cflag |= PARENB; break;
    case ptMark: tio.c_cflag |= PARENB | CMSPAR | PARODD; break;
    case ptSpace: tio.c_cflag |= PARENB | CMSPAR; break;
    default: break;
    }
    // The UART sends one and a half stop bits when two are asked for with five data bits.
    if (dcb.StopBits == 2 || (dcb.StopBits == 1 && dcb.ByteSize == 5))
        tio.c_cflag |= CSTOPB;
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    if (dcb.Flags & DCB_OutxCtsFlow)
        tio.c_cflag |= CRTSCTS;
    if (dcb.Flags & DCB_OutX)
        tio.c_iflag |= IXON;
    if (dcb.Flags & DCB_InX)
        tio.c_iflag |= IXOFF;
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    static const std::pair<int, speed_t> speeds[] = {{110, B110},     {300, B300},     {600, B600},    {1200, B1200},
                                                     {2400, B2400},   {4800, B4800},   {9600, B9600},  {19200, B19200},
                                                     {38400, B38400}, {57600, B57600}, {115200, B115200}};
    const auto known = std::find_if(std::begin(speeds), std::end(speeds),
                                    [&](const auto& s) { return s.first == int(dcb.BaudRate); });
    if (known != std::end(speeds))
        cfsetspeed(&tio, known->second);
    if (tcsetattr(handle_, TCSANOW, &tio) != 0)
        raiseOSError();
    if (known == std::end(speeds) && !fx_os::commSetBaud(handle_, int(dcb.BaudRate)))
        raiseOSError();
}

int TfxCommPort::InputCount() const
{
    int n = 0;
    if (handle_ < 0 || ioctl(handle_, FIONREAD, &n) != 0)
        throwOSError(handle_ < 0 ? EBADF : errno);
    return n;
}

int TfxCommPort::OutputCount() const
{
    int n = 0;
    if (handle_ < 0 || ioctl(handle_, TIOCOUTQ, &n) != 0)
        throwOSError(handle_ < 0 ? EBADF : errno);
    return n;
}

void TfxCommPort::ClearBuffers()
{
    if (handle_ >= 0)
        tcflush(handle_, TCIOFLUSH);
}

// One read as the line's timeouts allow it: with the default (no interval, no total) whatever has arrived; otherwise
// up to the total time for the count and the interval between bytes. The caller's deadline (-1: none) always ends it,
// so a peer that stops mid-frame never holds the caller longer than it asked for.
int TfxCommPort::readOnce(uint8_t* buffer, int count, int64_t deadlineMs)
{
    const TfxCommTimeouts& t = timeouts_;
    const int64_t start = nowMs();
    int64_t totalDeadline = -1;
    int64_t interval = -1;
    bool returnAtOnce = false;
    if (t.ReadInterval < 0 && t.ReadTotalMultiplier == 0 && t.ReadTotalConstant == 0) {
        returnAtOnce = true;
    } else if (t.ReadInterval < 0 && t.ReadTotalMultiplier < 0 && t.ReadTotalConstant > 0) {
        totalDeadline = start + t.ReadTotalConstant;  // the first byte ends the read
    } else {
        if (t.ReadTotalMultiplier > 0 || t.ReadTotalConstant > 0)
            totalDeadline = start + int64_t(std::max(0, t.ReadTotalMultiplier)) * count + std::max(0, t.ReadTotalConstant);
        if (t.ReadInterval > 0)
            interval = t.ReadInterval;
    }
    const bool firstByteEnds = t.ReadInterval < 0 && t.ReadTotalMultiplier < 0;
    if (deadlineMs >= 0 && (totalDeadline < 0 || deadlineMs < totalDeadline))
        totalDeadline = deadlineMs;

    int got = 0;
    int64_t lastByte = start;
    while (got < count) {
        const ssize_t n = ::read(handle_, buffer + got, size_t(count - got));
        if (n > 0) {
            got += int(n);
            lastByte = nowMs();
            if (returnAtOnce || firstByteEnds)
                continue;  // take what else is already there, then stop below
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN)
            raiseOSError();
        if (returnAtOnce || (firstByteEnds && got > 0))
            break;
        const int64_t now = nowMs();
        int64_t wait = -1;
        if (totalDeadline >= 0)
            wait = totalDeadline - now;
        if (interval >= 0 && got > 0) {
            const int64_t left = lastByte + interval - now;
            wait = wait < 0 ? left : std::min(wait, left);
        }
        if (wait == 0 || (wait < 0 && (totalDeadline >= 0 || (interval >= 0 && got > 0))))
            break;
        if (!waitReady(handle_, POLLIN, wait))
            break;
    }
    return got;
}

int TfxCommPort::Read(void* buffer, int count, int timeout)
{
    if (handle_ < 0)
        throwOSError(EBADF);
    if (timeout < 0)
        timeout = buffer_.ReadTimeout();
    auto* out = static_cast<uint8_t*>(buffer);
    const int64_t start = nowMs();
    const bool mainThread = QCoreApplication::instance() && onOwnersThread(QCoreApplication::instance());
    int total = 0;
    while (total < count && count > 0) {
        const int n = readOnce(out + total, count - total, timeout > 0 ? start + timeout : -1);
        total += n;
        const int64_t elapsed = nowMs() - start;
        if (total >= count || elapsed >= timeout)
            break;
        if (mainThread)
            QCoreApplication::processEvents();
        if (n == 0)  // nothing came: wait a little for the line rather than spin
            waitReady(handle_, POLLIN, std::min<int64_t>(10, timeout - elapsed));
    }
    return total;
}

int TfxCommPort::writeOnce(const uint8_t* buffer, int count)
{
    const TfxCommTimeouts& t = timeouts_;
    int64_t deadline = -1;
    if (t.WriteTotalMultiplier > 0 || t.WriteTotalConstant > 0)
        deadline = nowMs() + int64_t(std::max(0, t.WriteTotalMultiplier)) * count + std::max(0, t.WriteTotalConstant);
    int done = 0;
    while (done < count) {
        const ssize_t n = ::write(handle_, buffer + done, size_t(count - done));
        if (n > 0) {
            done += int(n);
            txPending_ = true;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN)
            raiseOSError();
        const int64_t wait = deadline < 0 ? -1 : deadline - nowMs();
        if (deadline >= 0 && wait <= 0)
            break;
        if (!waitReady(handle_, POLLOUT, wait))
            break;
    }
    return done;
}

int TfxCommPort::Write(const void* buffer, int count, int timeout)
{
    if (handle_ < 0)
        throwOSError(EBADF);
    if (timeout < 0)
        timeout = buffer_.WriteTimeout();
    const auto* in = static_cast<const uint8_t*>(buffer);
    const int64_t start = nowMs();
    const bool mainThread = QCoreApplication::instance() && onOwnersThread(QCoreApplication::instance());
    int total = 0;
    while (total < count && count > 0) {
        total += writeOnce(in + total, count - total);
        if (total >= count || nowMs() - start >= timeout)
            break;
        if (mainThread)
            QCoreApplication::processEvents();
    }
    return total;
}

int TfxCommPort::ReadStr(QByteArray& str, int count, int timeout)
{
    str.resize(std::max(0, count));
    const int n = Read(str.data(), int(str.size()), timeout);
    str.truncate(n);
    return n;
}

int TfxCommPort::WriteStr(const QByteArray& str, int timeout)
{
    return Write(str.constData(), int(str.size()), timeout);
}

void TfxCommPort::doReceive()
{
    QByteArray data;
    const int waiting = InputCount();
    if (waiting > 0)
        ReadStr(data, waiting, buffer_.ReadTimeout());
    if (OnReceiveData)
        OnReceiveData(this, data.constData(), int(data.size()));
}

void TfxCommPort::HandleEvents(TfxCommEvents events)
{
    if (events.Contains(evRxChar))
        doReceive();
    const TfxCommEvents wanted = events * events_;
    if (OnEvent && !wanted.IsEmpty())
        OnEvent(this, wanted);
}

bool TfxCommPort::event(QEvent* e)
{
    if (e->type() != CM_COMMEVENT)
        return QObject::event(e);
    auto* msg = static_cast<TCommEventMsg*>(e);
    bool cancelled;
    {
        std::lock_guard lock(msg->sync->m);
        cancelled = msg->sync->cancelled;
    }
    // Events of a port closed meanwhile are dropped.
    if (!cancelled && handle_ >= 0) {
        try {
            HandleEvents(CommMaskToEvents(msg->mask));
        } catch (const std::exception& ex) {
            showException(ex);
        }
    }
    return true;
}

bool TfxCommPort::RegSaveParams(HKEY rootKey, const QString& key) const
{
    static const char parityLetters[] = "NOEMS";
    TRegistry reg(rootKey);
    if (!reg.OpenKey(key, true))
        return false;
    reg.WriteString(u"Comm.DCB"_qs, Format(u"COM%d: BAUD=%d PARITY=%s DATA=%d STOP=%s"_qs,
                                           {portNumber_, baudRate_, QString(QChar(parityLetters[parity_])), dataBits_,
                                            stopBits_ == sb2 ? u"2"_qs : u"1"_qs}));
    return true;
}

bool TfxCommPort::RegLoadParams(HKEY rootKey, const QString& key, bool loadPort)
{
    TRegistry reg(rootKey);
    if (!reg.OpenKeyReadOnly(key))
        return false;
    QString value = reg.ReadString(u"Comm.DCB"_qs);
    value = value.trimmed();
    if (value.isEmpty())
        return false;
    if (value.startsWith(u"COM"_qs, Qt::CaseInsensitive)) {
        qsizetype end = 3;
        while (end < value.size() && value[end] != u' ' && value[end] != u':')
            ++end;
        if (loadPort) {
            bool ok = false;
            const int number = value.mid(3, end - 3).toInt(&ok);
            if (ok)
                SetPortNumber(number);
        }
        value = value.mid(std::min(end + 1, value.size()));
        while (!value.isEmpty() && value.front().isSpace())
            value.remove(0, 1);
    }
    if (!value.isEmpty()) {
        TDCB dcb;
        BuildDCB(dcb);
        if (BuildCommDCB(value, dcb))
            AssignDCB(dcb);
    }
    return true;
}
