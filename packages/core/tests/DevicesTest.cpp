#include "BCReader.h"
#include "ClassRegistry.h"
#include "FxDevices.h"
#include "Registry.h"
#include "SysServ.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

QString messageOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const Exception& e) {
        return e.Message();
    }
    return QStringLiteral("<no exception>");
}

// A barcode scanner driver: remembers its link and what it was asked to do.
class TTestScanner : public Implements<TInterfacedObject, IBCReader> {
public:
    static inline QList<TTestScanner*> live;
    static inline int activations = 0;
    TTestScanner() { live << this; }
    ~TTestScanner() override { live.removeOne(this); }
    void GetDeviceID(QString& id) override { id = u"SN-1"_qs; }
    void GetKey(QString& key) override { key = key_; }
    bool Setup() override { return false; }
    bool Activate() override
    {
        ++activations;
        return true;
    }
    bool Deactivate() override { return true; }
    void SetLink(IBCReaderLink* link) override { link_ = link; }
    void Fire(const QString& code) { link_->Scan(code); }
    IBCReaderLink* link_ = nullptr;
    QString key_ = u"scanner"_qs;
};

// The per-user registry goes to a folder of the test's own.
struct DeviceRegistry : ::testing::Test {
    QTemporaryDir dir;
    QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    IPtr<IDevices> devices;
    static inline IPtr<IDevices>* current = nullptr;

    void SetUp() override
    {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path()));
        RegisterClassFactory(u"Test.Scanner"_qs, GUID::fromLiteral("{7E1D2C3B-4A59-4687-9A0B-1C2D3E4F5A6B}"),
                             [] { return IPtr<IUnknown>(make_intf<TTestScanner, IBCReader>()); });
        devices = make_intf<TfxDevices, IDevices>(QList<TDeviceDriverDef>{
            {DEV_BCREADER, u"Сканер штрихкода"_qs, u"HID"_qs, u"Ручной сканер"_qs, u"Test.Scanner"_qs, QString(), 0},
            {DEV_BCREADER, u"Сканер штрихкода"_qs, u"NODRV"_qs, u"Нет драйвера"_qs, u"Test.NotThere"_qs, QString(), 0},
            {DEV_SCALES, u"Весы"_qs, u"MASSA"_qs, u"Весы-К"_qs, QString(), u"mod_no_such_scales"_qs, 3},
            {DEV_CUSTDISP, u"Дисплей покупателя"_qs, u"BAD"_qs, u"Без драйвера"_qs, QString(), QString(), 0},
        });
        current = &devices;
        FGetDevicesIntf = [](IPtr<IDevices>& out) { out = *current; };
        TTestScanner::activations = 0;
    }
    void TearDown() override
    {
        FGetDevicesIntf = nullptr;
        current = nullptr;
        if (saved.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", saved);
    }
};

// A form that counts the scan events posted to it.
class TScanForm : public QWidget {
public:
    QList<TBCReader*> scans;

protected:
    bool event(QEvent* e) override
    {
        if (e->type() == CM_BCSCAN) {
            scans << static_cast<TBCScanEvent*>(e)->Reader;
            return true;
        }
        return QWidget::event(e);
    }
};

// Brings the application to the front (or sends it to the back) as the window system would.
bool setApplicationActive(QWidget& window, bool active)
{
    if (active) {
        window.show();
        window.activateWindow();
        QApplication::setActiveWindow(&window);
    } else {
        QApplication::setActiveWindow(nullptr);
    }
    for (int i = 0; i < 20 && (QApplication::activeWindow() != nullptr) != active; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    return (QApplication::activeWindow() != nullptr) == active;
}

}  // namespace

TEST(DeviceInterfaces, RegistryPathsAndAMissingRegistry)
{
    EXPECT_EQ(Dev_RegPath(DEV_SCALES, QString(), SDevicesRoot), u"\\Software\\Torvane Soft\\DEVICES\\SCALES"_qs);
    EXPECT_EQ(Dev_RegPath(DEV_SCALES, u"Весы 1"_qs, u"\\R"_qs), u"\\R\\SCALES\\Весы 1"_qs);
    FGetDevicesIntf = nullptr;
    IPtr<IUnknown> intf;
    EXPECT_EQ(messageOf([&] { GetDeviceIntf(DEV_SCALES, QString(), false, IDevice::IID, intf); }),
              u"Модуль для работы  с оборудованием не зарегистрирован."_qs);
}

