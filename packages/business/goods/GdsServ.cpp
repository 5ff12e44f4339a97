#include "GdsServ.h"

#include "BCodesIntf.h"
#include "BCodesServ.h"
#include "FxClientQuery.h"
#include "PacksIntf.h"
#include "SQLParams.h"
#include "SysClasses.h"
#include "SysDump.h"
#include "SysNum.h"
#include "SysServ.h"
#include "UnitsIntf.h"

#include <memory>

namespace {

const QString SNoSeries = QStringLiteral("(нет)");
const QString SUnknownUnit = QStringLiteral("?");
// The object kind of codes of goods items in CODES.
constexpr int CodeKindGood = 1;
// A unit's own UNIT_CAPS row: object kind 0 and the unit's ID.
constexpr int CapsKindUnit = 0;

TField* FieldOf(TDataSet* dataSet, const QString& name)
{
    return dataSet ? dataSet->FindField(name) : nullptr;
}

QString PackPart(TDataSet* dataSet, const QString& prefix, const QString& unitName)
{
    TField* name = FieldOf(dataSet, prefix + QStringLiteral("PACKNAME"));
    if (!name || name->IsNull())
        return QString();
    QString part = name->AsString();
    TField* quant = FieldOf(dataSet, prefix + QStringLiteral("PACKQUANT"));
    if (quant && !quant->IsNull() && quant->AsFloat() > 0) {
        part += QStringLiteral(", ") + FloatToStr(quant->AsFloat(), InvariantFormatSettings());
        if (!unitName.isEmpty())
            part += u' ' + unitName;
    }
    return part;
}

QString JoinParts(const QString& a, const QString& b)
{
    if (a.isEmpty())
        return b;
    if (b.isEmpty())
        return a;
    return a + QStringLiteral("; ") + b;
}

QString SeriesText(TDataSet* dataSet, const QString& unitName, const QString& nameColumn, const QString& dtColumn,
                   const QString& producerColumn)
{
    QString text;
    if (TField* name = FieldOf(dataSet, nameColumn)) {
        text = name->AsString();
        if (!text.isEmpty()) {
            TField* dt = FieldOf(dataSet, dtColumn);
            if (dt && !dt->IsNull())
                text += QStringLiteral(" [") + dt->AsString() + u']';
            TField* producer = FieldOf(dataSet, producerColumn);
            if (producer && !producer->IsNull())
                text += u' ' + producer->AsString();
        }
    }
    return JoinParts(text, GdPack_InfoStr(dataSet, unitName));
}

// The text before the first comma, trimmed.
QString HeadOf(const QString& packName)
{
    const int comma = int(packName.indexOf(u','));
    return (comma < 0 ? packName : packName.left(comma)).trimmed();
}

IPtr<IfxBCServ> BCServOf(IDataBase* db)
{
    IPtr<IfxBCServ> serv = fxBCServ(db);
    if (!serv)
        DIE(QStringLiteral("IfxBCServ: not implemented"));
    return serv;
}

// The first integer of a select with parameters; 0 when there is no row or it is Null.
int FirstID(IDataBase* db, const QString& sql, TSQLParamList list)
{
    const Variant value = RunSQL(db, sql, std::move(list));
    return value.IsEmptyOrNull() ? 0 : value.ToInt();
}

// The series the database keeps for a packing (the item list's row may predate it).
int PackSeries_ID(IDataBase* db, int packID)
{
    return FirstID(db, QStringLiteral("select SERIES_ID from PACKS where ID = :ID"), PutParam(QStringLiteral("ID"), packID));
}

// The unit of a new packing: the text before the last comma of its name, else "?", made when missing.
int PackUnit_ID(IfxEntityWorkSet* workSet, const QString& packName)
{
    IPtr<IDataBase> db = workSet->get_DB();
    int unitID = -1;
    const int comma = int(packName.lastIndexOf(u','));
    if (comma >= 0 && GetUnit_IDByName(db.get(), packName.left(comma).trimmed(), unitID))
        return unitID;
    if (GetUnit_IDByName(db.get(), SUnknownUnit, unitID))
        return unitID;
    IPtr<IfxEntityObject> unit;
    workSet->New(QStringLiteral("UNIT"), unit);
    unit->set_FieldValue(QStringLiteral("NAME"), Variant(SUnknownUnit));
    IPtr<IfxEntityObject> caps = unit->GetObjItem(QStringLiteral("caps"), true);
    caps->set_FieldValue(QStringLiteral("OBJ_TYPE_ID"), Variant(CapsKindUnit));
    caps->set_FieldValue(QStringLiteral("OBJ_ID"), Variant(unit->get_ID()));
    unit->set_FieldValue(QStringLiteral("CAPS_ID"), Variant(caps->get_ID()));
    unit->Save();
    return unit->get_ID();
}

}  // namespace

