#include "DevIntf.h"

#include "SysServ.h"

TGetDevicesIntfProc FGetDevicesIntf = nullptr;

QString Dev_RegPath(const QString& devType, const QString& devName, const QString& root)
{
    QString path = root + u'\\' + devType;
    if (!devName.isEmpty())
        path += u'\\' + devName;
    return path;
}

void GetDevices(IPtr<IDevices>& devices)
{
    if (!FGetDevicesIntf)
        DIE(QStringLiteral("Модуль для работы  с оборудованием не зарегистрирован."));
    FGetDevicesIntf(devices);
    if (!devices)
        DIE(QStringLiteral("Модуль для работы  с оборудованием не зарегистрирован."));
}

bool GetDeviceIntf(const QString& devType, const QString& driverCode, const QString& devName, bool activate,
                   const GUID& iid, IPtr<IUnknown>& intf)
{
    IPtr<IDevices> devices;
    GetDevices(devices);
    return devices->GetDeviceIntf(devType, driverCode, devName, activate, iid, intf);
}

bool GetDeviceIntf(const QString& devType, const QString& devName, bool activate, const GUID& iid, IPtr<IUnknown>& intf)
{
    return GetDeviceIntf(devType, QString(), devName, activate, iid, intf);
}
