#include "GdsMacros.h"

#include "Classes.h"
#include "StocksIntf.h"  // the quantity kinds and their captions

#include <functional>

namespace {

const QString PropsPlaceholder = QStringLiteral("{GOOD_PROP_FIELDS}");
const QString PricesPlaceholder = QStringLiteral("{EXTRAPRICES_FIELDS}");
const QString StocksPlaceholder = QStringLiteral("{EXTRASTOCKS_FIELDS}");
constexpr int MaxExtraPrices = 10;

int IntDef(IDataBase* db, const QString& key, int defaultValue)
{
    return DBDef(db, key, Variant(defaultValue)).ToInt();
}

// Replaces every occurrence of the placeholder; the lines are built only when it is there.
QString Put(const QString& sql, const QString& placeholder, const std::function<QString()>& build)
{
    if (!sql.toUpper().contains(placeholder))
        return sql;
    QString result = sql;
    result.replace(placeholder, build(), Qt::CaseInsensitive);
    return result;
}

void PutStrings(TStrings* strings, const std::function<QString(const QString&)>& put)
{
    if (strings)
        strings->SetText(put(strings->Text()));
}

}  // namespace

QString GoodPropsMacros(IDataBase* db, bool noID, bool withTags, const QString& alias)
{
    const int count = IntDef(db, QString::fromLatin1(GoodPropColCountKey), 5);
    QStringList lines;
    for (int i = 1; i <= count; ++i) {
        const QString n = QString::number(i);
        if (!noID)
            lines << alias + QStringLiteral(".PROP") + n + QStringLiteral("_ID[@INTEGER]");
        lines << QStringLiteral(".PROP") + n + QStringLiteral("[@STRING Z=40 L='П") + n +
                     QStringLiteral("' W=10  V- C+]");
        if (withTags)
            lines << QStringLiteral("cast(null as double precision) as PROPTAG") + n +
                         QStringLiteral("[@FLOAT C+ V- S+ L='Числ.-экв. П") + n + QStringLiteral("']");
    }
    return lines.join(u'\r');
}

QString PutGoodPropsMacros(IDataBase* db, const QString& sql, bool noID, bool withTags, const QString& alias)
{
    return Put(sql, PropsPlaceholder, [&] { return GoodPropsMacros(db, noID, withTags, alias); });
}

void PutGoodPropsMacros(IDataBase* db, TStrings* sql, bool noID, bool withTags, const QString& alias)
{
    PutStrings(sql, [&](const QString& text) { return PutGoodPropsMacros(db, text, noID, withTags, alias); });
}

int ExtraPrcColCount(IDataBase* db)
{
    return qMin(IntDef(db, QStringLiteral("GDREF$EXTRAPRCCOL_CNT"), 0), MaxExtraPrices);
}

QString ExtraPricesMacros(IDataBase* db)
{
    const int count = ExtraPrcColCount(db);
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << QStringLiteral("  .PRICE%1 [@PRICE L=\"Цена%1\" W=16 V+ C+]").arg(i);
    return lines.join(u'\r');
}

QString PutExtraPricesMacros(IDataBase* db, const QString& sql)
{
    return Put(sql, PricesPlaceholder, [&] { return ExtraPricesMacros(db); });
}

void PutExtraPricesMacros(IDataBase* db, TStrings* sql)
{
    PutStrings(sql, [&](const QString& text) { return PutExtraPricesMacros(db, text); });
}

int ExtraStocksColCount(IDataBase* db)
{
    return IntDef(db, QStringLiteral("GDREF$EXTRASTOCKCOL_CNT"), -1);
}

QString ExtraStocksMacros(IDataBase* db)
{
    const int count = ExtraStocksColCount(db);
    QStringList lines;
    for (int n = 0; n <= count; ++n)
        for (qsizetype k = 0; k < ArrayStocksQntFields.size(); ++k)
            lines << QStringLiteral("  .STOCK_%2_%1 [@q0 L=\"%3 Склад%1\" W=16 V- C+]")
                         .arg(QString::number(n), ArrayStocksQntFields[k], ArrayStocksQntFieldsNames[k]);
    return lines.join(u'\r');
}

QString PutExtraStocksMacros(IDataBase* db, const QString& sql)
{
    return Put(sql, StocksPlaceholder, [&] { return ExtraStocksMacros(db); });
}

void PutExtraStocksMacros(IDataBase* db, TStrings* sql)
{
    PutStrings(sql, [&](const QString& text) { return PutExtraStocksMacros(db, text); });
}
