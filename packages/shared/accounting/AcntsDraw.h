#pragma once
// The accounting image list and the drawing of accounts grids: tree icons and check marks in data cells, the title
// icon of the tree column.
#include "DBGrids.h"
#include "Graphics.h"
#include "Grids.h"
#include "pkg_accounting_global.h"

class TDataSet;

// The process-wide image list of the accounting controls (made on first use).
PKG_ACCOUNTING_EXPORT TCustomImageList* BxImageList();

// By the column's field: CHILDCOUNT the tree icon, OFFBALANCED, TRANS, HALF and FANALYTIC a check mark; a drawn cell
// sets defaultDraw to false.
PKG_ACCOUNTING_EXPORT void Acnts_DrawDataCell_Icon(QObject* sender, TCanvas* canvas, const TRect& rect, TDataSet* dataSet,
                                                   int dataCol, TColumn* column, TGridDrawState state, bool& defaultDraw,
                                                   bool expanded);
// Image 9 on the CHILDCOUNT title while value is below limit.
PKG_ACCOUNTING_EXPORT void Acnts_DrawTitleCell(QObject* sender, TCanvas* canvas, const TRect& rect, int dataCol,
                                               TColumn* column, bool& defaultDraw, int limit, int value);
