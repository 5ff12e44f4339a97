// The registry of creation procedures by object code: one list for the process, made on first use.
#include "ObjIntf.h"

#include "DBIntf.h"

#include <vector>

namespace {

struct TObj_IDRec {
    QString Code;  // upper case
    TObj_IDCreateProc CreateProc;
};

std::vector<TObj_IDRec>& Obj_ID_Code_List()
{
    static std::vector<TObj_IDRec> list;
    return list;
}

const TObj_IDRec* FindCode(const QString& code)
{
    const QString upper = code.toUpper();
    for (const TObj_IDRec& rec : Obj_ID_Code_List())
        if (rec.Code == upper)
            return &rec;
    return nullptr;
}

IPtr<IUnknown> CreateByCode(IDataBase* db, const QString& code)
{
    IPtr<IUnknown> obj;
    if (const TObj_IDRec* rec = FindCode(code))
        rec->CreateProc(db, obj);
    return obj;
}

}  // namespace

void Register_Obj_ID_Code(const QString& code, TObj_IDCreateProc createProc)
{
    if (!FindCode(code))
        Obj_ID_Code_List().push_back({code.toUpper(), createProc});
}

bool Get_Obj_ID_ByCode(IDataBase* db, const QString& code, IPtr<IObj_ID>& obj)
{
    obj = nullptr;
    if (!FindCode(code))
        return false;
    obj = CreateByCode(db, code).query<IObj_ID>();
    if (!obj)
        throw Exception(QStringLiteral("IObj_ID is not supports"));
    return true;
}

void GetDocObj(IDataBase* db, const QString& code, int id, IPtr<IDocObj>& doc)
{
    doc = nullptr;
    IPtr<IDocObj> created = CreateByCode(db, code).query<IDocObj>();
    if (!created)
        throw Exception(QStringLiteral("IDocObj is not supports"));
    created->OpenByID(id);
    doc = created;
}

IPtr<IDocObjList> GetDocObjList(IDataBase* db)
{
    return db->GetIntf<IDocObjList>(true);
}
