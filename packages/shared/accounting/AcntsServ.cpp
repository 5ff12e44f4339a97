#include "AcntsServ.h"

#include "DB.h"
#include "DBClasses.h"
#include "DataObjs.h"
#include "SQLParams.h"
#include "SysClasses.h"
#include "SysServ.h"

namespace {

// TYPE_ID of the first row, or false when there is none.
bool typeOf(IDataBase* db, const QString& sql, IDump* params, int& type)
{
    IPtr<IDump> row;
    if (!RunSelectSQL(db, sql, params, row))
        return false;
    const Variant v = row->get_ByName(QStringLiteral("TYPE_ID"));
    type = v.IsEmptyOrNull() ? 0 : v.ToInt();
    return true;
}

IPtr<IDump> args(std::initializer_list<std::pair<const char*, Variant>> values)
{
    IPtr<IDump> d = GetDumpIntf();
    for (const auto& [name, value] : values)
        d->set_ByName(QString::fromLatin1(name), value);
    return d;
}

bool exists(IDataBase* db, const QString& sql, IDump* params)
{
    IPtr<IDump> row;
    return RunSelectSQL(db, sql, params, row);
}

}  // namespace

QString GetTypeStrBxUnit(int kind)
{
    return kind == 0 ? QStringLiteral("валюта") : kind == 1 ? QStringLiteral("ед. изм.") : QString();
}

void SelfPlanAttach_Check(IDataBase* db, int self_ID)
{
    IPtr<IDump> none = args({{"X", 0}});
    if (self_ID < 0) {
        if (!exists(db, QStringLiteral("select first 1 ID from BXACNTS where PARENT_ID = 1 and 0 = :X"), none.get()))
            DIE(QStringLiteral("Необходимо создать план счетов."));
        if (!exists(db, QStringLiteral("select first 1 SELF_ID from BXSELFSPLANSATTACH where 0 = :X"), none.get()))
            DIE(QStringLiteral("Необходимо привязать организацию к плану счетов."));
        return;
    }
    if (!exists(db, QStringLiteral("select first 1 SELF_ID from BXSELFSPLANSATTACH where SELF_ID = :SELF_ID"),
                args({{"SELF_ID", self_ID}}).get()))
        DIE(QStringLiteral("К организации не привязан план счетов."));
}

bool BaseAcnt_Exist(IDataBase* db, int id)
{
    return exists(db, QStringLiteral("select ID from BXACNTS where ID = :ID"), args({{"ID", id}}).get());
}

bool Acnt_Exist(IDataBase* db, int id)
{
    int type = 0;
    return typeOf(db, QStringLiteral("select TYPE_ID from BXACNTS where ID = :ID"), args({{"ID", id}}).get(), type) && type > 0;
}

bool Acnt_Exist(IDataBase* db, int plan_ID, const QString& name)
{
    int type = 0;
    return typeOf(db, QStringLiteral("SELECT Type_ID FROM BxAcnts WHERE Plan_ID = :Plan_ID AND UPPER(Name) = :Name"),
                  args({{"Plan_ID", plan_ID}, {"Name", name.toUpper()}}).get(), type)
           && type > 0;
}

bool Acnt_Exist(IDataBase* db, const QString& code, int parent_ID)
{
    int type = 0;
    return typeOf(db, QStringLiteral("SELECT Type_ID FROM BxAcnts WHERE Parent_ID = :Parent_ID AND UPPER(Code) = :Code"),
                  args({{"Parent_ID", parent_ID}, {"Code", code.toUpper()}}).get(), type)
           && type > 0;
}

bool Plan_Exist(IDataBase* db, int id)
{
    int type = -1;
    return typeOf(db, QStringLiteral("select TYPE_ID from BXACNTS where ID = :ID"), args({{"ID", id}}).get(), type)
           && type == 0;
}

bool Plan_Exist(IDataBase* db, const QString& name)
{
    int type = -1;
    return typeOf(db, QStringLiteral("SELECT Type_ID FROM BxAcnts WHERE Parent_ID = 1 AND UPPER(DisplayName) = :Name"),
                  args({{"Name", name.toUpper()}}).get(), type)
           && type == 0;
}

