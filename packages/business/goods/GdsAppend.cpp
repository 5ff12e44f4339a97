// TfxGoodPr::AppendGood: a goods item made from the entries of a parameter bag.
#include "BCodesServ.h"
#include "FacesServ.h"
#include "GdsGroups.h"
#include "GdsIntf.h"
#include "GdsServ.h"
#include "SQLParams.h"
#include "SysClasses.h"
#include "SysServ.h"
#include "Format.h"

#include <map>

namespace {

// Bit of GOODS.FLAGS: registered for electronic marking.
constexpr int GoodFlagECodeReg = 256;
// GOODSGROUPS.FLAGS bit of a group that may not hold goods.
constexpr int GroupFlagNoGoods = 1;

Variant Entry(IDump* params, const QString& name)
{
    return params->IndexOf(name) >= 0 ? params->get_ByName(name) : Variant();
}

QString Text(IDump* params, const QString& name)
{
    const Variant v = Entry(params, name);
    return v.IsEmptyOrNull() ? QString() : VarToStr(v);
}

bool Flag(IDump* params, const QString& name, bool def)
{
    const Variant v = Entry(params, name);
    return v.IsEmptyOrNull() ? def : v.ToBool();
}

// The group must be a goods group that may hold goods.
void CheckGroupHoldsGoods(IfxEntityWorkSet* workSet, const Variant& groupID)
{
    if (groupID.IsEmptyOrNull())
        DIE(QStringLiteral("Не задана группа товара"));
    IPtr<IfxEntityObject> group;
    workSet->Open(QStringLiteral("GDGROUP"), groupID, group);
    // The stored row decides (the work set may hold the group as it was read before).
    IPtr<IDump> row;
    RunSelectSQL(workSet->get_DB().get(), QStringLiteral("select TYPE_ID, FLAGS, NAME from GOODSGROUPS where ID = :ID"),
                 PutParam(QStringLiteral("ID"), groupID), row, true);
    const Variant type = row->get_ByName(QStringLiteral("TYPE_ID"));
    const Variant flags = row->get_ByName(QStringLiteral("FLAGS"));
    if ((!type.IsEmptyOrNull() && type.ToInt() != 0) || (!flags.IsEmptyOrNull() && (flags.ToInt() & GroupFlagNoGoods)))
        DIE(QStringLiteral("Группа \"%1\" не может содержать товары").arg(VarToStr(row->get_ByName(QStringLiteral("NAME")))));
}

void Fill(IDump* params, IfxEntityObject* good, IfxEntityWorkSet* workSet, const QString& barcodes)
{
    IPtr<IDataBase> db = workSet->get_DB();
    good->set_FieldValue(QStringLiteral("GROUP_ID"), Entry(params, QStringLiteral("GROUP_ID")));
    good->set_FieldValue(QStringLiteral("CAPTION"), Variant(QString()));
    good->set_FieldValue(QStringLiteral("DESCRIPTION"), Variant(Text(params, QStringLiteral("NAME"))));
    const QString code = Text(params, QStringLiteral("CODE"));
    good->set_FieldValue(QStringLiteral("CODE"), Variant(code.isEmpty() ? QString::number(good->get_ID()) : code));
    for (const char* name : {"DESCRIPTION2", "iname", "SHORTNAME"})
        good->set_FieldValue(QString::fromLatin1(name), Variant(Text(params, QString::fromLatin1(name))));
    good->set_FieldValue(QStringLiteral("INFO"), Variant(Text(params, QStringLiteral("REMARK"))));
    if (!Flag(params, QStringLiteral("def$use_barcode_name"), false)) {
        const QString first = barcodes.section(u';', 0, 0, QString::SectionSkipEmpty);
        if (!first.isEmpty()) {
            good->set_FieldValue(QStringLiteral("BARCODE"), Variant(first));
            if (DBDef(db.get(), QStringLiteral("GOOD.CODE.BAR"), Variant(false)).ToBool())
                good->set_FieldValue(QStringLiteral("CODE"), Variant(first));
        }
    }
    const QString unit = Text(params, QStringLiteral("UNIT"));
    int unitID = -1;
    if (!unit.isEmpty() && GetUnit_IDByName(db.get(), unit, unitID)) {
        good->set_FieldValue(QStringLiteral("UNIT_ID"), Variant(unitID));
        good->set_FieldValue(QStringLiteral("UNIT"), Variant(unit.left(20)));
    }
    if (params->IndexOf(QStringLiteral("ecode_reg")) >= 0) {
        const Variant flagsValue = good->get_FieldValue(QStringLiteral("FLAGS"));
        int flags = flagsValue.IsEmptyOrNull() ? 0 : flagsValue.ToInt();
        flags = Flag(params, QStringLiteral("ecode_reg"), false) ? (flags | GoodFlagECodeReg) : (flags & ~GoodFlagECodeReg);
        good->set_FieldValue(QStringLiteral("FLAGS"), Variant(flags));
    }
    const QString producer = Text(params, QStringLiteral("PRODUCER"));
    if (!producer.isEmpty()) {
        int producerID = FaceIden(db.get(), producer);
        if (producerID == 0) {
            IPtr<IfxEntityObject> face;
            workSet->New(QStringLiteral("FACE"), face);
            face->set_FieldValue(QStringLiteral("NAME"), Variant(producer));
            face->set_FieldValue(QStringLiteral("FULLNAME"), Variant(producer));
            face->Save();
            producerID = face->get_ID();
            RunSQL(db.get(), QStringLiteral("insert into FACESGROUPSATTACH (FACE_ID, GROUP_ID) values (:F, :G)"),
                   PutParam(QStringLiteral("F"), producerID, PutParam(QStringLiteral("G"), FaceProducersGroupID)));
        }
        good->set_FieldValue(QStringLiteral("PRODUCER_ID"), Variant(producerID));
    }
}

void AddItem(IfxEntityObject* good, const QString& list, const std::vector<std::pair<QString, Variant>>& fields,
             IPtr<IfxEntityObject>& item)
{
    IPtr<IfxEntityItems> items = good->GetObjItems(list, true);
    items->Add(item);
    item->set_FieldValue(QStringLiteral("GOOD_ID"), Variant(good->get_ID()));
    for (const auto& [name, value] : fields)
        item->set_FieldValue(name, value);
    item->Save();
}

void AttachCountry(IDataBase* db, int goodID, const QString& country)
{
    Variant countryID;
    DefineCountry(db, country, countryID);
    const Variant stored = RunSQL(db, QStringLiteral("select VALUE_ID from GOODSPROPSATTACH where GOOD_ID = :G and PROP_ID = %1")
                                          .arg(GdCountriesPropID),
                                  PutParam(QStringLiteral("G"), goodID));
    if (stored.IsEmpty())
        RunSQL(db, QStringLiteral("insert into GOODSPROPSATTACH (GOOD_ID, PROP_ID, NN, VALUE_ID) values (:G, %1, 0, :V)")
                       .arg(GdCountriesPropID),
               PutParam(QStringLiteral("G"), goodID, PutParam(QStringLiteral("V"), countryID)));
    else if (stored.IsNull() || stored.ToInt() != countryID.ToInt())
        RunSQL(db, QStringLiteral("update GOODSPROPSATTACH set VALUE_ID = :V where GOOD_ID = :G and PROP_ID = %1")
                       .arg(GdCountriesPropID),
               PutParam(QStringLiteral("G"), goodID, PutParam(QStringLiteral("V"), countryID)));
}

}  // namespace

