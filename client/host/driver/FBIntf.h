#pragma once
// The Firebird client library, bound at run time by name: the embedded engine beside the program first, then the
// client beside it, then the client on the library path, then the old compatibility name. Entry points are looked up
// by name; those the loaded client does not offer are stubs that raise a clear error instead of crashing.
#include "Interfaces.h"
#include "Currency.h"
#include "Exceptions.h"
#include "client_host_global.h"

#include <ibase.h>

#include <QStringList>

// Errors of the database layer over the client library: the engine's SQLCODE and GDS code where it gave them.
class CLIENT_HOST_EXPORT EFbError : public Exception {
public:
    EFbError(int sqlCode, qint64 ibErrorCode, QString message, QString constraintName = {});
    ~EFbError() override;
    int SQLCode() const { return sqlCode_; }
    qint64 IBErrorCode() const { return ibErrorCode_; }
    // The constraint named by a key, foreign-key or check violation; empty otherwise.
    const QString& ConstraintName() const { return constraintName_; }
    // Every GDS code of the status vector, the first (IBErrorCode) included.
    const QList<qint64>& GDSCodes() const { return codes_; }
    bool HasGDSCode(qint64 code) const { return ibErrorCode_ == code || codes_.contains(code); }
    void SetGDSCodes(QList<qint64> codes) { codes_ = std::move(codes); }

private:
    QList<qint64> codes_;
    int sqlCode_;
    qint64 ibErrorCode_;
    QString constraintName_;
};

// An error reported by the server (or the embedded engine).
class CLIENT_HOST_EXPORT EFbServerError : public EFbError {
public:
    using EFbError::EFbError;
    ~EFbServerError() override;
};

// An error of the client side: no library, an entry point the client lacks, a misuse of the layer.
class CLIENT_HOST_EXPORT EFbClientError : public EFbError {
public:
    EFbClientError(int errorNumber, QString message) : EFbError(0, errorNumber, std::move(message)) {}
    ~EFbClientError() override;
};

// Entry points that Firebird's header does not declare (later versions of the other server family); they are only
// ever stubs with a Firebird client, so a loose type is enough.
using TGDSLooseProc = ISC_STATUS (*)(ISC_STATUS*, ...);

// clang-format off
#define FB_ENTRIES_MANDATORY(X)                                                                                         \
    X(BLOB_get) X(BLOB_put) X(isc_blob_info) X(isc_open_blob2) X(isc_close_blob) X(isc_get_segment) X(isc_put_segment) \
    X(isc_create_blob2) X(isc_cancel_blob) X(isc_blob_default_desc) X(isc_blob_gen_bpb) X(isc_blob_lookup_desc)       \
    X(isc_blob_set_desc)                                                                                               \
    X(isc_sqlcode) X(isc_sql_interprete) X(isc_interprete) X(isc_vax_integer)                                          \
    X(isc_array_gen_sdl) X(isc_array_get_slice) X(isc_array_lookup_bounds) X(isc_array_lookup_desc)                    \
    X(isc_array_set_desc) X(isc_array_put_slice)                                                                       \
    X(isc_decode_date) X(isc_encode_date)                                                                              \
    X(isc_dsql_free_statement) X(isc_dsql_execute2) X(isc_dsql_execute) X(isc_dsql_set_cursor_name)                   \
    X(isc_dsql_fetch) X(isc_dsql_sql_info) X(isc_dsql_alloc_statement2) X(isc_dsql_prepare)                           \
    X(isc_dsql_describe_bind) X(isc_dsql_describe) X(isc_dsql_execute_immediate)                                       \
    X(isc_drop_database) X(isc_detach_database) X(isc_attach_database) X(isc_database_info)                           \
    X(isc_start_multiple) X(isc_commit_transaction) X(isc_commit_retaining) X(isc_rollback_transaction)                \
    X(isc_prepare_transaction) X(isc_prepare_transaction2) X(isc_transaction_info)                                     \
    X(isc_cancel_events) X(isc_que_events) X(isc_event_counts) X(isc_event_block) X(isc_free)                         \
    X(isc_add_user) X(isc_delete_user) X(isc_modify_user)
#define FB_ENTRIES_V6(X)                                                                                                \
    X(isc_service_attach) X(isc_service_detach) X(isc_service_query) X(isc_service_start) X(isc_decode_sql_date)      \
    X(isc_decode_sql_time) X(isc_decode_timestamp) X(isc_encode_sql_date) X(isc_encode_sql_time) X(isc_encode_timestamp)
#define FB_ENTRIES_VERSION(X) X(isc_get_client_version) X(isc_get_client_major_version) X(isc_get_client_minor_version)
#define FB_ENTRIES_V70(X)                                                                                               \
    X(isc_array_gen_sdl2) X(isc_array_get_slice2) X(isc_array_lookup_bounds2) X(isc_array_lookup_desc2)               \
    X(isc_array_set_desc2) X(isc_array_put_slice2) X(isc_blob_default_desc2) X(isc_blob_gen_bpb2)                     \
    X(isc_blob_lookup_desc2) X(isc_blob_set_desc2)
