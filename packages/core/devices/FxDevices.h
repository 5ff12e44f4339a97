#pragma once
// The device registry of a workstation: the device types and drivers that the host's catalogue knows, the devices
// registered under "\Software\Torvane Soft\DEVICES" of the per-user registry (one key per type, below it one key per
// device holding its ProgID as default value and "code", "service", "flags"), and the creation of a device's driver
// by ProgID through the class registry or by a driver module's "dev_intf" export.
#include "DevIntf.h"
#include "pkg_core_global.h"

#include <QList>

// One driver of the catalogue.
struct TDeviceDriverDef {
    QString DevType;
    QString TypeTitle;
    QString DriverCode;
    QString Model;
    QString ProgID;   // a driver created through the class registry ...
    QString Service;  // ... or by the export "dev_intf" of this module
    int Flags = 0;
};

class PKG_CORE_EXPORT TfxDevices : public Implements<TInterfacedObject, IDevices> {
public:
    // configModule: the module whose "dev_connect" and "dev_setup" run the set-up dialogs.
    explicit TfxDevices(QList<TDeviceDriverDef> catalogue, QString configModule = QString());

    void GetDevTypes(QStringList& types) override;
    void GetDevTypeInfo(const QString& devType, TDeviceTypeInfo& info) override;
    void GetDrivers(const QString& devType, QStringList& drivers) override;
    void GetDeviceInfo(const QString& devType, const QString& driverCode, TDeviceInfo& info) override;
    bool ListDevices(const QString& devType, const QString& driverCode, QStringList& names) override;
    bool RegisterDevice(const QString& devType, const QString& driverCode, const QString& name) override;
    bool UnregisterDevice(const QString& devType, const QString& name) override;
    int Connect(int param, QString& text) override;
    int Setup() override;
    bool GetDeviceIntf(const QString& devType, const QString& driverCode, const QString& devName, bool activate,
                       const GUID& iid, IPtr<IUnknown>& intf) override;

private:
    const TDeviceDriverDef* findDriver(const QString& devType, const QString& driverCode) const;

    QList<TDeviceDriverDef> catalogue_;
    QString configModule_;
};
