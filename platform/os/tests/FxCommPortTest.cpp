#include "Exceptions.h"
#include "FormResource.h"
#include "FxCommPort.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kPort = 7;

// A pseudo-terminal pair: the port opens the slave side as its line, the test speaks on the master side.
struct PtyPeer {
    int master = -1;
    int slave = -1;
    QString slavePath;

    PtyPeer()
    {
        char name[256] = {};
        termios raw{};
        cfmakeraw(&raw);
        if (openpty(&master, &slave, name, &raw, nullptr) == 0)
            slavePath = QString::fromLocal8Bit(name);
        SetCommPortDevice(kPort, slavePath);
    }
    ~PtyPeer()
    {
        SetCommPortDevice(kPort, QString());
        closeMaster();
        if (slave >= 0)
            ::close(slave);
    }
    void closeMaster()
    {
        if (master >= 0)
            ::close(master);
        master = -1;
    }
    void send(const QByteArray& bytes) const { ASSERT_EQ(::write(master, bytes.constData(), size_t(bytes.size())), bytes.size()); }
    // Reads what the port wrote until count bytes came or the time ran out.
    QByteArray receive(int count, int timeoutMs = 2000) const
    {
        QByteArray out;
        QElapsedTimer t;
        t.start();
        while (out.size() < count && t.elapsed() < timeoutMs) {
            pollfd p{master, POLLIN, 0};
            if (poll(&p, 1, 20) > 0) {
                char buf[256];
                const ssize_t n = ::read(master, buf, std::min<size_t>(sizeof buf, size_t(count - out.size())));
                if (n > 0)
                    out.append(buf, n);
            }
        }
        return out;
    }
};

QString messageOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const Exception& e) {
        return e.Message();
    }
    return QStringLiteral("<no exception>");
}

// Runs the event loop until the condition holds or the time runs out.
bool spinUntil(const std::function<bool()>& done, int timeoutMs = 3000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return done();
}

// Registry files go to a folder of the test's own.
struct TempRegistry {
    QTemporaryDir dir;
    QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    TempRegistry() { qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path())); }
    ~TempRegistry()
    {
        if (saved.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", saved);
    }
    void write(const QString& key, const QString& value)
    {
        TRegistry reg(HKEY_CURRENT_USER);
        ASSERT_TRUE(reg.OpenKey(key, true));
        reg.WriteString(u"Comm.DCB"_qs, value);
    }
    QString read(const QString& key)
    {
        TRegistry reg(HKEY_CURRENT_USER);
        return reg.OpenKeyReadOnly(key) ? reg.ReadString(u"Comm.DCB"_qs) : QString();
    }
};

}  // namespace

TEST(CommPortSettings, BaudRatesAndBufferSizesAreStandardised)
{
    const std::pair<int, int> rates[] = {{100000, 57600}, {50, 110}, {300000, 256000}, {9600, 9600}, {14999, 14400}};
    for (auto [asked, used] : rates) {
        TfxCommPort port;
        port.SetBaudRate(asked);
        TDCB dcb;
        port.BuildDCB(dcb);
        EXPECT_EQ(int(dcb.BaudRate), used) << asked;
    }
    TfxCommPort port;
    port.Buffer().SetInputSize(1025);
    EXPECT_EQ(port.Buffer().InputSize(), 1024);
    port.SetFlowControl(fcHardware);
    port.SetParity(ptMark);
    TDCB dcb;
    port.BuildDCB(dcb);
    EXPECT_EQ(dcb.DCBlength, 28u);
    EXPECT_EQ(dcb.XonLim, 256);
    EXPECT_EQ(dcb.XoffLim, 256);
    EXPECT_EQ(dcb.Flags, DCB_Binary | DCB_OutxCtsFlow | DCB_RtsHandshake);
    EXPECT_EQ(dcb.Parity, 3);
    EXPECT_EQ(CommEventsToMask(TfxCommEvents::All()), 0x5FFu);
    EXPECT_EQ(CommMaskToEvents(0x0401), (TfxCommEvents{evRxChar, evRx80Full}));
}