// ---- texts

QString GdPack_InfoStr(TDataSet* dataSet, const QString& unitName)
{
    return JoinParts(PackPart(dataSet, QString(), unitName), PackPart(dataSet, QStringLiteral("Sub"), unitName));
}

QString GoodSeriesUnpackDS(TDataSet* dataSet, const QString& unitName, const QString& nameColumn)
{
    return SeriesText(dataSet, unitName, nameColumn, QStringLiteral("DT"), QStringLiteral("PRODUCER"));
}

QString GoodSeriesUnpackDS_Pfx(TDataSet* dataSet, const QString& unitName, const QString& prefix)
{
    return SeriesText(dataSet, unitName, prefix + QStringLiteral("NAME"), prefix + QStringLiteral("DT"),
                      prefix + QStringLiteral("PRODUCER"));
}

QString GoodSeriesUnpack(IDataBase* db, int seriesID, const QString& unitName, const QString& nameColumn)
{
    std::unique_ptr<TfxClientQuery> query(fxCreateClientQuery(
        nullptr, db, QStringLiteral("select * from GOODSSERIES where ID = :ID"), PutParam(QStringLiteral("ID"), seriesID),
        true));
    if (query->IsEmpty())
        return QString();
    return GoodSeriesUnpackDS(query.get(), unitName, nameColumn.isEmpty() ? QStringLiteral("NAME") : nameColumn);
}

double GetPackQuant(IDataBase* db, int seriesID)
{
    const Variant value = RunSQL(db, QStringLiteral("select PACKQUANT from GOODSSERIES where ID = :ID"),
                                 PutParam(QStringLiteral("ID"), seriesID));
    return value.IsEmptyOrNull() ? 1.0 : value.ToDouble();
}

QString GoodInfo(IDataBase* db, int goodID, int seriesID)
{
    IPtr<IDump> row;
    const bool found = RunSelectSQL(db, QStringLiteral("select CODE, NAME, UNIT from GOODS where ID = :ID"),
                                    PutParam(QStringLiteral("ID"), goodID), row);
    auto value = [&](const char* name) {
        return found ? VarToStr(row->get_ByName(QString::fromLatin1(name))) : QString();
    };
    const QString series =
        seriesID > 0 ? GoodSeriesUnpack(db, seriesID, value("UNIT"), QStringLiteral("NAME")) : SNoSeries;
    return Format(QStringLiteral("Артикул: %s\rТовар: %s\rСерия: %s"), {value("CODE"), value("NAME"), series});
}

bool GetUnit_IDByName(IDataBase* db, const QString& name, int& unitID)
{
    const Variant value =
        RunSQL(db, QStringLiteral("select first 1 ID from UNITS where upper(NAME) = upper(:NAME) order by ID"),
               PutParam(QStringLiteral("NAME"), name));
    unitID = value.IsEmptyOrNull() ? -1 : value.ToInt();
    return unitID != -1;
}

// ---- codes

