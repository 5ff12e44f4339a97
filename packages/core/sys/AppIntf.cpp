#include "AppIntf.h"

TfxRegistryIntf::TfxRegistryIntf(HKEY rootKey) : reg_(rootKey) {}

bool TfxRegistryIntf::OpenKey(const QString& key, bool forWrite)
{
    return forWrite ? reg_.OpenKey(key, true) : reg_.OpenKeyReadOnly(key);
}

bool TfxRegistryIntf::DeleteKey(const QString& key)
{
    return reg_.DeleteKey(key);
}

void TfxRegistryIntf::CloseKey()
{
    reg_.CloseKey();
}

bool TfxRegistryIntf::DeleteValue(const QString& name)
{
    return reg_.HasOpenKey() && reg_.DeleteValue(name);
}

// Reads never fail: settings of another type, or a damaged file, leave the caller's default.
template <class T, class Read>
T TfxRegistryIntf::read(const QString& name, const T& defaultValue, Read readValue)
{
    try {
        if (reg_.HasOpenKey() && reg_.ValueExists(name))
            return readValue();
    } catch (const ERegistryException&) {
    }
    return defaultValue;
}

QString TfxRegistryIntf::ReadString(const QString& name, const QString& defaultValue)
{
    return read(name, defaultValue, [&] { return reg_.ReadString(name); });
}

int TfxRegistryIntf::ReadInteger(const QString& name, int defaultValue)
{
    return read(name, defaultValue, [&] { return int(reg_.ReadInteger(name)); });
}

bool TfxRegistryIntf::ReadBool(const QString& name, bool defaultValue)
{
    return read(name, defaultValue, [&] { return reg_.ReadBool(name); });
}

void TfxRegistryIntf::WriteInteger(const QString& name, int value)
{
    reg_.WriteInteger(name, value);
}

void TfxRegistryIntf::WriteBool(const QString& name, bool value)
{
    reg_.WriteBool(name, value);
}

void TfxRegistryIntf::WriteString(const QString& name, const QString& value)
{
    reg_.WriteString(name, value);
}

void TfxRegistryIntf::GetKeyNames(QStringList& strings)
{
    strings = reg_.GetKeyNames();
}

void TfxRegistryIntf::GetValueNames(QStringList& strings)
{
    strings = reg_.GetValueNames();
}

void GetRegIntf(HKEY rootKey, IPtr<IRegistry>& reg)
{
    reg = make_intf<TfxRegistryIntf, IRegistry>(rootKey);
}
