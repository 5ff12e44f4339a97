#pragma once
// Compound files (a file holding a tree of named storages and streams) behind reference-counted interfaces: path
// access with an open-children cache, uniform errors, a stream object over a storage stream, a compound file held in
// memory that loads from and saves to any stream, and read access to the summary property set of a document.
//
// The tree of a file is read whole when the file is opened and written whole, through a temporary file that replaces
// the original only when complete, on Commit and when the last reference to it goes after a change. A truncated or
// corrupt file is refused with an error and never written back.
#include "Exceptions.h"
#include "Format.h"
#include "Interfaces.h"
#include "SysIntf.h"
#include "Variant.h"
#include "pkg_core_global.h"

#include <QIODevice>
#include <QList>
#include <memory>

enum TStgKind : int32_t { stkNone, stkStorage, stkStream, stkLockBytes, stkProperty };

struct TStgInfo {
    QString Name;
    TStgKind Kind = stkNone;
    uint32_t Size = 0;  // the low part of the element's size in bytes
};

// Storage modes.
inline constexpr int STGM_READ = 0x00000000;
inline constexpr int STGM_WRITE = 0x00000001;
inline constexpr int STGM_READWRITE = 0x00000002;
inline constexpr int STGM_SHARE_DENY_NONE = 0x00000040;
inline constexpr int STGM_SHARE_DENY_READ = 0x00000030;
inline constexpr int STGM_SHARE_DENY_WRITE = 0x00000020;
inline constexpr int STGM_SHARE_EXCLUSIVE = 0x00000010;
inline constexpr int STGM_CREATE = 0x00001000;
inline constexpr int STGM_TRANSACTED = 0x00010000;
// This unit's own bits: always create the element (replacing it), or create it only when it does not exist.
inline constexpr int STGM_FX_CREATE = 0x10000000;
inline constexpr int STGM_FX_OPENCREATE = 0x20000000;

// Storage error codes.
inline constexpr HRESULT STG_E_INVALIDFUNCTION = HRESULT(0x80030001u);
inline constexpr HRESULT STG_E_FILENOTFOUND = HRESULT(0x80030002u);
inline constexpr HRESULT STG_E_PATHNOTFOUND = HRESULT(0x80030003u);
inline constexpr HRESULT STG_E_ACCESSDENIED = HRESULT(0x80030005u);
inline constexpr HRESULT STG_E_WRITEFAULT = HRESULT(0x8003001Du);
inline constexpr HRESULT STG_E_READFAULT = HRESULT(0x8003001Eu);
inline constexpr HRESULT STG_E_FILEALREADYEXISTS = HRESULT(0x80030050u);
inline constexpr HRESULT STG_E_INVALIDHEADER = HRESULT(0x800300FBu);
inline constexpr HRESULT STG_E_INVALIDNAME = HRESULT(0x800300FCu);
inline constexpr HRESULT STG_E_DOCFILECORRUPT = HRESULT(0x80030109u);

// A storage error: "<description>\rКод ошибки: <code> ($<hex code>)".
class PKG_CORE_EXPORT EStgError : public Exception {
public:
    EStgError(HRESULT errorCode, const QString& description);
    ~EStgError() override;
    HRESULT ErrorCode() const { return errorCode_; }

private:
    HRESULT errorCode_;
};

struct TStgNode;
struct TStgDocument;
class TStgStream;
struct IOleStream;

struct IOleStorage : IUnknown {
    FX_INTERFACE(IUnknown, "{F6025AED-C6E6-4D1C-9955-F67125546BF8}")
    // A sub-storage by a "\"-separated path, each level opened or created by the mode below the previous one.
    virtual IPtr<IOleStorage> OpenStorage(const QString& path, int mode) = 0;
    virtual IPtr<IOleStream> OpenStream(const QString& path, int mode) = 0;
    virtual void Reset() = 0;
    virtual bool Next(TStgInfo& info) = 0;
    virtual bool IsEmpty() = 0;
    virtual bool Exists(const QString& name, TStgKind kind) = 0;
    virtual void Rename(const QString& oldName, const QString& newName) = 0;
    virtual void Delete(const QString& name) = 0;
    virtual void CopyElement(const QString& name, IOleStorage* target, const QString& newName) = 0;
    virtual void MoveElement(const QString& name, IOleStorage* target, const QString& newName) = 0;
    virtual void CopyTo(IOleStorage* target) = 0;
    virtual void Commit(int flags) = 0;
    virtual void Revert() = 0;
    virtual IPtr<IOleStorage> GetParent() = 0;
    virtual TStgNode* GetStorage() = 0;  // the element behind the interface
    virtual void GetInfo(TStgInfo& info) = 0;
};

