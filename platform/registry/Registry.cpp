#include "Registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QLockFile>
#include <QMutex>
#include <QSaveFile>
#include <QStandardPaths>

#include <cstring>
#include <map>
#include <memory>
#include <sys/stat.h>
#include <vector>

ERegistryException::~ERegistryException() = default;

namespace {
const QString SFormatTag = QStringLiteral("erp_suite registry 1");
// Each key level is two levels of the file's text form, whose reader stops at 1024.
constexpr int MaxKeyDepth = 256;

struct RegValue {
    QString Name;
    TRegDataType Type = TRegDataType::rdUnknown;
    QString Text;       // rdString, rdExpandString
    int64_t Number = 0; // rdInteger, rdBoolean
    QByteArray Bytes;   // rdBinary
};

struct RegKey {
    QString Name;
    std::vector<RegValue> Values;
    std::vector<std::unique_ptr<RegKey>> Keys;

    RegKey() = default;
    RegKey(const RegKey& other) : Name(other.Name), Values(other.Values)
    {
        for (const auto& key : other.Keys)
            Keys.push_back(std::make_unique<RegKey>(*key));
    }

    RegKey* subKey(const QString& name) const
    {
        for (const auto& key : Keys)
            if (key->Name.compare(name, Qt::CaseInsensitive) == 0)
                return key.get();
        return nullptr;
    }
    const RegValue* value(const QString& name) const
    {
        for (const RegValue& v : Values)
            if (v.Name.compare(name, Qt::CaseInsensitive) == 0)
                return &v;
        return nullptr;
    }
    RegKey* find(const QStringList& path)
    {
        RegKey* key = this;
        for (const QString& name : path)
            if (!(key = key->subKey(name)))
                return nullptr;
        return key;
    }
};

QString typeName(TRegDataType type)
{
    switch (type) {
    case TRegDataType::rdString: return QStringLiteral("string");
    case TRegDataType::rdExpandString: return QStringLiteral("expand");
    case TRegDataType::rdInteger: return QStringLiteral("integer");
    case TRegDataType::rdBinary: return QStringLiteral("binary");
    case TRegDataType::rdBoolean: return QStringLiteral("boolean");
    default: return QString();
    }
}

// -------------------------------------------------------------------------------------------------------------------
// The text form of the file: {"format": ..., "values": [...], "keys": [{"name": ..., "values": [...], "keys": [...]}]}

QJsonObject keyToJson(const RegKey& key)
{
    QJsonObject object;
    if (!key.Name.isNull())
        object.insert(QStringLiteral("name"), key.Name);
    QJsonArray values;
    for (const RegValue& v : key.Values) {
        QJsonObject value{{QStringLiteral("name"), v.Name}, {QStringLiteral("type"), typeName(v.Type)}};
        switch (v.Type) {
        case TRegDataType::rdString:
        case TRegDataType::rdExpandString: value.insert(QStringLiteral("data"), v.Text); break;
        case TRegDataType::rdInteger: value.insert(QStringLiteral("data"), qint64(v.Number)); break;
        case TRegDataType::rdBoolean: value.insert(QStringLiteral("data"), v.Number != 0); break;
        case TRegDataType::rdBinary: value.insert(QStringLiteral("data"), QString::fromLatin1(v.Bytes.toBase64())); break;
        default: break;
        }
        values.append(value);
    }
    object.insert(QStringLiteral("values"), values);
    QJsonArray keys;
    for (const auto& sub : key.Keys)
        keys.append(keyToJson(*sub));
    object.insert(QStringLiteral("keys"), keys);
    return object;
}

[[noreturn]] void damaged(const QString& fileName, const QString& why)
{
    throw ERegistryException(QStringLiteral("Файл реестра \"%1\" повреждён: %2. Исправьте или удалите его.")
                                 .arg(QDir::toNativeSeparators(fileName), why));
}

void keyFromJson(const QString& fileName, const QJsonObject& object, RegKey& key, int depth)
{
    if (depth > MaxKeyDepth)
        damaged(fileName, QStringLiteral("слишком глубокая вложенность ключей"));
    const QJsonValue values = object.value(QStringLiteral("values"));
    const QJsonValue keys = object.value(QStringLiteral("keys"));
    if (!(values.isArray() || values.isUndefined()) || !(keys.isArray() || keys.isUndefined()))
        damaged(fileName, QStringLiteral("ключ \"%1\" записан не в том виде").arg(key.Name));
    for (const QJsonValue& item : values.toArray()) {
        const QJsonObject v = item.toObject();
        RegValue value;
        value.Name = v.value(QStringLiteral("name")).toString();
        const QString type = v.value(QStringLiteral("type")).toString();
        const QJsonValue data = v.value(QStringLiteral("data"));
        bool ok = item.isObject() && v.value(QStringLiteral("name")).isString();
        if (type == typeName(TRegDataType::rdString) || type == typeName(TRegDataType::rdExpandString)) {
            value.Type = type == typeName(TRegDataType::rdString) ? TRegDataType::rdString : TRegDataType::rdExpandString;
            ok = ok && data.isString();
            value.Text = data.toString();
        } else if (type == typeName(TRegDataType::rdInteger)) {
            value.Type = TRegDataType::rdInteger;
            const double d = data.toDouble();
            ok = ok && data.isDouble() && d == double(int32_t(d));
            value.Number = int32_t(d);
        } else if (type == typeName(TRegDataType::rdBoolean)) {
            value.Type = TRegDataType::rdBoolean;
            ok = ok && data.isBool();
            value.Number = data.toBool() ? 1 : 0;
        } else if (type == typeName(TRegDataType::rdBinary)) {
            value.Type = TRegDataType::rdBinary;
            auto decoded = QByteArray::fromBase64Encoding(data.toString().toLatin1(),
                                                          QByteArray::AbortOnBase64DecodingErrors);
            ok = ok && data.isString() && decoded;
            value.Bytes = *decoded;
        } else {
            ok = false;
        }
        if (!ok)
            damaged(fileName, QStringLiteral("значение \"%1\" ключа \"%2\" записано не в том виде").arg(value.Name, key.Name));
        key.Values.push_back(std::move(value));
    }
    for (const QJsonValue& item : keys.toArray()) {
        const QJsonObject k = item.toObject();
        if (!item.isObject() || !k.value(QStringLiteral("name")).isString())
            damaged(fileName, QStringLiteral("ключ без имени внутри \"%1\"").arg(key.Name));
        auto sub = std::make_unique<RegKey>();
        sub->Name = k.value(QStringLiteral("name")).toString();
        keyFromJson(fileName, k, *sub, depth + 1);
        key.Keys.push_back(std::move(sub));
    }
}

// -------------------------------------------------------------------------------------------------------------------
// The files: parsed trees are kept per file and reused while the file is unchanged on disk.

struct FileStamp {
    bool Exists = false;
    dev_t Device = 0;
    ino_t Inode = 0;
    off_t Size = 0;
    timespec Modified{};

