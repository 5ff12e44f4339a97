#include "DocEvnts.h"

#include "AppServ.h"
#include "ComponentModel.h"
#include "CrcServ.h"
#include "DBClasses.h"
#include "DataSetHelpers.h"
#include "Exceptions.h"
#include "FieldAnnotations.h"
#include "FieldExtraProps.h"
#include "Format.h"
#include "GdsServ.h"
#include "SysDump.h"
#include "SysServ.h"
#include "UiTypes.h"

#include <QPointer>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

// ---------------------------------------------------------------------------------------------------------------
// The sum family

Extended DocCalcSumRec(Extended sum, Extended rate, int digits, TDocSumRec& rec)
{
    const Extended tax = sum * std::fabs(rate) / 100;
    rec.SumNDS = RoundF(tax, digits);
    // For a positive rate the rounding difference of the tax moves into the net sum, so that net plus tax is the
    // gross sum rounded as a whole.
    const Extended gross = rate >= 0 ? sum + tax : sum + rec.SumNDS;
    rec.SumNSP = 0;
    rec.Sum0 = RoundF(gross - rec.SumNDS - rec.SumNSP, digits);
    rec.SumWNDS = rec.Sum0 + rec.SumNDS;
    rec.SumWNSP = rec.SumWNDS + rec.SumNSP;
    rec.Sum = rate > 0 ? rec.Sum0 + rec.SumNDS : rec.Sum0;
    return rec.Sum;
}

Extended DocCalcS0(Extended sum, Extended rate)
{
    return rate > 0 ? TaxApply(sum, -rate, 15) : sum;
}

Extended DocCalcS0(TDocSumFlags flag, Extended sum, Extended rate)
{
    switch (flag) {
    case DSI: return DocCalcS0(sum, rate);
    case DS0: return sum;
    case DSWNDS:
    case DSWNSP: return TaxApply(sum, -std::fabs(rate), 15);
    }
    DIE(QStringLiteral("error"));
}

bool DocCalcPrcRnd(Extended& price, Extended quant, Extended rate, int digits)
{
    if (quant <= 0)
        return false;
    TDocSumRec r;
    DocCalcSumRec(price * quant, rate, digits, r);
    const Extended shown = RoundF(r.Sum / quant, digits);
    price = DocCalcS0(shown * quant, rate) / quant;
    return true;
}

Extended DocCalcSumInput(Extended sum0, Extended tax, int docFlags)
{
    return (docFlags & 1) ? sum0 + tax : sum0;
}

Extended DocCalcEditSumInput(Extended sum, Extended rate)
{
    return rate > 0 ? sum + sum * std::fabs(rate) / 100 : sum;
}

bool DocSumFieldToFlags(const QString& name, TDocSumInfo& info, bool raiseError)
{
    const QString upper = name.toUpper();
    QString rest;
    bool known = true;
    if (upper.startsWith(QLatin1String("PRICE"))) {
        info.IsPrice = true;
        rest = upper.mid(5);
    } else if (upper.startsWith(QLatin1String("SUM"))) {
        info.IsPrice = false;
        rest = upper.mid(3);
    } else {
        known = false;
    }
    if (known) {
        static const TDocSumFlags flags[] = {DSI, DS0, DSWNDS, DSWNSP};
        static const char* const rests[] = {"", "0", "WNDS", "WNSP"};
        known = false;
        for (int i = 0; i < 4 && !known; ++i)
            if (rest == QLatin1String(rests[i])) {
                info.Flag = flags[i];
                known = true;
            }
    }
    if (!known && raiseError)
        DIE(SDocSumNameUnknown, {name});
    return known;
}

namespace {
// Steps 4 to 6 of a line's sums: the shown sum in the national currency, back to the net, and its family.
void nationalSums(Extended ratio, int rndN, bool rounding, Extended price, Extended quant, Extended rate,
                  TDocItem_SumData& data)
{
    const Extended shown = rounding ? RoundF(data.Sum_I.Sum / quant * ratio, rndN) * quant
                                    : RoundF(data.Sum_I.Sum * ratio, rndN);
    const Extended net = DocCalcS0(shown, rate);
    DocCalcSumRec(net, rate, rndN, data.Sum_N);
    data.Price_N = quant > 0 ? net / quant : price * ratio;
}
}  // namespace

bool Doc_CalcSumDataEx(int crcID, Extended ratio, int rndI, int rndN, bool roundPrice, Extended price, Extended quant,
                       Extended rate, TDocItem_SumData& data)
{
    const bool rounding = roundPrice && quant > 0;
    if (rounding)
        DocCalcPrcRnd(price, quant, rate, rndI);
    data.Price = price;
    DocCalcSumRec(price * quant, rate, rndI, data.Sum_I);
    if (crcID == Currency_N) {
        data.Price_N = data.Price;
        data.Sum_N = data.Sum_I;
        return true;
    }
    nationalSums(ratio, rndN, rounding, price, quant, rate, data);
    return true;
}

namespace {
void putSums(IDump* line, const QString& suffix, const TDocSumRec& rec)
{
    line->set_ByName(QStringLiteral("SUM0") + suffix, Variant(double(rec.Sum0)));
    line->set_ByName(QStringLiteral("SUMNDS") + suffix, Variant(double(rec.SumNDS)));
    line->set_ByName(QStringLiteral("SUMWNDS") + suffix, Variant(double(rec.SumWNDS)));
    line->set_ByName(QStringLiteral("SUMNSP") + suffix, Variant(double(rec.SumNSP)));
    line->set_ByName(QStringLiteral("SUMWNSP") + suffix, Variant(double(rec.SumWNSP)));
    line->set_ByName(QStringLiteral("SUM") + suffix, Variant(double(rec.Sum)));
}

Extended dumpFloat(IDump* line, const char* name)
{
    return VarAsFloat(Dump_DefValue(line, QString::fromLatin1(name), Variant(0), true));
}
}  // namespace

