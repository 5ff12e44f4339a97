#pragma once
// The cabinet archive of the system data: listing members without unpacking, extracting members by mask, and the
// transformation of XML texts with style sheets found by file mask.
#include "Exceptions.h"
#include "SysIntf.h"
#include "client_host_global.h"

#include <QStringList>

// Any failure of an extraction; the message names the archive.
class CLIENT_HOST_EXPORT ECabError : public Exception {
public:
    using Exception::Exception;
    ~ECabError() override;
};

// The text of an extraction error code (0..11); a larger code gives "Неизвестная ошибка FDI: <code>".
CLIENT_HOST_EXPORT QString CabErrorText(int code);

// Appends the names of the members that match the mask ("*" and "?", any case; every member when the mask is empty),
// in archive order; true when at least one was appended. Reads the archive's header itself.
CLIENT_HOST_EXPORT bool ListCabFiles(const QString& cabFileName, const QString& mask, QStringList& list);

// Extraction of the members of one archive; the archive stays open while the object lives.
struct ICabDecompress : IUnknown {
    FX_INTERFACE(IUnknown, "{6C1D2E4B-8F0A-4B7E-9D35-2A81C6E0F4B9}")
    virtual QString GetCabFileName() = 0;
    virtual QString GetDestFolder() = 0;
    virtual void SetDestFolder(const QString& folder) = 0;
    // Extracts the members that match the mask, each under the target's name and folder when given, else under its
    // own name in the destination folder (else the archive's folder). True when at least one was extracted. A member
    // whose name would leave that folder ("..", an absolute path) is refused with an error.
    virtual bool Extract(const QString& mask, const QString& targetFileName) = 0;
};

CLIENT_HOST_EXPORT void GetCabDecompressIntf(const QString& cabFileName, IPtr<ICabDecompress>& intf);

// The transformation hook: the first file of the style-sheet mask (which must exist) applied to the XML text.
CLIENT_HOST_EXPORT void XslTransformProc(const QString& xmlText, const QString& styleMask, QString& result);