    static FileStamp of(const QString& fileName)
    {
        FileStamp stamp;
        struct stat st {};
        if (::stat(QFile::encodeName(fileName).constData(), &st) == 0) {
            stamp.Exists = true;
            stamp.Device = st.st_dev;
            stamp.Inode = st.st_ino;
            stamp.Size = st.st_size;
            stamp.Modified = st.st_mtim;
        }
        return stamp;
    }
    bool operator==(const FileStamp& o) const
    {
        return Exists == o.Exists && Device == o.Device && Inode == o.Inode && Size == o.Size
               && Modified.tv_sec == o.Modified.tv_sec && Modified.tv_nsec == o.Modified.tv_nsec;
    }
};

struct CachedTree {
    FileStamp Stamp;
    std::shared_ptr<const RegKey> Root;
};

QMutex cacheLock;
std::map<QString, CachedTree> cache;

std::unique_ptr<RegKey> parseFile(const QString& fileName, FileStamp& stamp)
{
    auto root = std::make_unique<RegKey>();
    stamp = FileStamp::of(fileName);
    if (!stamp.Exists)
        return root;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw ERegistryException(QStringLiteral("Не удалось прочитать файл реестра \"%1\": %2")
                                     .arg(QDir::toNativeSeparators(fileName), file.errorString()));
    const QByteArray text = file.readAll();
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError)
        damaged(fileName, QStringLiteral("%1 (позиция %2)").arg(error.errorString()).arg(error.offset));
    if (!doc.isObject() || doc.object().value(QStringLiteral("format")).toString() != SFormatTag)
        damaged(fileName, QStringLiteral("это не файл реестра"));
    keyFromJson(fileName, doc.object(), *root, 0);
    return root;
}

