#include "QuantsServ.h"

#include "DBClasses.h"
#include "FxClientQuery.h"
#include "SQLParams.h"
#include "SysClasses.h"
#include "SysNum.h"
#include "SysServ.h"

#include <memory>

namespace {

QString Column(const QString& alias, const QString& name)
{
    return alias.isEmpty() ? name : alias + u'.' + name;
}

IPtr<IfxIDList> AsIDList(const Variant& value)
{
    return value.IsEmptyOrNull() ? IPtr<IfxIDList>() : value.ToIntf<IfxIDList>();
}

bool HasValue(IDump* params, const QString& name)
{
    return params && params->IndexOf(name) >= 0;
}

// A list parameter of the procedure: an ID list joined by ",", else the value as text (empty when absent).
QString ListText(IDump* params, const QString& name)
{
    if (!HasValue(params, name))
        return QString();
    const Variant value = params->get_ByName(name);
    if (value.IsInterface())
        if (IPtr<IfxIDList> list = AsIDList(value))
            return list->GetAsString(u',');
    return value.IsEmptyOrNull() ? QString() : VarToStr(value);
}

// An optional value of the join macro as an SQL literal.
QString SqlLiteral(IDump* params, const QString& name)
{
    if (!HasValue(params, name))
        return QStringLiteral("null");
    const Variant value = params->get_ByName(name);
    if (value.IsEmptyOrNull())
        return QStringLiteral("null");
    if (value.IsInterface())
        if (IPtr<IfxIDList> list = AsIDList(value))
            return u'\'' + list->GetAsString(u',') + u'\'';
    if (value.VarType() == varDate)
        return DateToSQLDate(value.ToDateTime());
    return VarToStr(value);
}

double Rounded(IDump* dump, const QString& name)
{
    const Variant v = dump->get_ByName(name);
    return v.IsEmptyOrNull() ? 0.0 : double(rnd8(v.ToDouble()));
}

// The data set of the breakdown; it owns the query.
class TQuantsDetail : public Implements<TInterfacedObject, IDataSet> {
public:
    explicit TQuantsDetail(TfxClientQuery* query) : query_(query) {}
    void SetDataSet(TDataSet*, bool) override { DIE(QStringLiteral("TQuantsDetail: the data set is fixed")); }
    TDataSet* get_DataSet() override { return query_.get(); }

private:
    std::unique_ptr<TfxClientQuery> query_;
};

}  // namespace

void TfxQuantsServ::GetQnts(IDataBase* db, int goodID, int seriesID, int stockID, int aqFlags, IPtr<IDump>& result,
                            int xQntMode, IDump* params)
{
    Variant dtLo(Null), dtHi(Null);
    QString docs, faces, selves;
    if (xQntMode != 0 && params) {
        if (HasValue(params, QStringLiteral("DTLO")))
            dtLo = params->get_ByName(QStringLiteral("DTLO"));
        if (HasValue(params, QStringLiteral("DTHI")))
            dtHi = params->get_ByName(QStringLiteral("DTHI"));
        if (dtLo.IsEmpty())
            dtLo = Variant(Null);
        if (dtHi.IsEmpty())
            dtHi = Variant(Null);
        docs = ListText(params, QStringLiteral("DocIDENs"));
        faces = ListText(params, QStringLiteral("Face_IDs"));
        selves = ListText(params, QStringLiteral("Self_IDs"));
    }
    RunSQLProc(db, QStringLiteral("QGET_ACCQNT"),
               PutParam(QStringLiteral("aGood_ID"), goodID,
               PutParam(QStringLiteral("aSeries_ID"), seriesID,
               PutParam(QStringLiteral("aStock_ID"), stockID,
               PutParam(QStringLiteral("aAQ_Flags"), aqFlags,
               PutParam(QStringLiteral("aXQnt_Mode"), xQntMode,
               PutParam(QStringLiteral("kit_flags"), 0,
               PutParam(QStringLiteral("aDTLo"), dtLo, ftDate,
               PutParam(QStringLiteral("aDTHi"), dtHi, ftDate,
               PutParam(QStringLiteral("aDocIDENs"), docs, ftString,
               PutParam(QStringLiteral("aFace_IDs"), faces, ftString,
               PutParam(QStringLiteral("aSelf_IDs"), selves, ftString,
               PutAsOut(QStringLiteral("ACCQNT"), ftFloat, PutAsOut(QStringLiteral("CmnAccQnt"), ftFloat,
               PutAsOut(QStringLiteral("StkAccQnt"), ftFloat, PutAsOut(QStringLiteral("CmnAccFlag"), ftInteger,
               PutAsOut(QStringLiteral("XACCQNT"), ftFloat, PutAsOut(QStringLiteral("QRCPA"), ftFloat,
               PutAsOut(QStringLiteral("QRCP"), ftFloat, PutAsOut(QStringLiteral("XQRCP"), ftFloat,
               PutAsOut(QStringLiteral("QNT"), ftFloat, PutAsOut(QStringLiteral("XQNT"), ftFloat,
               PutAsOut(QStringLiteral("QRES"), ftFloat, PutAsOut(QStringLiteral("XQRES"), ftFloat,
               PutAsOut(QStringLiteral("QRESA"), ftFloat)))))))))))))))))))))))),
               result);
}

