// Item lists: rows from the database and from the objects, link fields of new objects, deleting, and indexes.
#include "EntTestUtil.h"

#include "EntLineFixture.h"

namespace {

class EntityItemsTest : public EntTest {
protected:
    void SetUp() override
    {
        EntTest::SetUp();
        for (const char* sql : {"insert into ENT_DOCS (ID, NUM) values (100001, '1')",
                                "insert into ENT_DOC_LINES (ID, DOC_ID, KIND, NAME, QTY) values (100011, 100001, 0, 'Б', 2)",
                                "insert into ENT_DOC_LINES (ID, DOC_ID, KIND, NAME, QTY) values (100012, 100001, 1, 'А', 1)",
                                "insert into ENT_DOCS (ID, NUM) values (100002, '2')",
                                "insert into ENT_DOC_LINES (ID, DOC_ID, KIND, NAME, QTY) values (100021, 100002, 0, 'В', 9)"})
            RunSQL(db_.get(), QString::fromUtf8(sql));
        doc_ = OpenObj(QStringLiteral("doc"), Variant(100001));
        lines_ = doc_->GetObjItems(QStringLiteral("lines"), true);
    }
    IPtr<IfxEntityObject> doc_;
    IPtr<IfxEntityItems> lines_;
};

TEST_F(EntityItemsTest, TheListShowsTheOwnersRows)
{
    EXPECT_EQ(lines_->get_Count(), 2);
    EXPECT_EQ(doc_->GetObjItems(QStringLiteral("lines"), false).get(), lines_.get());
    IPtr<IfxEntityItems> kinds = doc_->GetObjItems(QStringLiteral("kind_lines"), true);
    EXPECT_EQ(kinds->get_Count(), 1);
    EXPECT_TRUE(lines_->Locate(QStringLiteral("ID"), Variant(100012), 0));
    IPtr<IfxEntityObject> a, b;
    lines_->GetItem(a);
    lines_->GetItem(b);
    EXPECT_EQ(a.get(), b.get());
    EXPECT_EQ(a->get_FieldValue(QStringLiteral("NAME")).ToString(), u"А");
    EXPECT_EQ(a->get_UK(), ukModify);
}

TEST_F(EntityItemsTest, NewObjectsGetTheirLinkFields)
{
    IPtr<IfxEntityItems> kinds = doc_->GetObjItems(QStringLiteral("kind_lines"), true);
    IPtr<IfxEntityObject> line;
    kinds->Add(line);
    EXPECT_EQ(line->get_FieldValue(QStringLiteral("DOC_ID")).ToInt(), 100001);
    EXPECT_EQ(line->get_FieldValue(QStringLiteral("KIND")).ToInt(), 1);
    EXPECT_EQ(kinds->get_Count(), 2);
    EXPECT_EQ(kinds->get_DS()->FieldByName(QStringLiteral("DOC_ID"))->AsInteger(), 100001);
    // a change shows in the row once the outermost update ends
    line->BeginUpdate();
    line->set_FieldValue(QStringLiteral("NAME"), Variant(QStringLiteral("Новая")));
    EXPECT_TRUE(kinds->Locate(QStringLiteral("ID"), line->get_KeyValue(), 0));
    EXPECT_TRUE(kinds->get_DS()->FieldByName(QStringLiteral("NAME"))->IsNull());
    line->EndUpdate();
    EXPECT_TRUE(kinds->Locate(QStringLiteral("ID"), line->get_KeyValue(), 0));
    EXPECT_EQ(kinds->get_DS()->FieldByName(QStringLiteral("NAME"))->AsString(), u"Новая");
    doc_->Save();
    EXPECT_EQ(RowCount(db_.get(), QStringLiteral("ENT_DOC_LINES"), QStringLiteral("DOC_ID = 100001 and KIND = 1")), 2);
}

TEST_F(EntityItemsTest, DeleteTakesTheRowAwayAtOnceAndTheSaveDeletesIt)
{
    ASSERT_TRUE(lines_->Locate(QStringLiteral("ID"), Variant(100011), 0));
    lines_->Delete();
    EXPECT_EQ(lines_->get_Count(), 1);
    doc_->Save();
    EXPECT_EQ(RowCount(db_.get(), QStringLiteral("ENT_DOC_LINES")), 2);
    EXPECT_EQ(RowCount(db_.get(), QStringLiteral("ENT_DOC_LINES"), QStringLiteral("ID = 100011")), 0);
    lines_->DeleteItems();
    EXPECT_TRUE(lines_->IsEmpty());
    EXPECT_EQ(messageOf([&] { lines_->Delete(); }),
              u"Error edit entity item \"doc_line\".\rEntity item list \"lines\" is empty.");
    IPtr<IfxEntityObject> none;
    EXPECT_EQ(messageOf([&] { lines_->GetItem(none); }),
              u"Error edit entity item \"doc_line\".\rEntity item list \"lines\" is empty.");
}

TEST_F(EntityItemsTest, AnIndexFollowsTheRows)
{
    IPtr<IfxEntityIndex> byName;
    lines_->GetIndex(QStringLiteral("NAME"), byName);
    ASSERT_EQ(byName->get_Count(), 2);
    byName->First();
    EXPECT_EQ(byName->get_DS()->FieldByName(QStringLiteral("NAME"))->AsString(), u"А");
    IPtr<IfxEntityObject> line;
    lines_->Add(line);
    line->set_FieldValue(QStringLiteral("NAME"), Variant(QStringLiteral("0")));
    EXPECT_EQ(byName->get_Count(), 3);
    byName->First();
    EXPECT_EQ(byName->get_DS()->FieldByName(QStringLiteral("NAME"))->AsString(), u"0");
    // at most six indexes share one list
    std::vector<IPtr<IfxEntityIndex>> more(5);
    for (auto& index : more)
        lines_->GetIndex(QStringLiteral("ID"), index);
    IPtr<IfxEntityIndex> seventh;
    EXPECT_NE(messageOf([&] { lines_->GetIndex(QStringLiteral("ID"), seventh); }), u"<no exception>");
}

TEST_F(EntityItemsTest, ADisplaySelectGivesTheRowsAndTheLinkFields)
{
    IPtr<IfxEntityObject> doc = OpenObj(QStringLiteral("doc"), Variant(100002));
    TfxEntityItems* items = Impl(doc)->GetEntityItems(QStringLiteral("lines"), true);
    items->set_DisplaySQL(QStringLiteral(
        "select l.ID, l.DOC_ID, l.KIND, l.NAME, l.QTY, l.PRICE, l.SUMMA, l.NOTE, d.NUM\n"
        "from ENT_DOC_LINES l join ENT_DOCS d on d.ID = l.DOC_ID\nwhere l.DOC_ID = :ID"));
    EXPECT_EQ(items->get_Count(), 1);
    EXPECT_EQ(items->get_DS()->FieldByName(QStringLiteral("NUM"))->AsString(), u"2");
    IPtr<IfxEntityObject> line;
    items->Add(line);
    EXPECT_EQ(line->get_FieldValue(QStringLiteral("DOC_ID")).ToInt(), 100002);
    line->set_FieldValue(QStringLiteral("NAME"), Variant(QStringLiteral("Новая")));
    EXPECT_EQ(items->get_Count(), 2);
    EXPECT_EQ(items->get_DS()->FieldByName(QStringLiteral("NAME"))->AsString(), u"Новая");
}

TEST_F(EntityItemsTest, ADuplicateRowKeyIsRefused)
{
    ASSERT_TRUE(lines_->Locate(QStringLiteral("ID"), Variant(100011), 0));
    IPtr<IfxEntityObject> line;
    lines_->GetItem(line);
    // the row of 100012 has no object yet: the key is free in the work set
    EXPECT_EQ(messageOf([&] { line->set_FieldValue(QStringLiteral("ID"), Variant(100012)); }), u"<no exception>");
    IPtr<IfxEntityObject> fresh;
    lines_->Add(fresh);
    EXPECT_TRUE(messageOf([&] { fresh->set_FieldValue(QStringLiteral("ID"), line->get_KeyValue()); })
                    .endsWith(u"Duplicate entity key in workset"));
}

}  // namespace