TEST(CommPortSettings, ModeStrings)
{
    struct Case {
        const char* mode;
        bool ok;
        int baud, data, parity, stop;
    };
    const Case cases[] = {
        {"BAUD=19200 PARITY=E DATA=7 STOP=1", true, 19200, 7, ptEven, 0},
        {"baud=4800 parity=s data=5 stop=1.5 to=on", true, 4800, 5, ptSpace, 1},
        {"96,n,8,1", true, 9600, 8, ptNone, 0},
        {"1200,o,7,2", true, 1200, 7, ptOdd, 2},
        {"BAUD=9600 PARITY=Q", false, 0, 0, 0, 0},
        {"BAUD=9600 DATA=9", false, 0, 0, 0, 0},
        {"SPEED=9600", false, 0, 0, 0, 0},
        {"", false, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        TDCB dcb;
        dcb.BaudRate = 1;
        const bool ok = BuildCommDCB(QString::fromUtf8(c.mode), dcb);
        EXPECT_EQ(ok, c.ok) << c.mode;
        if (ok) {
            EXPECT_EQ(int(dcb.BaudRate), c.baud) << c.mode;
            EXPECT_EQ(dcb.ByteSize, c.data) << c.mode;
            EXPECT_EQ(dcb.Parity, c.parity) << c.mode;
            EXPECT_EQ(dcb.StopBits, c.stop) << c.mode;
        } else {
            EXPECT_EQ(dcb.BaudRate, 1u) << c.mode;  // a failed parse leaves the record alone
        }
    }
}

TEST(CommPortSettings, SavedAndLoadedThroughTheRegistry)
{
    TempRegistry registry;
    const QString key = u"\\Software\\Torvane Soft\\DEVICES\\SCALES\\Весы 1"_qs;
    TfxCommPort port;
    port.SetPortNumber(4);
    port.SetBaudRate(2400);
    port.SetParity(ptOdd);
    port.SetStopBits(sb1p5);
    ASSERT_TRUE(port.RegSaveParams(HKEY_CURRENT_USER, key));
    EXPECT_EQ(registry.read(key), u"COM4: BAUD=2400 PARITY=O DATA=8 STOP=1"_qs);
    TfxCommPort loaded;
    ASSERT_TRUE(loaded.RegLoadParams(HKEY_CURRENT_USER, key, true));
    EXPECT_EQ(loaded.PortNumber(), 4);
    EXPECT_EQ(loaded.BaudRate(), 2400);
    EXPECT_EQ(loaded.Parity(), ptOdd);
    EXPECT_EQ(loaded.StopBits(), sb1);

    registry.write(u"\\K"_qs, u" com3: BAUD=19200 PARITY=E DATA=7 STOP=1"_qs);
    TfxCommPort withPort, withoutPort;
    ASSERT_TRUE(withPort.RegLoadParams(HKEY_CURRENT_USER, u"\\K"_qs, true));
    ASSERT_TRUE(withoutPort.RegLoadParams(HKEY_CURRENT_USER, u"\\K"_qs, false));
    for (TfxCommPort* p : {&withPort, &withoutPort}) {
        EXPECT_EQ(p->BaudRate(), 19200);
        EXPECT_EQ(p->Parity(), ptEven);
        EXPECT_EQ(p->DataBits(), 7);
        EXPECT_EQ(p->StopBits(), sb1);
    }
    EXPECT_EQ(withPort.PortNumber(), 3);
    EXPECT_EQ(withoutPort.PortNumber(), 2);

    registry.write(u"\\K"_qs, u"COMX BAUD=4800"_qs);  // a port that is no number is ignored
    ASSERT_TRUE(withPort.RegLoadParams(HKEY_CURRENT_USER, u"\\K"_qs, true));
    EXPECT_EQ(withPort.PortNumber(), 3);
    EXPECT_EQ(withPort.BaudRate(), 4800);
    registry.write(u"\\K"_qs, u"   "_qs);
    EXPECT_FALSE(withPort.RegLoadParams(HKEY_CURRENT_USER, u"\\K"_qs, true));
    EXPECT_FALSE(withPort.RegLoadParams(HKEY_CURRENT_USER, u"\\Missing"_qs, true));
}

TEST(CommPortOpen, BusyMissingAndFixedSettings)
{
    PtyPeer peer;
    ASSERT_FALSE(peer.slavePath.isEmpty());
    TfxCommPort port;
    port.SetPortNumber(kPort);
    port.SetBaudRate(115200);
    port.Open();
    EXPECT_TRUE(port.Active());
    termios tio{};
    ASSERT_EQ(tcgetattr(peer.slave, &tio), 0);
    EXPECT_EQ(cfgetospeed(&tio), B115200);

    TfxCommPort second;
    second.SetPortNumber(kPort);
    EXPECT_EQ(messageOf([&] { second.Open(); }), u"Порт COM7 занят или недоступен."_qs);
    EXPECT_FALSE(second.Active());

    for (auto change : std::initializer_list<std::function<void()>>{
             [&] { port.SetSyncMethod(smNone); }, [&] { port.SetPortNumber(1); }, [&] { port.SetEvents({evRxChar}); }})
        EXPECT_EQ(messageOf(change), u"Порт уже открыт.\r\rОперация невозможна."_qs);
    port.SetBaudRate(56000);  // a line setting changes at once, non-standard rates included
    EXPECT_EQ(port.BaudRate(), 56000);
    port.Close();
    EXPECT_FALSE(port.Active());
    port.SetSyncMethod(smNone);

    SetCommPortDevice(kPort + 1, u"/nonexistent/tty"_qs);
    TfxCommPort missing;
    missing.SetPortNumber(kPort + 1);
    EXPECT_EQ(messageOf([&] { missing.Open(); }), u"Порт COM8 занят или недоступен."_qs);
    SetCommPortDevice(kPort + 1, QString());
}

TEST(CommPortOpen, LoadedOpensAndShowsAFailureInsteadOfRaising)
{
    PtyPeer peer;
    TfxCommPort port;
    port.SetLoading(true);
    port.SetPortNumber(kPort);
    port.SetActive(true);
    EXPECT_TRUE(port.Active());
    EXPECT_THROW(port.InputCount(), EOSError);  // the line opens only once loading is over
    port.Loaded();
    EXPECT_EQ(port.InputCount(), 0);

    static QStringList shown;
    shown.clear();
    const TCommShowExceptionProc saved = FCommShowExceptionProc;
    FCommShowExceptionProc = [](const std::exception& e) { shown << QString::fromUtf8(e.what()); };
    TfxCommPort busy;
    busy.SetLoading(true);
    busy.SetPortNumber(kPort);
    busy.SetActive(true);
    EXPECT_NO_THROW(busy.Loaded());
    FCommShowExceptionProc = saved;
    EXPECT_FALSE(busy.Active());
    EXPECT_EQ(shown, QStringList{u"Порт COM7 занят или недоступен."_qs});
}

// A form resource stores the port's published properties; one that names Active before the port number opens the
// port it names once the whole resource is read.
TEST(CommPortComponent, FormResourceReadsActiveBeforeThePortNumber)
{
    PtyPeer peer;
    QObject root;
    root.setObjectName(u"Form1"_qs);
    ReadComponentsFromText(&root, QStringLiteral("object Port: TfxCommPort\n"
                                                 "  Active = True\n"
                                                 "  PortNumber = %1\n"
                                                 "  BaudRate = 19200\n"
                                                 "  Parity = ptEven\n"
                                                 "  FlowControl = fcXonXoff\n"
                                                 "  Buffer.InputSize = 4097\n"
                                                 "  Timeouts.ReadTotalConstant = 200\n"
                                                 "  Events = [evRxChar, evRing]\n"
                                                 "  SyncMethod = smNone\n"
                                                 "end\n").arg(kPort));
    auto* port = qobject_cast<TfxCommPort*>(FindComponent(&root, u"Port"_qs));
    ASSERT_TRUE(port);
    EXPECT_TRUE(port->Active());
    EXPECT_EQ(port->InputCount(), 0);  // the line is open
    EXPECT_EQ(port->PortNumber(), kPort);
    EXPECT_EQ(port->BaudRate(), 19200);
    EXPECT_EQ(port->Parity(), ptEven);
    EXPECT_EQ(port->Buffer().InputSize(), 4096);
    EXPECT_EQ(port->Timeouts().ReadTotalConstant, 200);
    EXPECT_EQ(port->Events(), (TfxCommEvents{evRxChar, evRing}));
    EXPECT_EQ(port->SyncMethod(), smNone);

    const QString text = WriteComponentRes(&root);
    for (const QString& line : {u"PortNumber = %1"_qs.arg(kPort), u"Parity = ptEven"_qs, u"Buffer.InputSize = 4096"_qs,
                                u"Timeouts.ReadTotalConstant = 200"_qs, u"Events = [evRxChar, evRing]"_qs})
        EXPECT_TRUE(text.contains(line)) << line.toStdString() << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(u"DataBits"_qs));  // defaults are not stored
    EXPECT_THROW(port->SetPortNumber(kPort + 1), Exception);  // an open port keeps its line
}

