#include "GdsGroups.h"

#include "EntIntf.h"
#include "SQLParams.h"
#include "SysClasses.h"
#include "SysDump.h"
#include "SysServ.h"
#include "DBClasses.h"
#include "DBListCombo.h"
#include "DataObjs.h"
#include "DataSetHelpers.h"

#include <QRegularExpression>

namespace {

constexpr int MaxCaptionLength = 50;

template <class I>
IPtr<I> OpenAs(IDataBase* db, const QString& entity, int id)
{
    IPtr<IfxEntityWorkSet> ws;
    EntityLib()->GetWorkSet(db, ws);
    IPtr<IfxEntityObject> obj;
    ws->Open(entity, id, obj);
    IPtr<I> result = obj.query<I>();
    if (!result)
        DIE(QStringLiteral("Interface not supported"));
    return result;
}

Variant ProcOut(IDataBase* db, const QString& proc, TSQLParamList list, const QString& output)
{
    IPtr<IDump> out;
    RunSQLProc(db, proc, std::move(list), out);
    return out->get_ByName(output);
}

}  // namespace

void GetGdGroupIntf(IDataBase* db, int groupID, IPtr<IfxGdGroup>& group)
{
    group = OpenAs<IfxGdGroup>(db, QStringLiteral("GDGROUP"), groupID);
}

IPtr<IfxGdGroup> GdGroupIntf(IDataBase* db, int groupID)
{
    IPtr<IfxGdGroup> group;
    GetGdGroupIntf(db, groupID, group);
    return group;
}

void GetGoodIntf(IDataBase* db, int goodID, IPtr<IfxGOOD>& good)
{
    good = OpenAs<IfxGOOD>(db, QStringLiteral("GOOD"), goodID);
}

void GetGoodIntf(IDataBase* db, int goodID, IPtr<IGOOD>& good)
{
    good = db->GetIntf<IGOOD>(true);
    good->Init(goodID);
}

IPtr<IGOOD> GoodIntf(IDataBase* db, int goodID)
{
    IPtr<IGOOD> good;
    GetGoodIntf(db, goodID, good);
    return good;
}

IPtr<IQuery> CreateGroupsQuery(IDataBase* db, int groupID, bool subGroups, bool withSelf)
{
    return CreateQuery(db, QStringLiteral("SELECT ID FROM GOOD_GroupsIDs(%1, %2, %3, 0)")
                               .arg(groupID).arg(withSelf ? 1 : 0).arg(subGroups ? 1 : 0));
}

IPtr<IQuery> CreateGroupGoodsQuery(IDataBase* db, int groupID, bool subGroups, const QString& columns)
{
    static const QRegularExpression separators(QStringLiteral("[ ;]+"));
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_$][A-Za-z0-9_$]*$"));
    QStringList select;
    for (const QString& column : columns.split(separators, Qt::SkipEmptyParts)) {
        // The names go into the SQL text: only plain column names are taken.
        if (!identifier.match(column).hasMatch())
            DIE(QStringLiteral("Некорректное имя поля: %1").arg(column));
        select << QStringLiteral("G.") + column;
    }
    if (select.isEmpty())
        select << QStringLiteral("G.ID");
    return CreateQuery(db, QStringLiteral("SELECT %1 FROM Goods G, GOOD_GroupsIDs(%2, 1, %3, 0) GR WHERE G.GROUP_ID=GR.ID")
                               .arg(select.join(u','))
                               .arg(groupID)
                               .arg(subGroups ? 1 : 0));
}

QString GoodsGroupName(const QString& dbName, int groupID, int unpackLevel, const QString& separator, bool captions)
{
    IPtr<IDataBase> db = DBSession()->GetDataBase(dbName);
    return VarToStr(ProcOut(db.get(), QStringLiteral("GOOD_GROUPNAME"),
                            PutParam(QStringLiteral("GROUP_ID"), groupID,
                            PutParam(QStringLiteral("UNPACK_LVL"), unpackLevel,
                            PutParam(QStringLiteral("Separator"), separator,
                            PutParam(QStringLiteral("CapFlag"), captions ? 1 : 0,
                            PutAsOut(QStringLiteral("Path"), ftString))))),
                            QStringLiteral("Path")));
}

QString GoodsGroupName(IDataBase* db, int groupID, int unpackLevel, const QString& separator, bool captions)
{
    if (groupID == 1)
        return QStringLiteral("Все группы");
    return VarToStr(ProcOut(db, QStringLiteral("GOOD_GROUPNAME"),
                            PutParam(QStringLiteral("GROUP_ID"), groupID,
                            PutParam(QStringLiteral("UNPACK_LVL"), unpackLevel,
                            PutParam(QStringLiteral("Separator"), separator,
                            PutParam(QStringLiteral("CapFlag"), captions ? 1 : 0,
                            PutAsOut(QStringLiteral("Path"), ftString))))),
                            QStringLiteral("Path")));
}