void DocItem_CalcSumData(int docFlags, IDump* line)
{
    const Extended quant = dumpFloat(line, "QUANT");
    Extended price = dumpFloat(line, "P0_I");
    const Extended rate = dumpFloat(line, "NDS");
    const int rndI = int(dumpFloat(line, "CRCRND_I"));
    const bool rounding = quant > 0 && (docFlags & 8);
    if (rounding)
        DocCalcPrcRnd(price, quant, rate, rndI);
    line->set_ByName(QStringLiteral("P0_I"), Variant(double(price)));
    TDocItem_SumData data;
    data.Price = price;
    DocCalcSumRec(price * quant, rate, rndI, data.Sum_I);
    putSums(line, QStringLiteral("_I"), data.Sum_I);
    if (int(dumpFloat(line, "CURRENCY_ID")) == Currency_N) {
        line->set_ByName(QStringLiteral("P0_N"), Variant(double(price)));
        putSums(line, QStringLiteral("_N"), data.Sum_I);
        return;
    }
    nationalSums(dumpFloat(line, "CRCRATIO_N"), int(dumpFloat(line, "CRCRND_N")), rounding, price, quant, rate, data);
    putSums(line, QStringLiteral("_N"), data.Sum_N);
    line->set_ByName(QStringLiteral("P0_N"), Variant(double(data.Price_N)));
}

namespace {
void checkRate(Extended rate, const QString& belowZero, const QString& above100)
{
    if (rate < 0)
        ErrDlg(belowZero, mtError, true);
    if (rate >= 100 && !ReqDlg(above100, true))
        throw EAbort();
}
}  // namespace

void NDS_CheckValue(Extended rate)
{
    checkRate(rate, SNDSBelowZero, SNDSAbove100);
}

void NSP_CheckValue(Extended rate)
{
    checkRate(rate, SNSPBelowZero, SNSPAbove100);
}

// ---------------------------------------------------------------------------------------------------------------
// Calculated fields

TDocPackInfoStrProc FDocPackInfoStr = [](TDataSet* data) { return GdPack_InfoStr(data, QString()); };
TDocGoodBarCodeProc FDocGoodBarCode = [](int goodID, int seriesID) {
    // Lines are calculated for display too, where a missing session database means no barcode rather than an error.
    const IPtr<IDataBase> db = DBSession()->GetDefaultDataBase();
    return db ? Good_BarCode(db.get(), goodID, seriesID) : QString();
};

namespace {

// The names the routine knows; each is looked up as X, X_I and X_N.
enum TDocFld {
    fCURRENCY_ID, fCRCCODE, fPAYLINK, fCRCCODE_LINK,
    fSUM0, fSUMNDS, fSUMNSP, fSUMWNDS, fSUMWNSP, fSUMOVER, fSUM, fNDS, fNSP,
    fPRICE, fPRICE0, fQUANT, fP0, fPRICEWNDS, fPRICEWNSP, fPRICEOVER,
    fDISCOUNT, fSUMDIS0, fPRICEDIS0, fSUMNP, fSUMAFS,
    fSUMJOIN, fSUMRMN, fSUMWNDS_LINK, fEST_SUMJOIN, fACNTSUMJOIN, fACNTSUMRMN,
    fSUMREL, fSUMRELIN, fSUMRELOUT,
    fBARCODE, fSERIES_ID, fGOOD_ID, fCHK_BAL, fREL_FLAGS, fCHK_POA, fPAYTYPENAME, fPAYTYPE_ID,
    fPACKDESC, fPAKQNT, fPACKQUANT, fSUBPAKQNT, fSUBPACKQUANT, fACCPAKQNT, fACCQNT, fACCSUBPAKQNT,
    fVOLUME, fUC_VOLUME, fWEIGHT, fUC_WEIGHT,
    fCount
};

const char* const FldNames[fCount] = {
    "CURRENCY_ID", "CRCCODE", "PAYLINK", "CRCCODE_LINK",
    "SUM0", "SUMNDS", "SUMNSP", "SUMWNDS", "SUMWNSP", "SUMOVER", "SUM", "NDS", "NSP",
    "PRICE", "PRICE0", "QUANT", "P0", "PRICEWNDS", "PRICEWNSP", "PRICEOVER",
    "DISCOUNT", "SUMDIS0", "PRICEDIS0", "SUMNP", "SUMAFS",
    "SUMJOIN", "SUMRMN", "sumwnds_link", "EST_SUMJOIN", "AcntSumJoin", "AcntSumRmn",
    "SUMREL", "SUMRELIN", "SUMRELOUT",
    "BARCODE", "SERIES_ID", "GOOD_ID", "CHK_BAL", "REL_FLAGS", "CHK_POA", "PayTypeName", "PayType_ID",
    "PACKDESC", "PAKQNT", "PACKQUANT", "SUBPAKQNT", "SUBPACKQUANT", "ACCPAKQNT", "ACCQNT", "ACCSUBPAKQNT",
    "VOLUME", "uc_volume", "WEIGHT", "uc_weight",
};

enum TCalcKind { ckSumByN, ckSumByIN, ckRuleSumByI, ckEst, ckEstColor, ckReqColor };

struct TFldSet {
    TField* F = nullptr;  // X
    TField* I = nullptr;  // X_I
    TField* N = nullptr;  // X_N
};

struct TCalcItem {
    TField* F;
    TCalcKind Kind;
    TfxFieldExtraProps* Props;
    TField* I;
    TField* N;
};

// The fields of one data set by the names above, with the calculated fields that name a calculation kind. The
// routine runs for every record a grid shows, so the lookups are made once per data set and kept while its field
// list stays the same.
class TDocFields {
public:
    // Shared, so that a caller keeps its lookups while a nested call looks up another data set.
    static std::shared_ptr<const TDocFields> Of(TDataSet* ds)
    {
        static std::shared_ptr<const TDocFields> last;
        if (!last || !last->Valid(ds))
            last = std::make_shared<const TDocFields>(ds);
        return last;
    }