int Good_NewBarCode(IDataBase* db, int goodID, int seriesID, const QString& barcode, const QString& name,
                    bool makeMain, const Variant& listID)
{
    QString codeName = name;
    if (codeName.isEmpty() && seriesID > 0)
        codeName = GoodSeriesUnpack(db, seriesID, QString(), QStringLiteral("NAME"));
    const int id = BCServOf(db)->AddCode(CodeKindGood, goodID, barcode, codeName, seriesID, makeMain, 0, listID);
    if (makeMain)
        RunUpdateSQL(db, ukModify, QStringLiteral("GOODS"),
                     PutParam(QStringLiteral("BARCODE"), barcode, PutAsKey(QStringLiteral("ID"), goodID)));
    return id;
}

void Good_DelBarCode(IDataBase* db, int goodID, const QString& barcode, bool updateMain)
{
    IPtr<IfxBCServ> serv = BCServOf(db);
    RunUnderMainTransaction(db, [&] {
        Variant newMain;
        bool wasMain = false;
        serv->DeleteCode(CodeKindGood, goodID, barcode, updateMain, newMain, wasMain);
        if (updateMain)
            RunUpdateSQL(db, ukModify, QStringLiteral("GOODS"),
                         PutParam(QStringLiteral("BARCODE"), newMain.IsEmpty() ? Variant(Null) : newMain,
                                  PutAsKey(QStringLiteral("ID"), goodID)));
    });
}

QString Good_BarCode(IDataBase* db, int goodID, int seriesID)
{
    IPtr<IDump> outputs;
    RunSQLProc(db, QStringLiteral("GOOD$BARCODE"),
               PutParam(QStringLiteral("GOOD_ID"), goodID,
                        PutParam(QStringLiteral("SERIES_ID"), seriesID,
                                 PutParam(QStringLiteral("DoSuspend"), 0,
                                          PutAsOut(QStringLiteral("BARCODE"), ftString)))),
               outputs);
    return VarToStr(outputs->get_ByName(QStringLiteral("BARCODE")));
}

void Good_ListUpdateBarcode(IDataBase* db, TUpdateKind kind, int goodID, int listID, const QString& barcode)
{
    if (barcode.isEmpty()) {
        if (kind == ukInsert)
            BUG(QString());
        kind = ukDelete;
    }
    TSQLParamList list = PutAsKey(QStringLiteral("OBJ_ID"), goodID,
                                  PutAsKey(QStringLiteral("TYPE_ID"), CodeKindGood,
                                           PutAsKey(QStringLiteral("MUL_KF"), 1,
                                                    PutAsKey(QStringLiteral("LIST_ID"), listID))));
    if (kind != ukDelete)
        list = PutParam(QStringLiteral("CODE"), barcode, std::move(list));
    RunUpdateSQL(db, kind, QStringLiteral("CODES"), std::move(list));
}

// ---- TfxGoodPr

