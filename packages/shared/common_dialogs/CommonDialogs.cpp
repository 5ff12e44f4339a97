// The library's entries. Their names are those of the callers' own routines that bind them; a namespace keeps the two
// apart while the C linkage gives the loader the plain names.
#include "AboutDlg.h"
#include "ColsDlg.h"
#include "DataExport.h"
#include "DateDlg.h"
#include "ExportWiz.h"
#include "ModuleIntf.h"
#include "SortDlg.h"

namespace common_dialogs {

FX_MODULE_EXPORT void ShowAboutDlg()
{
    ExecAboutDlg();
}

FX_MODULE_EXPORT bool ShowDateDlg(const QString* caption, TDateTime* date)
{
    return ExecDateDlg(*caption, *date);
}

FX_MODULE_EXPORT bool ShowColumnsDlg(TCustomDBGrid* grid)
{
    ExecColumnsDlg(grid);
    return true;
}

FX_MODULE_EXPORT bool ShowSortDlg(TSortSQL* sort)
{
    return ExecSortDlg(sort);
}

}  // namespace common_dialogs

namespace common_dialogs {

FX_MODULE_EXPORT bool ShowExportWizard(TCustomDBGrid* grid, const QString& fileName,
                                       const TOnGenerateHtmlEvent& onGenerateHtml)
{
    return ExecExportWizard(grid, fileName, onGenerateHtml);
}

// The page writer for the modules that produce their own exports.
FX_MODULE_EXPORT bool ExportToHTML(TDataSet* dataSet, const QString& fileName, const THTMLExportParams& params,
                                   const std::vector<TBookmark>* bookmarks, const QString& paragraph,
                                   const QString& pageTitle, const QString& fieldList)
{
    return DataExport::ExportToHTML(dataSet, fileName, params, bookmarks, paragraph, pageTitle, fieldList);
}

}  // namespace common_dialogs