    explicit TDocFields(TDataSet* ds) : ds_(ds)
    {
        const TFields& fields = ds->Fields();
        for (int i = 0; i < fields.Count(); ++i) {
            TField* f = fields[i];
            list_.push_back(f);
            guards_.emplace_back(f);
        }
        for (int i = 0; i < fCount; ++i) {
            const QString name = QString::fromLatin1(FldNames[i]);
            FieldByName(ds, name, set_[size_t(i)].F);
            FieldByName(ds, name + QStringLiteral("_I"), set_[size_t(i)].I);
            FieldByName(ds, name + QStringLiteral("_N"), set_[size_t(i)].N);
        }
        static const std::pair<const char*, TCalcKind> kinds[] = {
            {"sum_by_n", ckSumByN}, {"sum_by_in", ckSumByIN}, {"rule_sum_by_i", ckRuleSumByI},
            {"est", ckEst},         {"est_color", ckEstColor}, {"req_color", ckReqColor}};
        for (TField* f : list_) {
            TfxFieldExtraProps* props = nullptr;
            if (!f->Calculated() || !GetExtraProps(f, props) || props->CalcExpr.isEmpty())
                continue;
            for (const auto& [text, kind] : kinds)
                if (props->CalcExpr.compare(QLatin1String(text), Qt::CaseInsensitive) == 0) {
                    TCalcItem item{f, kind, props, nullptr, nullptr};
                    FieldByName(ds, f->FieldName + QStringLiteral("_I"), item.I);
                    FieldByName(ds, f->FieldName + QStringLiteral("_N"), item.N);
                    calcs_.push_back(item);
                }
        }
    }

    const TFldSet& operator[](TDocFld f) const { return set_[size_t(f)]; }
    TField* F(TDocFld f) const { return set_[size_t(f)].F; }
    const std::vector<TCalcItem>& Calcs() const { return calcs_; }

private:
    bool Valid(TDataSet* ds) const
    {
        if (ds_ != ds)
            return false;
        const TFields& fields = ds->Fields();
        if (fields.Count() != int(list_.size()))
            return false;
        for (size_t i = 0; i < list_.size(); ++i)
            if (guards_[i].isNull() || fields[int(i)] != list_[i])
                return false;
        return true;
    }

    QPointer<TDataSet> ds_;
    std::vector<TField*> list_;
    std::vector<QPointer<TField>> guards_;
    std::array<TFldSet, fCount> set_{};
    std::vector<TCalcItem> calcs_;
};

// A value that may be null (Variant Null) and its arithmetic: a null part makes the whole null.
struct TVal {
    bool Null = true;
    Extended V = 0;
    static TVal Of(Extended v) { return TVal{false, v}; }
    static TVal Of(const TField* f)
    {
        if (!f)
            return TVal{};
        const Variant v = f->Value();
        return v.IsEmptyOrNull() ? TVal{} : TVal{false, v.ToDouble()};
    }
    Variant AsVariant() const { return Null ? Variant(::Null) : Variant(double(V)); }
    Extended Or0() const { return Null ? 0 : V; }
};

TVal operator+(TVal a, TVal b)
{
    return a.Null || b.Null ? TVal{} : TVal::Of(a.V + b.V);
}

TVal operator-(TVal a, TVal b)
{
    return a.Null || b.Null ? TVal{} : TVal::Of(a.V - b.V);
}

TVal operator*(TVal a, TVal b)
{
    return a.Null || b.Null ? TVal{} : TVal::Of(a.V * b.V);
}

// Writes into the field; a data field is written only where the data set lets a routine write it.
void put(TField* f, const Variant& v)
{
    if (!f)
        return;
    const TDataSetState state = f->DataSet()->State();
    if (!f->Calculated() && (state == dsCalcFields || state == dsInternalCalc))
        return;
    f->SetValue(v);
}

void put(TField* f, TVal v)
{
    put(f, v.AsVariant());
}

bool linkSumIEnabled()
{
    IPtr<IDataBase> db = DBSession()->GetDefaultDataBase();
    if (!db || !db->GetIntf<IDBDefs>(false))
        return false;
    return DBDef(db.get(), QStringLiteral("DOC.PAY.LINK_SUM_I.ENABLED"));
}

TField* required(const TField* f, const char* name)
{
    if (!f)
        FieldNotFoundError(QString::fromLatin1(name));
    return const_cast<TField*>(f);
}

// One call of the full routine.
class TDocCalc {
public:
    TDocCalc(int crc, TDateTime dt, int docCrc, bool pricesWithVAT, Extended docRatio, TDataSet* ds, bool byRate,
             bool fromP0, bool calcSums)
        : crc_(crc), dt_(dt), docCrc_(docCrc), pricesWithVAT_(pricesWithVAT), docRatio_(docRatio), ds_(ds),
          byRate_(byRate), fromP0_(fromP0), calcSums_(calcSums), fields_(TDocFields::Of(ds)), f_(*fields_)
    {
    }