void TfxQuantsServ::GetCmnQnts(IDataBase* db, int goodID, int seriesID, int stockID, int aqFlags, IPtr<IDump>& result)
{
    IPtr<IDump> all;
    GetQnts(db, goodID, seriesID, stockID, aqFlags, all);
    result = GetDumpIntf();
    for (const char* name : {"ACCQNT", "QNT", "QRCP", "QRES"})
        result->set_ByName(QString::fromLatin1(name), Variant(Rounded(all.get(), QString::fromLatin1(name))));
}

double TfxQuantsServ::GetAccQnt(IDataBase* db, int goodID, int seriesID, int stockID, int aqFlags)
{
    IPtr<IDump> all;
    GetQnts(db, goodID, seriesID, stockID, aqFlags, all);
    return Rounded(all.get(), QStringLiteral("ACCQNT"));
}

double TfxQuantsServ::GetAccQnt(IDataBase* db, int goodID, int seriesID, int stockID, int aqFlags, double& stkAccQnt,
                                Variant& cmnAccQnt, bool& cmnAccFlag)
{
    IPtr<IDump> all;
    GetQnts(db, goodID, seriesID, stockID, aqFlags, all);
    stkAccQnt = Rounded(all.get(), QStringLiteral("StkAccQnt"));
    const Variant cmn = all->get_ByName(QStringLiteral("CmnAccQnt"));
    cmnAccQnt = cmn.IsEmptyOrNull() ? Variant(Null) : Variant(double(rnd8(cmn.ToDouble())));
    const Variant flag = all->get_ByName(QStringLiteral("CmnAccFlag"));
    cmnAccFlag = !flag.IsEmptyOrNull() && flag.ToInt() > 0;
    return Rounded(all.get(), QStringLiteral("ACCQNT"));
}

IPtr<IDataSet> TfxQuantsServ::GetDetailAccQnt(IDataBase* db, int goodID, int seriesID, int stockID, int aqFlags)
{
    TfxClientQuery* query = fxCreateClientQuery(
        nullptr, db,
        QStringLiteral("select reskey_id, cmnaccflag, accqnt, qrcpa, qrcp, qnt, qres, qresa"
                       " from qget_detail_accqnt(:good_id, :series_id, :stock_id, :aq_flags)"),
        PutParam(QStringLiteral("good_id"), goodID, PutParam(QStringLiteral("series_id"), seriesID,
        PutParam(QStringLiteral("stock_id"), stockID, PutParam(QStringLiteral("aq_flags"), aqFlags)))),
        true);
    return make_intf<TQuantsDetail, IDataSet>(query);
}

QString TfxQuantsServ::QntMacro(const QString& alias, int flags)
{
    QString sum = Column(alias, QStringLiteral("QNT"));
    if (flags & 1)
        sum += u'-' + Column(alias, QStringLiteral("QRES"));
    if (flags & 2)
        sum += u'-' + Column(alias, QStringLiteral("QRESA"));
    if (flags & 4)
        sum += u'+' + Column(alias, QStringLiteral("QRCP"));
    if (flags & 8)
        sum += u'+' + Column(alias, QStringLiteral("QRCPA"));
    return QStringLiteral("RND8(%1)").arg(sum);
}

QString TfxQuantsServ::Good_AccQntMacro(const QString& good, const QString& stock, const QString& series,
                                        const QString& aqFlags)
{
    return QStringLiteral("(SELECT AccQnt FROM QGET_ACCQNT(%1, %3, %2, %4, 0, 0,null, %5, null, null, null))")
        .arg(good, stock, series, aqFlags, QStringLiteral("null"));
}

QString TfxQuantsServ::Good_AccQntMacro(const QString& good, const QString& stock, const QString& series, int aqFlags)
{
    return Good_AccQntMacro(good, stock, series, QString::number(aqFlags));
}

QString TfxQuantsServ::Good_AccQntMacro(const QString& good, const QString& stock, TDateTime date)
{
    return QStringLiteral("(SELECT sum(Qnt-Qres) FROM SRV_GOODQNTS(%3, %1) where stock_id = %2)")
        .arg(good, stock, DateToSQLDate(date));
}

QString TfxQuantsServ::GetQntColName(const QString& alias, const QString& column)
{
    return QStringLiteral("zf(") + Column(alias, column) + u')';
}

QString TfxQuantsServ::Stock_AccQnt(const QString& alias)
{
    return GetQntColName(alias, QStringLiteral("ACCQNT"));
}

QString TfxQuantsServ::Stock_XAccQnt(const QString& alias)
{
    return GetQntColName(alias, QStringLiteral("XACCQNT"));
}

QString TfxQuantsServ::Stock_AccQntJoinMacro(const QString& good, const QString& series, const QString& stock,
                                             const QString& aqFlags, const QString& alias, int xQntMode, IDump* params)
{
    IPtr<IDataBase> defaultDb = DBSession()->GetDefaultDataBase();
    const bool kitByItems = defaultDb && DBDef(defaultDb.get(), QStringLiteral("DOC.KIT_SET_RMNS_BY_ITEMS"), Variant(false)).ToBool();
    const QStringList values = {good, series, stock, aqFlags, QString::number(xQntMode),
                                kitByItems ? QStringLiteral("1") : QStringLiteral("0"),
                                SqlLiteral(params, QStringLiteral("DTLO")), SqlLiteral(params, QStringLiteral("DTHI")),
                                SqlLiteral(params, QStringLiteral("DocIDENs")),
                                SqlLiteral(params, QStringLiteral("Face_IDs")),
                                SqlLiteral(params, QStringLiteral("Self_IDs"))};
    return QStringLiteral("left join qget_accqnt(%1) %2 on (1=1)").arg(values.join(QStringLiteral(", ")), alias);
}
