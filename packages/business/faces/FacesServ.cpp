#include "FacesServ.h"

#include "DBClasses.h"
#include "DataObjs.h"
#include "DateTime.h"
#include "Messages.h"
#include "SQLParams.h"
#include "SysClasses.h"
#include "SysNum.h"
#include "SysServ.h"
#include "ViewIntf.h"

#include <QApplication>
#include <QDate>
#include <QWidget>

namespace {

constexpr int NoRoundCurrency = 15;

IPtr<IDataBase> NamedDB(const QString& dbName)
{
    return DBSession()->GetDataBase(dbName);
}

Variant DateParam(const QDate& date)
{
    return date.isValid() ? Variant(TDateTime::FromQDate(date)) : Variant(Null);
}

}  // namespace

int FaceIden(IDataBase* db, const QString& name)
{
    IPtr<IQuery> query = CreateQuery(db, QStringLiteral("select ID, NAME from FACES where upper(NAME) = upper(cast(:NAME as varchar(250)))"),
                                     PutParam(QStringLiteral("NAME"), name));
    int last = 0;
    for (; !query->Eof(); query->Next()) {
        last = query->get_FieldValue(0).ToInt();
        if (VarToStr(query->get_FieldValue(1)) == name)
            return last;
    }
    return last;
}

int FaceIden(const QString& dbName, const QString& name)
{
    return FaceIden(NamedDB(dbName).get(), name);
}

QString FaceName(IDataBase* db, int faceID)
{
    if (faceID <= 0)
        return QString();
    return VarToStr(GetRecByIden(db, QStringLiteral("FACES"), QStringLiteral("NAME"), faceID)
                        ->get_ByName(QStringLiteral("NAME")));
}

QString FaceName(const QString& dbName, int faceID)
{
    return faceID <= 0 ? QString() : FaceName(NamedDB(dbName).get(), faceID);
}

bool FaceIsGroupAttach(IDataBase* db, int faceID, int groupID)
{
    if (groupID < 0)
        return true;
    return !RunSQL(db, QStringLiteral("select 1 from FacesGroupsAttach where FACE_ID = :F and GROUP_ID = :G"),
                   PutParam(QStringLiteral("F"), faceID, PutParam(QStringLiteral("G"), groupID)))
                .IsEmpty();
}

void Faces_Navigate(IfxViewHost* host, IDataBase* db, int faceID)
{
    (void)db;
    IPtr<IDump> params = GetDumpIntf();
    params->set_ByName(QStringLiteral("verb"), Variant(QStringLiteral("faceview")));
    IPtr<IDump> args = GetDumpIntf();
    args->set_ByName(QStringLiteral("ID"), Variant(faceID));
    params->set_ByName(QStringLiteral("params"), Variant(args));
    host->Navigate(QStringLiteral("faceview"), params.get());
}

double Face_DocBalance(IDataBase* db, int faceID, int currencyID, int roundCurrency, double& debt, int balFlags,
                       const Variant& contractID)
{
    if (faceID <= 0)
        return 0;
    IPtr<IDump> out;
    RunSQLProc(db, QStringLiteral("FACE$BALANCETOTALSEX"),
               PutParam(QStringLiteral("FACE_ID"), faceID,
               PutParam(QStringLiteral("FACE_GROUP_ID"), -1,
               PutParam(QStringLiteral("TODT"), DateParam(QDate(5000, 1, 1)), ftDate,
               PutParam(QStringLiteral("DebtDT"), DateParam(QDate::currentDate()), ftDate,
               PutParam(QStringLiteral("CURRENCY_ID"), currencyID,
               PutParam(QStringLiteral("Currency_N"), Currency_N,
               PutParam(QStringLiteral("CurrencyRnd"), roundCurrency == NoRoundCurrency ? Variant(Null) : Variant(roundCurrency), ftInteger,
               PutParam(QStringLiteral("ForCONTR_ID"), contractID.IsEmpty() ? Variant(Null) : contractID, ftInteger,
               PutParam(QStringLiteral("ForSelf_ID"), Variant(Null), ftInteger,
               PutParam(QStringLiteral("BalFlags"), balFlags,
               PutParam(QStringLiteral("AccMask"), -1,
               PutParam(QStringLiteral("DoSuspend"), 0,
               PutAsOut(QStringLiteral("SUM_PLUS"), ftFloat, PutAsOut(QStringLiteral("SUMNP_PLUS"), ftFloat,
               PutAsOut(QStringLiteral("SUM_MINUS"), ftFloat, PutAsOut(QStringLiteral("SUMNP_MINUS"), ftFloat,
               PutAsOut(QStringLiteral("SUM_PAY_DEBT"), ftFloat, PutAsOut(QStringLiteral("SUM_PAY_RMN"), ftFloat)))))))))))))))))),
               out);
    auto num = [&](const char* name) {
        const Variant v = out->get_ByName(QString::fromLatin1(name));
        return v.IsEmptyOrNull() ? 0.0 : v.ToDouble();
    };
    debt = num("SUM_PAY_DEBT");
    return num("SUM_PLUS") - num("SUM_MINUS");
}

