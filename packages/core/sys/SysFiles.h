#pragma once
// Path and folder helpers, temporary and unique file names, environment references in texts and version numbers.
// Paths use "/" (the platform's delimiter); the backslash helpers serve registry paths and texts written for the
// original system's notation.
#include "pkg_core_global.h"

#include <QString>
#include <cstdint>

// Backslash appended unless the path is empty or already ends with one; one trailing backslash removed; A\B.
PKG_CORE_EXPORT QString AddBSlash(const QString& path);
PKG_CORE_EXPORT QString DelBSlash(const QString& path);
PKG_CORE_EXPORT QString ConcatBSlash(const QString& a, const QString& b);
// The same with "/"; an empty path gets the delimiter.
PKG_CORE_EXPORT QString AddPathDelim(const QString& path);
PKG_CORE_EXPORT QString DelPathDelim(const QString& path);

PKG_CORE_EXPORT QString ExtractFileNameEx(const QString& path, bool withExt);
PKG_CORE_EXPORT QString ExtractExeName(bool withExt);
// \\server\share: true and "server".
PKG_CORE_EXPORT bool ExtractUNCServerName(const QString& path, QString& server);
// fileName when it exists, else the file of that name in folder when that exists, else fileName.
PKG_CORE_EXPORT QString APP_Locate(const QString& fileName, const QString& folder);

PKG_CORE_EXPORT bool DirExists(const QString& dir);
// Creates every missing folder of the path; raises the system error on failure.
PKG_CORE_EXPORT void CreatePath(const QString& dir);
// Deletes the folder with everything in it; a failed deletion raises the system error.
PKG_CORE_EXPORT void DeleteDir(const QString& dir);

// The system's settings folder (/etc) and shared-library folder (/usr/lib), without a trailing delimiter.
PKG_CORE_EXPORT QString GetWinDir();
PKG_CORE_EXPORT QString GetWinSysDir();
// The user's temporary folder ($TMPDIR, else /tmp) with a trailing delimiter.
PKG_CORE_EXPORT QString GetTempDir();
// dir/<first 3 characters of prefix><hex number>.tmp; with unique 0 the number is chosen so that the file is new, and
// the empty file is created (owner-only access); otherwise the name is returned for that number.
PKG_CORE_EXPORT QString GetTempFileName(const QString& dir, const QString& prefix, int unique);
// A path in dir that names neither a file nor a folder; nothing is created.
PKG_CORE_EXPORT QString GetUniqueFileName(const QString& dir, const QString& prefix, const QString& ext);

// The folder (with a trailing delimiter) of the program or shared object that holds the address; pass FX_HINSTANCE.
PKG_CORE_EXPORT QString GetModulePath(const void* instance);
// %NAME% replaced by the environment variable's value; unknown names are left as they are.
PKG_CORE_EXPORT QString ExpandEnvStr(const QString& s);

// "high.low" of the two 16-bit halves, and back.
PKG_CORE_EXPORT QString VerToStr(uint32_t version);
PKG_CORE_EXPORT uint32_t StrToVer(const QString& s);