std::shared_ptr<const RegKey> loadTree(const QString& fileName)
{
    QMutexLocker locker(&cacheLock);
    const FileStamp now = FileStamp::of(fileName);
    auto it = cache.find(fileName);
    if (it != cache.end() && it->second.Stamp == now)
        return it->second.Root;
    FileStamp stamp;
    std::shared_ptr<const RegKey> root = parseFile(fileName, stamp);
    cache[fileName] = {stamp, root};
    return root;
}

// Applies a change to the file's current contents under the file's lock; change returns false when it changed
// nothing, and then nothing is written.
template <class Change>
auto modifyTree(const QString& fileName, Change change)
{
    const QFileInfo info(fileName);
    if (!QDir().mkpath(info.absolutePath()))
        throw ERegistryException(QStringLiteral("Не удалось создать папку реестра \"%1\"")
                                     .arg(QDir::toNativeSeparators(info.absolutePath())));
    QLockFile lock(fileName + QStringLiteral(".lock"));
    if (!lock.tryLock(10000))
        throw ERegistryException(QStringLiteral("Файл реестра \"%1\" занят другой программой")
                                     .arg(QDir::toNativeSeparators(fileName)));
    QMutexLocker locker(&cacheLock);
    FileStamp stamp;
    std::shared_ptr<RegKey> root = parseFile(fileName, stamp);
    const auto result = change(*root);
    if (!result.second)
        return result.first;
    QSaveFile file(fileName);
    QJsonObject withTag = keyToJson(*root);
    withTag.insert(QStringLiteral("format"), SFormatTag);
    const QByteArray tagged = QJsonDocument(withTag).toJson(QJsonDocument::Indented);
    if (!file.open(QIODevice::WriteOnly) || file.write(tagged) != tagged.size() || !file.commit())
        throw ERegistryException(QStringLiteral("Не удалось записать файл реестра \"%1\": %2")
                                     .arg(QDir::toNativeSeparators(fileName), file.errorString()));
    QFile::setPermissions(fileName, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    cache[fileName] = {FileStamp::of(fileName), root};
    return result.first;
}

QString rootName(HKEY rootKey)
{
    switch (rootKey) {
    case HKEY_CLASSES_ROOT: return QStringLiteral("HKEY_CLASSES_ROOT");
    case HKEY_CURRENT_USER: return QStringLiteral("HKEY_CURRENT_USER");
    case HKEY_LOCAL_MACHINE: return QStringLiteral("HKEY_LOCAL_MACHINE");
    case HKEY_USERS: return QStringLiteral("HKEY_USERS");
    case HKEY_CURRENT_CONFIG: return QStringLiteral("HKEY_CURRENT_CONFIG");
    default: throw ERegistryException(QStringLiteral("Unknown registry root key %1").arg(rootKey, 0, 16));
    }
}

[[noreturn]] void invalidType(const QString& name)
{
    throw ERegistryException(QStringLiteral("Invalid data type for '%1'").arg(name));
}

[[noreturn]] void setDataFailed(const QString& name)
{
    throw ERegistryException(QStringLiteral("Failed to set data for '%1'").arg(name));
}
}  // namespace

// -------------------------------------------------------------------------------------------------------------------
// TRegistry

TRegistry::TRegistry(HKEY rootKey) : rootKey_(rootKey)
{
    rootName(rootKey);
}

TRegistry::~TRegistry() = default;

void TRegistry::SetRootKey(HKEY rootKey)
{
    rootName(rootKey);
    CloseKey();
    rootKey_ = rootKey;
}

QString TRegistry::FileName(HKEY rootKey)
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/erp_suite/registry/") + rootName(rootKey) + QStringLiteral(".json");
}

QStringList TRegistry::resolve(const QString& key) const
{
    QStringList path = key.startsWith(u'\\') || !keyOpen_ ? QStringList() : path_;
    for (const QString& part : key.split(u'\\', Qt::SkipEmptyParts))
        path << part;
    // Deeper keys could not be read back from the file.
    if (path.size() > MaxKeyDepth)
        throw ERegistryException(QStringLiteral("Registry key \"%1\" is nested too deeply").arg(key.left(200)));
    return path;
}

QString TRegistry::CurrentPath() const
{
    return keyOpen_ ? u'\\' + path_.join(u'\\') : QString();
}