TEST(CommPortComponent, BufferSizesApplyToAnOpenPort)
{
    PtyPeer peer;
    TfxCommPort port;
    port.SetPortNumber(kPort);
    port.SetSyncMethod(smNone);
    port.SetEvents({evRx80Full});
    std::atomic<int> full{0};
    port.OnEvent = [&](TfxCommPort*, TfxCommEvents events) {
        if (events.Contains(evRx80Full))
            ++full;
    };
    port.Open();
    peer.send("12345678");
    QThread::msleep(100);
    EXPECT_EQ(full, 0);  // 8 bytes are far from 80 % of 2048
    port.Buffer().SetInputSize(10);
    EXPECT_TRUE(spinUntil([&] { return full > 0; }));
    port.Close();
}

TEST(CommPortIO, ReceivesOnTheOwnersThreadWithThreadSync)
{
    PtyPeer peer;
    TfxCommPort port;
    port.SetPortNumber(kPort);
    QByteArray received;
    TfxCommEvents seen;
    Qt::HANDLE handlerThread = nullptr;
    port.OnReceiveData = [&](TfxCommPort*, const void* data, int size) {
        received.append(static_cast<const char*>(data), size);
        handlerThread = QThread::currentThreadId();
    };
    port.OnEvent = [&](TfxCommPort*, TfxCommEvents events) { seen = seen + events; };
    port.Open();
    peer.send("\x02" "4607001234567\x03");
    ASSERT_TRUE(spinUntil([&] { return received.size() == 15; })) << received.toStdString();
    EXPECT_EQ(received, QByteArray("\x02" "4607001234567\x03"));
    EXPECT_EQ(handlerThread, QThread::currentThreadId());
    EXPECT_TRUE(seen.Contains(evRxChar));

    // A written frame reaches the peer, and the emptied output queue is reported.
    EXPECT_EQ(port.WriteStr("ACK"), 3);
    EXPECT_EQ(peer.receive(3), QByteArray("ACK"));
    EXPECT_TRUE(spinUntil([&] { return seen.Contains(evTxEmpty); }));
    port.Close();
}