    void Run()
    {
        CurrencyCode();
        const TVal sum = SumFamily();
        const TVal price = Prices();
        Discount(sum, price);
        ConvertN(fSUMNP);
        ConvertN(fSUMAFS);
        Payments(sum);
        AccountLinks(sum);
        Related();
        if (TField* bc = f_.F(fBARCODE); bc && bc->Calculated() && f_.F(fSERIES_ID) && f_.F(fGOOD_ID) &&
                                         FDocGoodBarCode)
            put(bc, Variant(FDocGoodBarCode(f_.F(fGOOD_ID)->AsInteger(), f_.F(fSERIES_ID)->AsInteger())));
        Checks();
        PayTypeName();
        DocCalcSerFields(ds_);
        CalcKinds();
        if (f_.F(fQUANT)) {
            const Extended q = f_.F(fQUANT)->AsFloat();
            if (f_.F(fVOLUME) && f_.F(fUC_VOLUME))
                put(f_.F(fVOLUME), Variant(double(rnd4(q * f_.F(fUC_VOLUME)->AsFloat()))));
            if (f_.F(fWEIGHT) && f_.F(fUC_WEIGHT))
                put(f_.F(fWEIGHT), Variant(double(rnd4(q * f_.F(fUC_WEIGHT)->AsFloat()))));
        }
    }

private:
    void CurrencyCode()
    {
        TField* code = f_.F(fCRCCODE);
        if (!code)
            return;
        const int crcID = required(f_.F(fCURRENCY_ID), "CURRENCY_ID")->AsInteger();
        if (crcID <= 0)
            return;
        const QString text = CrcTxtCode(crcID);
        put(code, Variant(text));
        if (f_.F(fPAYLINK) && f_.F(fCRCCODE_LINK))
            put(f_.F(fCRCCODE_LINK),
                Variant(f_.F(fPAYLINK)->AsInteger() != 0 ? text : CrcTxtCode(Currency_N)));
    }

    // The value of X in the display currency: from X_I when the display currency is the document's own (and not the
    // national one), else from X_N at the display currency's rate; the default when that source is missing.
    template <class Def>
    TVal Calc(TDocFld x, Def def)
    {
        if (!calcSums_)
            return TVal{};
        const TFldSet& s = f_[x];
        const bool own = crc_ == docCrc_ && crc_ != Currency_N;
        const TField* source = own ? s.I : s.N;
        TVal v;
        if (!source) {
            v = def();
        } else {
            v = TVal::Of(source);
            if (!v.Null && !own)
                v.V = FromNational(v.V);
        }
        put(s.F, v);
        return v;
    }
    TVal Calc(TDocFld x) { return Calc(x, [] { return TVal{}; }); }

    Extended FromNational(Extended v)
    {
        if (crc_ == Currency_N || v == 0)
            return v;
        return CrcRound(crc_, v / TfxCrcPr::GetRatio_N(crc_, dt_));
    }

    bool RatePositive(TDocFld rateField) const
    {
        return VarAsInt(f_.F(rateField)->Value()) > 0;
    }

    TVal SumFamily()
    {
        sum0_ = Calc(fSUM0);
        sumNDS_ = Calc(fSUMNDS);
        sumNSP_ = Calc(fSUMNSP);
        sumWNDS_ = Calc(fSUMWNDS, [this] { return sum0_ + sumNDS_; });
        sumWNSP_ = Calc(fSUMWNSP, [this] { return sumWNDS_ + sumNSP_; });
        sumOver_ = Calc(fSUMOVER);
        sum_ = Calc(fSUM, [this] {
            if (!byRate_)
                return sumWNDS_;
            if (!f_.F(fNDS) || !f_.F(fNSP))
                return TVal{};
            TVal v = sum0_;
            if (RatePositive(fNDS))
                v = v + sumNDS_;
            if (RatePositive(fNSP))
                v = v + sumNSP_;
            return v;
        });
        return sum_;
    }

    TVal Div(TVal sum, Extended q) const
    {
        if (sum.Null || q == 0)
            return TVal{};
        return TVal::Of(CrcRound(crc_, sum.V / q));
    }

    TVal Prices()
    {
        if (!f_.F(fPRICE) && !f_.F(fPRICE0))
            return TVal{};
        const Extended q = f_.F(fQUANT) ? f_.F(fQUANT)->AsFloat() : 0;
        const TVal over = sumWNDS_ + sumOver_;
        if ((fromP0_ || q == 0) && f_[fP0].I) {
            const TVal p0 = Calc(fP0);
            if (p0.Null)
                return TVal{};
            const Extended rate = required(f_.F(fNDS), "NDS")->AsFloat();
            TDocSumRec r;
            DocCalcSumRec(p0.V, rate, 8, r);
            Calc(fPRICE0, [&] { return TVal::Of(r.Sum0); });
            Calc(fPRICEWNDS, [&] { return TVal::Of(r.SumWNDS); });
            Calc(fPRICEWNSP, [&] { return TVal::Of(r.SumWNSP); });
            const TVal price = Calc(fPRICE, [&] {
                if (!f_.F(fNDS) || !f_.F(fNSP))
                    return TVal{};
                Extended v = r.Sum0;
                if (RatePositive(fNDS))
                    v += r.SumNDS;
                if (RatePositive(fNSP))
                    v += r.SumNSP;
                return TVal::Of(v);
            });
            Calc(fPRICEOVER, [&] { return Div(over, q); });
            return price;
        }
        Calc(fPRICE0, [&] { return Div(sum0_, q); });
        Calc(fPRICEWNDS, [&] { return Div(sumWNDS_, q); });
        Calc(fPRICEWNSP, [&] { return Div(sumWNSP_, q); });
        const TVal price = Calc(fPRICE, [&] { return Div(sum_, q); });
        Calc(fPRICEOVER, [&] { return Div(over, q); });
        return price;
    }

    void Discount(TVal sum, TVal price)
    {
        TField* discount = f_.F(fDISCOUNT);
        if (!discount)
            return;
        const Extended d = discount->AsFloat();
        Calc(fSUMDIS0, [&] { return TVal::Of(CrcRound(crc_, PercentBack(sum.Or0(), -d))); });
        TVal p = price;
        if (f_[fP0].I && f_.F(fNDS)) {
            p = Calc(fP0);
            if (pricesWithVAT_)
                p = TVal::Of(p.Or0() * (1 + f_.F(fNDS)->AsFloat() / 100));
        }
        Calc(fPRICEDIS0, [&] { return TVal::Of(CrcRound(crc_, PercentBack(p.Or0(), -d))); });
    }

