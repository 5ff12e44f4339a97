#pragma once
// The spreadsheet wrapper. On this platform the spreadsheet is reached through its files: a workbook (.xlsx, or an
// .ods) is copied to the temporary folder and the cells of its active sheet are read from the copy.
#include "Interfaces.h"
#include "Variant.h"
#include "pkg_core_global.h"

#include <QString>

struct IMSExcel : IUnknown {
    FX_INTERFACE(IUnknown, "{E7E72CC8-A04E-44B6-B37E-77B206995927}")
    // False on any failure (no file, a damaged or unknown workbook).
    virtual bool OpenWorkbook(const QString& fileName) = 0;
    virtual bool Show() = 0;
    virtual bool Hide() = 0;
    virtual int GetColCount() = 0;  // the last used column, from 1
    virtual int GetRowCount() = 0;  // the last used row, from 1
    // The cell (row + 1, column + 1) of the active sheet: a number, a date, a Boolean, a text, or unassigned.
    virtual Variant GetCell(int row, int column) = 0;
};

PKG_CORE_EXPORT void GetMSExcelIntf(IPtr<IMSExcel>& excel);
