// The table-based entity and entity list: own query or external rows, key sources, own transactions.
#include "EntTestUtil.h"

#include "ClientQuery.h"
#include "EntServ.h"
#include "GenCache.h"
#include "MemData.h"

namespace {

class PlainEntity : public TfxEntity {
public:
    explicit PlainEntity(IDataBase* db, TDataSet* ext = nullptr) : TfxEntity(db, ext)
    {
        set_Caption(QStringLiteral("Простой"));
        set_SQL(QStringLiteral("select ID, NAME from ENT_PLAIN where ID = :ID"));
        set_TableName(QStringLiteral("ENT_PLAIN"));
        set_KeyFields(QStringLiteral("ID"));
    }
};

class PlainList : public TfxEntityList {
public:
    PlainList(IDataBase* db, TDataSet* ext) : TfxEntityList(db, nullptr, ext)
    {
        SQLText = QStringLiteral("select ID, NAME from ENT_PLAIN order by ID");
        TableName = QStringLiteral("ENT_PLAIN");
        KeyField = QStringLiteral("ID");
    }
};

using EntityTableTest = EntTest;

TEST_F(EntityTableTest, ANewRowGetsItsKeyFromItsSource)
{
    {
        // 1: from the generator when the row is made; the save inserts it
        auto entity = make_intf<PlainEntity, IfxEntity>(db_.get());
        auto* impl = static_cast<PlainEntity*>(entity.get());
        entity->Open(-1);
        const int id = entity->get_ID();
        EXPECT_GT(id, 0);
        impl->set_FieldValue(QStringLiteral("NAME"), Variant(QStringLiteral("Первый")));
        entity->Save();
        EXPECT_EQ(impl->UK(), ukModify);
        EXPECT_EQ(RunSQL(db_.get(), QStringLiteral("select NAME from ENT_PLAIN where ID = %1").arg(id)).ToString(),
                  u"Первый");
    }
    ClearEntTables(db_.get());
    {
        // 2: max(ID)+1 of the table at save, 1 on an empty table
        auto entity = make_intf<PlainEntity, IfxEntity>(db_.get());
        auto* impl = static_cast<PlainEntity*>(entity.get());
        impl->KeySource = 2;
        entity->Open(-1);
        impl->set_FieldValue(QStringLiteral("NAME"), Variant(QStringLiteral("Второй")));
        entity->Save();
        EXPECT_EQ(entity->get_ID(), 1);
        EXPECT_EQ(RowCount(db_.get(), QStringLiteral("ENT_PLAIN"), QStringLiteral("ID = 1")), 1);
    }
}

TEST_F(EntityTableTest, OpenEditSaveAndDelete)
{
    RunSQL(db_.get(), QStringLiteral("insert into ENT_PLAIN (ID, NAME) values (5, 'Старое')"));
    auto entity = make_intf<PlainEntity, IfxEntity>(db_.get());
    auto* impl = static_cast<PlainEntity*>(entity.get());
    entity->Open(5);
    EXPECT_EQ(impl->GetFieldStr(QStringLiteral("NAME")), u"Старое");
    impl->set_FieldValue(QStringLiteral("NAME"), Variant(QStringLiteral("Новое")));
    entity->Save();
    EXPECT_EQ(RunSQL(db_.get(), QStringLiteral("select NAME from ENT_PLAIN where ID = 5")).ToString(), u"Новое");
    entity->Delete();
    EXPECT_EQ(RowCount(db_.get(), QStringLiteral("ENT_PLAIN")), 0);
    entity->Open(6);
    EXPECT_EQ(messageOf([&] { impl->get_DS(); }), u"Объект: Простой\r\rНет данных по условию ID = 6");
    EXPECT_TRUE(messageOf([&] { impl->Open(ukInsert); }).startsWith(u"FExtDS is nil"));
}

TEST_F(EntityTableTest, ClosingAnUnsavedNewRowGivesItsKeyBack)
{
    auto entity = make_intf<PlainEntity, IfxEntity>(db_.get());
    entity->Open(-1);
    const int id = entity->get_ID();
    entity->Close();
    std::lock_guard guard(TDBGenSession::Instance().Lock());
    EXPECT_TRUE(TDBGenSession::Instance().Pool(db_->get_Name()).Contains(QStringLiteral("ENT_PLAIN"), id));
}

TEST_F(EntityTableTest, AListIndexOutsideItsRowsIsRefused)
{
    for (int id : {1, 2, 3})
        RunSQL(db_.get(), QStringLiteral("insert into ENT_PLAIN (ID, NAME) values (%1, 'x')").arg(id));
    auto list = make_intf<PlainList, IfxEntityList>(db_.get(), nullptr);
    EXPECT_EQ(list->get_Count(), 3);
    list->set_Index(2);
    EXPECT_EQ(list->get_ID(), 3);
    EXPECT_EQ(list->get_Index(), 2);
    for (int bad : {3, -1})
        EXPECT_EQ(messageOf([&] { list->set_Index(bad); }), u"Индекс элемента вне диапазона");
    ASSERT_TRUE(list->FindBy_ID(2));
    list->Delete();
    list->Save();
    EXPECT_EQ(RowCount(db_.get(), QStringLiteral("ENT_PLAIN")), 2);
}

TEST_F(EntityTableTest, AListOverExternalRowsWritesItsChangesBack)
{
    for (int id : {1, 2, 3})
        RunSQL(db_.get(), QStringLiteral("insert into ENT_PLAIN (ID, NAME) values (%1, 'x')").arg(id));
    std::unique_ptr<TClientQuery> ext(
        CreateClientQuery(db_.get(), QStringLiteral("select ID, NAME from ENT_PLAIN order by ID"), {}, true));
    ext->Last();
    auto list = make_intf<PlainList, IfxEntityList>(db_.get(), ext.get());
    auto* impl = static_cast<PlainList*>(list.get());
    EXPECT_EQ(list->get_Count(), 3);
    EXPECT_EQ(ext->FieldByName(QStringLiteral("ID"))->AsInteger(), 3);  // back on its former row
    ASSERT_TRUE(list->FindBy_ID(2));
    list->Delete();
    ASSERT_TRUE(list->FindBy_ID(3));
    impl->set_FieldValue(QStringLiteral("NAME"), Variant(QStringLiteral("y")));
    list->Save();
    EXPECT_EQ(ext->RecordCount(), 2);
    EXPECT_FALSE(ext->Locate(QStringLiteral("ID"), Variant(2), 0));
    ASSERT_TRUE(ext->Locate(QStringLiteral("ID"), Variant(3), 0));
    EXPECT_EQ(ext->FieldByName(QStringLiteral("NAME"))->AsString(), u"y");
}

}  // namespace