TEST_F(DeviceRegistry, CatalogueRegistrationAndListing)
{
    QStringList list;
    devices->GetDevTypes(list);
    EXPECT_EQ(list, (QStringList{DEV_BCREADER, DEV_SCALES, DEV_CUSTDISP}));
    devices->GetDrivers(DEV_BCREADER, list);
    EXPECT_EQ(list, (QStringList{u"HID"_qs, u"NODRV"_qs}));
    TDeviceTypeInfo type;
    devices->GetDevTypeInfo(DEV_SCALES, type);
    EXPECT_EQ(type.Title, u"Весы"_qs);
    EXPECT_EQ(messageOf([&] { devices->GetDevTypeInfo(u"TOASTER"_qs, type); }), u"Неизвестный тип устройства \"TOASTER\""_qs);
    TDeviceInfo info;
    EXPECT_EQ(messageOf([&] { devices->GetDeviceInfo(DEV_SCALES, u"X"_qs, info); }),
              u"Запрошенный драйвер устройства \"X\" типа \"SCALES\" не зарегистрирован."_qs);

    EXPECT_FALSE(devices->ListDevices(DEV_BCREADER, QString(), list));
    EXPECT_TRUE(devices->RegisterDevice(DEV_BCREADER, u"HID"_qs, u"Касса 1"_qs));
    EXPECT_TRUE(devices->RegisterDevice(DEV_BCREADER, u"NODRV"_qs, u"Склад"_qs));
    EXPECT_EQ(messageOf([&] { devices->RegisterDevice(DEV_BCREADER, u"HID"_qs, u"Касса 1"_qs); }),
              u"Устройство \"Касса 1\" типа \"BCREADER\" уже зарегистрировано.\r\rИзмените имя и повторите регистрацию"_qs);
    EXPECT_TRUE(devices->ListDevices(DEV_BCREADER, QString(), list));
    list.sort();
    EXPECT_EQ(list, (QStringList{u"Касса 1"_qs, u"Склад"_qs}));
    EXPECT_TRUE(devices->ListDevices(DEV_BCREADER, u"HID"_qs, list));
    EXPECT_EQ(list, QStringList{u"Касса 1"_qs});

    TRegistry reg(HKEY_CURRENT_USER);
    ASSERT_TRUE(reg.OpenKeyReadOnly(u"\\Software\\Torvane Soft\\DEVICES\\BCREADER\\Касса 1"_qs));
    EXPECT_EQ(reg.ReadString(QString()), u"Test.Scanner"_qs);
    EXPECT_EQ(reg.ReadString(u"code"_qs), u"HID"_qs);
    EXPECT_EQ(reg.ReadInteger(u"flags"_qs), 0);

    EXPECT_TRUE(devices->UnregisterDevice(DEV_BCREADER, u"Склад"_qs));
    EXPECT_EQ(messageOf([&] { devices->UnregisterDevice(DEV_BCREADER, u"Склад"_qs); }),
              u"Запрошенное устройство \"Склад\" типа \"BCREADER\" не зарегистрировано."_qs);
}

TEST_F(DeviceRegistry, DriversAreCreatedByProgIDAndChosenByName)
{
    IPtr<IBCReader> reader;
    EXPECT_FALSE(GetDeviceIntf(DEV_BCREADER, QString(), true, reader));  // nothing registered: false, no error
    devices->RegisterDevice(DEV_BCREADER, u"HID"_qs, u"Касса 12"_qs);
    devices->RegisterDevice(DEV_BCREADER, u"HID"_qs, u"Касса 2"_qs);

    // A name that begins a key selects it, and so does a name that a key begins with.
    IPtr<IUnknown> found;
    for (const QString& name : {u"Касса 1"_qs, u"Касса 123"_qs}) {
        ASSERT_TRUE(GetDeviceIntf(DEV_BCREADER, name, true, IBCReader::IID, found)) << name.toStdString();
        EXPECT_TRUE(found.query<IBCReader>());
    }
    EXPECT_FALSE(GetDeviceIntf(DEV_BCREADER, u"касса"_qs, false, IBCReader::IID, found));  // case counts
    EXPECT_EQ(TTestScanner::activations, 2);
    EXPECT_EQ(messageOf([&] { GetDeviceIntf(DEV_BCREADER, u"Касса 2"_qs, false, ICustDisplay::IID, found); }),
              u"Компонент не поддерживает запрашиваемый интерфейс"_qs);

    devices->RegisterDevice(DEV_BCREADER, u"NODRV"_qs, u"Склад"_qs);
    EXPECT_EQ(messageOf([&] { GetDeviceIntf(DEV_BCREADER, u"Склад"_qs, false, IBCReader::IID, found); }),
              u"Запрошенный драйвер устройства \"NODRV\" типа \"BCREADER\" не зарегистрирован."_qs);
    devices->RegisterDevice(DEV_SCALES, u"MASSA"_qs, u"Весы"_qs);
    EXPECT_EQ(messageOf([&] { GetDeviceIntf(DEV_SCALES, QString(), false, IDevice::IID, found); }),
              u"Для устройства \"Весы\"\rне найден файл драйвера \"mod_no_such_scales\""_qs);
    devices->RegisterDevice(DEV_CUSTDISP, u"BAD"_qs, u"Дисплей"_qs);
    EXPECT_EQ(messageOf([&] { GetDeviceIntf(DEV_CUSTDISP, QString(), false, IDevice::IID, found); }),
              u"Повреждена настройка устройства \"Дисплей\",\rнеобходимо сделать его переустановку"_qs);
}

