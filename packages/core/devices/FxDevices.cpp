#include "FxDevices.h"

#include "ClassRegistry.h"
#include "Format.h"
#include "ModuleIntf.h"
#include "Registry.h"
#include "SysServ.h"

TfxDevices::TfxDevices(QList<TDeviceDriverDef> catalogue, QString configModule)
    : catalogue_(std::move(catalogue)), configModule_(std::move(configModule))
{
}

const TDeviceDriverDef* TfxDevices::findDriver(const QString& devType, const QString& driverCode) const
{
    for (const TDeviceDriverDef& d : catalogue_)
        if (d.DevType == devType && d.DriverCode == driverCode)
            return &d;
    return nullptr;
}

void TfxDevices::GetDevTypes(QStringList& types)
{
    types.clear();
    for (const TDeviceDriverDef& d : std::as_const(catalogue_))
        if (!types.contains(d.DevType))
            types << d.DevType;
}

void TfxDevices::GetDevTypeInfo(const QString& devType, TDeviceTypeInfo& info)
{
    for (const TDeviceDriverDef& d : std::as_const(catalogue_))
        if (d.DevType == devType) {
            info = {d.DevType, d.TypeTitle};
            return;
        }
    DIE(SDevUnknownType, {devType});
}

void TfxDevices::GetDrivers(const QString& devType, QStringList& drivers)
{
    drivers.clear();
    for (const TDeviceDriverDef& d : std::as_const(catalogue_))
        if (d.DevType == devType)
            drivers << d.DriverCode;
}

void TfxDevices::GetDeviceInfo(const QString& devType, const QString& driverCode, TDeviceInfo& info)
{
    const TDeviceDriverDef* d = findDriver(devType, driverCode);
    if (!d)
        DIE(SDevDriverNotRegistered, {driverCode, devType});
    info = {d->DevType, d->DriverCode, d->Model};
}

bool TfxDevices::ListDevices(const QString& devType, const QString& driverCode, QStringList& names)
{
    names.clear();
    TRegistry reg(HKEY_CURRENT_USER);
    if (!reg.OpenKeyReadOnly(Dev_RegPath(devType, QString(), SDevicesRoot)))
        return false;
    const QStringList keys = reg.GetKeyNames();
    for (const QString& key : keys) {
        if (!driverCode.isEmpty()) {
            TRegistry device(HKEY_CURRENT_USER);
            if (!device.OpenKeyReadOnly(Dev_RegPath(devType, key, SDevicesRoot)) || device.ReadString(u"code"_qs) != driverCode)
                continue;
        }
        names << key;
    }
    return !names.isEmpty();
}

bool TfxDevices::RegisterDevice(const QString& devType, const QString& driverCode, const QString& name)
{
    const TDeviceDriverDef* d = findDriver(devType, driverCode);
    if (!d)
        DIE(SDevDriverNotRegistered, {driverCode, devType});
    // A name becomes one key: no path separators, nothing empty.
    if (name.trimmed().isEmpty() || name.contains(u'\\'))
        DIE(SDevBadSettings, {name});
    const QString path = Dev_RegPath(devType, name, SDevicesRoot);
    TRegistry reg(HKEY_CURRENT_USER);
    if (reg.KeyExists(path))
        DIE(SDevAlreadyRegistered, {name, devType});
    if (!reg.OpenKey(path, true))
        return false;
    reg.WriteString(QString(), d->ProgID);
    reg.WriteString(u"code"_qs, d->DriverCode);
    reg.WriteString(u"service"_qs, d->Service);
    reg.WriteInteger(u"flags"_qs, d->Flags);
    return true;
}

bool TfxDevices::UnregisterDevice(const QString& devType, const QString& name)
{
    const QString path = Dev_RegPath(devType, name, SDevicesRoot);
    TRegistry reg(HKEY_CURRENT_USER);
    if (name.isEmpty() || !reg.KeyExists(path))
        DIE(SDevNotRegistered, {name, devType});
    return reg.DeleteKey(path);
}

int TfxDevices::Connect(int param, QString& text)
{
    IPtr<IfxModuleLink> link;
    GetModuleLink(configModule_, link);
    auto proc = reinterpret_cast<TDevConnectProc>(link->GetProc(u"dev_connect"_qs));
    return proc(this, param, text);
}

int TfxDevices::Setup()
{
    IPtr<IfxModuleLink> link;
    GetModuleLink(configModule_, link);
    auto proc = reinterpret_cast<TDevSetupProc>(link->GetProc(u"dev_setup"_qs));
    return proc(this);
}

bool TfxDevices::GetDeviceIntf(const QString& devType, const QString& driverCode, const QString& devName, bool activate,
                               const GUID& iid, IPtr<IUnknown>& intf)
{
    intf = nullptr;
    // 1. The device: with a name, the first whose key agrees with it over the shorter length; else the first.
    QStringList names;
    ListDevices(devType, driverCode, names);
    QString key;
    for (const QString& name : std::as_const(names)) {
        const qsizetype n = std::min(name.size(), devName.size());
        if (devName.isEmpty() || name.left(n) == devName.left(n)) {
            key = name;
            break;
        }
    }
    if (key.isEmpty())
        return false;

    // 2. The driver.
    const QString path = Dev_RegPath(devType, key, SDevicesRoot);
    TRegistry reg(HKEY_CURRENT_USER);
    if (!reg.OpenKeyReadOnly(path))
        return false;
    const QString progID = reg.ReadString(QString()).trimmed();
    const QString service = reg.ReadString(u"service"_qs).trimmed();
    const QString code = reg.ReadString(u"code"_qs);
    const int flags = reg.GetDataType(u"flags"_qs) == TRegDataType::rdInteger ? reg.ReadInteger(u"flags"_qs) : 0;
    IPtr<IUnknown> driver;
    if (!progID.isEmpty()) {
        if (CreateObjectByProgID(progID, driver) != S_OK || !driver)
            DIE(SDevDriverNotRegistered, {code, devType});
    } else if (!service.isEmpty()) {
        IPtr<IfxModuleLink> link;
        try {
            GetModuleLink(service, link);
        } catch (const Exception&) {
            DIE(SDevNoDriverFile, {key, service});
        }
        auto create = reinterpret_cast<TDevIntfProc>(link->GetProc(u"dev_intf"_qs));
        create(this, devType, path, flags, driver);
        if (!driver)
            DIE(SDevDriverNotRegistered, {code, devType});
    } else {
        DIE(SDevBadSettings, {key});
    }

    // 3. Initialised with its key; 4. activated.
    if (IPtr<IOPOSDevice> opos = driver.query<IOPOSDevice>()) {
        int result = 0;
        opos->OpenDevice(path, result);
    }
    if (activate)
        if (IPtr<IDevice> device = driver.query<IDevice>())
            device->Activate();

    // 6. The requested interface.
    void* out = nullptr;
    if (driver->QueryInterface(iid, &out) != S_OK || !out)
        DIE(SDevNoInterface);
    intf = IPtr<IUnknown>::attach(static_cast<IUnknown*>(out));
    return true;
}
