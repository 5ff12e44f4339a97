#include "CrcServ.h"

#include "DBClasses.h"
#include "DataSetHelpers.h"
#include "Format.h"
#include "IntfCommon_p.h"
#include "SQLParams.h"
#include "SysServ.h"

#include <list>
#include <map>

namespace {

const TCrcInfo& info(int id)
{
    return DefaultCrcParams()->CrcInfo(id);
}

// Rates by (currency, date-time), the most recently used first; at most Capacity of them.
class TfxCrcRatioCache {
public:
    static constexpr size_t Capacity = 30;

    Extended Get(int id, TDateTime dt)
    {
        const Key key{id, dt.Value};
        if (const auto it = index_.find(key); it != index_.end()) {
            if (it->second != order_.begin())
                order_.splice(order_.begin(), order_, it->second);
            return it->second->Ratio;
        }
        // Nothing is stored unless the procedure answers.
        const Extended ratio = Read(id, dt);
        order_.push_front(Entry{key, ratio});
        index_.emplace(key, order_.begin());
        while (order_.size() > Capacity) {
            index_.erase(order_.back().K);
            order_.pop_back();
        }
        return ratio;
    }
    void Clear()
    {
        index_.clear();
        order_.clear();
    }
    int Count() const { return int(order_.size()); }

private:
    using Key = std::pair<int, double>;
    struct Entry {
        Key K;
        Extended Ratio;
    };

    static Extended Read(int id, TDateTime dt)
    {
        IPtr<IDataBase> db = DefaultDataBase();
        IPtr<IDump> out;
        RunSQLProc(db.get(), QStringLiteral("CRC_GETRATIO_N"),
                   PutParam(QStringLiteral("CURRENCY_N"), Variant(Currency_N),
                            PutParam(QStringLiteral("CURRENCY_ID"), Variant(id),
                                     PutParam(QStringLiteral("DT"), Variant(dt),
                                              PutAsOut(QStringLiteral("RATION_N"), ftFloat)))),
                   out);
        return VarAsFloat(out->get_ByName(QStringLiteral("RATION_N")));
    }

    std::list<Entry> order_;
    std::map<Key, std::list<Entry>::iterator> index_;
};

TfxCrcRatioCache& ratioCache()
{
    static TfxCrcRatioCache cache;
    return cache;
}

// The core's currency text and its check of the process settings go through the default table.
const bool crcHooksSet = [] {
    FCrcToStr = [](Extended value, bool useRnd, QString& text) { text = CrcToStrID(Currency_ID, value, useRnd); };
    FVerifyCrcSystemParams = [] { DefaultCrcParams()->SetupSystemParams(); };
    return true;
}();

}  // namespace

int CrcByCode(const QString& code)
{
    TCrcParams* params = DefaultCrcParams();
    const int i = params->FindByCODE(code);
    if (i < 0)
        DIE(SCrcCodeNotFound, {code});
    return params->CrcInfoAt(i).ID;
}

QString CrcName(int id) { return info(id).NAME; }
QString CrcTxtCode(int id) { return info(id).TxtCODE; }
QString CrcCbrCode(int id) { return info(id).CBRCODE; }
QString CrcSymbol(int id) { return info(id).SYMBOL; }
QString CrcSymbInt(int id) { return info(id).SYMBINTNAME; }
QString CrcSymbFrc(int id) { return info(id).SYMBFRCNAME; }
QString CrcFormula(int id) { return info(id).FORMULA; }
int CrcFormat(int id) { return info(id).FORMAT & 0xFF; }
int CrcDecimals(int id) { return info(id).DECIMALS; }
int CrcDecimRnd(int id) { return info(id).DECIMRND; }
int CrcFlags(int id) { return info(id).FLAGS; }

QString CrcToStrID(int id, Extended value, bool useRnd)
{
    return DefaultCrcParams()->CrcAsStr(id, value, useRnd);
}

QString CrcToStrID(int id, Extended value, int digits, bool approx)
{
    return DefaultCrcParams()->CrcAsStr(id, value, digits, approx);
}

QString CrcToStr_N(Extended value)
{
    return CrcToStrID(Currency_N, value, false);
}

Extended CrcRound(int id, Extended value)
{
    return RoundF(value, info(id).DECIMRND);
}

Extended CrcRound_N(Extended value)
{
    return CrcRound(Currency_N, value);
}

Extended CrcRatio_N(int id, TDateTime dt)
{
    return TfxCrcPr::GetRatio_N(id, dt);
}

void CrcRatio_CheckValue(const Variant& value)
{
    if (value.IsEmptyOrNull())
        DIE(SCrcRatioNull);
    if (VarAsFloat(value) <= 0)
        DIE(SCrcRatioNotPositive);
}

void ClearCrcRatioCache()
{
    ratioCache().Clear();
}

int CrcRatioCacheCount()
{
    return ratioCache().Count();
}

Extended CrcValue(int id, int fromID, TDateTime dt, Extended value, bool rnd)
{
    if (id == fromID || value == 0)
        return value;
    try {
        const Extended result = value * CrcRatio_N(fromID, dt) / CrcRatio_N(id, dt);
        return rnd ? CrcRound(id, result) : result;
    } catch (const Exception&) {
        return 0;
    }
}

Extended CalcCrcValue(int id, int crcID, TDateTime dt, Extended valueI, Extended valueN)
{
    if (id == crcID && id != Currency_N)
        return valueI;
    if (id == Currency_N || valueN == 0)
        return valueN;
    return CrcRound(id, valueN / CrcRatio_N(id, dt));
}

