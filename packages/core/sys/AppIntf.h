#pragma once
// Application service interfaces. Registry access is served by the package itself.
#include "Registry.h"
#include "SysIntf.h"

#include <QStringList>

// One key of the registry under a root key.
struct IRegistry : IUnknown {
    FX_INTERFACE(IUnknown, "{345E8CE8-098E-4D5E-8A25-E79981376FC4}")
    // Read-only, or full access with the missing keys created.
    virtual bool OpenKey(const QString& key, bool forWrite) = 0;
    virtual bool DeleteKey(const QString& key) = 0;
    virtual void CloseKey() = 0;
    virtual bool DeleteValue(const QString& name) = 0;
    // The default when no key is open or the value is absent (or unreadable).
    virtual QString ReadString(const QString& name, const QString& defaultValue) = 0;
    virtual int ReadInteger(const QString& name, int defaultValue) = 0;
    virtual bool ReadBool(const QString& name, bool defaultValue) = 0;
    virtual void WriteInteger(const QString& name, int value) = 0;
    virtual void WriteBool(const QString& name, bool value) = 0;
    virtual void WriteString(const QString& name, const QString& value) = 0;
    virtual void GetKeyNames(QStringList& strings) = 0;
    virtual void GetValueNames(QStringList& strings) = 0;
};

class PKG_CORE_EXPORT TfxRegistryIntf : public Implements<TInterfacedObject, IRegistry> {
public:
    explicit TfxRegistryIntf(HKEY rootKey);

    bool OpenKey(const QString& key, bool forWrite) override;
    bool DeleteKey(const QString& key) override;
    void CloseKey() override;
    bool DeleteValue(const QString& name) override;
    QString ReadString(const QString& name, const QString& defaultValue) override;
    int ReadInteger(const QString& name, int defaultValue) override;
    bool ReadBool(const QString& name, bool defaultValue) override;
    void WriteInteger(const QString& name, int value) override;
    void WriteBool(const QString& name, bool value) override;
    void WriteString(const QString& name, const QString& value) override;
    void GetKeyNames(QStringList& strings) override;
    void GetValueNames(QStringList& strings) override;

private:
    template <class T, class Read>
    T read(const QString& name, const T& defaultValue, Read readValue);

    TRegistry reg_;
};

// A new registry accessor on the root key.
PKG_CORE_EXPORT void GetRegIntf(HKEY rootKey, IPtr<IRegistry>& reg);