bool TfxGoodPr::ScanSeries_ID(IfxEntityWorkSet* workSet, int goodID, const QString& packName,
                              const QString& seriesName, double packQuant, bool create, int& seriesID)
{
    seriesID = 0;
    int packID = 0;
    const QString series = seriesName.trimmed() == SNoSeries ? QString() : seriesName.trimmed();
    const QString pack = packName.trimmed();
    IPtr<IDataBase> db = workSet->get_DB();

    if (!pack.isEmpty()) {
        IPtr<IfxEntityObject> good;
        workSet->Open(QStringLiteral("GOOD"), goodID, good);
        IPtr<IfxEntityItems> packs = good->GetObjItems(QStringLiteral("packs"), true);
        TDataSet* ds = packs->get_DS();
        const QString head = HeadOf(pack);
        for (packs->First(); !packs->Eof(); packs->Next()) {
            const QString name = ds->FieldByName(QStringLiteral("NAME"))->AsString();
            bool match;
            if (packQuant <= 0) {
                match = name.compare(pack, Qt::CaseInsensitive) == 0;
            } else {
                TField* qty = ds->FieldByName(QStringLiteral("QTY"));
                match = HeadOf(name).compare(head, Qt::CaseInsensitive) == 0 && !qty->IsNull() &&
                        equ8(qty->AsFloat(), packQuant);
            }
            if (match) {
                packID = ds->FieldByName(QStringLiteral("ID"))->AsInteger();
                seriesID = PackSeries_ID(db.get(), packID);
                break;
            }
        }
        if (packID == 0 && create) {
            // Added through the item's list, so that the next search in this work set finds it.
            IPtr<IfxEntityObject> newPack;
            packs->Add(newPack);
            newPack->set_FieldValue(QStringLiteral("GOOD_ID"), Variant(goodID));
            if (packQuant > 0)
                newPack->set_FieldValue(QStringLiteral("QTY"), Variant(packQuant));
            newPack->set_FieldValue(QStringLiteral("UNIT_ID"), Variant(PackUnit_ID(workSet, pack)));
            newPack->set_FieldValue(QStringLiteral("NAME"), Variant(pack));
            newPack->Save();
            packID = newPack->get_ID();
            seriesID = PackSeries_ID(db.get(), packID);
        }
    }

    if (!series.isEmpty() && seriesID == 0) {
        TSQLParamList list = PutParam(QStringLiteral("NAME"), series, PutParam(QStringLiteral("GOOD_ID"), goodID));
        QString sql = QStringLiteral("select first 1 ID from GOODSSERIES where NAME = :NAME and GOOD_ID = :GOOD_ID");
        if (packID > 0) {
            sql += QStringLiteral(" and PACK_ID = :PACK_ID");
            list = PutParam(QStringLiteral("PACK_ID"), packID, std::move(list));
        }
        seriesID = FirstID(db.get(), sql + QStringLiteral(" order by ID"), std::move(list));
        if (seriesID == 0 && create) {
            IPtr<IfxEntityObject> newSeries;
            workSet->New(QStringLiteral("GDSERIES"), newSeries);
            newSeries->set_FieldValue(QStringLiteral("GOOD_ID"), Variant(goodID));
            newSeries->set_FieldValue(QStringLiteral("CURRENCY_ID"), Variant(Currency_N));
            newSeries->set_FieldValue(QStringLiteral("NAME"), Variant(series));
            newSeries->set_FieldValue(QStringLiteral("PACK_ID"), packID > 0 ? Variant(packID) : Variant(Null));
            newSeries->Save();
            seriesID = newSeries->get_ID();
        }
    }
    return seriesID > 0;
}

bool TfxGoodPr::ScanAltName(IfxEntityWorkSet* workSet, int goodID, const QString& name, const QString& code,
                            bool create, int& altNameID)
{
    altNameID = 0;
    if (name.isEmpty())
        return false;
    IPtr<IDataBase> db = workSet->get_DB();
    QString sql = QStringLiteral("select first 1 ID from GOOD$ALTNAMES where GOOD_ID = :GOOD_ID"
                                 " and upper(NAME) = upper(:NAME)");
    TSQLParamList list = PutParam(QStringLiteral("GOOD_ID"), goodID, PutParam(QStringLiteral("NAME"), name));
    if (!code.isEmpty()) {
        sql += QStringLiteral(" and upper(CODE) = upper(:CODE)");
        list = PutParam(QStringLiteral("CODE"), code, std::move(list));
    }
    altNameID = FirstID(db.get(), sql + QStringLiteral(" order by ID"), std::move(list));
    if (altNameID == 0 && create) {
        IPtr<IfxEntityObject> altName;
        workSet->New(QStringLiteral("GDALTNAME"), altName);
        altName->set_FieldValue(QStringLiteral("GOOD_ID"), Variant(goodID));
        altName->set_FieldValue(QStringLiteral("NAME"), Variant(name));
        altName->set_FieldValue(QStringLiteral("CODE"), Variant(code));
        altName->Save();
        altNameID = altName->get_ID();
    }
    return altNameID > 0;
}

bool TfxGoodPr::GetGdUnit(IDataBase* db, int goodID, IPtr<IfxUnit>& unit)
{
    unit = nullptr;
    const int unitID = FirstID(db, QStringLiteral("select UNIT_ID from GOODS where ID = :ID"),
                               PutParam(QStringLiteral("ID"), goodID));
    if (unitID <= 0)
        return false;
    IPtr<IfxEntityWorkSet> ws;
    EntityLib()->GetWorkSet(db, ws);
    IPtr<IfxEntityObject> obj;
    ws->Open(QStringLiteral("UNIT"), unitID, obj);
    unit = obj.query<IfxUnit>();
    return bool(unit);
}