Extended CalcCrcValue2(int id, Extended ratio, int crcID, Extended valueI, Extended valueN)
{
    if (id == Currency_N)
        return valueN;
    if (id != crcID)
        return valueN / ratio;
    return valueI;
}

Extended CalcCrcValue2Rnd(int id, Extended ratio, int rndI, int rndN, int crcID, Extended valueI, Extended valueN)
{
    return rnd(CalcCrcValue2(id, ratio, crcID, valueI, valueN), id == Currency_N ? rndN : rndI);
}

Extended CalcDocCrcValue(int id, int crcID, Extended value, TDateTime dt, int docCrcID, Extended docRatio)
{
    if (id == crcID)
        return value;
    Extended result;
    if (crcID == docCrcID)
        result = docRatio * value / CrcRatio_N(id, dt);
    else if (crcID == Currency_N && id == docCrcID)
        result = value / docRatio;
    else
        result = CrcValue(id, crcID, dt, value, false);
    return CrcRound(id, result);
}

QString CrcLabelText(int id, Extended ratio, int id2)
{
    const QString rate = ratio < 0 ? QStringLiteral("(..)") : FloatToStr(double(ratio));
    return Format(QStringLiteral("1%s=%s%s"), {CrcSymbol(id), rate, CrcSymbol(id2)});
}

QString CrcLabelText_N(int id, Extended ratio)
{
    return CrcLabelText(id, ratio, Currency_N);
}

void Data_SetCrcData(TDataSet* dataSet, int crcID, Extended ratio, TDateTime dt)
{
    TField* crcField = FieldByName(dataSet, QStringLiteral("CURRENCY_ID"));
    if (crcField->IsNull() || crcField->AsInteger() != crcID)
        crcField->SetValue(Variant(crcID));
    if (ratio < 0)
        ratio = CrcRatio_N(crcID, dt.Value == CrcToday ? Date() : dt);
    FieldByName(dataSet, QStringLiteral("CRCRATIO_N"))->SetValue(Variant(double(ratio)));
    FieldByName(dataSet, QStringLiteral("CRCRND_I"))->SetValue(Variant(CrcDecimRnd(crcID)));
    FieldByName(dataSet, QStringLiteral("CRCRND_N"))->SetValue(Variant(CrcDecimRnd(Currency_N)));
}

// ---- TfxCrcPr

Extended TfxCrcPr::GetRatio_N(int id, TDateTime dt)
{
    if (id == Currency_N)
        return 1;
    return ratioCache().Get(id, dt);
}

Extended TfxCrcPr::GetRatio_N(TDateTime dt)
{
    return GetRatio_N(Currency_ID, dt);
}

Extended TfxCrcPr::GetTodayRatio_N()
{
    return GetRatio_N(Currency_ID, Date());
}

Extended TfxCrcPr::RecalcValue(int id, Extended ratio, int id2, Extended ratio2, Extended value)
{
    if (id != id2 && value != 0)
        return value * ratio2 / ratio;
    return value;
}

Extended TfxCrcPr::RecalcValue(int id, Extended ratio, TDateTime dt, int id2, Extended value)
{
    return RecalcValue(id, ratio, id2, GetRatio_N(id2, dt), value);
}

Extended TfxCrcPr::RecalcValue(int id, TDateTime dt, int id2, Extended ratio2, Extended value)
{
    return RecalcValue(id, GetRatio_N(id, dt), id2, ratio2, value);
}

Extended TfxCrcPr::RecalcValue(int id, TDateTime dt, int id2, Extended value)
{
    return RecalcValue(id, GetRatio_N(id, dt), id2, GetRatio_N(id2, dt), value);
}

namespace {
Extended fromNational(int id, TDateTime dt, Extended value, bool rnd)
{
    if (rnd && id != Currency_N && value != 0)
        return CrcRound(id, value / TfxCrcPr::GetRatio_N(id, dt));
    return value;
}
}  // namespace

Extended TfxCrcPr::CalcField(int id, int crcID, TDateTime dt, IDump* source, const QString& name, bool rnd)
{
    if (id == crcID && id != Currency_N)
        return VarAsFloat(source->get_ByName(name + QStringLiteral("_I")));
    return fromNational(id, dt, VarAsFloat(source->get_ByName(name + QStringLiteral("_N"))), rnd);
}

Extended TfxCrcPr::CalcField(int id, int crcID, TDateTime dt, const TDataSet* source, const QString& name, bool rnd)
{
    if (id == crcID && id != Currency_N)
        return FieldByName(source, name + QStringLiteral("_I"))->AsFloat();
    return fromNational(id, dt, FieldByName(source, name + QStringLiteral("_N"))->AsFloat(), rnd);
}

bool TfxCrcPr::CalcField(int id, int crcID, TDateTime dt, const TDataSet* source, const QString& name,
                         Variant& value)
{
    const bool own = id == crcID && id != Currency_N;
    TField* field = source->FindField(name + (own ? QStringLiteral("_I") : QStringLiteral("_N")));
    if (!field)
        return false;
    if (field->IsNull())
        value = Null;
    else if (own)
        value = field->AsFloat();
    else
        value = double(fromNational(id, dt, field->AsFloat(), true));
    return true;
}

Extended TfxCrcPr::CalcFieldEx(int id, const TDataSet* header, const TDataSet* values, const QString& name)
{
    const TDateTime dt = FieldByName(header, QStringLiteral("DT"))->AsDateTime();
    const int crcID = FieldByName(header, QStringLiteral("CURRENCY_ID"))->AsInteger();
    return CalcField(id, crcID, dt, values, name, true);
}