    // X_N in the display currency; a rate that is not positive clears X.
    void ConvertN(TField* x, const TField* xn)
    {
        if (!calcSums_ || !x || !xn)
            return;
        const TVal v = TVal::Of(xn);
        if (crc_ == Currency_N) {
            put(x, v.Null ? TVal{} : TVal::Of(CrcRound(Currency_N, v.V)));
            return;
        }
        const Extended rate = crc_ == docCrc_ ? docRatio_ : TfxCrcPr::GetRatio_N(crc_, dt_);
        if (rate <= 0) {
            put(x, Variant(Null));
            return;
        }
        put(x, v.Null ? TVal{} : TVal::Of(CrcRound(crc_, v.V / rate)));
    }
    void ConvertN(TDocFld x) { ConvertN(f_.F(x), f_[x].N); }

    bool LinkMode(bool needSumLink)
    {
        if (!f_.F(fPAYLINK) || (needSumLink && !f_.F(fSUMWNDS_LINK)))
            return false;
        if (linkEnabled_ < 0)
            linkEnabled_ = linkSumIEnabled() ? 1 : 0;
        return linkEnabled_ == 1;
    }

    // The national total of the record: SUM_N, else SUM0_N + SUMNDS_N, else 0.
    Extended NationalTotal() const
    {
        if (f_[fSUM].N)
            return f_[fSUM].N->AsFloat();
        if (f_[fSUM0].N && f_[fSUMNDS].N)
            return f_[fSUM0].N->AsFloat() + f_[fSUMNDS].N->AsFloat();
        return 0;
    }

    Extended ShareOfSum(Extended sum, Extended partN) const
    {
        if (crc_ == Currency_N || partN == 0)
            return partN;
        const Extended total = NationalTotal();
        return total == 0 ? 0 : CrcRound(crc_, sum * partN / total);
    }

    // The line's sum with VAT as the link shows it: the document currency's when PAYLINK, else the national one.
    Extended SumLink(bool payLink) const
    {
        if (payLink)
            return f_[fSUM].I ? f_[fSUM].I->AsFloat()
                              : rnd4(required(f_[fSUM0].I, "SUM0_I")->AsFloat() +
                                     required(f_[fSUMNDS].I, "SUMNDS_I")->AsFloat());
        return f_[fSUM].N ? f_[fSUM].N->AsFloat()
                          : rnd4(required(f_[fSUM0].N, "SUM0_N")->AsFloat() +
                                 required(f_[fSUMNDS].N, "SUMNDS_N")->AsFloat());
    }

    void Payments(TVal sum)
    {
        if (!f_.F(fSUMJOIN) || sum.Null)
            return;
        const Extended joinN = required(f_[fSUMJOIN].N, "SUMJOIN_N")->AsFloat();
        const Extended rmnN = required(f_[fSUMRMN].N, "SUMRMN_N")->AsFloat();
        if (LinkMode(false)) {
            const Extended joinI = required(f_[fSUMJOIN].I, "SUMJOIN_I")->AsFloat();
            const Extended rmnI = required(f_[fSUMRMN].I, "SUMRMN_I")->AsFloat();
            const bool payLink = f_.F(fPAYLINK)->AsInteger() != 0;
            const Extended join = payLink ? joinI : joinN;
            put(f_.F(fSUMJOIN), TVal::Of(join));
            put(f_.F(fSUMRMN), TVal::Of(payLink ? rmnI : rmnN));
            if (TField* link = f_.F(fSUMWNDS_LINK)) {
                const Extended value = SumLink(payLink);
                put(link, TVal::Of(value));
                put(f_.F(fEST_SUMJOIN), Variant(est8(join, value)));
            }
            return;
        }
        const Extended join = ShareOfSum(sum.V, joinN);
        put(f_.F(fSUMJOIN), TVal::Of(join));
        if (f_.F(fSUMRMN))
            put(f_.F(fSUMRMN), TVal::Of(ShareOfSum(sum.V, rmnN)));
        put(f_.F(fEST_SUMJOIN), Variant(est8(join, sum.V)));
    }

    void AccountLinks(TVal sum)
    {
        TField* join = f_.F(fACNTSUMJOIN);
        if (!join || !calcSums_)
            return;
        const Extended joinN = required(f_[fACNTSUMJOIN].N, "AcntSumJoin_N")->AsFloat();
        if (LinkMode(true)) {
            const bool payLink = f_.F(fPAYLINK)->AsInteger() != 0;
            const Extended value =
                payLink ? required(f_[fACNTSUMJOIN].I, "AcntSumJoin_I")->AsFloat() : joinN;
            put(join, TVal::Of(value));
            if (f_.F(fACNTSUMRMN))
                put(f_.F(fACNTSUMRMN), TVal::Of(SumLink(payLink) - value));
            return;
        }
        const Extended value = ShareOfSum(sum.Or0(), joinN);
        put(join, TVal::Of(value));
        put(f_.F(fACNTSUMRMN), TVal::Of(CrcRound(crc_, sum.Or0() - value)));
    }

    void Related()
    {
        if (f_[fSUMREL].N && f_[fSUMRELIN].N && f_[fSUMRELOUT].N)
            put(f_[fSUMREL].N, TVal::Of(f_[fSUMRELIN].N) - TVal::Of(f_[fSUMRELOUT].N));
        ConvertN(fSUMREL);
        ConvertN(fSUMRELIN);
        ConvertN(fSUMRELOUT);
    }