int GoodsGroupType(IDataBase* db, int groupID)
{
    const Variant v = RunSQL(db, QStringLiteral("select TYPE_ID from GOODSGROUPS where ID = :ID"),
                             PutParam(QStringLiteral("ID"), groupID));
    return v.IsEmptyOrNull() ? -1 : v.ToInt();
}

QString GoodName(IDataBase* db, int goodID)
{
    if (goodID <= 0)
        return QString();
    return VarToStr(GetRecByIden(db, QStringLiteral("GOODS"), QStringLiteral("NAME"), goodID)
                        ->get_ByName(QStringLiteral("NAME")));
}

QString CountryName(IDataBase* db, int countryID)
{
    return VarToStr(GetRecByIden(db, QStringLiteral("GOODSGROUPS"), QStringLiteral("NAME"), countryID)
                        ->get_ByName(QStringLiteral("NAME")));
}

QString GoodsListName(IDataBase* db, int listID)
{
    if (listID == 0)
        return QStringLiteral("<Весь ассортимент>");
    if (listID < 0)
        return QString();
    return VarToStr(GetRecByIden(db, QStringLiteral("GOOD$LISTS"), QStringLiteral("NAME"), listID)
                        ->get_ByName(QStringLiteral("NAME")));
}

int GroupGoodsCount(IDataBase* db, int groupID, bool subGroups)
{
    return ProcOut(db, QStringLiteral("GOOD_GROUPGOODSCOUNT"),
                   PutParam(QStringLiteral("GROUP_ID"), groupID,
                   PutParam(QStringLiteral("SubGroups"), subGroups ? 1 : 0,
                   PutAsOut(QStringLiteral("GoodsCount"), ftInteger))),
                   QStringLiteral("GoodsCount")).ToInt();
}

double GroupGoodsRmns(IDataBase* db, int groupID, bool subGroups)
{
    const Variant v = ProcOut(db, QStringLiteral("GOOD_GROUPRMNS"),
                              PutParam(QStringLiteral("GROUP_ID"), groupID,
                              PutParam(QStringLiteral("SubGroups"), subGroups ? 1 : 0,
                              PutParam(QStringLiteral("DoSusspend"), 0,
                              PutAsOut(QStringLiteral("ID"), ftInteger,
                              PutAsOut(QStringLiteral("QUANT"), ftFloat,
                              PutAsOut(QStringLiteral("ACCQNT"), ftFloat)))))),
                              QStringLiteral("QUANT"));
    return v.IsEmptyOrNull() ? 0.0 : v.ToDouble();
}

bool Kit_CheckCycling(IDataBase* db, int goodID, int& errKindID, int& errGoodID)
{
    IPtr<IDump> out;
    RunSQLProc(db, QStringLiteral("GOOD_KIT_CHECK_CYCLING"),
               PutParam(QStringLiteral("GOOD_ID"), goodID,
               PutAsOut(QStringLiteral("Ok"), ftInteger,
               PutAsOut(QStringLiteral("errKind_id"), ftInteger,
               PutAsOut(QStringLiteral("errGood_id"), ftInteger)))),
               out);
    const Variant kind = out->get_ByName(QStringLiteral("errKind_id"));
    const Variant good = out->get_ByName(QStringLiteral("errGood_id"));
    errKindID = kind.IsEmptyOrNull() ? 0 : kind.ToInt();
    errGoodID = good.IsEmptyOrNull() ? 0 : good.ToInt();
    return out->get_ByName(QStringLiteral("Ok")).ToInt() > 0;
}

bool CheckGroupsCirc(IDataBase* db, int groupID, int parentID)
{
    return ProcOut(db, QStringLiteral("GOOD_GROUPCHECKCIRC"),
                   PutParam(QStringLiteral("GROUP_ID"), groupID,
                   PutParam(QStringLiteral("PARENT_ID"), parentID,
                   PutAsOut(QStringLiteral("Ok"), ftInteger))),
                   QStringLiteral("Ok")).ToInt() == 1;
}

void GroupDelete(IDataBase* db, int groupID)
{
    RunSQLProc(db, QStringLiteral("GOOD_GROUPDELETE"), PutParam(QStringLiteral("GROUP_ID"), groupID));
}

void UpdateGoodsCap(IDataBase* db, int groupID, bool subGroups)
{
    RunSQLProc(db, QStringLiteral("GOOD_GroupUpdateCaptions"),
               PutParam(QStringLiteral("GROUP_ID"), groupID, PutParam(QStringLiteral("SubGroups"), subGroups ? 1 : 0)));
}

