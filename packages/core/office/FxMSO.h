#pragma once
// The word-processor wrapper. On this platform the word processor is reached through its files: a report works on a
// copy of the template in the temporary folder (a .docx, or an .odt when the template is one), fills its bookmarks,
// tables and fields in the document itself, and Show hands the result to the desktop's office program.
#include "Interfaces.h"
#include "pkg_core_global.h"

#include <QString>

struct IMSWord : IUnknown {
    FX_INTERFACE(IUnknown, "{67D9E02A-953D-4F8D-BEE3-1269E02A1F5B}")
    virtual bool OpenDocument(const QString& fileName) = 0;
    virtual bool Show() = 0;
    virtual bool BookmarkExists(const QString& name) = 0;
    virtual void DeleteBookmark(const QString& name) = 0;
    virtual int GetBookmarkCount() = 0;
    virtual void GetBookmarkName(int index, QString& name) = 0;
    virtual void ShowBookmarks(bool show) = 0;
    virtual bool InsertText(const QString& bookmark, const QString& text) = 0;
    virtual int GetTableCount(const QString& bookmark) = 0;
    virtual int GetTableRow(const QString& bookmark) = 0;
    virtual void AddTableRow(const QString& bookmark, int n) = 0;
    virtual void AppendCellText(const QString& bookmark, int column, int row, const QString& text) = 0;
    virtual int GetTableBookmarkCount(const QString& bookmark) = 0;
    virtual int GetTableBookmarkColumn(const QString& bookmark, int index) = 0;
    virtual void GetTableBookmarkName(const QString& bookmark, int index, QString& name) = 0;
    virtual int GetFieldCount() = 0;
    virtual void GetFieldCode(int index, QString& code) = 0;
    virtual void ShowFieldCodes(bool show) = 0;
};

PKG_CORE_EXPORT void GetMSWordIntf(IPtr<IMSWord>& word);
