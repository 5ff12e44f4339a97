#include "DBTestUtils.h"

TEST(Smoke, ConnectInsertSelect)
{
    IPtr<IDataBase> db = ConnectTestDB("smoke");
    db->ExecSQL("create table SMOKE (ID integer not null primary key, NAME varchar(20))", nullptr);
    IPtr<IDump> p = GetDumpIntf();
    p->set_ByName("ID", 1);
    p->set_ByName("NAME", QStringLiteral("Привет"));
    EXPECT_EQ(db->ExecSQL("insert into SMOKE (ID, NAME) values (:ID, :NAME)", p.get()), 1);
    EXPECT_EQ(SelectValue(db.get(), "select NAME from SMOKE where ID = 1").ToString(), QStringLiteral("Привет"));
}
