#pragma once
// Copying, scanning and deleting files.
#include "Classes.h"
#include "pkg_core_global.h"

#include <QFileInfo>

// Attribute filter of a folder scan: plain files are always found; folders
// and hidden entries (names beginning with ".") only when asked for.
enum : int {
    faReadOnly = 0x01,
    faHidden = 0x02,
    faSysFile = 0x04,
    faDirectory = 0x10,
    faArchive = 0x20,
    faAnyFile = 0x3F,
};

class PKG_CORE_EXPORT TfxFilePr {
public:
    // Copies through a temporary file beside the target, so that a failed copy leaves no half-written target.
    // Without overwrite an existing target fails the copy. Failures raise the system error.
    static void CopyFile(const QString& source, const QString& target, bool overwrite);
};

PKG_CORE_EXPORT bool FileReady(const QString& fileName);
PKG_CORE_EXPORT qint64 CalcFileSize(const QFileInfo& findData);  // -1 for a folder
// For each "|"-separated mask: the mask's own folder, or the given one, is searched for entries matching the mask's
// name part; with recursive, every subfolder not beginning with "." after the folder's own entries, depth first.
PKG_CORE_EXPORT void ScanDir(const QString& folder, const QString& masks, int attr, bool recursive, TStrings* list);
PKG_CORE_EXPORT void ScanDir(const QString& masks, int attr, bool recursive, TStrings* list);
// Deletes the files that the masks find in the folder; only entries inside that folder are ever touched, whatever
// folder a mask names. Failures are ignored.
PKG_CORE_EXPORT void DeleteFiles(const QString& folder, const QString& masks);
