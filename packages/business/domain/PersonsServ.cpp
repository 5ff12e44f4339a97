#include "PersonsServ.h"

#include "EntIntf.h"
#include "SysEnv.h"

bool TfxPersonPr::GetUserPerson_ID(IDataBase* db, int& personID)
{
    const QString user = GetEnv(QStringLiteral("APP$UID")).toUpper();
    if (!user.isEmpty()) {
        IPtr<IfxEntityObject> obj;
        GetDBGlobalWorkSet(db)->Open(QStringLiteral("USER"), Variant(user), obj);
        const Variant person = obj->get_FieldValue(QStringLiteral("PERSON_ID"));
        personID = person.IsEmptyOrNull() ? 0 : person.ToInt();
    }
    return personID > 0;
}
