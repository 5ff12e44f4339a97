#include "GostIntf.h"

#include "DBClasses.h"

IPtr<IDataBase> Get_Gost_DB(IDataBase* db)
{
    QString connectStr = VarToStr(DBDef(db, QStringLiteral("GOST.CONNECT"), QString()));
    if (connectStr.isEmpty()) {
        // The folder of the database file, also behind a "host:" prefix.
        const QString fileName = db->get_ConnectStr();
        const qsizetype slash = std::max(fileName.lastIndexOf(u'/'), fileName.lastIndexOf(u'\\'));
        connectStr = fileName.left(slash + 1) + QStringLiteral("GOST") + QStringLiteral(".fdb");
    }
    return DBSession()->ConnectEx(QStringLiteral("GOST"), connectStr, db->get_UserName(), db->get_Password(), false);
}