void TfxGoodPr::AppendGood(IfxEntityWorkSet* workSet, IDump* params, IPtr<IfxGOOD>& good)
{
    good = nullptr;
    IPtr<IDataBase> db = workSet->get_DB();
    const Variant groupID = Entry(params, QStringLiteral("GROUP_ID"));
    CheckGroupHoldsGoods(workSet, groupID);

    // The names of the property entries are checked before anything is written.
    std::vector<int> gdProps;
    std::map<int, QString> objProps;
    for (int i = 0; i < params->get_Count(); ++i) {
        const QString name = params->get_Name(i);
        if (name.startsWith(QLatin1String("GDPROP_ID_"), Qt::CaseInsensitive)) {
            gdProps.push_back(StrToInt(name.mid(10)));
        } else if (name.startsWith(QLatin1String("OBJPROP_ID_"), Qt::CaseInsensitive)) {
            const QStringList parts = name.split(u'_');
            const int p = StrToInt(parts.value(2)), k = StrToInt(parts.value(3));
            const QString text = Text(params, QStringLiteral("OBJPROP_VAL_%1_%2").arg(p).arg(k));
            if (!text.isEmpty()) {
                auto [it, added] = objProps.emplace(p, text);
                if (!added)
                    it->second += u'\r' + text;
            }
        }
    }

    const bool started = !db->InTransaction();
    if (started)
        db->StartTransaction(1);
    try {
        IPtr<IfxEntityObject> item;
        workSet->New(QStringLiteral("GOOD"), item);

        QString barcodes = Text(params, QStringLiteral("BARCODE"));
        if (!barcodes.isEmpty())
            barcodes = TfxBarCodePr::EnumCheck(barcodes);
        else if (!Flag(params, QStringLiteral("def$use_barcode_name"), false) &&
                 DBDef(db.get(), QStringLiteral("GOOD.BARCODE.AUTO"), Variant(false)).ToBool())
            barcodes = TfxBarCodePr::GenBarCode(workSet, params);

        Fill(params, item.get(), workSet, barcodes);
        item->Save();
        const int goodID = item->get_ID();
        params->set_ByName(QStringLiteral("ID"), Variant(goodID));

        const Variant listID = Entry(params, QStringLiteral("LIST_ID"));
        const int list = listID.IsEmptyOrNull() ? -1 : listID.ToInt();
        if (list > 0) {
            IPtr<IfxEntityObject> entry;
            AddItem(item.get(), QStringLiteral("listitems"), {{QStringLiteral("LIST_ID"), Variant(list)}}, entry);
        }

        IPtr<IQuery> defaults = CreateQuery(db.get(), QStringLiteral("select PROP_ID, NN, VALUE_ID, VALUE_TAG from GOODSGROUPSPROPSATTACH"
                                                                     " where GROUP_ID = :G order by NN, PROP_ID"),
                                            PutParam(QStringLiteral("G"), groupID));
        for (; !defaults->Eof(); defaults->Next()) {
            std::vector<std::pair<QString, Variant>> fields = {{QStringLiteral("PROP_ID"), defaults->get_FieldValue(0)},
                                                              {QStringLiteral("NN"), defaults->get_FieldValue(1)},
                                                              {QStringLiteral("VALUE_TAG"), defaults->get_FieldValue(3)}};
            if (!defaults->get_FieldValue(2).IsEmptyOrNull())
                fields.emplace_back(QStringLiteral("VALUE_ID"), defaults->get_FieldValue(2));
            IPtr<IfxEntityObject> entry;
            AddItem(item.get(), QStringLiteral("gdprops"), fields, entry);
        }

        const QString country = Text(params, QStringLiteral("COUNTRY"));
        if (!country.isEmpty())
            AttachCountry(db.get(), goodID, country);

        const QString name = VarToStr(RunSQL(db.get(), QStringLiteral("select NAME from GOODS where ID = :G"),
                                             PutParam(QStringLiteral("G"), goodID)));
        RegBarCodes(workSet, goodID, 0, list > 0 ? Variant(list) : Variant(), barcodes, name, true, params);

        const QString anName = Text(params, QStringLiteral("AN_NAME"));
        if (!anName.isEmpty()) {
            const QString anCode = Text(params, QStringLiteral("AN_CODE"));
            IPtr<IfxEntityObject> alt;
            AddItem(item.get(), QStringLiteral("altnames"),
                    {{QStringLiteral("NAME"), Variant(anName)},
                     {QStringLiteral("CODE"), anCode.isEmpty() ? Variant(Null) : Variant(anCode)}},
                    alt);
            params->set_ByName(QStringLiteral("AN_ID"), Variant(alt->get_ID()));
        }

        for (const auto& [prop, text] : objProps)
            UpdateObjProp(workSet, goodID, text, prop);

        const Variant faceValue = Entry(params, QStringLiteral("FACE_ID"));
        const int faceID = faceValue.IsEmptyOrNull() ? 0 : faceValue.ToInt();
        if (faceID > 0) {
            if (Flag(params, QStringLiteral("def$reg_supp"), false)) {
                IPtr<IfxEntityItems> faces = item->GetObjItems(QStringLiteral("gdfaces"), true);
                if (!faces->Locate(QStringLiteral("FACE_ID"), Variant(faceID), 0)) {
                    IPtr<IDump> cond = GetDumpIntf();
                    cond->set_ByName(QStringLiteral("GOOD_ID"), Variant(goodID));
                    IPtr<IfxEntityObject> supp;
                    AddItem(item.get(), QStringLiteral("gdfaces"),
                            {{QStringLiteral("FACE_ID"), Variant(faceID)},
                             {QStringLiteral("NN"), Variant(GenMax_NN(db.get(), QStringLiteral("GOODSFACESATTACH"),
                                                                      QStringLiteral("NN"), cond.get(), 0))}},
                            supp);
                }
                if (Flag(params, QStringLiteral("def$reg_msupp"), false)) {
                    item->set_FieldValue(QStringLiteral("FACE_ID"), Variant(faceID));
                    // The saved item is written again only through its table.
                    RunUpdateSQL(db.get(), ukModify, QStringLiteral("GOODS"),
                                 PutParam(QStringLiteral("FACE_ID"), faceID, PutAsKey(QStringLiteral("ID"), goodID)));
                }
            }
            item->Save();
            if (params->IndexOf(QStringLiteral("SUPP_PRICE")) >= 0)
                Face_UpdateExtStockQnt(db.get(), faceID, goodID, 0, 0, Entry(params, QStringLiteral("CURRENCY_ID")),
                                       Entry(params, QStringLiteral("SUPP_PRICE")), true);
        }

        const bool globalMode = Flag(params, QStringLiteral("def$good_is_global_property_paste_type"), true);
        const Variant replaceValue = Entry(params, QStringLiteral("def$replace_prop_value"));
        const int globalPaste = replaceValue.IsEmptyOrNull() ? 0 : replaceValue.ToInt();
        for (int prop : gdProps) {
            const QString value = Text(params, QStringLiteral("GDPROP_VAL_%1").arg(prop));
            if (value.isEmpty())
                continue;
            const Variant own = Entry(params, QStringLiteral("GDPROP_ID_%1").arg(prop));
            const int mode = globalMode ? globalPaste : (own.IsEmptyOrNull() ? 0 : own.ToInt());
            UpdateGdProp(workSet, goodID, prop, value, mode, true);
        }

        item->Save();
        if (started)
            db->Commit(1);
        good = item.query<IfxGOOD>();
    } catch (...) {
        if (started) {
            try {
                db->Rollback(1);
            } catch (...) {
                // The first error is the one to report.
            }
        }
        throw;
    }
}