    void Checks()
    {
        if (TField* bal = f_.F(fCHK_BAL))
            put(bal, Variant(required(f_[fSUMREL].N, "SUMREL_N")->AsFloat() == 0 ? 1 : 0));
        if (f_.F(fREL_FLAGS) && f_.F(fCHK_POA))
            put(f_.F(fCHK_POA), Variant((f_.F(fREL_FLAGS)->AsInteger() & 0x10000) ? 1 : 0));
    }

    void PayTypeName()
    {
        TField* name = f_.F(fPAYTYPENAME);
        TField* id = f_.F(fPAYTYPE_ID);
        if (!name || !id)
            return;
        static const char16_t* const names[] = {u"наличный расчет", u"безналичный расчет", u"продажа в кредит",
                                                u"оплата кредитной картой", u"оплата с накопительного счёта"};
        if (id->IsNull()) {
            put(name, Variant(QStringLiteral("несколько типов оплаты")));
            return;
        }
        const int kind = id->AsInteger();
        if (kind >= 0 && kind < 5)
            put(name, Variant(QString::fromUtf16(names[kind])));
    }

    void CalcKinds()
    {
        bool rateKnown = false;
        Extended rate = 0;
        for (const TCalcItem& c : f_.Calcs()) {
            switch (c.Kind) {
            case ckSumByN:
                ConvertN(c.F, c.N);
                break;
            case ckSumByIN:
                if (calcSums_) {
                    const bool own = crc_ == docCrc_ && crc_ != Currency_N;
                    const TField* source = own ? c.I : c.N;
                    if (source)
                        put(c.F, source->IsNull() ? TVal{}
                                                  : TVal::Of(own ? Extended(source->AsFloat())
                                                                 : FromNational(source->AsFloat())));
                }
                break;
            case ckRuleSumByI:
                if (c.I) {
                    if (!rateKnown) {
                        rate = docRatio_ != 0 ? docRatio_
                               : docCrc_ == Currency_N ? 1
                                                       : TfxCrcPr::GetRatio_N(docCrc_, Date());
                        rateKnown = true;
                    }
                    put(c.F, c.I->IsNull() ? TVal{}
                                           : TVal::Of(CalcDocCrcValue(crc_, docCrc_, c.I->AsFloat(), Date(),
                                                                      docCrc_, rate)));
                }
                break;
            case ckEst:
                put(c.F, Variant(Est(c.Props)));
                break;
            case ckEstColor: {
                const int code = Est(c.Props);
                const QString param = c.Props->get_CalcParam(code + 3);
                put(c.F, Variant(param.trimmed().isEmpty() ? EstColor(code) : param.toInt()));
                break;
            }
            case ckReqColor: {
                const TField* value = FieldByName(ds_, c.Props->get_CalcParam(0));
                const TField* req = FieldByName(ds_, c.Props->get_CalcParam(1));
                const bool missing = !value->IsNull() && value->AsFloat() > 0 && req->IsNull();
                const QString param = c.Props->get_CalcParam(missing ? 3 : 2);
                put(c.F, Variant(!param.trimmed().isEmpty() ? param.toInt() : missing ? int(clRed) : int(clInfoBk)));
                break;
            }
            }
        }
    }

    int Est(const TfxFieldExtraProps* props) const
    {
        const TField* a = FieldByName(ds_, props->get_CalcParam(0));
        const TField* b = FieldByName(ds_, props->get_CalcParam(1));
        return est8(a->AsFloat(), b->AsFloat());
    }

    static int EstColor(int code)
    {
        switch (code) {
        case 1: return int(clGreen);
        case 3: return int(clRed);
        default: return int(clInfoBk);
        }
    }

    int crc_;
    TDateTime dt_;
    int docCrc_;
    bool pricesWithVAT_;
    Extended docRatio_;
    TDataSet* ds_;
    bool byRate_, fromP0_, calcSums_;
    std::shared_ptr<const TDocFields> fields_;
    const TDocFields& f_;
    TVal sum0_, sumNDS_, sumNSP_, sumWNDS_, sumWNSP_, sumOver_, sum_;
    int linkEnabled_ = -1;
};

}  // namespace

void DocCalcFields(int displayCrc, TDateTime dt, int docCrc, bool pricesWithVAT, Extended docRatio, TDataSet* data,
                   bool taxesByRate, bool pricesFromP0, bool calcSums)
{
    TDocCalc(displayCrc, dt, docCrc, pricesWithVAT, docRatio, data, taxesByRate, pricesFromP0, calcSums).Run();
}

void DocCalcFields(int displayCrc, TDataSet* header, TDataSet* data, bool taxesByRate, bool pricesFromP0,
                   bool ratesOfToday, bool calcSums)
{
    TField* dtField = nullptr;
    TField* crcField = nullptr;
    if (!Field_ByName(header, QStringLiteral("DT"), dtField, true) ||
        !Field_ByName(header, QStringLiteral("CURRENCY_ID"), crcField, true))
        return;
    const TDateTime dt = ratesOfToday ? Date() : dtField->AsDateTime();
    TField* ratio = nullptr;
    const Extended docRatio =
        Field_ByName(header, QStringLiteral("CRCRATIO_N"), ratio, true) ? Extended(ratio->AsFloat()) : 0;
    TField* flags = header->FindField(QStringLiteral("FLAGS"));
    const bool pricesWithVAT = !flags || (flags->AsInteger() & 1);
    DocCalcFields(displayCrc, dt, crcField->AsInteger(), pricesWithVAT, docRatio, data, taxesByRate, pricesFromP0,
                  calcSums);
}