TEST(CommPortIO, HandlersRunOnTheReaderThreadWithoutSync)
{
    PtyPeer peer;
    TfxCommPort port;
    port.SetPortNumber(kPort);
    port.SetSyncMethod(smNone);
    std::mutex m;
    QByteArray received;
    Qt::HANDLE handlerThread = nullptr;
    port.OnReceiveData = [&](TfxCommPort*, const void* data, int size) {
        std::lock_guard lock(m);
        received.append(static_cast<const char*>(data), size);
        handlerThread = QThread::currentThreadId();
    };
    port.Open();
    peer.send("12345");
    ASSERT_TRUE(spinUntil([&] { std::lock_guard lock(m); return received.size() == 5; }));
    std::lock_guard lock(m);
    EXPECT_NE(handlerThread, QThread::currentThreadId());
}

TEST(CommPortIO, RequestAndAnswerWithAPeerThatSpeaks)
{
    PtyPeer peer;
    // The peer answers every "PING\r" with "PONG\r" and every "W?\r" with a weight.
    std::thread speaker([&] {
        QByteArray line;
        for (int answered = 0; answered < 2;) {
            QByteArray got = peer.receive(1, 3000);
            if (got.isEmpty())
                return;
            line += got;
            if (line.endsWith('\r')) {
                peer.send(line == "PING\r" ? QByteArray("PONG\r") : QByteArray("W=001.250kg\r"));
                line.clear();
                ++answered;
            }
        }
    });
    TfxCommPort port;
    port.SetPortNumber(kPort);
    port.SetEvents({});  // no reader thread: the caller reads itself
    port.Open();
    EXPECT_EQ(port.WriteStr("PING\r"), 5);
    QByteArray answer;
    EXPECT_EQ(port.ReadStr(answer, 5, 2000), 5);
    EXPECT_EQ(answer, QByteArray("PONG\r"));
    port.WriteStr("W?\r");
    EXPECT_EQ(port.ReadStr(answer, 12, 2000), 12);
    EXPECT_EQ(answer, QByteArray("W=001.250kg\r"));
    speaker.join();
}