bool TRegistry::OpenKey(const QString& key, bool canCreate)
{
    const QStringList path = resolve(key);
    QStringList stored;
    auto storedPath = [&](RegKey* root) {
        RegKey* k = root;
        for (const QString& name : path) {
            k = k->subKey(name);
            stored << k->Name;
        }
    };
    if (canCreate) {
        modifyTree(FileName(rootKey_), [&](RegKey& root) {
            bool changed = false;
            RegKey* k = &root;
            for (const QString& name : path) {
                RegKey* sub = k->subKey(name);
                if (!sub) {
                    k->Keys.push_back(std::make_unique<RegKey>());
                    sub = k->Keys.back().get();
                    sub->Name = name;
                    changed = true;
                }
                k = sub;
            }
            storedPath(&root);
            return std::pair(true, changed);
        });
    } else {
        auto root = std::const_pointer_cast<RegKey>(loadTree(FileName(rootKey_)));
        if (!root->find(path))
            return false;
        storedPath(root.get());
    }
    path_ = stored;
    keyOpen_ = true;
    readOnly_ = false;
    return true;
}

bool TRegistry::OpenKeyReadOnly(const QString& key)
{
    if (!OpenKey(key, false))
        return false;
    readOnly_ = true;
    return true;
}

void TRegistry::CloseKey()
{
    path_.clear();
    keyOpen_ = false;
    readOnly_ = false;
}

bool TRegistry::CreateKey(const QString& key)
{
    const bool wasOpen = keyOpen_;
    const QStringList saved = path_;
    const bool savedReadOnly = readOnly_;
    const bool ok = OpenKey(key, true);
    path_ = saved;
    keyOpen_ = wasOpen;
    readOnly_ = savedReadOnly;
    return ok;
}

bool TRegistry::DeleteKey(const QString& key)
{
    const QStringList path = resolve(key);
    if (path.isEmpty())
        return false;  // the root key itself stays
    return modifyTree(FileName(rootKey_), [&](RegKey& root) {
        RegKey* parent = root.find(path.mid(0, path.size() - 1));
        if (!parent)
            return std::pair(false, false);
        for (auto it = parent->Keys.begin(); it != parent->Keys.end(); ++it)
            if ((*it)->Name.compare(path.last(), Qt::CaseInsensitive) == 0) {
                parent->Keys.erase(it);
                return std::pair(true, true);
            }
        return std::pair(false, false);
    });
}

bool TRegistry::KeyExists(const QString& key)
{
    auto root = std::const_pointer_cast<RegKey>(loadTree(FileName(rootKey_)));
    return root->find(resolve(key)) != nullptr;
}

namespace {
// The open key in the current tree; nullptr when it has gone.
struct KeyView {
    std::shared_ptr<const RegKey> Root;
    const RegKey* Key = nullptr;
};
}  // namespace

#define FX_OPEN_KEY_VIEW()                                                                                             \
    KeyView view;                                                                                                      \
    view.Root = loadTree(FileName(rootKey_));                                                                          \
    view.Key = std::const_pointer_cast<RegKey>(view.Root)->find(path_)

bool TRegistry::HasSubKeys()
{
    FX_OPEN_KEY_VIEW();
    return view.Key && !view.Key->Keys.empty();
}

QStringList TRegistry::GetKeyNames()
{
    FX_OPEN_KEY_VIEW();
    QStringList names;
    if (view.Key)
        for (const auto& key : view.Key->Keys)
            names << key->Name;
    return names;
}

QStringList TRegistry::GetValueNames()
{
    FX_OPEN_KEY_VIEW();
    QStringList names;
    if (view.Key)
        for (const RegValue& value : view.Key->Values)
            names << value.Name;
    return names;
}

bool TRegistry::ValueExists(const QString& name)
{
    FX_OPEN_KEY_VIEW();
    return view.Key && view.Key->value(name);
}

TRegDataType TRegistry::GetDataType(const QString& name)
{
    FX_OPEN_KEY_VIEW();
    const RegValue* value = view.Key ? view.Key->value(name) : nullptr;
    return value ? value->Type : TRegDataType::rdUnknown;
}

int TRegistry::GetDataSize(const QString& name)
{
    FX_OPEN_KEY_VIEW();
    const RegValue* value = view.Key ? view.Key->value(name) : nullptr;
    if (!value)
        return -1;
    switch (value->Type) {
    case TRegDataType::rdString:
    case TRegDataType::rdExpandString: return int(value->Text.size() + 1) * 2;  // wide text with its terminator
    case TRegDataType::rdBinary: return int(value->Bytes.size());
    default: return 4;
    }
}