namespace {
// DT and CURRENCY_ID of the header (or its masters), read when a field is first to be recalculated.
struct THeaderCrc {
    explicit THeaderCrc(const TDataSet* header) : header_(header) {}
    void Need()
    {
        if (read_)
            return;
        Dt = Field_ByName(header_, QStringLiteral("DT"), true)->AsDateTime();
        CrcID = Field_ByName(header_, QStringLiteral("CURRENCY_ID"), true)->AsInteger();
        read_ = true;
    }
    TDateTime Dt;
    int CrcID = 0;

private:
    const TDataSet* header_;
    bool read_ = false;
};
}  // namespace

void DocCalcRssFields(int displayCrc, TDataSet* header, TDataSet* data)
{
    THeaderCrc hdr(header);
    // X from X_I or X_N when all three exist; true when it was recalculated.
    auto recalc = [&](const QString& name) {
        TField* x = data->FindField(name);
        if (!x || !data->FindField(name + QStringLiteral("_I")) || !data->FindField(name + QStringLiteral("_N")))
            return false;
        hdr.Need();
        put(x, TVal::Of(TfxCrcPr::CalcField(displayCrc, hdr.CrcID, hdr.Dt, data, name, true)));
        return true;
    };
    TField* rss = data->FindField(QStringLiteral("SUM_RSS"));
    if (recalc(QStringLiteral("SUM2"))) {
        if (rss)
            put(rss, TVal::Of(data->FindField(QStringLiteral("SUM0"))) -
                         TVal::Of(data->FindField(QStringLiteral("SUM2"))));
        return;
    }
    TField* quant = data->FindField(QStringLiteral("QUANT"));
    auto byQuant = [&](const QString& priceName, const QString& sumName) {
        if (!recalc(priceName))
            return;
        TField* sum = data->FindField(sumName);
        if (sum && quant)
            put(sum, TVal::Of(data->FindField(priceName)) * TVal::Of(quant));
    };
    byQuant(QStringLiteral("PRICE"), QStringLiteral("SUM"));
    byQuant(QStringLiteral("PRICE_OLD"), QStringLiteral("SUM_OLD"));
    if (rss)
        put(rss, TVal::Of(data->FindField(QStringLiteral("SUM"))) - TVal::Of(data->FindField(QStringLiteral("SUM_OLD"))));
}

void DocCalcPrcFields(int displayCrc, TDataSet* data)
{
    THeaderCrc hdr(data);
    for (const char* name : {"PRICE0", "PRICEWNDS", "PRICEWNSP", "PRICE"}) {
        const QString x = QString::fromLatin1(name);
        TField* field = data->FindField(x);
        if (!field || (!data->FindField(x + QStringLiteral("_I")) && !data->FindField(x + QStringLiteral("_N"))))
            continue;
        hdr.Need();
        Variant value;
        if (TfxCrcPr::CalcField(displayCrc, hdr.CrcID, hdr.Dt, data, x, value))
            put(field, value);
    }
}

void DocCalcSerFields(TDataSet* data)
{
    const std::shared_ptr<const TDocFields> fields = TDocFields::Of(data);
    const TDocFields& f = *fields;
    if (TField* desc = f.F(fPACKDESC); desc && FDocPackInfoStr)
        put(desc, Variant(FDocPackInfoStr(data)));
    auto ratio = [&](TDocFld target, TDocFld dividend, TDocFld divisor) {
        TField* t = f.F(target);
        TField* d = f.F(divisor);
        TField* v = f.F(dividend);
        if (!t || !d || !v)
            return;
        const TVal value = TVal::Of(v);
        const Extended by = d->AsFloat();
        if (!value.Null && by > 0)
            put(t, Variant(double(rnd4(value.V / by))));
    };
    ratio(fPAKQNT, fQUANT, fPACKQUANT);
    ratio(fSUBPAKQNT, fQUANT, fSUBPACKQUANT);
    ratio(fACCPAKQNT, fACCQNT, fPACKQUANT);
    ratio(fACCSUBPAKQNT, fACCQNT, fSUBPACKQUANT);
}

// ---------------------------------------------------------------------------------------------------------------
// TDocEvents

TDocEvents::TDocEvents(QObject* owner)
{
    InitComponent(this, owner);
}

TDocEvents::~TDocEvents() = default;

int TDocEvents::Crc_ID() const
{
    return crcID_ != 0 ? crcID_ : Currency_ID;
}

void TDocEvents::CalcDocFields(TDataSet* header, TDataSet* data, bool taxesByRate, bool pricesFromP0,
                               bool ratesOfToday, bool calcSums)
{
    DocCalcFields(Crc_ID(), header, data, taxesByRate, pricesFromP0, ratesOfToday, calcSums);
    DocCalcRssFields(Crc_ID(), header, data);
}

namespace {
// The common rule of the text handlers: a null value shows nothing, an edit shows the plain text; true when the
// handler is to write the display text.
bool forDisplay(TField* sender, QString& text, bool displayText)
{
    if (sender->IsNull()) {
        text.clear();
        return false;
    }
    if (!displayText) {
        text = sender->AsString();
        return false;
    }
    return true;
}

void crcText(TField* sender, QString& text, bool displayText, int crcID)
{
    if (forDisplay(sender, text, displayText))
        text = CrcToStrID(crcID, sender->AsFloat(), false);
}

void crcTextOfField(TField* sender, QString& text, bool displayText, const QString& crcField)
{
    TField* crc = sender->DataSet()->FindField(crcField);
    if (!crc) {
        text = sender->AsString();
        return;
    }
    crcText(sender, text, displayText, crc->AsInteger());
}

QString packText(Extended quant, const TField* qty)
{
    if (!qty || qty->IsNull() || qty->AsFloat() == 0 || qty->AsFloat() == 1)
        return QString();
    return FToStr(quant / qty->AsFloat(), 0, 4, false);
}

const TField* firstField(const TDataSet* ds, const char* a, const char* b)
{
    if (const TField* f = ds->FindField(QString::fromLatin1(a)))
        return f;
    return ds->FindField(QString::fromLatin1(b));
}
}  // namespace

