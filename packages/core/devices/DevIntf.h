#pragma once
// The device interfaces that the framework, the modules and the drivers share, the device registry interface that a
// host program supplies through FGetDevicesIntf, and the routines every caller uses to obtain a device's driver.
#include "Dispatch.h"
#include "Interfaces.h"
#include "RegistryRoot.h"
#include "pkg_core_global.h"

#include <QString>
#include <QStringList>

struct TDeviceTypeInfo {
    QString DevType;
    QString Title;
};

struct TDeviceInfo {
    QString DevType;
    QString DriverCode;
    QString Model;
};

// Any device driver.
struct IDevice : IUnknown {
    FX_INTERFACE(IUnknown, "{1764201F-037D-4E96-BC1C-1649215A082D}")
    virtual void GetDeviceID(QString& id) = 0;  // empty when the driver has none
    virtual void GetKey(QString& key) = 0;      // the device's registry key name
    virtual bool Setup() = 0;                   // the driver's settings dialog; true when saved
    virtual bool Activate() = 0;
    virtual bool Deactivate() = 0;
};

struct IBCReaderLink : IUnknown {
    FX_INTERFACE(IUnknown, "{5642452C-8111-4CE6-9D16-24A57249A3C6}")
    virtual void Scan(const QString& code) = 0;
};

// A barcode reader: reports each scanned code to its link.
struct IBCReader : IDevice {
    FX_INTERFACE(IDevice, "{EBD19C4D-430A-4AB4-A005-7F1DDEE6278A}")
    virtual void SetLink(IBCReaderLink* link) = 0;
};

// A customer display; lines count from 1.
struct ICustDisplay : IDevice {
    FX_INTERFACE(IDevice, "{9E8CC07E-5CDF-4080-BB03-24DBAE9EF225}")
    virtual int GetLineCount() = 0;
    virtual int GetColumnCount() = 0;
    virtual void ClearText() = 0;
    virtual void ClearLine(int line) = 0;
    virtual void SetParam(int param) = 0;  // an option a display may ignore
    virtual void DisplayText(int line, const QString& text, int flag) = 0;
};

// A data terminal; the system's drivers answer the queries empty and use UploadFile for route lists.
struct IDataTerminal : IDevice {
    FX_INTERFACE(IDevice, "{82EE4F82-51D2-48A7-83F9-51DD544B32DF}")
    virtual void GetTerminal(IPtr<IUnknown>& terminal) = 0;
    virtual int GetIntValue(int index) = 0;
    virtual int GetCount() = 0;
    virtual void UploadFile(const QString& fileName, const QString& text) = 0;
    virtual void Execute(int operation) = 0;
};

// Drivers built on the point-of-sale device standard.
struct IOPOSDevice : IDispatch {
    FX_INTERFACE(IDispatch, "{2BDA11BE-BA0D-4966-98DD-9FE6E969CA1C}")
    virtual void OpenDevice(const QString& deviceKey, int& resultCode) = 0;  // opens the device under its key
    virtual void CloseDevice(int& resultCode) = 0;
    virtual void GetResultCode(int& resultCode) = 0;
};

// The device registry of the workstation.
struct IDevices : IUnknown {
    FX_INTERFACE(IUnknown, "{24E4EF84-B462-422A-96DC-04D3FF799223}")
    virtual void GetDevTypes(QStringList& types) = 0;
    virtual void GetDevTypeInfo(const QString& devType, TDeviceTypeInfo& info) = 0;
    virtual void GetDrivers(const QString& devType, QStringList& drivers) = 0;
    virtual void GetDeviceInfo(const QString& devType, const QString& driverCode, TDeviceInfo& info) = 0;
    // The registered devices of the type (of the driver when one is given); true when there is one.
    virtual bool ListDevices(const QString& devType, const QString& driverCode, QStringList& names) = 0;
    virtual bool RegisterDevice(const QString& devType, const QString& driverCode, const QString& name) = 0;
    virtual bool UnregisterDevice(const QString& devType, const QString& name) = 0;
    virtual int Connect(int param, QString& text) = 0;
    virtual int Setup() = 0;
    // The driver of a registered device, created and initialised, asked for the interface; false when the type has
    // no such device.
    virtual bool GetDeviceIntf(const QString& devType, const QString& driverCode, const QString& devName, bool activate,
                               const GUID& iid, IPtr<IUnknown>& intf) = 0;
};