double Face_StockStore(IDataBase* db, int stockID, int currencyID)
{
    if (stockID <= 0)
        return 0;
    IPtr<IDump> out;
    RunSQLProc(db, QStringLiteral("SRV_STOCK_RMN_SUMS"),
               PutParam(QStringLiteral("STOCK_ID"), stockID,
               PutParam(QStringLiteral("DT"), Variant(Null), ftDate,
               PutParam(QStringLiteral("PriceType"), 2,
               PutParam(QStringLiteral("CURRENCY_ID"), currencyID,
               PutAsOut(QStringLiteral("Quant"), ftFloat, PutAsOut(QStringLiteral("SUM0"), ftFloat,
               PutAsOut(QStringLiteral("SUMM"), ftFloat, PutAsOut(QStringLiteral("SUMWNSP"), ftFloat,
               PutAsOut(QStringLiteral("SUMOVER"), ftFloat))))))))),
               out);
    const Variant v = out->get_ByName(QStringLiteral("SUMM"));
    return v.IsEmptyOrNull() ? 0.0 : v.ToDouble();
}

double Face_PeriodVolume(IDataBase* db, int faceID, int currencyID, int kind, int months)
{
    static const int flagsByKind[] = {2, 1, 17, 33, 49};
    const int sumKf = kind == 0 ? 1 : -1;
    const int ctrlFlags = kind >= 0 && kind <= 4 ? flagsByKind[kind] : 1;
    QDate low, high;
    if (months > 0) {
        high = QDate::currentDate();
        low = high.addMonths(-months);
    }
    IPtr<IDump> out;
    RunSQLProc(db, QStringLiteral("FACE$PeriodVolume"),
               PutParam(QStringLiteral("FACE_ID"), faceID,
               PutParam(QStringLiteral("DTLO"), DateParam(low), ftDate,
               PutParam(QStringLiteral("DTHI"), DateParam(high), ftDate,
               PutParam(QStringLiteral("CURRENCY_ID"), currencyID,
               PutParam(QStringLiteral("SUM_KF"), sumKf,
               PutParam(QStringLiteral("CtrlFlags"), ctrlFlags,
               PutParam(QStringLiteral("DoSuspend"), 0,
               PutAsOut(QStringLiteral("ContactCnt"), ftInteger, PutAsOut(QStringLiteral("SUM0"), ftFloat,
               PutAsOut(QStringLiteral("SUMM"), ftFloat, PutAsOut(QStringLiteral("SUMNSP"), ftFloat,
               PutAsOut(QStringLiteral("SUMOVER"), ftFloat)))))))))))),
               out);
    const Variant v = out->get_ByName(QStringLiteral("SUMM"));
    return v.IsEmptyOrNull() ? 0.0 : v.ToDouble();
}