struct IOleStream : IUnknown {
    FX_INTERFACE(IUnknown, "{303C1B10-ADEA-45F5-802C-C37FE02A6B68}")
    virtual TStgStream* GetTStream() = 0;  // created on first use, kept while the interface lives
    virtual IPtr<IOleStorage> GetStorage() = 0;
    virtual TStgNode* GetIStream() = 0;
    virtual void GetInfo(TStgInfo& info) = 0;
};

// The class library's stream persistence: a memory storage loads from and saves to any stream.
struct IStreamPersist : IUnknown {
    FX_INTERFACE(IUnknown, "{B8CD12A3-267A-11D4-83DA-00C04F60B2DD}")
    virtual void LoadFromStream(QIODevice* stream) = 0;
    virtual void SaveToStream(QIODevice* stream) = 0;
};

// A property set read from a document (no interface identity: reached only through GetSummaryInfoIntf).
struct ISummaryInfo : IUnknown {
    FX_INTERFACE(IUnknown, "{00000000-0000-0000-0000-000000000000}")
    virtual void GetFormatID(GUID& fmtid) = 0;
    // Unassigned when the property is absent or holds no string.
    virtual void GetValue(int propId, Variant& value) = 0;
    virtual void GetStorageName(QString& name) = 0;
};

inline constexpr GUID CLSID_SummaryInformation = GUID::fromLiteral("{F29F85E0-4FF9-1068-AB91-08002B27B3D9}");

// A stream over a storage stream. Read and Write move only counts above 0; Seek takes the offset as signed 64 bits
// and answers the low 32 bits of the new position. Every failure raises EStgError.
class PKG_CORE_EXPORT TOleStream : public QIODevice {
public:
    enum { soFromBeginning = 0, soFromCurrent = 1, soFromEnd = 2 };

    ~TOleStream() override;
    int Read(void* buffer, int count);
    int Write(const void* buffer, int count);
    uint32_t Seek(int64_t offset, int origin);
    void SetSize(int64_t newSize);
    void Truncate();  // the size becomes the current position
    void GetInfo(TStgInfo& info) const;

    bool isSequential() const override { return false; }
    qint64 size() const override;
    bool seek(qint64 pos) override;

protected:
    TOleStream(std::shared_ptr<TStgDocument> doc, std::shared_ptr<TStgNode> node, bool writable);
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 maxSize) override;

    std::shared_ptr<TStgDocument> doc_;
    std::shared_ptr<TStgNode> node_;
    bool writable_;
};

class TOleStreamIntf;

// The stream of an IOleStream; it and the interface object refer to each other.
class PKG_CORE_EXPORT TStgStream : public TOleStream {
public:
    ~TStgStream() override;

private:
    friend class TOleStreamIntf;
    TStgStream(TOleStreamIntf* owner, std::shared_ptr<TStgDocument> doc, std::shared_ptr<TStgNode> node, bool writable);
    TOleStreamIntf* owner_;
};

// Raises EStgError for any code but 0 (S_FALSE included), the system's text filled with the arguments.
PKG_CORE_EXPORT void StgErrCheck(HRESULT code, FormatArgs args = {});
// The description of a storage error code, %1 standing for the element or file name.
PKG_CORE_EXPORT QString StgErrorText(HRESULT code);
// True for a compound file, false for any other file; a missing or unreadable file raises EStgError.
PKG_CORE_EXPORT bool IsStgFile(const QString& fileName);
PKG_CORE_EXPORT void GetFileStorageIntf(const QString& fileName, int mode, IPtr<IOleStorage>& storage);
PKG_CORE_EXPORT void GetMemoryStorageIntf(IPtr<IOleStorage>& storage);
PKG_CORE_EXPORT void GetSummaryInfoIntf(const QString& fileName, const GUID& fmtid, IPtr<ISummaryInfo>& info);
PKG_CORE_EXPORT void GetSummaryInfoIntf(const QString& fileName, IPtr<ISummaryInfo>& info);
// The title of a document's summary information; empty when it has none.
PKG_CORE_EXPORT QString StorageTitle(const QString& fileName);
