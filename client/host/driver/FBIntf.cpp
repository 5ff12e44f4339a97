#include "FBIntf.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>

#include <array>
#include <cstdlib>
#include <dlfcn.h>
#include <link.h>

EFbError::EFbError(int sqlCode, qint64 ibErrorCode, QString message, QString constraintName)
    : Exception(std::move(message)), sqlCode_(sqlCode), ibErrorCode_(ibErrorCode),
      constraintName_(std::move(constraintName))
{
}
EFbError::~EFbError() = default;
EFbServerError::~EFbServerError() = default;
EFbClientError::~EFbClientError() = default;

namespace {

const QString SLibraryNotFound = QStringLiteral(
    "Firebird library \"%1\" not found in the path or installed incorrect.\r\rPlease install Firebird to use this "
    "functionality");
const QString SIB60Feature = QStringLiteral("%1 is an InterBase 6 function. Please upgrade to InterBase 6 to use this functonality");
const QString SIB70Feature = QStringLiteral("%1 is an InterBase 7.0 function. Please upgrade to InterBase 7.0 to use this functonality");
const QString SIB71Feature = QStringLiteral("%1 is an InterBase 7.1 function. Please upgrade to InterBase 7.1 to use this functonality");
const QString SIB80Feature = QStringLiteral("%1 is an InterBase 8.0 function. Please upgrade to InterBase 8.0 to use this functonality");
const QString SXMLNotLoaded = QStringLiteral("%1: the XML fetch library is not loaded");

const char* const EmbeddedLibrary = "libfbembed.so";
const char* const ClientLibrary = "libfbclient.so.2";
const char* const OldClientLibrary = "libgds.so";
const char* const XMLLibrary = "libibxml.so";

// Stubs: each knows its entry point's number; the text to raise is filled in when the stub is installed.
enum TEntryId {
#define FB_ID(name) eid_##name,
    FB_ENTRIES_MANDATORY(FB_ID) FB_ID(isc_rollback_retaining) FB_ENTRIES_V6(FB_ID) FB_ENTRIES_VERSION(FB_ID)
        FB_ENTRIES_V70(FB_ID) FB_ENTRIES_V71(FB_ID) FB_ENTRIES_V80(FB_ID) FB_ENTRIES_XML(FB_ID)
            FB_ENTRIES_OPTIONAL(FB_ID) eid_Count
#undef FB_ID
};
std::array<QString, eid_Count> stubTexts;

[[noreturn]] void raiseStub(int id)
{
    throw EFbClientError(1, stubTexts[size_t(id)]);
}

template <int Id, class R, class... A>
auto makeStub(R (*)(A...)) -> R (*)(A...)
{
    return [](A...) -> R { raiseStub(Id); };
}
template <int Id, class R, class... A>
auto makeStub(R (*)(A..., ...)) -> R (*)(A..., ...)
{
    struct S {
        static R call(A..., ...) { raiseStub(Id); }
    };
    return &S::call;
}

struct TLibraryState {
    QMutex lock;
    void* handle = nullptr;
    void* xmlHandle = nullptr;
    QString loadedName;
    QString programDir;
    qint64 version = 0;  // fixed point, value * 10000
    bool engineDown = false;
    TGDSEntries entries;
};
TLibraryState& state()
{
    static TLibraryState s;
    return s;
}

QString runningProgramDir()
{
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
}

void* lookup(void* handle, const char* name, bool mandatory)
{
    dlerror();
    void* proc = dlsym(handle, name);
    if (!proc && mandatory) {
        const char* error = dlerror();
        throw EOSError(0, QString::fromLocal8Bit(error ? error : name));
    }
    return proc;
}

void bindAll(TLibraryState& s)
{
    TGDSEntries& e = s.entries;
    void* h = s.handle;
#define FB_BIND(name) e.name = reinterpret_cast<decltype(e.name)>(lookup(h, #name, true));
#define FB_STUB(name, text)                                                                                             \
    stubTexts[eid_##name] = text.arg(QStringLiteral(#name));                                                            \
    e.name = makeStub<eid_##name>(e.name);
    FB_ENTRIES_MANDATORY(FB_BIND)

    e.isc_rollback_retaining = reinterpret_cast<decltype(e.isc_rollback_retaining)>(lookup(h, "isc_rollback_retaining", false));
    if (e.isc_rollback_retaining) {
        s.version = 60000;
        FB_ENTRIES_V6(FB_BIND)
    } else {
        s.version = 50000;
        FB_STUB(isc_rollback_retaining, SIB60Feature)
#define FB_STUB60(name) FB_STUB(name, SIB60Feature)
        FB_ENTRIES_V6(FB_STUB60)
#undef FB_STUB60
    }

    e.isc_get_client_version = reinterpret_cast<decltype(e.isc_get_client_version)>(lookup(h, "isc_get_client_version", false));
    if (e.isc_get_client_version) {
        FB_BIND(isc_get_client_major_version)
        FB_BIND(isc_get_client_minor_version)
        const int major = e.isc_get_client_major_version();
        const int minor = e.isc_get_client_minor_version();
        s.version = qint64(major) * 10000 + qint64(minor) * 1000;
    } else {
        stubTexts[eid_isc_get_client_version] = SIB70Feature.arg(QStringLiteral("isc_get_client_version "));
        e.isc_get_client_version = makeStub<eid_isc_get_client_version>(e.isc_get_client_version);
        FB_STUB(isc_get_client_major_version, SIB70Feature)
        FB_STUB(isc_get_client_minor_version, SIB70Feature)
    }

#define FB_STUB70(name) FB_STUB(name, SIB70Feature)
#define FB_STUB71(name) FB_STUB(name, SIB71Feature)
#define FB_STUB80(name) FB_STUB(name, SIB80Feature)
    if (s.version >= 70000) {
        FB_ENTRIES_V70(FB_BIND)
        if (s.version >= 71000) {
            FB_ENTRIES_V71(FB_BIND)
        } else {
            FB_ENTRIES_V71(FB_STUB71)
        }
        if (s.version >= 80000) {
            FB_ENTRIES_V80(FB_BIND)
        } else {
            FB_ENTRIES_V80(FB_STUB80)
        }
    } else {
        FB_ENTRIES_V70(FB_STUB70)
        FB_ENTRIES_V71(FB_STUB71)
        FB_ENTRIES_V80(FB_STUB80)
    }

    s.xmlHandle = dlopen(XMLLibrary, RTLD_NOW | RTLD_GLOBAL);
    if (s.xmlHandle) {
        h = s.xmlHandle;
        FB_ENTRIES_XML(FB_BIND)
        h = s.handle;
    } else {
#define FB_STUBXML(name) FB_STUB(name, SXMLNotLoaded)
        FB_ENTRIES_XML(FB_STUBXML)
#undef FB_STUBXML
    }

    e.fb_interpret = reinterpret_cast<decltype(e.fb_interpret)>(lookup(h, "fb_interpret", false));
    e.fb_shutdown = reinterpret_cast<decltype(e.fb_shutdown)>(lookup(h, "fb_shutdown", false));
#undef FB_STUB70
#undef FB_STUB71
#undef FB_STUB80
#undef FB_STUB
#undef FB_BIND
}

// The embedded engine and the client run threads of their own. fb_shutdown closes every attachment and waits for
// those threads, so none of them is still ending while the library's code goes away or the process tears down.
void shutdownLocked(TLibraryState& s)
{
    if (s.handle && !s.engineDown && s.entries.fb_shutdown)
        s.entries.fb_shutdown(0, 0);
    s.engineDown = true;
}

void unloadLocked(TLibraryState& s)
{
    if (s.handle) {
        shutdownLocked(s);
        dlclose(s.handle);
    }
    if (s.xmlHandle)
        dlclose(s.xmlHandle);
    s.handle = nullptr;
    s.xmlHandle = nullptr;
    s.loadedName.clear();
    s.entries = TGDSEntries{};
}

void loadLocked(TLibraryState& s)
{
    if (s.handle)
        return;
    const QString dir = s.programDir.isEmpty() ? runningProgramDir() : s.programDir;
    s.handle = TFBDynamicLibrary::OpenClientLibrary(TFBDynamicLibrary::ClientLibraryCandidates(dir), s.loadedName);
    if (!s.handle)
        return;
    try {
        bindAll(s);
    } catch (...) {
        unloadLocked(s);
        throw;
    }
    s.engineDown = false;
    // At exit the engine ends before static objects and libraries are torn down (handlers run last-in, first-out,
    // so objects made after this point still detach from a live engine).
    static const bool shutdownAtExit = [] {
        std::atexit(ShutdownGDSLibrary);
        return true;
    }();
    Q_UNUSED(shutdownAtExit);
}

}  // namespace

QStringList TFBDynamicLibrary::ClientLibraryCandidates(const QString& programDir)
{
    const QDir dir(programDir);
    return {dir.filePath(QLatin1String(EmbeddedLibrary)), dir.filePath(QLatin1String(ClientLibrary)),
            QLatin1String(ClientLibrary), QLatin1String(OldClientLibrary)};
}

void* TFBDynamicLibrary::OpenClientLibrary(const QStringList& candidates, QString& chosen)
{
    for (const QString& candidate : candidates) {
        if (candidate.contains(u'/') && !QFileInfo::exists(candidate))
            continue;
        // RTLD_NODELETE: a dlclose while engine threads still wind down must not pull the code from under them.
        if (void* handle = dlopen(QFile::encodeName(candidate).constData(), RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE)) {
            chosen = candidate;
            return handle;
        }
    }
    chosen.clear();
    return nullptr;
}

QString TFBDynamicLibrary::LoadedLibraryName()
{
    QMutexLocker locker(&state().lock);
    return state().loadedName;
}

void TFBDynamicLibrary::SetProgramDir(const QString& dir)
{
    QMutexLocker locker(&state().lock);
    state().programDir = dir;
}

void TFBDynamicLibrary::LoadIBLibrary()
{
    QMutexLocker locker(&state().lock);
    loadLocked(state());
}

void TFBDynamicLibrary::FreeIBLibrary()
{
    QMutexLocker locker(&state().lock);
    unloadLocked(state());
}

bool TFBDynamicLibrary::TryIBLoad()
{
    QMutexLocker locker(&state().lock);
    if (!state().handle)
        loadLocked(state());
    return state().handle != nullptr;
}

void TFBDynamicLibrary::CheckIBLoaded()
{
    if (!TryIBLoad())
        throw EFbClientError(1, SLibraryNotFound.arg(QLatin1String(ClientLibrary)));
}

Currency TFBDynamicLibrary::GetIBClientVersion()
{
    CheckIBLoaded();
    Currency c;
    c.Scaled = state().version;
    return c;
}

const TGDSEntries& TFBDynamicLibrary::Entries()
{
    return state().entries;
}

ISC_LONG TFBDynamicLibrary::EventBlock(ISC_UCHAR** eventBuffer, ISC_UCHAR** resultBuffer, ISC_USHORT count,
                                       const char* const* names)
{
    CheckIBLoaded();
    std::array<const char*, 15> n{};
    const int used = qMin<int>(count, 15);
    for (int i = 0; i < used; ++i)
        n[size_t(i)] = names[i];
    return state().entries.isc_event_block(eventBuffer, resultBuffer, ISC_USHORT(used), n[0], n[1], n[2], n[3], n[4],
                                           n[5], n[6], n[7], n[8], n[9], n[10], n[11], n[12], n[13], n[14]);
}

IGDSLibrary* GetGDSLibrary()
{
    // Kept for the life of the process, as the loaded library is.
    static IGDSLibrary* library = make_intf<TFBDynamicLibrary, IGDSLibrary>().detach();
    return library;
}

const TGDSEntries& GDS()
{
    static IGDSLibrary* library = GetGDSLibrary();
    if (!state().handle)
        library->CheckIBLoaded();
    return state().entries;
}

void ShutdownGDSLibrary()
{
    QMutexLocker locker(&state().lock);
    shutdownLocked(state());
}

const TFBServerInfo& FBServerInfo()
{
    static const TFBServerInfo info = [] {
        TFBServerInfo r;
        void* handle = dlopen(ClientLibrary, RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            handle = dlopen(OldClientLibrary, RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            return r;
        link_map* map = nullptr;
        if (dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name)
            r.ClientLibrary = QFile::decodeName(map->l_name);
        using TVersionProc = int (*)();
        auto major = reinterpret_cast<TVersionProc>(dlsym(handle, "isc_get_client_major_version"));
        auto minor = reinterpret_cast<TVersionProc>(dlsym(handle, "isc_get_client_minor_version"));
        const bool firebird = dlsym(handle, "fb_interpret") != nullptr;
        if (firebird) {
            r.KindName = QStringLiteral("Firebird");
            r.Kind = 2;
            // The product version is at the end of the client's version text ("LI-V6.3.11.33637 Firebird 3.0");
            // the numeric calls answer the old family's numbering.
            using TVersionTextProc = void (*)(char*);
            auto versionText = reinterpret_cast<TVersionTextProc>(dlsym(handle, "isc_get_client_version"));
            char text[256] = {};
            if (versionText)
                versionText(text);
            static const QRegularExpression product(QStringLiteral("Firebird (\\d+)\\.(\\d+)"));
            const QRegularExpressionMatch m = product.match(QString::fromLatin1(text));
            if (m.hasMatch())
                r.Version = m.captured(1).toUInt() << 16 | m.captured(2).toUInt();
            else if (major && minor)
                r.Version = quint32(major()) << 16 | quint32(minor());
            const QString versionDir = QStringLiteral("%1.%2").arg(r.Version >> 16).arg(r.Version & 0xFFFF);
            r.ServiceName = QStringLiteral("firebird%1").arg(versionDir);
            r.ServerProgram = QStringLiteral("firebird");
            r.ConfigFile = QStringLiteral("firebird.conf");
            r.LogFile = QStringLiteral("firebird.log");
            r.SecurityDatabase = QStringLiteral("security%1.fdb").arg(r.Version >> 16);
            // Debian keeps the installation beside the client library, in firebird/<version>.
            const QString root = QFileInfo(r.ClientLibrary).absolutePath() + QStringLiteral("/firebird/") + versionDir;
            const QString fromEnv = qEnvironmentVariable("FIREBIRD");
            if (!fromEnv.isEmpty())
                r.RootFolder = QDir(fromEnv).absolutePath() + u'/';
            else if (QFileInfo(root).isDir())
                r.RootFolder = root + u'/';
            if (!r.RootFolder.isEmpty())
                r.BinFolder = r.RootFolder + QStringLiteral("bin/");
        }
        dlclose(handle);
        return r;
    }();
    return info;
}
