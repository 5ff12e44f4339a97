#include "StgFile.h"

#include "Forms.h"
#include "RWObjs.h"
#include "RWStream.h"
#include "SysEnv.h"
#include "SysServ.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <functional>
#include <memory>

namespace {

const QString SParams = QStringLiteral("$params");
const QString SObjs = QStringLiteral("$objs");
const QString SAskAdmin = QStringLiteral("Обратитесь к системному администратору.");
const QString SFileDamaged = QStringLiteral("Файл настроек программы поврежден и будет создан заново.");
const QString SFileOpenError =
    QStringLiteral("Ошибка открытия файла настроек программы:\r%s\r\rСохраненные настройки программы не будут загружены.");
const QString SRecreateError = QStringLiteral("Ошибка пересоздания файла настроек:\r%s");
const QString SSaveError = QStringLiteral("Ошибка при сохранении буфера файла настроек: \r%s");

QString userName()
{
    return Env()->GetStr(QStringLiteral("APP$UID"), QString());
}

void show(const std::exception& e)
{
    HandleException(e);
}

void show(const QString& text)
{
    HandleException(Exception(text));
}

bool isNotFound(const EStgError& e)
{
    return e.ErrorCode() == STG_E_FILENOTFOUND || e.ErrorCode() == STG_E_PATHNOTFOUND;
}

std::unique_ptr<TStgFile>& stgFile()
{
    static std::unique_ptr<TStgFile> file;
    return file;
}

void getPersistIntf(int version, const QString& path, IPtr<IPersistStg>& stg)
{
    auto& file = stgFile();
    if (!file)
        file = std::make_unique<TStgFile>(StgFileName());
    file->Open(version, path, stg);
}

}  // namespace

QString StgFileName()
{
    IPtr<IfxEnv> env = Env();
    QString name = env->GetStr(QStringLiteral("dsk_file"), QString());
    if (name.isEmpty())
        name = env->GetStr(QStringLiteral("dskfile"), QString());
    if (!name.isEmpty())
        return name;
    QString dir = env->GetStr(QStringLiteral("dsk_dir"), QString());
    if (dir.isEmpty())
        dir = TfxAppInfoPr::GetAppDataDir(false, true);
    else if (!dir.endsWith(u'/'))
        dir += u'/';
    return dir + TfxAppInfoPr::Key + QStringLiteral(".dsk");
}

// ---- TStgFile

TStgFile::TStgFile(const QString& fileName) : fileName_(fileName)
{
    exclusive_ = Env()->GetBool(QStringLiteral("STG_EXCLUSIVE"), false);
}

TStgFile::~TStgFile()
{
    Save();
}

bool TStgFile::openForRead(IPtr<IOleStorage>& file)
{
    if (damaged_ || !QFile::exists(fileName_))
        return false;
    const int mode = STGM_READ | (exclusive_ ? STGM_SHARE_EXCLUSIVE : STGM_TRANSACTED | STGM_SHARE_DENY_NONE);
    try {
        GetFileStorageIntf(fileName_, mode, file);
        return true;
    } catch (const EStgError& e) {
        damaged_ = true;
        // A file that is no compound file at all is replaced at program end; other failures are explained.
        if (e.ErrorCode() == STG_E_INVALIDHEADER || e.ErrorCode() == STG_E_FILEALREADYEXISTS)
            show(SFileDamaged);
        else
            show(Format(SFileOpenError, {e.Message()}) + u'\r' + SAskAdmin);
        return false;
    }
}

void TStgFile::loadFromFile(const QString& name, IOleStorage* target)
{
    IPtr<IOleStorage> file;
    if (!openForRead(file))
        return;
    try {
        IPtr<IOleStorage> user = file->OpenStorage(userName(), STGM_READ | STGM_SHARE_EXCLUSIVE);
        IPtr<IOleStorage> saved = user->OpenStorage(name, STGM_READ | STGM_SHARE_EXCLUSIVE);
        saved->CopyTo(target);
    } catch (const EStgError& e) {
        if (!isNotFound(e))
            show(e);
    }
}