void TDocEvents::GetTextCrc(TField* sender, QString& text, bool displayText)
{
    crcText(sender, text, displayText, Crc_ID());
}

void TDocEvents::GetTextCrcI(TField* sender, QString& text, bool displayText)
{
    crcTextOfField(sender, text, displayText, QStringLiteral("CURRENCY_ID"));
}

void TDocEvents::GetTextCrcN(TField* sender, QString& text, bool displayText)
{
    crcText(sender, text, displayText, Currency_N);
}

void TDocEvents::GetTextCrcL(TField* sender, QString& text, bool displayText)
{
    TField* payLink = sender->DataSet()->FindField(QStringLiteral("PAYLINK"));
    if (payLink && linkSumIEnabled()) {
        if (payLink->AsInteger() != 0)
            GetTextCrcI(sender, text, displayText);
        else
            GetTextCrcN(sender, text, displayText);
        return;
    }
    GetTextCrc(sender, text, displayText);
}

void TDocEvents::GetTextSerCrcI(TField* sender, QString& text, bool displayText)
{
    crcTextOfField(sender, text, displayText, QStringLiteral("SER_CURRENCY_ID"));
}

void TDocEvents::GetTextTimeStr(TField* sender, QString& text, bool)
{
    text = sender->IsNull() ? QString() : FormatDateTime(FormatSettings.LongTimeFormat, sender->AsDateTime());
}

void TDocEvents::GetTextQuant(TField* sender, QString& text, bool displayText)
{
    if (!forDisplay(sender, text, displayText))
        return;
    text = sender->AsString();
    const TDataSet* ds = sender->DataSet();
    if (ds->FindField(QStringLiteral("PAKQNT")))
        return;
    const Extended quant = sender->AsFloat();
    QStringList parts;
    const QString packs = packText(quant, firstField(ds, "pack_qty", "PACKQUANT"));
    const QString subPacks = packText(quant, firstField(ds, "Subpack_qty", "SUBPACKQUANT"));
    if (!packs.isEmpty())
        parts << packs;
    if (!subPacks.isEmpty())
        parts << subPacks;
    if (!parts.isEmpty())
        text += QStringLiteral(" (") + parts.join(QStringLiteral("; ")) + u')';
}

void TDocEvents::GetTextEditQuant(TField* sender, QString& text, bool displayText)
{
    if (!sender->IsNull() && sender->AsFloat() == 0) {
        text.clear();
        return;
    }
    GetTextQuant(sender, text, displayText);
}

void TDocEvents::GetTextNumFmt(TField* sender, QString& text, bool displayText)
{
    if (forDisplay(sender, text, displayText))
        text = FToStr(sender->AsFloat(), 0, 15, false);
}

void TDocEvents::GetTextPackDesc(TField* sender, QString& text, bool)
{
    text = sender->IsNull() || !FDocPackInfoStr ? QString() : FDocPackInfoStr(sender->DataSet());
}

void TDocEvents::GetTextNDS(TField* sender, QString& text, bool displayText)
{
    if (forDisplay(sender, text, displayText))
        text = FToStr(std::fabs(sender->AsFloat()), 0, 15, false) + u'%';
}

void TDocEvents::GetTextPerc(TField* sender, QString& text, bool displayText)
{
    if (forDisplay(sender, text, displayText))
        text = FToStr(sender->AsFloat(), 0, 2, true) + u'%';
}

void TDocEvents::GetTextTaxSetup(TField* sender, QString& text, bool displayText)
{
    if (!displayText) {
        text = sender->AsString();
        return;
    }
    if (sender->IsNull())
        text = QStringLiteral("из тов.");
    else if (sender->AsFloat() == 0)
        text = QStringLiteral("не учит.");
    else
        text = Format(QStringLiteral("%g%%"), {sender->AsFloat()});
}

void TDocEvents::GetTextDocNumber(TField* sender, QString& text, bool displayText)
{
    if (sender->DataSet()->IsEmpty()) {
        text.clear();
        return;
    }
    if (!displayText) {
        text = sender->AsString();
        return;
    }
    text = sender->IsNull() ? _SNone : sender->AsString().trimmed();
}

void TDocEvents::GetTextDocNumberAuto(TField* sender, QString& text, bool displayText)
{
    text = sender->AsString().trimmed();
    if (displayText && text.isEmpty())
        text = QStringLiteral("<авто>");
}

void TDocEvents::GetTextDTClosed(TField* sender, QString& text, bool)
{
    const TField* closed = FieldByName(sender->DataSet(), QStringLiteral("CLOSED"));
    text = closed->AsFloat() > 0 ? sender->AsString() : QString();
}

void TDocEvents::GetTextDTx(TField* sender, QString& text, bool)
{
    const TField* loaded = sender->DataSet()->FindField(QStringLiteral("LOADED"));
    text = loaded && !(loaded->AsFloat() > 0) ? QString() : sender->AsString();
}

void TDocEvents::GetTextRemark(TField* sender, QString& text, bool displayText)
{
    if (!forDisplay(sender, text, displayText))
        return;
    text = sender->AsString();
    text.replace(u'\n', u' ').replace(u'\r', u' ');
}

void TDocEvents::ValidateCrcRatio(TField* sender)
{
    CrcRatio_CheckValue(sender->Value());
}

namespace {
// One instance while the package is loaded, offered to the field annotations of every query.
std::unique_ptr<TDocEvents>& docEvents()
{
    static std::unique_ptr<TDocEvents> events = [] {
        auto made = std::make_unique<TDocEvents>();
        RegisterEvents(made.get());
        return made;
    }();
    return events;
}
const bool docEventsRegistered = (docEvents(), true);
}  // namespace

TDocEvents* DocEvents()
{
    return docEvents().get();
}