bool Find_TableDiscount(IDataBase* db, int typeID, int currencyID, double sum, Variant& discount, Variant& priceListID)
{
    IPtr<IDump> out;
    RunSQLProc(db, QStringLiteral("SRV_FindTableDscnt"),
               PutParam(QStringLiteral("TYPE_ID"), typeID,
               PutParam(QStringLiteral("CURRENCY_ID"), currencyID,
               PutParam(QStringLiteral("SUMM"), sum,
               PutParam(QStringLiteral("DoSuspend"), 0,
               PutAsOut(QStringLiteral("DISCOUNT"), ftFloat, PutAsOut(QStringLiteral("PRICELIST_ID"), ftInteger)))))),
               out);
    discount = out->get_ByName(QStringLiteral("DISCOUNT"));
    priceListID = out->get_ByName(QStringLiteral("PRICELIST_ID"));
    if (discount.IsEmpty())
        discount = Variant(Null);
    if (priceListID.IsEmpty())
        priceListID = Variant(Null);
    return !priceListID.IsNull() || !discount.IsNull();
}

void Face_ShowContactHistory(IDataBase* db, int faceID)
{
    QWidget* active = QApplication::activeWindow();
    const QByteArray activeClass = active ? QByteArray(active->metaObject()->className()) : QByteArray();
    for (QWidget* form : QApplication::topLevelWidgets()) {
        if (qstrcmp(form->metaObject()->className(), "TfmFaceHist") != 0)
            continue;
        QWidget* owner = form->parentWidget();
        const QByteArray ownerClass = owner ? QByteArray(owner->metaObject()->className()) : QByteArray();
        if (ownerClass != activeClass)
            continue;
        SendMessage(form, WM_FACE_CONTACTHIST, 0, faceID);
        form->show();
        return;
    }
    IPtr<IDump> params = GetDumpIntf();
    params->set_ByName(QStringLiteral("ID"), Variant(faceID));
    ExecDataHandler(db, QStringLiteral("FACE"), QStringLiteral("CONTACTHIST"), params.get());
}

int Face_GetBalFlagsByCheck(bool byDocs, bool second, bool third, bool fourth, bool fifth)
{
    int flags = 0;
    if (byDocs) {
        flags |= 1;
        if (!second)
            flags |= 2;
        if (third)
            flags |= 4;
        if (fourth)
            flags |= 8;
    }
    if (fifth)
        flags |= 64;
    return flags;
}

void Face_DeleteExtStockQnt(IDataBase* db, int stockID)
{
    RunSQL(db, QStringLiteral("delete from EXTQUANTS where STOCK_ID = :S"), PutParam(QStringLiteral("S"), stockID));
}

void Face_UpdateExtStockQnt(IDataBase* db, int stockID, int goodID, int seriesID, double quantity,
                            const Variant& currencyID, const Variant& price, bool withPrice)
{
    RunSQLProc(db, QStringLiteral("EXTQUANTS_UPDATE"),
               PutParam(QStringLiteral("STOCK_ID"), stockID,
               PutParam(QStringLiteral("GOOD_ID"), goodID,
               PutParam(QStringLiteral("SERIES_ID"), seriesID,
               PutParam(QStringLiteral("QNT"), quantity,
               PutParam(QStringLiteral("CURRENCY_ID"), currencyID.IsEmpty() ? Variant(Null) : currencyID, ftInteger,
               PutParam(QStringLiteral("PRICE"), price.IsEmpty() ? Variant(Null) : price, ftFloat,
               PutParam(QStringLiteral("do_price"), withPrice ? 1 : 0))))))));
}

bool Face_SelectExtStockQnt(IDataBase* db, int stockID, int goodID, int seriesID, IPtr<IDump>& values)
{
    return RunSelectSQL(db, QStringLiteral("select QNT, CURRENCY_ID, PRICE_I from EXTQUANTS"
                                           " where STOCK_ID = :S and GOOD_ID = :G and SERIES_ID = :SR"),
                        PutParam(QStringLiteral("S"), stockID, PutParam(QStringLiteral("G"), goodID,
                        PutParam(QStringLiteral("SR"), seriesID))),
                        values);
}