void TStgFile::Open(int kind, const QString& name, IPtr<IPersistStg>& stg)
{
    if (name.contains(u'\\'))
        BUG(QStringLiteral("TStgFile.Open: invalid storage name \"%1\"").arg(name));
    if (!memory_)
        GetMemoryStorageIntf(memory_);
    IPtr<IOleStorage> storage;
    try {
        storage = memory_->OpenStorage(name, STGM_READWRITE | STGM_SHARE_EXCLUSIVE);
    } catch (const EStgError& e) {
        if (!isNotFound(e))
            throw;
    }
    if (!storage) {
        storage = memory_->OpenStorage(name, STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_FX_CREATE);
        loadFromFile(name, storage.get());
        memory_->Commit(0);
    }
    stg = make_intf<TStgIntf, IPersistStg>(kind, storage.get());
}

void TStgFile::Save()
{
    if (!memory_)
        return;
    if (damaged_) {
        damaged_ = false;
        const QString bad = fileName_ + QStringLiteral(".bad");
        QFile::remove(bad);
        QFile file(fileName_);
        if (file.exists() && !file.rename(bad))
            show(Format(SRecreateError, {file.errorString()}) + QStringLiteral("\r\r") + SAskAdmin);
    }
    try {
        QDir().mkpath(QFileInfo(fileName_).absolutePath());
        IPtr<IOleStorage> file;
        const int mode = STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_FX_OPENCREATE | (exclusive_ ? 0 : STGM_TRANSACTED);
        GetFileStorageIntf(fileName_, mode, file);
        IPtr<IOleStorage> user = file->OpenStorage(userName(), STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_FX_OPENCREATE);
        memory_->CopyTo(user.get());
        file->Commit(0);
    } catch (const Exception& e) {
        show(Format(SSaveError, {fileName_}) + QStringLiteral("\r\r") + e.Message());
    }
    memory_ = nullptr;
}

// ---- TStgIntf

TStgIntf::TStgIntf(int kind, IOleStorage* storage) : kind_(kind), storage_(storage)
{
    loadParams();
    loadObjs();
}

TStgIntf::~TStgIntf()
{
    try {
        if (!params_.empty() && paramsModified_)
            saveParams();
        if (!objs_.empty() && objsModified_)
            saveObjs();
    } catch (const std::exception& e) {
        show(e);
    }
}

QByteArray TStgIntf::readStream(const QString& name)
{
    if (!storage_->Exists(name, stkStream))
        return {};
    IPtr<IOleStream> stream = storage_->OpenStream(name, STGM_READ | STGM_SHARE_EXCLUSIVE);
    return stream->GetTStream()->readAll();
}

void TStgIntf::writeStream(const QString& name, const QByteArray& bytes)
{
    IPtr<IOleStream> stream = storage_->OpenStream(name, STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_FX_CREATE);
    TStgStream* s = stream->GetTStream();
    if (s->write(bytes) != bytes.size())
        StgErrCheck(STG_E_WRITEFAULT, {name});
}

namespace {

// A list stream: the kind number, then the entries until the end of the list. A damaged stream ends the loading
// quietly: the entries read before the damage are kept.
void readList(QByteArray bytes, int kind, const std::function<void(TReader&, QIODevice&)>& readEntry)
{
    if (bytes.isEmpty())
        return;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    TReader reader(&buffer);
    try {
        if (reader.ReadInteger() != kind)
            return;
        reader.ReadListBegin();
        while (!reader.EndOfList())
            readEntry(reader, buffer);
    } catch (const Exception&) {
    }
}

QByteArray writeList(int kind, const std::function<void(TWriter&)>& writeEntries)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    TWriter writer(&buffer);
    writer.WriteInteger(kind);
    writer.WriteListBegin();
    writeEntries(writer);
    writer.WriteListEnd();
    return buffer.data();
}

template <class Map, class Value>
void addUnique(Map& map, const QString& name, Value&& value)
{
    if (!map.emplace(name, std::forward<Value>(value)).second)
        throw EReadError(QStringLiteral("Повтор имени \"%1\"").arg(name));
}

}  // namespace

void TStgIntf::loadParams()
{
    readList(readStream(SParams), kind_, [this](TReader& reader, QIODevice&) {
        const QString name = reader.ReadStr();
        addUnique(params_, name, reader.ReadVariant());
    });
}

void TStgIntf::loadObjs()
{
    readList(readStream(SObjs), kind_, [this](TReader& reader, QIODevice& buffer) {
        const QString name = reader.ReadStr();
        const qint32 size = reader.ReadRawInt32();
        if (size < 0 || size > buffer.bytesAvailable())
            throw EReadError(QStringLiteral("Ошибка чтения потока"));
        QByteArray data(size, Qt::Uninitialized);
        reader.Read(data.data(), size);
        addUnique(objs_, name, std::move(data));
    });
}

