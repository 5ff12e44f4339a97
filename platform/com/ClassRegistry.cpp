#include "ClassRegistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLibrary>
#include <QMutex>

#include <memory>

namespace {

struct TClassEntry {
    QString ProgID;
    TClassFactoryProc Factory;
    QString LibraryFile;  // the shared object holding the class, when it is not created in process
};

struct TRegistry {
    QRecursiveMutex lock;
    QHash<GUID, TClassEntry> classes;
    QHash<QString, GUID> progIDs;  // upper-case ProgID -> CLSID
    QHash<QString, std::shared_ptr<QLibrary>> libraries;  // loaded shared objects: never unloaded
};

TRegistry& registry()
{
    static TRegistry r;
    return r;
}

QString libraryPath(const QString& file)
{
    if (QFileInfo(file).isAbsolute())
        return file;
    const QString base = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    return QDir(base).filePath(file);
}

}  // namespace

void RegisterClassFactory(const QString& progID, const GUID& clsid, TClassFactoryProc factory)
{
    TRegistry& r = registry();
    QMutexLocker locker(&r.lock);
    TClassEntry& e = r.classes[clsid];
    e.ProgID = progID;
    e.Factory = std::move(factory);
    if (!progID.isEmpty())
        r.progIDs.insert(progID.toUpper(), clsid);
}

void RegisterClassLibrary(const QString& progID, const GUID& clsid, const QString& libraryFile)
{
    TRegistry& r = registry();
    QMutexLocker locker(&r.lock);
    TClassEntry& e = r.classes[clsid];
    e.ProgID = progID;
    e.LibraryFile = libraryFile;
    if (!progID.isEmpty())
        r.progIDs.insert(progID.toUpper(), clsid);
}

void UnregisterClass(const GUID& clsid)
{
    TRegistry& r = registry();
    QMutexLocker locker(&r.lock);
    const auto it = r.classes.constFind(clsid);
    if (it == r.classes.constEnd())
        return;
    r.progIDs.remove(it->ProgID.toUpper());
    r.classes.erase(it);
}

std::optional<GUID> CLSIDFromProgID(const QString& progID)
{
    TRegistry& r = registry();
    QMutexLocker locker(&r.lock);
    const auto it = r.progIDs.constFind(progID.toUpper());
    if (it == r.progIDs.constEnd())
        return std::nullopt;
    return *it;
}

HRESULT CoCreateInstance(const GUID& clsid, const GUID& iid, void** obj)
{
    if (!obj)
        return E_POINTER;
    *obj = nullptr;
    TRegistry& r = registry();
    QMutexLocker locker(&r.lock);
    auto it = r.classes.find(clsid);
    if (it == r.classes.end())
        return REGDB_E_CLASSNOTREG;
    if (!it->Factory && !it->LibraryFile.isEmpty()) {
        const QString path = libraryPath(it->LibraryFile);
        std::shared_ptr<QLibrary> lib = r.libraries.value(path);
        if (!lib) {
            lib = std::make_shared<QLibrary>(path);
            if (!lib->load())
                return CO_E_DLLNOTFOUND;
            r.libraries.insert(path, lib);
        }
        // Loading may have registered the class's factory; otherwise the object answers through its export.
        it = r.classes.find(clsid);
        if (it == r.classes.end())
            return REGDB_E_CLASSNOTREG;
        if (!it->Factory) {
            auto create = reinterpret_cast<TFxCreateInstanceProc>(lib->resolve("FxCreateInstance"));
            if (!create)
                return CO_E_ERRORINDLL;
            return create(&clsid, &iid, obj);
        }
    }
    if (!it->Factory)
        return REGDB_E_CLASSNOTREG;
    const TClassFactoryProc factory = it->Factory;
    locker.unlock();
    IPtr<IUnknown> created = factory();
    if (!created)
        return E_FAIL;
    return created->QueryInterface(iid, obj);
}

HRESULT CreateObjectByProgID(const QString& progID, const GUID& iid, void** obj)
{
    const std::optional<GUID> clsid = CLSIDFromProgID(progID);
    if (!clsid) {
        if (obj)
            *obj = nullptr;
        return CO_E_CLASSSTRING;
    }
    return CoCreateInstance(*clsid, iid, obj);
}