void Good_ChangeGroup(IDataBase* db, int goodID, int groupID, bool setCaption, const QString& caption)
{
    if (!setCaption) {
        RunUpdateSQL(db, ukModify, QStringLiteral("GOODS"),
                     PutParam(QStringLiteral("GROUP_ID"), groupID, PutAsKey(QStringLiteral("ID"), goodID)));
        return;
    }
    const QString text = caption.isEmpty() ? GoodsGroupName(db, groupID, -1, QStringLiteral(" "), true) : caption;
    RunUpdateSQL(db, ukModify, QStringLiteral("GOODS"),
                 PutParam(QStringLiteral("GROUP_ID"), groupID,
                 PutParam(QStringLiteral("CAPTION"), text.left(MaxCaptionLength),
                 PutAsKey(QStringLiteral("ID"), goodID))));
}

void DefineCountry(IDataBase* db, const QString& name, Variant& countryID)
{
    if (name.trimmed().isEmpty()) {
        countryID = Variant(Null);
        return;
    }
    const Variant found = RunSQL(db, QStringLiteral("select first 1 ID from GOODSGROUPS where PARENT_ID = %1 and TYPE_ID = 2"
                                                    " and upper(NAME) = upper(cast(:NAME as varchar(250))) order by ID")
                                         .arg(GdCountriesPropID),
                                 PutParam(QStringLiteral("NAME"), name));
    if (!found.IsEmptyOrNull()) {
        countryID = found;
        return;
    }
    const int id = int(db->GenID(QStringLiteral("GOODSGROUPS"), 1));
    RunUpdateSQL(db, ukInsert, QStringLiteral("GOODSGROUPS"),
                 PutParam(QStringLiteral("ID"), id, PutParam(QStringLiteral("PARENT_ID"), GdCountriesPropID,
                 PutParam(QStringLiteral("TYPE_ID"), 2, PutParam(QStringLiteral("NAME"), name,
                 PutParam(QStringLiteral("VISIBLE"), 0))))));
    countryID = Variant(id);
}

void Good_AddToList(IDataBase* db, int goodID, int listID)
{
    RunSQLProc(db, QStringLiteral("GOOD$ADDTOLIST"),
               PutParam(QStringLiteral("GOOD_ID"), goodID, PutParam(QStringLiteral("LIST_ID"), listID)));
}

void Good_DeleteFromList(IDataBase* db, int goodID, int listID)
{
    RunUpdateSQL(db, ukDelete, QStringLiteral("GOOD$LISTITEMS"),
                 PutAsKey(QStringLiteral("GOOD_ID"), goodID, PutAsKey(QStringLiteral("LIST_ID"), listID)));
}

void Good_AddSupp(IDataBase* db, int goodID, int faceID, bool makeMain)
{
    const Variant linked = RunSQL(db, QStringLiteral("select 1 from GOODSFACESATTACH where GOOD_ID = :G and FACE_ID = :F"),
                                  PutParam(QStringLiteral("G"), goodID, PutParam(QStringLiteral("F"), faceID)));
    if (linked.IsEmpty()) {
        IPtr<IDump> cond = GetDumpIntf();
        cond->set_ByName(QStringLiteral("GOOD_ID"), Variant(goodID));
        const int nn = GenMax_NN(db, QStringLiteral("GOODSFACESATTACH"), QStringLiteral("NN"), cond.get(), 0);
        RunUpdateSQL(db, ukInsert, QStringLiteral("GOODSFACESATTACH"),
                     PutParam(QStringLiteral("GOOD_ID"), goodID, PutParam(QStringLiteral("FACE_ID"), faceID,
                     PutParam(QStringLiteral("NN"), nn))));
        if (nn == 0)
            makeMain = true;
    }
    if (makeMain)
        RunUpdateSQL(db, ukModify, QStringLiteral("GOODS"),
                     PutParam(QStringLiteral("FACE_ID"), faceID, PutAsKey(QStringLiteral("ID"), goodID)));
}

void cmbProducerUpdateRecord(IDataBase* db, TDBListCombo* combo, TUpdateKind kind, bool& done)
{
    IPtr<IfxDataParams> face;
    GetDataObjIntf(db, QStringLiteral("FACE"), face);
    if (kind != ukInsert)
        face->set_ByName(QStringLiteral("ID"), combo->KeyValue());
    IPtr<IfxIDList> groups = GetIDListIntf();
    groups->Add(FaceProducersGroupID);
    face->set_ByName(QStringLiteral("ForcedGroups_IDs"), Variant(static_cast<IUnknown*>(groups.get())));
    done = face->Exec(kind);
    if (!done)
        return;

    const Variant formerKey = combo->KeyValue();
    if (TDataSet* list = combo->ListDataSet()) {
        Data_Reopen(list, Variant(), true, QStringLiteral("ID"));
        combo->RebuildItems();
    } else {
        combo->Close();
        combo->Open();
        if (combo->IndexOfKey(formerKey) >= 0)
            combo->SetKeyValue(formerKey);
        else
            combo->SelectFirst();
    }
    if (kind == ukInsert)
        combo->SetKeyValue(face->get_ByName(QStringLiteral("ID")));
    else if (kind == ukDelete)
        combo->SelectFirst();
}