void TStgIntf::saveParams()
{
    writeStream(SParams, writeList(kind_, [this](TWriter& writer) {
        for (const auto& [name, value] : params_) {
            // A Null would read back as the end of the list and lose the entries after it: it is kept as no entry.
            if (value.IsNull())
                continue;
            writer.WriteStr(name);
            writer.WriteVariant(value);
        }
    }));
}

void TStgIntf::saveObjs()
{
    writeStream(SObjs, writeList(kind_, [this](TWriter& writer) {
        for (const auto& [name, data] : objs_) {
            if (data.isEmpty())
                continue;
            writer.WriteStr(name);
            writer.WriteRawInt32(qint32(data.size()));
            writer.Write(data.constData(), int(data.size()));
        }
    }));
}

void TStgIntf::OpenStg(const QString& name, IPtr<IPersistStg>& stg)
{
    IPtr<IOleStorage> sub = storage_->OpenStorage(name, STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_FX_OPENCREATE);
    stg = make_intf<TStgIntf, IPersistStg>(kind_, sub.get());
}

bool TStgIntf::ReadValue(const QString& name, Variant& value)
{
    const auto it = params_.find(name);
    if (it == params_.end()) {
        value = Variant();
        return false;
    }
    value = it->second;
    return true;
}

bool TStgIntf::ReadOleValue(const QString& name, OleVariant& value)
{
    return ReadValue(name, value);
}

bool TStgIntf::WriteValue(const QString& name, const Variant& value)
{
    params_.insert_or_assign(name, value);
    paramsModified_ = true;
    return true;
}

namespace {
QString objKey(QObject* component, const QString& suffix)
{
    return suffix.isEmpty() ? component->objectName() : component->objectName() + u'.' + suffix;
}
}  // namespace

bool TStgIntf::LoadComponent(QObject* component, const QString& name)
{
    if (!component)
        BUG(QStringLiteral("TStgIntf.LoadComponent: no component"));
    const auto it = objs_.find(objKey(component, name));
    if (it == objs_.end()) {
        try {
            return RWObjs().Read(component, nullptr);
        } catch (const std::exception& e) {
            show(e);
            return false;
        }
    }
    QByteArray bytes = it->second;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    TReader reader(&buffer);
    try {
        return RWObjs().Read(component, &reader);
    } catch (const std::exception& e) {
        show(e);
        // The stored state did not fit: the handlers reset what they may have half read.
        try {
            RWObjs().Read(component, nullptr);
        } catch (const std::exception& again) {
            show(again);
        }
        return false;
    }
}

bool TStgIntf::SaveComponent(QObject* component, const QString& name)
{
    if (!component)
        BUG(QStringLiteral("TStgIntf.SaveComponent: no component"));
    try {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        TWriter writer(&buffer);
        const bool ok = RWObjs().Write(component, &writer);
        if (ok && buffer.size() > 0) {
            objs_.insert_or_assign(objKey(component, name), buffer.data());
            objsModified_ = true;
        }
        return ok;
    } catch (const std::exception& e) {
        show(e);
        return false;
    }
}

// An object that keeps its own state does so; a component goes through its handlers.
void TStgIntf::persistObject(TObject* obj, bool save)
{
    if (auto* unknown = dynamic_cast<IUnknown*>(obj)) {
        if (IPtr<IPersistObj> persist = IPtr<IUnknown>(unknown).query<IPersistObj>()) {
            save ? persist->SaveToStg(this) : persist->LoadFromStg(this);
            return;
        }
    }
    if (auto* component = dynamic_cast<QObject*>(obj)) {
        save ? SaveComponent(component, QString()) : LoadComponent(component, QString());
        return;
    }
    BUG(QStringLiteral("TStgIntf: the object keeps no state"));
}

void TStgIntf::LoadObject(TObject* obj)
{
    persistObject(obj, false);
}

void TStgIntf::SaveObject(TObject* obj)
{
    persistObject(obj, true);
}

// ---- start-up

void StgFile_Startup()
{
    FGetPersistIntf = getPersistIntf;
}

void StgFile_Shutdown()
{
    stgFile().reset();
    if (FGetPersistIntf == getPersistIntf)
        FGetPersistIntf = nullptr;
}