bool Acnt_HasChild(IDataBase* db, int parent_ID, int id)
{
    return exists(db, QStringLiteral("SELECT ID FROM BxAcnts_SubIDs(:Parent_ID, 0, 1, 2, 1) WHERE ID = :ID"),
                  args({{"Parent_ID", parent_ID}, {"ID", id}}).get());
}

QString Acnt_LoadModeToStr(int mode)
{
    switch (mode) {
    case 0: return QStringLiteral("A/П");
    case 1: return QStringLiteral("Aкт");
    case -1: return QStringLiteral("Пас");
    }
    BUG(QStringLiteral("Acnt_LoadModeToStr: unknown mode %1").arg(mode));
}

void Acnt_CalcPartOfBalance(TDataSet* dataSet)
{
    TField* mode = dataSet->FindField(QStringLiteral("LOADMODE"));
    TField* part = dataSet->FindField(QStringLiteral("PARTOFBALANCE"));
    if (!mode || !part)
        return;
    TField* off = dataSet->FindField(QStringLiteral("OFFBALANCED"));
    part->SetAsString(off && off->AsInteger() > 0 ? QString() : Acnt_LoadModeToStr(mode->AsInteger()));
}

int Acnts_GetImageIndex(int type_ID, bool hasChildren, bool expanded)
{
    if (type_ID == 0)
        return 3;
    if (!hasChildren)
        return 0;
    return expanded ? 2 : 1;
}

TDataSet* Acnts_GetDS()
{
    return GetDBClientDS(DBSession()->GetDefaultDataBase().get(), QStringLiteral("bxacnts"));
}

void Acnts_ResetDS()
{
    GetDBClientDataIntf(DBSession()->GetDefaultDataBase().get())->Release(QStringLiteral("bxacnts"));
}

namespace {
bool runAcnt(IDataBase* db, const QString& action, IDump* params, int& result_ID)
{
    result_ID = -1;
    if (!ExecDataHandler(db, QStringLiteral("ACNT"), action, params))
        return false;
    const Variant id = params->get_ByName(QStringLiteral("ID"));
    if (id.IsEmptyOrNull())
        return false;
    result_ID = id.ToInt();
    return true;
}
}  // namespace

bool Acnt_Select(IDataBase* db, int id, int parent_ID, int balancedMode, int rootType_ID, int disParent_ID,
                 bool supportVisible, int& result_ID)
{
    IPtr<IDump> params = args({{"ID", id},
                               {"PARENT_ID", parent_ID},
                               {"BALANCEDMODE", balancedMode},
                               {"ROOTTYPE_ID", rootType_ID},
                               {"DISPARENT_ID", disParent_ID},
                               {"SUPPORTVISIBLE", supportVisible}});
    return runAcnt(db, QStringLiteral("SELECT"), params.get(), result_ID);
}

bool Acnt_Select(IDataBase* db, int id, int parent_ID, int balancedMode, int rootType_ID, int disParent_ID,
                 bool supportVisible, IPtr<IBaseAcnt>& acnt)
{
    acnt = nullptr;
    int result_ID = -1;
    if (!Acnt_Select(db, id, parent_ID, balancedMode, rootType_ID, disParent_ID, supportVisible, result_ID))
        return false;
    if (Plan_Exist(db, result_ID))
        acnt = GetPlanIntf(db, result_ID, false, true);
    else
        acnt = GetAcntIntf(db, result_ID, false, true);
    return true;
}

bool Acnt_Search(IDataBase* db, int plan_ID, int offBalanced, bool alwaysShowAcntsRef, const QString& scanStr,
                 int disParent_ID, int& result_ID)
{
    IPtr<IDump> params = args({{"PLAN_ID", plan_ID},
                               {"OFFBALANCED", offBalanced},
                               {"ALWAYSSHOWACNTSREF", alwaysShowAcntsRef},
                               {"SCANSTR", scanStr},
                               {"DISPARENT_ID", disParent_ID}});
    // The search hands back the found account as ID; none was there before the run.
    return runAcnt(db, QStringLiteral("SEARCH"), params.get(), result_ID);
}
