// The work set and its save tree over the embedded database.
#include "EntTestUtil.h"

#include "EntLineFixture.h"
#include "EntServ.h"
#include "GenCache.h"

namespace {

class EntityWorkSetTest : public EntTest {
protected:
    // A header with a new counterparty, a back-pointing extension and n lines; every write is logged by table.
    IPtr<IfxEntityObject> MakeDoc(int lines)
    {
        IPtr<IfxEntityObject> doc = NewObj(QStringLiteral("doc"));
        Log(doc);
        doc->set_FieldValue(QStringLiteral("NUM"), Variant(QStringLiteral("1")));
        IPtr<IfxEntityObject> face = doc->GetObjItem(QStringLiteral("face"), true);
        Log(face);
        face->set_FieldValue(QStringLiteral("NAME"), Variant(QStringLiteral("Ромашка")));
        IPtr<IfxEntityObject> ext = doc->GetObjItem(QStringLiteral("ext"), true);
        Log(ext);
        ext->set_FieldValue(QStringLiteral("INFO"), Variant(QStringLiteral("доп")));
        IPtr<IfxEntityItems> items = doc->GetObjItems(QStringLiteral("lines"), true);
        for (int i = 0; i < lines; ++i) {
            IPtr<IfxEntityObject> line;
            items->Add(line);
            Log(line);
            line->set_FieldValue(QStringLiteral("QTY"), Variant(i + 1));
        }
        return doc;
    }
    void Log(const IPtr<IfxEntityObject>& obj)
    {
        obj->set_OnBeforeSave([this](TUpdateKind uk, const QString& table, const QString&, const QString&, IDump*,
                                     IDump*) {
            const QString entry = SUpdateKind[uk].left(1) + u':' + table;
            if (writes_.isEmpty() || writes_.last() != entry)
                writes_ << entry;
        });
    }
    QStringList writes_;
};

TEST_F(EntityWorkSetTest, ReferencedRowsGoFirstAndComeOffLast)
{
    IPtr<IfxEntityObject> doc = MakeDoc(3);
    doc->Save();
    EXPECT_EQ(writes_.join(u' '), u"I:ENT_FACES I:ENT_DOCS I:ENT_DOC_EXT I:ENT_DOC_LINES");
    EXPECT_EQ(RowCount(db_.get(), QStringLiteral("ENT_DOC_LINES")), 3);
    EXPECT_EQ(RowCount(db_.get(), QStringLiteral("ENT_DOC_EXT")), 1);
    EXPECT_EQ(doc->get_UK(), ukModify);

    writes_.clear();
    IPtr<IfxEntityItems> items = doc->GetObjItems(QStringLiteral("lines"), false);
    items->DeleteItems();
    EXPECT_EQ(items->get_Count(), 0);
    doc->GetObjItem(QStringLiteral("ext"), false)->Delete();
    IPtr<IfxEntityObject> face = doc->GetObjItem(QStringLiteral("face"), false);
    doc->Delete();
    face->Delete();
    doc->Save();
    EXPECT_EQ(writes_.join(u' '), u"D:ENT_DOC_EXT D:ENT_DOC_LINES D:ENT_DOCS D:ENT_FACES");
    for (const char* table : {"ENT_DOC_LINES", "ENT_DOC_EXT", "ENT_DOCS", "ENT_FACES"})
        EXPECT_EQ(RowCount(db_.get(), QString::fromUtf8(table)), 0) << table;
}

TEST_F(EntityWorkSetTest, InTheCallersTransactionObjectsWaitForItsEnd)
{
    for (const bool commit : {true, false}) {
        SCOPED_TRACE(commit ? "commit" : "rollback");
        ClearEntTables(db_.get());
        IPtr<IfxEntityObject> doc = MakeDoc(2);
        db_->StartTransaction(1);
        doc->Save();
        EXPECT_TRUE(db_->InTransaction());
        EXPECT_TRUE(Impl(doc)->HasState(TfxEntityObject::esCommitWait));
        EXPECT_EQ(doc->get_UK(), ukInsert);
        doc->Save();  // a waiting object is skipped
        if (commit) {
            db_->Commit(1);
            EXPECT_EQ(doc->get_UK(), ukModify);
            EXPECT_EQ(RowCount(db_.get(), QStringLiteral("ENT_DOC_LINES")), 2);
        } else {
            db_->Rollback(1);
            EXPECT_EQ(doc->get_UK(), ukInsert);
            EXPECT_EQ(RowCount(db_.get(), QStringLiteral("ENT_DOCS")), 0);
            doc->Save();  // saved again with the same update kinds
            EXPECT_EQ(RowCount(db_.get(), QStringLiteral("ENT_DOC_LINES")), 2);
            EXPECT_EQ(doc->get_UK(), ukModify);
        }
        EXPECT_FALSE(Impl(doc)->HasState(TfxEntityObject::esCommitWait));
        ws_ = nullptr;
        EntityLib()->GetWorkSet(db_.get(), ws_);
    }
}

TEST_F(EntityWorkSetTest, AFailedWriteRollsBackTheWholeSave)
{
    IPtr<IfxEntityObject> doc = MakeDoc(600);
    IPtr<IfxEntityItems> items = doc->GetObjItems(QStringLiteral("lines"), false);
    items->First();
    items->get_DS()->MoveBy(499);
    IPtr<IfxEntityObject> bad;
    items->GetItem(bad);
    bad->set_FieldValue(QStringLiteral("QTY"), Variant(-1));  // the check constraint refuses it
    EXPECT_ANY_THROW(doc->Save());
    EXPECT_FALSE(db_->InTransaction());
    EXPECT_EQ(RowCount(db_.get(), QStringLiteral("ENT_DOCS")), 0);
    EXPECT_EQ(RowCount(db_.get(), QStringLiteral("ENT_DOC_LINES")), 0);
    EXPECT_EQ(doc->get_UK(), ukInsert);
    EXPECT_EQ(bad->get_UK(), ukInsert);
    EXPECT_TRUE(Impl(bad)->OldRec() != nullptr);
    bad->set_FieldValue(QStringLiteral("QTY"), Variant(5));
    doc->Save();
    EXPECT_EQ(RowCount(db_.get(), QStringLiteral("ENT_DOC_LINES")), 600);
    EXPECT_EQ(bad->get_UK(), ukModify);
}

TEST_F(EntityWorkSetTest, ADeletedStoredKeyIsTakenOverAsAnUpdate)
{
    RunSQL(db_.get(), QStringLiteral("insert into ENT_FACES (ID, NAME) values (100001, 'Старое')"));
    IPtr<IfxEntityObject> stored = OpenObj(QStringLiteral("face"), Variant(100001));
    stored->Delete();
    stored = nullptr;
    IPtr<IfxEntityObject> fresh = NewObj(QStringLiteral("face"));
    fresh->set_FieldValue(QStringLiteral("ID"), Variant(100001));
    fresh->set_FieldValue(QStringLiteral("NAME"), Variant(QStringLiteral("Новое")));
    EXPECT_EQ(fresh->get_UK(), ukModify);
    Log(fresh);
    fresh->Save();
    EXPECT_EQ(writes_.join(u' '), u"M:ENT_FACES");
    EXPECT_EQ(RunSQL(db_.get(), QStringLiteral("select NAME from ENT_FACES where ID = 100001")).ToString(), u"Новое");
    EXPECT_EQ(RowCount(db_.get(), QStringLiteral("ENT_FACES")), 1);
}

TEST_F(EntityWorkSetTest, RollbackResetsWhatTheTransactionChanged)
{
    RunSQL(db_.get(), QStringLiteral("insert into ENT_FACES (ID, NAME) values (100001, 'Старое')"));
    IPtr<IfxEntityObject> stored = OpenObj(QStringLiteral("face"), Variant(100001));
    EXPECT_EQ(messageOf([&] { ws_->Rollback(); }), u"Workset is not in transaction");
    ws_->StartTransaction();
    EXPECT_EQ(messageOf([&] { ws_->StartTransaction(); }), u"Workset already in transaction");
    stored->set_FieldValue(QStringLiteral("NAME"), Variant(QStringLiteral("Новое")));
    IPtr<IfxEntityObject> fresh = NewObj(QStringLiteral("face"));
    const Variant freshKey = fresh->get_KeyValue();
    fresh = nullptr;
    ws_->Rollback();
    EXPECT_FALSE(ws_->InTransaction());
    EXPECT_EQ(stored->get_FieldValue(QStringLiteral("NAME")).ToString(), u"Старое");
    IPtr<IfxEntityObject> found;
    EXPECT_FALSE(ws_->Locate(QStringLiteral("face"), QStringLiteral("ID"), freshKey, IfxEntityObject::IID,
                             reinterpret_cast<void**>(&found)));
    // commit saves what the transaction changed
    ws_->StartTransaction();
    stored->set_FieldValue(QStringLiteral("NAME"), Variant(QStringLiteral("Третье")));
    ws_->Commit();
    EXPECT_EQ(RunSQL(db_.get(), QStringLiteral("select NAME from ENT_FACES where ID = 100001")).ToString(), u"Третье");
}

TEST_F(EntityWorkSetTest, LocateByOtherFieldsTakesTheFirstInKeyOrder)
{
    IPtr<IfxEntityObject> a = NewObj(QStringLiteral("face"));
    IPtr<IfxEntityObject> b = NewObj(QStringLiteral("face"));
    a->set_FieldValue(QStringLiteral("ID"), Variant(20));
    b->set_FieldValue(QStringLiteral("ID"), Variant(10));
    for (const auto& obj : {a, b})
        obj->set_FieldValue(QStringLiteral("NAME"), Variant(QStringLiteral("same")));
    IfxEntityObject* raw = nullptr;
    ASSERT_TRUE(ws_->Locate(QStringLiteral("face"), QStringLiteral("NAME"), Variant(QStringLiteral("same")),
                            IfxEntityObject::IID, reinterpret_cast<void**>(&raw)));
    IPtr<IfxEntityObject> found = IPtr<IfxEntityObject>::attach(raw);
    EXPECT_EQ(found.get(), b.get());
    EXPECT_NE(messageOf([&] {
                  void* p = nullptr;
                  ws_->Locate(QStringLiteral("face"), QStringLiteral("ID"), Variant(20), IfxEntityItems::IID, &p);
              }),
              u"<no exception>");
}

TEST_F(EntityWorkSetTest, AnOrderCodeOtherThanOneOrTwoRaises)
{
    IPtr<IfxEntityObject> doc = MakeDoc(1);
    HookGuard<int> code(TestLine::OrderCode, 3);
    EXPECT_EQ(messageOf([&] { doc->Save(); }), u"GetUpdateOrder: Invalid update order");
    EXPECT_EQ(RowCount(db_.get(), QStringLiteral("ENT_DOCS")), 0);
}

TEST_F(EntityWorkSetTest, CyclicRelationsSaveOnce)
{
    IPtr<IfxEntityObject> a = NewObj(QStringLiteral("cycle_a"));
    IPtr<IfxEntityObject> b = a->GetObjItem(QStringLiteral("b"), true);
    b->set_FieldValue(QStringLiteral("A_ID"), a->get_KeyValue());
    ASSERT_EQ(b->GetObjItem(QStringLiteral("a"), false).get(), a.get());
    a->Save();
    EXPECT_EQ(RowCount(db_.get(), QStringLiteral("ENT_CYCLE_A")), 1);
    EXPECT_EQ(RowCount(db_.get(), QStringLiteral("ENT_CYCLE_B")), 1);
}

TEST_F(EntityWorkSetTest, UnconfirmedKeysGoBackToThePool)
{
    auto pooled = [this](qint64 id) {
        std::lock_guard guard(TDBGenSession::Instance().Lock());
        return TDBGenSession::Instance().Pool(db_->get_Name()).Contains(QStringLiteral("ENT_FACES"), id);
    };
    IPtr<IfxEntityObject> face = NewObj(QStringLiteral("face"));
    const int first = face->get_ID();
    EXPECT_FALSE(pooled(first));
    face->Reset();  // a new object leaves the work set and gives its key back
    face = nullptr;
    EXPECT_TRUE(pooled(first));
    // handed out again before the generator moves on; once saved it is used for good
    std::vector<IPtr<IfxEntityObject>> taken;
    IPtr<IfxEntityObject> again;
    for (int i = 0; i < 100 && !again; ++i) {
        taken.push_back(NewObj(QStringLiteral("face")));
        if (taken.back()->get_ID() == first)
            again = taken.back();
    }
    ASSERT_TRUE(again);
    again->Save();
    EXPECT_FALSE(pooled(first));
}

TEST_F(EntityWorkSetTest, HandlersShareTheWorkSetOfTheirParameters)
{
    IPtr<IDump> params = GetDumpIntf();
    IPtr<IfxEntityWorkSet> a, b;
    IPtr<IDataBase> main = ConnectTestDatabase(QStringLiteral("EntMain"), TestDatabasePath(), true);
    TfxEntityPr::GetWorkSetFromParams(params.get(), a);
    TfxEntityPr::GetWorkSetFromParams(params.get(), b);
    EXPECT_EQ(a.get(), b.get());
    EXPECT_EQ(a->get_DB()->get_Name(), u"EntMain");
}

}  // namespace
