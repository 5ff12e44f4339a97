#include "StocksServ.h"

#include "DataObjs.h"
#include "GdsMacros.h"
#include "QuantsServ.h"
#include "SQLBuilder.h"
#include "SysClasses.h"
#include "SysServ.h"
#include "fxDBGrid.h"

namespace {

const QString SStocks = QStringLiteral("STOCKS");
constexpr int StockFlagChoosable = 16;

QString Key(int index)
{
    return QString::number(index);
}

}  // namespace

void TfxStockPr::InitStocksSQL(IfxSQLBuilder* builder, int flags)
{
    TfxSQLFilter* filter = builder->get_Filter();
    filter->Add(QStringLiteral("[%1].%2").arg(SStocks, QStringLiteral("TYPE_ID")), QStringLiteral(">"), Variant(0), false);
    filter->Add(QStringLiteral("bit_and([%1].%2, %3)").arg(SStocks, QStringLiteral("FLAGS")).arg(StockFlagChoosable),
                QStringLiteral(">"), Variant(0), false);
    filter->AddAccOk(SStocks, QStringLiteral("ACC$BROWSE"));
    if (flags > 0)
        filter->Add(QStringLiteral("bit_and([%1].%2, %3)").arg(SStocks, QStringLiteral("FLAGS")).arg(flags),
                    QStringLiteral(">"), Variant(0), false);
}

void TfxStockPr::InitStocksSQL(QString& sql, int flags)
{
    IPtr<IfxSQLBuilder> builder = GetSQLBuilderIntf(sql);
    InitStocksSQL(builder.get(), flags);
    builder->GenerateSQL(true, sql);
}

TExtraStocks::TExtraStocks() : stocks_(GetDumpIntf()) {}

void TExtraStocks::Init(IDataBase* db, TfxDBGrid* grid)
{
    db_ = db;
    grid_ = grid;
    colCount_ = ExtraStocksColCount(db);
}

IPtr<IfxStock> TExtraStocks::get_Stock(int index)
{
    if (stocks_->IndexOf(Key(index)) < 0)
        return nullptr;
    return stocks_->get_ByName(Key(index)).ToIntf<IfxStock>();
}

int TExtraStocks::get_Stock_ID(int index)
{
    IPtr<IfxStock> stock = get_Stock(index);
    return stock ? stock->get_ID() : -1;
}

void TExtraStocks::set_Stock_ID(int index, int id)
{
    if (DoSetStock_ID(index, id))
        Changed();
}

bool TExtraStocks::DoSetStock_ID(int index, int id)
{
    if (index < 0 || index >= colCount_)
        return false;
    if (id <= 0)
        id = -1;
    if (id == get_Stock_ID(index))
        return false;
    if (id < 0)
        stocks_->Delete(stocks_->IndexOf(Key(index)));
    else
        stocks_->set_ByName(Key(index), Variant(GetStockIntf(db_.get(), id)));
    return true;
}

QString TExtraStocks::Stock_IDs_GetAsString()
{
    QStringList ids;
    for (int i = 0; i < colCount_; ++i)
        ids << QString::number(get_Stock_ID(i));
    return ids.join(u';');
}

void TExtraStocks::Stock_IDs_SetAsString(const QString& text)
{
    const QStringList words = text.split(u';');
    bool changed = false;
    for (int i = 0; i < colCount_; ++i) {
        int id = -1;
        if (i < words.size()) {
            bool ok = false;
            id = words[i].trimmed().toInt(&ok);
            if (!ok)
                id = -1;
        }
        changed = DoSetStock_ID(i, id) || changed;
    }
    if (changed)
        Changed();
}

bool TExtraStocks::SelectStocks()
{
    IPtr<IfxDataParams> obj;
    GetDataObjIntf(db_.get(), QStringLiteral("STOCK"), obj);
    for (int i = 0; i < colCount_; ++i)
        obj->set_ByName(Key(i + 1), Variant(get_Stock_ID(i)));
    obj->set_ByName(Key(0), Variant(CommonColumn));
    if (!obj->Exec(QStringLiteral("SELECT_STOCKS")))
        return false;
    CommonColumn = obj->IndexOf(Key(0)) >= 0 && obj->get_ByName(Key(0)).ToBool();
    bool changed = false;
    for (int i = 0; i < colCount_; ++i) {
        const Variant v = obj->IndexOf(Key(i + 1)) >= 0 ? obj->get_ByName(Key(i + 1)) : Variant();
        changed = DoSetStock_ID(i, v.IsEmptyOrNull() ? -1 : v.ToInt()) || changed;
    }
    if (changed)
        Changed();
    return true;
}

bool TExtraStocks::GetQNT(int index, int goodID, IPtr<IDump>& result)
{
    if (index == -1) {
        TfxQuantsServ::GetCmnQnts(db_.get(), goodID, -1, 0, 1, result);
        return true;
    }
    IPtr<IfxStock> stock = get_Stock(index);
    if (!stock)
        return false;
    const Variant aqFlags = stock->get_FieldValue(QStringLiteral("AQ_FLAGS"));
    TfxQuantsServ::GetCmnQnts(db_.get(), goodID, -1, stock->get_ID(), aqFlags.IsEmptyOrNull() ? 0 : aqFlags.ToInt(),
                              result);
    return true;
}

void TExtraStocks::CalcQNT(TDataSet* dataSet, IDataBase* db)
{
    if (!grid_ || !dataSet)
        return;
    if (db)
        db_ = db;
    TField* goodField = dataSet->FindField(QStringLiteral("ID"));
    const int goodID = goodField && !goodField->IsNull() ? goodField->AsInteger() : 0;
    for (int i = CommonColumn ? 0 : 1; i <= colCount_; ++i) {
        IPtr<IDump> quants;
        bool fetched = false, found = false;
        for (qsizetype k = 0; k < ArrayStocksQntFields.size(); ++k) {
            const QString name = QStringLiteral("STOCK_%1_%2").arg(ArrayStocksQntFields[k]).arg(i);
            TColumn* column = grid_->ColumnByFieldName(name);
            TField* field = dataSet->FindField(name);
            if (!column || !field)
                continue;
            IPtr<IfxStock> stock = i > 0 ? get_Stock(i - 1) : nullptr;
            if (stock)
                field->SetDisplayLabel(ArrayStocksQntFieldsNames[k] + u' ' +
                                       VarToStr(stock->get_FieldValue(QStringLiteral("NAME"))));
            else if (i == 0)
                field->SetDisplayLabel(ArrayStocksQntFieldsNames[k]);
            if (!column->Visible())
                continue;
            if (!fetched) {
                fetched = true;
                found = GetQNT(i - 1, goodID, quants);
            }
            const QString kind = ArrayStocksQntFields[k];
            field->SetValue(found && quants->IndexOf(kind) >= 0 ? quants->get_ByName(kind) : Variant(Null));
        }
    }
}

void TExtraStocks::Changed()
{
    if (OnChange)
        OnChange(this);
}
