#include "GdsScan.h"

#include "DataObjs.h"
#include "DateTime.h"
#include "SQLParams.h"
#include "SysClasses.h"
#include "SysServ.h"
#include "SysStr.h"

#include <QDate>

namespace {

const QString SBadSearchMode = QStringLiteral("Некорректный режим поиска товара");
constexpr int StatCodeLength = 40;

// An entry of the bag; Unassigned when it has none.
Variant Entry(IDump* params, const QString& name)
{
    return params->IndexOf(name) >= 0 ? params->get_ByName(name) : Variant();
}

int IntOf(const Variant& v, int defaultValue = 0)
{
    return v.IsEmptyOrNull() ? defaultValue : v.ToInt();
}

void CopyInto(IDump* from, IDump* to)
{
    const int count = from->get_Count();
    for (int i = 0; i < count; ++i)
        to->set_ByName(from->get_Name(i), from->get_Value(i));
}

bool RunScan(IDataBase* db, IDump* params)
{
    IPtr<IfxDataParams> obj;
    GetDataObjIntf(db, QStringLiteral("GOOD"), obj);
    CopyInto(params, obj.get());
    const bool ok = obj->Exec(QStringLiteral("SCAN"));
    CopyInto(obj.get(), params);
    return ok;
}

bool DefOn(IDataBase* db, const QString& key)
{
    return DBDef(db, key, Variant(false)).ToBool();
}

}  // namespace

bool GoodScan(IDataBase* db, IDump* params)
{
    return RunScan(db, params) && IntOf(Entry(params, QStringLiteral("ID"))) > 0;
}

bool GoodScan(IDataBase* db, IDump* params, int& goodID, int& seriesID)
{
    const bool ok = GoodScan(db, params);
    goodID = IntOf(Entry(params, QStringLiteral("ID")));
    seriesID = IntOf(Entry(params, QStringLiteral("SERIES_ID")));
    return ok;
}

bool GoodScanCheck(IDataBase* db, IDump* params)
{
    params->set_ByName(QStringLiteral("FLAGS"), Variant(IntOf(Entry(params, QStringLiteral("FLAGS"))) | GoodScanFlagCheck));
    if (RunScan(db, params))
        return true;
    return IntOf(Entry(params, QStringLiteral("ID"))) == 0;
}

QString ScanFieldName(int mode)
{
    switch (mode) {
    case 1:
        return QStringLiteral("NAME");
    case 2:
        return QStringLiteral("CODE");
    case 3:
        return QStringLiteral("BARCODE");
    default:
        BUG(SBadSearchMode);
    }
}

int GOOD_DefSrchMode(IDataBase* db, const QString& column)
{
    static const QStringList columns = {QStringLiteral("NAME"), QStringLiteral("DESCRIPTION2"), QStringLiteral("CODE"),
                                        QStringLiteral("BARCODE"), QStringLiteral("barcode.name"),
                                        QStringLiteral("INFO"), QStringLiteral("PRODUCER")};
    if (!columns.contains(column, Qt::CaseInsensitive))
        BUG(SBadSearchMode);
    const QString prefix = QStringLiteral("GOOD.") + column;
    int flags = IntOf(DBDef(db, prefix + QStringLiteral(".SEARCHMODE"), Variant(0))) & 3;
    if (!DefOn(db, prefix + QStringLiteral(".CASESENSITIVE")))
        flags |= 4;
    if (column.compare(QLatin1String("NAME"), Qt::CaseInsensitive) == 0 && DefOn(db, prefix + QStringLiteral(".UNIFIEDSEARCH")))
        flags |= 4 | 8;
    return flags;
}

void Good_StatParams(IDataBase* db, IDump* params, int& statType, QString& statText)
{
    statType = -1;
    statText.clear();
    const int flags = IntOf(Entry(params, QStringLiteral("FLAGS")));
    if (!(flags & GoodScanFlagStat) || (flags & GoodScanFlagCheck))
        return;
    const int minLength = IntOf(DBDef(db, QStringLiteral("GDSTAT.MIN_LENGTH"), Variant(-1)), -1);
    const bool maskEnabled = DefOn(db, QStringLiteral("GDSTAT.ENABLE_MASK"));
    struct Column { const char* name; int type; };
    for (const Column& c : {Column{"BARCODE", 3}, Column{"CODE", 2}, Column{"NAME", 1}}) {
        const QString name = QString::fromLatin1(c.name);
        if (!DefOn(db, QStringLiteral("GDSTAT.") + name) || params->IndexOf(name) < 0)
            continue;
        const Variant value = params->get_ByName(name);
        if (value.IsEmptyOrNull())
            continue;
        const QString text = VarToStr(value);
        if (minLength > 0 && text.size() < minLength)
            continue;
        if (!maskEnabled && (text.contains(u'#') || text.contains(u'*')))
            continue;
        statType = c.type;
        statText = text;
        break;
    }
    if (statType < 0)
        return;
    struct Filter { const char* column; const char* key; };
    for (const Filter& f : {Filter{"BARCODE", "GDSTAT.FILTER_ON_BARCODE"}, Filter{"CODE", "GDSTAT.FILTER_ON_CODE_"},
                            Filter{"NAME", "GDSTAT.FILTER_ON_NAME_"}}) {
        const QString value = VarToStr(Entry(params, QString::fromLatin1(f.column)));
        const QString mask = VarToStr(DBDef(db, QString::fromLatin1(f.key), Variant(QString())));
        if (value.isEmpty() || mask.isEmpty() || StrCompMask(value, mask, u'*', u'#'))
            continue;
        statType = -1;
        statText.clear();
        return;
    }
}

void Good_StatParams(IDataBase* db, const QString& name, const QString& code, const QString& barcode, int& statType,
                     QString& statText)
{
    IPtr<IDump> params = GetDumpIntf();
    params->set_ByName(QStringLiteral("FLAGS"), Variant(GoodScanFlagStat));
    if (!name.isEmpty())
        params->set_ByName(QStringLiteral("NAME"), Variant(name));
    if (!code.isEmpty())
        params->set_ByName(QStringLiteral("CODE"), Variant(code));
    if (!barcode.isEmpty())
        params->set_ByName(QStringLiteral("BARCODE"), Variant(barcode));
    Good_StatParams(db, params.get(), statType, statText);
}

void Good_StatLog(IDataBase* db, const QString& text, int goodID, bool inStock, int statType)
{
    RunSQL(db, QStringLiteral("insert into GOODSSTAT (DT, TYPE_ID, CODE, GOOD_ID, STOCKFLAG) values (:DT, :T, :C, :G, :S)"),
           PutParam(QStringLiteral("DT"), Variant(TDateTime::FromQDate(QDate::currentDate())), ftDate,
           PutParam(QStringLiteral("T"), statType,
           PutParam(QStringLiteral("C"), text.left(StatCodeLength),
           PutParam(QStringLiteral("G"), goodID < 0 ? 0 : goodID,
           PutParam(QStringLiteral("S"), inStock ? 1 : 0))))));
}