#define FB_ENTRIES_V71(X) X(isc_release_savepoint) X(isc_rollback_savepoint) X(isc_start_savepoint)
#define FB_ENTRIES_V80(X) X(isc_dsql_batch_execute_immed) X(isc_dsql_batch_execute)
#define FB_ENTRIES_XML(X) X(isc_dsql_xml_fetch) X(isc_dsql_xml_fetch_all) X(isc_dsql_xml_buffer_fetch)
// Looked up without failing: the safe error text routine and the engine shutdown of Firebird clients.
#define FB_ENTRIES_OPTIONAL(X) X(fb_interpret) X(fb_shutdown)
// clang-format on

// The bound entry points, one per name; call them as lib.Entries().isc_dsql_fetch(...).
// isc_interprete is kept for old clients (fb_interpret is used where present).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
struct TGDSEntries {
#define FB_TYPED(name) decltype(&::name) name = nullptr;
#define FB_LOOSE(name) TGDSLooseProc name = nullptr;
    FB_ENTRIES_MANDATORY(FB_TYPED)
    FB_TYPED(isc_rollback_retaining)
    FB_ENTRIES_V6(FB_TYPED)
    FB_ENTRIES_VERSION(FB_TYPED)
    FB_ENTRIES_V70(FB_LOOSE)
    FB_ENTRIES_V71(FB_LOOSE)
    FB_ENTRIES_V80(FB_LOOSE)
    FB_ENTRIES_XML(FB_LOOSE)
    FB_ENTRIES_OPTIONAL(FB_TYPED)
#undef FB_TYPED
#undef FB_LOOSE
};
#pragma GCC diagnostic pop

struct CLIENT_HOST_EXPORT IGDSLibrary : IUnknown {
    FX_INTERFACE(IUnknown, "{BCAC76DD-25EB-4261-84FE-0CB3310435E2}")
    virtual void LoadIBLibrary() = 0;
    virtual void FreeIBLibrary() = 0;
    virtual bool TryIBLoad() = 0;
    virtual void CheckIBLoaded() = 0;
    virtual Currency GetIBClientVersion() = 0;
    virtual const TGDSEntries& Entries() = 0;
    // Variadic isc_event_block for a caller that holds the names in an array: up to fifteen are passed on.
    virtual ISC_LONG EventBlock(ISC_UCHAR** eventBuffer, ISC_UCHAR** resultBuffer, ISC_USHORT count,
                                const char* const* names) = 0;
};

// The client library found at run time. The handle and the version are process-wide, as the library is.
class CLIENT_HOST_EXPORT TFBDynamicLibrary : public Implements<TInterfacedObject, IGDSLibrary> {
public:
    void LoadIBLibrary() override;
    void FreeIBLibrary() override;
    bool TryIBLoad() override;
    void CheckIBLoaded() override;
    Currency GetIBClientVersion() override;
    const TGDSEntries& Entries() override;
    ISC_LONG EventBlock(ISC_UCHAR** eventBuffer, ISC_UCHAR** resultBuffer, ISC_USHORT count,
                        const char* const* names) override;

    // The places searched, in order, for a program in programDir: full paths beside it, then bare names that the
    // system loader looks up on the library path.
    static QStringList ClientLibraryCandidates(const QString& programDir);
    // Opens the first candidate that loads; chosen names it. nullptr when none does.
    static void* OpenClientLibrary(const QStringList& candidates, QString& chosen);
    // The file the loaded client came from (as it was asked for); empty while nothing is loaded.
    static QString LoadedLibraryName();
    // Overrides the folder searched as "beside the program" (empty: the running program's folder).
    static void SetProgramDir(const QString& dir);
};

// The process-wide client library object, made on first use.
CLIENT_HOST_EXPORT IGDSLibrary* GetGDSLibrary();
// Shorthand for the bound entry points after making sure the library is loaded.
CLIENT_HOST_EXPORT const TGDSEntries& GDS();
// Ends the engine and the client's threads (fb_shutdown) and waits for them; every attachment is closed. The entry
// points stay bound: calls on old handles fail with the client's errors. Runs by itself at process exit once the
// client is loaded, so that no engine thread is still ending while the process tears down.
CLIENT_HOST_EXPORT void ShutdownGDSLibrary();

// What is known of the installed database server, from the client library found on the library path.
struct TFBServerInfo {
    QString KindName;  // "Firebird"; empty when unknown
    int Kind = 0;      // 2 Firebird, 0 unknown
    quint32 Version = 0;  // major << 16 | minor
    QString ServiceName;
    QString ClientLibrary;
    QString ServerProgram;
    QString ConfigFile;
    QString LogFile;
    QString SecurityDatabase;
    QString RootFolder;
    QString BinFolder;
};
CLIENT_HOST_EXPORT const TFBServerInfo& FBServerInfo();
