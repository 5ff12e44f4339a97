#pragma once
// Stock services: the conditions of every list of choosable warehouses, and the extra warehouse columns of a goods
// grid (per chosen warehouse the quantity on hand, expected receipts, reserve and available quantity of each row).
#include "DBIntf.h"
#include "StocksIntf.h"
#include "SysIntf.h"
#include "pkg_business_global.h"

#include <functional>

struct IfxSQLBuilder;
class TfxDBGrid;

class PKG_BUSINESS_EXPORT TfxStockPr {
public:
    TfxStockPr() = delete;
    // Adds [STOCKS].TYPE_ID > 0, the choosable bit 16 of [STOCKS].FLAGS, the user's browse right on [STOCKS].ACC$BROWSE
    // and, with flags above 0, those bits of FLAGS.
    static void InitStocksSQL(IfxSQLBuilder* builder, int flags);
    static void InitStocksSQL(QString& sql, int flags);
};

class PKG_BUSINESS_EXPORT TExtraStocks {
public:
    TExtraStocks();
    void Init(IDataBase* db, TfxDBGrid* grid);

    int ColCount() const { return colCount_; }
    bool CommonColumn = false;
    std::function<void(TExtraStocks*)> OnChange;

    IPtr<IfxStock> get_Stock(int index);
    int get_Stock_ID(int index);
    void set_Stock_ID(int index, int id);
    // True when the column changed.
    bool DoSetStock_ID(int index, int id);
    QString Stock_IDs_GetAsString();
    void Stock_IDs_SetAsString(const QString& text);
    // Lets the user choose through "STOCK"'s action "SELECT_STOCKS"; false when refused.
    bool SelectStocks();
    // The quantities of a goods item for a column (-1: over all warehouses); false when the column has no stock.
    bool GetQNT(int index, int goodID, IPtr<IDump>& result);
    // Fills the grid's stock fields of the current row of the data set.
    void CalcQNT(TDataSet* dataSet, IDataBase* db);

private:
    void Changed();

    IPtr<IDataBase> db_;
    TfxDBGrid* grid_ = nullptr;
    int colCount_ = 0;
    IPtr<IDump> stocks_;
};