using TGetDevicesIntfProc = void (*)(IPtr<IDevices>& devices);

// The export "dev_intf" of a driver module: creates the driver of the device under the key.
using TDevIntfProc = void (*)(IDevices* devices, const QString& devType, const QString& key, int flags,
                              IPtr<IUnknown>& intf);
// The exports "dev_connect" and "dev_setup" of the device configuration module.
using TDevConnectProc = int (*)(IDevices* devices, int param, QString& text);
using TDevSetupProc = int (*)(IDevices* devices);
// Set by the host's device unit at start-up.
PKG_CORE_EXPORT extern TGetDevicesIntfProc FGetDevicesIntf;

// Device type codes.
inline const QString DEV_FISCAL_REG = QStringLiteral("FISCAL_REG");
inline const QString DEV_CUSTDISP = QStringLiteral("CUSTDISP");
inline const QString DEV_CASHDRAWER = QStringLiteral("CASHDRAWER");
inline const QString DEV_SCALES = QStringLiteral("SCALES");
inline const QString DEV_BCREADER = QStringLiteral("BCREADER");
inline const QString DEV_DATATERM = QStringLiteral("DATATERM");
inline const QString DEV_DESK = QStringLiteral("DESK");

// The registry root of the devices' keys.
inline const QString SDevicesRoot = SRegistryRoot + QStringLiteral("\\DEVICES");

// Texts of the device registries and drivers.
inline const QString SDevNoAccess = QStringLiteral("Нет доступа к устройству");
inline const QString SDevUnknownType = QStringLiteral("Неизвестный тип устройства \"%s\"");
inline const QString SDevDriverNotRegistered =
    QStringLiteral("Запрошенный драйвер устройства \"%s\" типа \"%s\" не зарегистрирован.");
inline const QString SDevAlreadyRegistered =
    QStringLiteral("Устройство \"%s\" типа \"%s\" уже зарегистрировано.\r\rИзмените имя и повторите регистрацию");
inline const QString SDevNotRegistered = QStringLiteral("Запрошенное устройство \"%s\" типа \"%s\" не зарегистрировано.");
inline const QString SDevBadSettings = QStringLiteral("Повреждена настройка устройства \"%s\",\rнеобходимо сделать его переустановку");
inline const QString SDevNoDriverFile = QStringLiteral("Для устройства \"%s\"\rне найден файл драйвера \"%s\"");
inline const QString SDevNoInterface = QStringLiteral("Компонент не поддерживает запрашиваемый интерфейс");

// root + "\" + type [+ "\" + name]
PKG_CORE_EXPORT QString Dev_RegPath(const QString& devType, const QString& devName, const QString& root);
// The registry from FGetDevicesIntf; fails while no host has set it.
PKG_CORE_EXPORT void GetDevices(IPtr<IDevices>& devices);
PKG_CORE_EXPORT bool GetDeviceIntf(const QString& devType, const QString& driverCode, const QString& devName,
                                   bool activate, const GUID& iid, IPtr<IUnknown>& intf);
PKG_CORE_EXPORT bool GetDeviceIntf(const QString& devType, const QString& devName, bool activate, const GUID& iid,
                                   IPtr<IUnknown>& intf);

// GetDeviceIntf with the interface's own type: GetDeviceIntf(DEV_BCREADER, name, true, reader).
template <class I>
bool GetDeviceIntf(const QString& devType, const QString& devName, bool activate, IPtr<I>& intf)
{
    IPtr<IUnknown> found;
    const bool ok = GetDeviceIntf(devType, devName, activate, I::IID, found);
    intf = ok ? found.template query<I>() : IPtr<I>();
    return ok && intf;
}