TEST(CommPortIO, APeerThatStopsMidFrameOrSendsGarbageIsTimedOut)
{
    PtyPeer peer;
    TfxCommPort port;
    port.SetPortNumber(kPort);
    std::atomic<int> events{0};
    port.SetSyncMethod(smNone);
    port.OnEvent = [&](TfxCommPort*, TfxCommEvents) { ++events; };
    port.SetEvents({evTxEmpty, evCTS});  // the reader thread runs, but the caller reads the data
    port.Open();

    // Timeout 0: one read, whatever has arrived.
    QByteArray got;
    EXPECT_EQ(port.ReadStr(got, 4, 0), 0);

    peer.send("PO");
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(port.ReadStr(got, 5, 300), 2);
    EXPECT_EQ(got, QByteArray("PO"));
    EXPECT_GE(t.elapsed(), 290);
    EXPECT_LT(t.elapsed(), 2000);

    // Total and interval timeouts of the line end a read of a frame that never completes.
    port.Timeouts().ReadInterval = 50;
    port.Timeouts().ReadTotalMultiplier = 0;
    port.Timeouts().ReadTotalConstant = 200;
    peer.send(QByteArray(1000, '\xFF'));
    t.restart();
    EXPECT_EQ(port.ReadStr(got, 4096, 0), 1000);
    EXPECT_LT(t.elapsed(), 2000);

    // The reader thread stops at once even though nothing is going on.
    t.restart();
    port.Close();
    EXPECT_LT(t.elapsed(), 1000);
}

TEST(CommPortIO, ThePeerHangingUpEndsTheReaderThreadAndCloseStillWorks)
{
    PtyPeer peer;
    TfxCommPort port;
    port.SetPortNumber(kPort);
    int calls = 0;
    port.OnReceiveData = [&](TfxCommPort*, const void*, int) { ++calls; };
    port.Open();
    ::close(peer.slave);
    peer.slave = -1;
    peer.closeMaster();
    spinUntil([&] { return false; }, 200);
    QElapsedTimer t;
    t.start();
    port.Close();
    EXPECT_LT(t.elapsed(), 1000);
}

TEST(CommPortIO, AnExceptionInAHandlerIsShownAndTheNextDataStillArrives)
{
    PtyPeer peer;
    static QStringList shown;
    shown.clear();
    const TCommShowExceptionProc saved = FCommShowExceptionProc;
    FCommShowExceptionProc = [](const std::exception& e) { shown << QString::fromUtf8(e.what()); };
    TfxCommPort port;
    port.SetPortNumber(kPort);
    int calls = 0;
    port.OnReceiveData = [&](TfxCommPort*, const void*, int) {
        if (++calls == 1)
            throw Exception(u"Плохой кадр"_qs);
    };
    port.Open();
    peer.send("A");
    ASSERT_TRUE(spinUntil([&] { return calls == 1; }));
    peer.send("B");
    ASSERT_TRUE(spinUntil([&] { return calls == 2; }));
    EXPECT_EQ(shown, QStringList{u"Плохой кадр"_qs});
    port.Close();
    FCommShowExceptionProc = saved;
}

TEST(CommPortIO, TwoPortsTalkOverALinkedPair)
{
    const QString socat = QStandardPaths::findExecutable(u"socat"_qs);
    ASSERT_FALSE(socat.isEmpty()) << "socat is installed by scripts/install-deps.sh";
    QTemporaryDir dir;
    const QString a = dir.filePath(u"ttyA"_qs), b = dir.filePath(u"ttyB"_qs);
    QProcess link;
    link.start(socat, {u"pty,raw,echo=0,link="_qs + a, u"pty,raw,echo=0,link="_qs + b});
    ASSERT_TRUE(spinUntil([&] { return QFile::exists(a) && QFile::exists(b); }, 5000));
    SetCommPortDevice(11, a);
    SetCommPortDevice(12, b);
    {
        TfxCommPort left, right;
        left.SetPortNumber(11);
        right.SetPortNumber(12);
        left.SetEvents({});
        QByteArray atRight;
        right.OnReceiveData = [&](TfxCommPort* sender, const void* data, int size) {
            atRight.append(static_cast<const char*>(data), size);
            if (atRight.endsWith('\n'))
                sender->WriteStr("OK " + QByteArray::number(atRight.size()) + "\n");
        };
        left.Open();
        right.Open();
        left.WriteStr("hello over the wire\n");
        QByteArray answer;
        QElapsedTimer t;
        t.start();
        while (!answer.endsWith('\n') && t.elapsed() < 3000) {
            QByteArray part;
            left.ReadStr(part, 16, 50);  // the read lets the right port's events through meanwhile
            answer += part;
        }
        EXPECT_EQ(answer, QByteArray("OK 20\n"));
    }
    SetCommPortDevice(11, QString());
    SetCommPortDevice(12, QString());
    link.terminate();
    link.waitForFinished(3000);
}