TEST_F(DeviceRegistry, BarcodeServerOpensDevicesWhileReadersAreOnAndPassesCodesInOrder)
{
    devices->RegisterDevice(DEV_BCREADER, u"HID"_qs, u"Касса 1"_qs);
    devices->RegisterDevice(DEV_BCREADER, u"NODRV"_qs, u"Сломанный"_qs);  // fails while opening: see below
    devices->UnregisterDevice(DEV_BCREADER, u"Сломанный"_qs);
    BCServer();  // exists before the hook is watched
    static QList<int> hook;
    hook.clear();
    BCServerHook = [](TBCServer*, int event) { hook << event; };

    TScanForm first, second;
    ASSERT_TRUE(setApplicationActive(first, true));
    auto* a = new TBCReader(&first);
    auto* b = new TBCReader(&second);
    QStringList order;
    a->OnScan = [&](TBCReader*, const QString& code) { order << u"a:"_qs + code; };
    b->OnScan = [&](TBCReader*, const QString& code) { order << u"b:"_qs + code; };
    b->SetActive(true);
    a->SetActive(true);
    EXPECT_TRUE(BCServer()->GetActive());
    EXPECT_EQ(BCServer()->GetDevCount(), 1);
    EXPECT_EQ(BCServer()->GetReaderCount(), 2);
    EXPECT_EQ(hook, (QList<int>{bcsOpened, bcsReaderAdded, bcsReaderAdded}));  // the second reader does not reopen
    QStringList keys;
    EXPECT_TRUE(BCServer()->GetDevList(keys));
    EXPECT_EQ(keys, QStringList{u"scanner"_qs});

    ASSERT_EQ(TTestScanner::live.size(), 1);
    TTestScanner::live.front()->Fire(u"4607001234567"_qs);
    EXPECT_EQ(order, (QStringList{u"b:4607001234567"_qs, u"a:4607001234567"_qs}));
    QApplication::processEvents();
    EXPECT_EQ(first.scans, QList<TBCReader*>{a});
    EXPECT_EQ(second.scans, QList<TBCReader*>{b});

    // A reader whose handler fails does not keep the code from the others; the error is shown.
    QStringList shown;
    const TMessageBoxProc savedBox = FMessageBoxProc;
    FMessageBoxProc = [&](const QString&, const QString& text) { shown << text; };
    b->OnScan = [](TBCReader*, const QString&) { throw Exception(u"Товар не найден"_qs); };
    order.clear();
    BCServer()->Scan(u"111"_qs);
    FMessageBoxProc = savedBox;
    EXPECT_EQ(shown, QStringList{u"Товар не найден"_qs});
    EXPECT_EQ(order, QStringList{u"a:111"_qs});

    // In the background a scan only updates the readers' last code.
    ASSERT_TRUE(setApplicationActive(first, false));
    QApplication::processEvents();
    first.scans.clear();
    order.clear();
    BCServer()->Scan(u"222"_qs);
    QApplication::processEvents();
    EXPECT_EQ(a->LastCode(), u"222"_qs);
    EXPECT_EQ(b->LastCode(), u"222"_qs);
    EXPECT_TRUE(order.isEmpty());
    EXPECT_TRUE(first.scans.isEmpty());

    hook.clear();
    b->SetActive(false);
    EXPECT_TRUE(BCServer()->GetActive());
    delete a;  // the destructor switches the reader off: the last one closes the devices
    EXPECT_FALSE(BCServer()->GetActive());
    EXPECT_EQ(BCServer()->GetDevCount(), 0);
    EXPECT_EQ(hook, (QList<int>{bcsReaderRemoved, bcsClosed, bcsReaderRemoved}));
    EXPECT_TRUE(TTestScanner::live.isEmpty());  // the device was released
    BCServerHook = nullptr;
}

TEST_F(DeviceRegistry, AReaderThatCannotOpenTheDevicesStaysOff)
{
    devices->RegisterDevice(DEV_BCREADER, u"NODRV"_qs, u"Склад"_qs);
    TScanForm form;
    TBCReader reader(&form);
    EXPECT_EQ(messageOf([&] { reader.SetActive(true); }),
              u"Запрошенный драйвер устройства \"NODRV\" типа \"BCREADER\" не зарегистрирован."_qs);
    EXPECT_FALSE(reader.Active());
    EXPECT_EQ(BCServer()->GetReaderCount(), 0);
    EXPECT_FALSE(BCServer()->GetActive());
    devices->UnregisterDevice(DEV_BCREADER, u"Склад"_qs);
    reader.SetActive(true);  // with no device registered the server opens empty
    EXPECT_TRUE(BCServer()->GetActive());
    EXPECT_EQ(BCServer()->GetDevCount(), 0);
    reader.SetActive(false);
}
