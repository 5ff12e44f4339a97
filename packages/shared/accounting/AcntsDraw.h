#pragma once
// The accounting image list and the drawing of accounts grids: tree icons and check marks in data cells, the title
// icon of the tree column.
#include "DBGrids.h"
#include "DBIntf.h"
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
// The footer of an accounts grid, shaped as the grid's footer-cell event plus the values: nothing with mode -1;
// otherwise the cell is accepted, and a visible column of a total field (prefix + DTOTSUM, CSUM, DSUBVALUE ...) shows,
// right-aligned in the unit, its side of the balanced pair (total, turnover or sub-account). The two flags go with
// the text to the painter.
PKG_ACCOUNTING_EXPORT void Acnts_DrawFooterCell(QObject* sender, TCanvas* canvas, const TRect& rect, TDataSet* dataSet,
                                                int row, int dataCol, TColumn* column, bool& accept, bool keep, int mode,
                                                bool flag2, bool flag3, IDataBase* db, int unit_ID, double turnD,
                                                double turnC, double subD, double subC, double totD, double totC,
                                                const QString& prefix);