bool TfxGoodPr::GetGdUnitPack(IfxEntityWorkSet* workSet, int goodID, IPtr<IfxPack>& pack)
{
    pack = nullptr;
    IPtr<IDataBase> db = workSet->get_DB();
    const int packID =
        FirstID(db.get(), QStringLiteral("select first 1 ID from PACKS where GOOD_ID = :GOOD_ID and TYPE_ID = 1 order by ID"),
                PutParam(QStringLiteral("GOOD_ID"), goodID));
    if (packID <= 0)
        return false;
    IPtr<IfxEntityObject> obj;
    workSet->Open(QStringLiteral("pack"), packID, obj);
    pack = obj.query<IfxPack>();
    return bool(pack);
}

int TfxGoodPr::GdUnk_ID(IDataBase* db)
{
    const Variant value = DBDef(db, QStringLiteral("GOOD.UNK_ID"), Variant(0));
    return value.IsEmptyOrNull() ? 0 : value.ToInt();
}

void TfxGoodPr::GdUnk_Defrag(IDataBase* db, int packID, int altNameID)
{
    const int unknownID = GdUnk_ID(db);
    // Whether a document line of the unknown goods item refers to the row by the column.
    auto usedByLines = [&](const QString& column, int id) {
        return FirstID(db, u"select first 1 1 from DOCITEMS where "_qs + column + u" = :ID and GOOD_ID = :GOOD_ID"_qs,
                       PutParam(QStringLiteral("ID"), id, PutParam(QStringLiteral("GOOD_ID"), unknownID))) != 0;
    };
    IPtr<IfxEntityWorkSet> ws;
    EntityLib()->GetWorkSet(db, ws);
    if (packID > 0) {
        IPtr<IfxEntityObject> pack;
        ws->Open(QStringLiteral("pack"), packID, pack);
        const Variant flags = pack->get_FieldValue(QStringLiteral("FLAGS"));
        const bool kept = !flags.IsEmptyOrNull() && (flags.ToInt() & 1) != 0;
        if (!kept && !usedByLines(QStringLiteral("PACK_ID"), packID)) {
            pack->Delete();
            pack->Save();
        }
    }
    if (altNameID > 0 && !usedByLines(QStringLiteral("GOOD_AN_ID"), altNameID)) {
        IPtr<IfxEntityObject> altName;
        ws->Open(QStringLiteral("GDALTNAME"), altNameID, altName);
        altName->Delete();
        altName->Save();
    }
}

void TfxGoodPr::RegBarCodes(IfxEntityWorkSet* workSet, int goodID, int seriesID, const Variant& listID,
                            const QString& barcodes, const QString& name, bool firstIsMain, IDump* params)
{
    IPtr<IDump> bag = params ? IPtr<IDump>(params) : GetDumpIntf();
    const bool useBarcodeName =
        Dump_DefValue(bag.get(), QStringLiteral("def$use_barcode_name"), Variant(false)).ToBool();
    const bool regBarcodeName =
        Dump_DefValue(bag.get(), QStringLiteral("def$reg_barcode_name"), Variant(false)).ToBool();
    IPtr<IDataBase> db = workSet->get_DB();
    bool first = true;
    for (const QString& piece : barcodes.split(u';', Qt::SkipEmptyParts)) {
        QString barcode, codeName;
        if (useBarcodeName) {
            codeName = piece;
            barcode = TfxBarCodePr::GenBarCode(workSet, bag.get());
        } else {
            barcode = piece;
            codeName = regBarcodeName ? name : QString();
        }
        Good_NewBarCode(db.get(), goodID, seriesID, barcode, codeName, firstIsMain && first, listID);
        first = false;
    }
}

// ---- TfxGoodSerPr

int TfxGoodSerPr::GetMode(int serFlags)
{
    for (int mode : {64, 4, 1})
        if (serFlags & mode)
            return mode;
    return 0;
}
