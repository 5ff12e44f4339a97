#pragma once
// The registry: keys under a root key, each holding typed values and sub-keys, addressed by backslash paths such as
// SRegistryRoot + "\APPDATA". Each root key is kept in a file of its own under $XDG_CONFIG_HOME (default
// ~/.config), folder "erp_suite/registry". Names of keys and values are compared without regard to case and keep the
// case they were created with.
//
// Every read sees the file as it is on disk (parsed once per change of the file); every write re-reads the file under
// a lock, applies the change and replaces the file atomically (temporary file, then rename), so that a crash never
// leaves half a file and two programs writing at once both keep their changes. A damaged file raises
// ERegistryException and is never overwritten.
#include "Currency.h"
#include "DateTime.h"
#include "Exceptions.h"
#include "RegistryRoot.h"
#include "platform_registry_global.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>

using HKEY = uint32_t;
inline constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;
inline constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
inline constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;
inline constexpr HKEY HKEY_USERS = 0x80000003u;
inline constexpr HKEY HKEY_CURRENT_CONFIG = 0x80000005u;

FX_DECLARE_EXCEPTION(ERegistryException, Exception)

enum class TRegDataType { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary, rdBoolean };

class REGISTRY_EXPORT TRegistry {
public:
    explicit TRegistry(HKEY rootKey = HKEY_CURRENT_USER);
    ~TRegistry();
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    HKEY RootKey() const { return rootKey_; }
    void SetRootKey(HKEY rootKey);  // closes the open key
    // The file that holds the root key.
    static QString FileName(HKEY rootKey);

    // A path starting with "\" is taken from the root, any other from the open key. With canCreate the missing keys
    // are created; the key is opened for reading and writing.
    bool OpenKey(const QString& key, bool canCreate);
    bool OpenKeyReadOnly(const QString& key);
    // Without an open key, values are those of the root key.
    void CloseKey();
    bool HasOpenKey() const { return keyOpen_; }
    // The open key's path from the root, with a leading "\" ("" when none is open).
    QString CurrentPath() const;

    bool CreateKey(const QString& key);
    // Deletes the key with all its sub-keys and values; false when it does not exist.
    bool DeleteKey(const QString& key);
    bool KeyExists(const QString& key);
    bool HasSubKeys();
    QStringList GetKeyNames();

    bool ValueExists(const QString& name);
    bool DeleteValue(const QString& name);
    QStringList GetValueNames();
    TRegDataType GetDataType(const QString& name);  // rdUnknown when absent
    int GetDataSize(const QString& name);           // -1 when absent

    // A missing value reads as ""; a value of another type raises.
    QString ReadString(const QString& name);
    // These raise when the value is missing or of another type. Integers and Booleans read as each other (0 false).
    int32_t ReadInteger(const QString& name);
    bool ReadBool(const QString& name);
    QByteArray ReadBinaryData(const QString& name);
    // Eight bytes of binary data.
    double ReadFloat(const QString& name);
    Currency ReadCurrency(const QString& name);
    TDateTime ReadDateTime(const QString& name);

    void WriteString(const QString& name, const QString& value);
    void WriteExpandString(const QString& name, const QString& value);
    void WriteInteger(const QString& name, int32_t value);
    void WriteBool(const QString& name, bool value);
    void WriteBinaryData(const QString& name, const QByteArray& value);
    void WriteFloat(const QString& name, double value);
    void WriteCurrency(const QString& name, Currency value);
    void WriteDateTime(const QString& name, TDateTime value);

private:
    QStringList resolve(const QString& key) const;
    void writeValue(const QString& name, TRegDataType type, const QString& text, int64_t number, const QByteArray& bytes);
    double readEightBytes(const QString& name, int64_t* asInteger);

    HKEY rootKey_;
    QStringList path_;  // of the open key
    bool keyOpen_ = false;
    bool readOnly_ = false;
};