bool TRegistry::DeleteValue(const QString& name)
{
    if (readOnly_)
        return false;
    return modifyTree(FileName(rootKey_), [&](RegKey& root) {
        RegKey* key = root.find(path_);
        if (key)
            for (auto it = key->Values.begin(); it != key->Values.end(); ++it)
                if (it->Name.compare(name, Qt::CaseInsensitive) == 0) {
                    key->Values.erase(it);
                    return std::pair(true, true);
                }
        return std::pair(false, false);
    });
}

QString TRegistry::ReadString(const QString& name)
{
    FX_OPEN_KEY_VIEW();
    const RegValue* value = view.Key ? view.Key->value(name) : nullptr;
    if (!value)
        return QString();
    if (value->Type != TRegDataType::rdString && value->Type != TRegDataType::rdExpandString)
        invalidType(name);
    return value->Text;
}

int32_t TRegistry::ReadInteger(const QString& name)
{
    FX_OPEN_KEY_VIEW();
    const RegValue* value = view.Key ? view.Key->value(name) : nullptr;
    if (!value || (value->Type != TRegDataType::rdInteger && value->Type != TRegDataType::rdBoolean))
        invalidType(name);
    return int32_t(value->Number);
}

bool TRegistry::ReadBool(const QString& name)
{
    return ReadInteger(name) != 0;
}

QByteArray TRegistry::ReadBinaryData(const QString& name)
{
    FX_OPEN_KEY_VIEW();
    const RegValue* value = view.Key ? view.Key->value(name) : nullptr;
    if (!value || value->Type != TRegDataType::rdBinary)
        invalidType(name);
    return value->Bytes;
}

double TRegistry::readEightBytes(const QString& name, int64_t* asInteger)
{
    const QByteArray bytes = ReadBinaryData(name);
    if (bytes.size() != 8)
        invalidType(name);
    double d = 0;
    std::memcpy(asInteger ? static_cast<void*>(asInteger) : static_cast<void*>(&d), bytes.constData(), 8);
    return d;
}

double TRegistry::ReadFloat(const QString& name)
{
    return readEightBytes(name, nullptr);
}

Currency TRegistry::ReadCurrency(const QString& name)
{
    int64_t scaled = 0;
    readEightBytes(name, &scaled);
    Currency c;
    c.Scaled = scaled;
    return c;
}

TDateTime TRegistry::ReadDateTime(const QString& name)
{
    return TDateTime(readEightBytes(name, nullptr));
}

void TRegistry::writeValue(const QString& name, TRegDataType type, const QString& text, int64_t number,
                           const QByteArray& bytes)
{
    if (readOnly_)
        setDataFailed(name);
    modifyTree(FileName(rootKey_), [&](RegKey& root) {
        RegKey* key = root.find(path_);
        if (!key)
            setDataFailed(name);  // the open key was deleted meanwhile
        RegValue* value = const_cast<RegValue*>(key->value(name));
        if (!value) {
            key->Values.push_back(RegValue{});
            value = &key->Values.back();
            value->Name = name;
        }
        value->Type = type;
        value->Text = text;
        value->Number = number;
        value->Bytes = bytes;
        return std::pair(true, true);
    });
}

void TRegistry::WriteString(const QString& name, const QString& value)
{
    writeValue(name, TRegDataType::rdString, value, 0, {});
}

void TRegistry::WriteExpandString(const QString& name, const QString& value)
{
    writeValue(name, TRegDataType::rdExpandString, value, 0, {});
}

void TRegistry::WriteInteger(const QString& name, int32_t value)
{
    writeValue(name, TRegDataType::rdInteger, {}, value, {});
}

void TRegistry::WriteBool(const QString& name, bool value)
{
    writeValue(name, TRegDataType::rdBoolean, {}, value ? 1 : 0, {});
}

void TRegistry::WriteBinaryData(const QString& name, const QByteArray& value)
{
    writeValue(name, TRegDataType::rdBinary, {}, 0, value);
}

void TRegistry::WriteFloat(const QString& name, double value)
{
    WriteBinaryData(name, QByteArray(reinterpret_cast<const char*>(&value), 8));
}

void TRegistry::WriteCurrency(const QString& name, Currency value)
{
    const int64_t scaled = value.Scaled;
    WriteBinaryData(name, QByteArray(reinterpret_cast<const char*>(&scaled), 8));
}

void TRegistry::WriteDateTime(const QString& name, TDateTime value)
{
    WriteFloat(name, value.Value);
}
