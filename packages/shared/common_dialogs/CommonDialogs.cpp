// The library's entries. Their names are those of the callers' own routines that bind them; a namespace keeps the two
// apart while the C linkage gives the loader the plain names.
#include "AboutDlg.h"
#include "ColsDlg.h"
#include "DateDlg.h"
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
