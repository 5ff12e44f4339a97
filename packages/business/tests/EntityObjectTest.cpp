// The entity object: loading, field writes and their rules, related objects, texts, cancelling.
#include "EntTestUtil.h"

#include "EntLineFixture.h"

namespace {

using EntityObjectTest = EntTest;

TEST_F(EntityObjectTest, ANewObjectGetsAGeneratedKeyAndItsEditInfo)
{
    IPtr<IfxEntityObject> face = NewObj(QStringLiteral("face"));
    EXPECT_EQ(face->get_UK(), ukInsert);
    EXPECT_GT(face->get_ID(), 0);
    EXPECT_EQ(face->get_Created_By(), db_->get_UserName());
    EXPECT_EQ(face->get_Edited_By(), db_->get_UserName());
    EXPECT_GT(face->get_Create_Time().Value, 0);
    EXPECT_GT(face->get_Edit_Time().Value, 0);
    EXPECT_TRUE(Impl(face)->HasState(TfxEntityObject::esNew));
}

TEST_F(EntityObjectTest, OpenReadsTheRowAndItsEditInfo)
{
    RunSQL(db_.get(), QStringLiteral("insert into ENT_FACES (ID, NAME, CODE, CREATED_BY) values (100007, 'Ромашка', 'R', 'ANNA')"));
    IPtr<IfxEntityObject> face = OpenObj(QStringLiteral("face"), Variant(100007));
    EXPECT_EQ(face->get_UK(), ukModify);
    EXPECT_EQ(face->get_FieldValue(QStringLiteral("name")).ToString(), u"Ромашка");
    EXPECT_EQ(face->get_Created_By(), u"ANNA");
    EXPECT_EQ(face->get_FieldValue(QStringLiteral("CREATED_BY")).ToString(), u"ANNA");
    // the same key again is the same object, read once
    RunSQL(db_.get(), QStringLiteral("update ENT_FACES set NAME = 'Другое' where ID = 100007"));
    EXPECT_EQ(OpenObj(QStringLiteral("face"), Variant(100007)).get(), face.get());
    EXPECT_EQ(face->get_DisplayText(), u"R Ромашка");
    EXPECT_EQ(messageOf([&] { face->get_FieldValue(QStringLiteral("NOPE")); }), u"Нет поля с именем \"NOPE\"");
}

TEST_F(EntityObjectTest, AMissingRowIsTheNotFoundError)
{
    IPtr<IfxEntityObject> face;
    try {
        ws_->Open(QStringLiteral("face"), Variant(404), face);
        FAIL() << "no error";
    } catch (const EfxEntityError& e) {
        EXPECT_EQ(e.Message(), u"Объект: Контрагент\r\rНет данных по условию:\rid=404");
    }
    // the failed object left the work set: the key is free
    EXPECT_FALSE(WS()->Locate(QStringLiteral("face"), QStringLiteral("id"), Variant(404), IfxEntityObject::IID,
                              reinterpret_cast<void**>(&face)));
}

TEST_F(EntityObjectTest, WritingAnEqualValueChangesNothing)
{
    IPtr<IfxEntityObject> line = NewObj(QStringLiteral("doc_line"));
    TestLine* impl = TestLine::Of(line);
    line->set_FieldValue(QStringLiteral("NAME"), Variant(QStringLiteral("Гвоздь")));
    EXPECT_EQ(impl->SetCount, 1);
    line->set_FieldValue(QStringLiteral("NAME"), Variant(QStringLiteral("Гвоздь")));
    EXPECT_EQ(impl->SetCount, 1);
    line->set_FieldValue(QStringLiteral("NAME"), Variant(QStringLiteral("гвоздь")));  // case counts
    EXPECT_EQ(impl->SetCount, 2);
    line->set_FieldValue(QStringLiteral("NAME"), Variant(Null));  // Null is a change too
    EXPECT_EQ(impl->SetCount, 3);
    EXPECT_TRUE(line->get_FieldValue(QStringLiteral("NAME")).IsNull());
}

TEST_F(EntityObjectTest, EmptyValuesOfNullValClearAttributesAreStoredAsNull)
{
    IPtr<IfxEntityObject> face = NewObj(QStringLiteral("face"));
    face->set_FieldValue(QStringLiteral("CODE"), Variant(QStringLiteral("X")));
    face->set_FieldValue(QStringLiteral("CODE"), Variant(QString()));
    EXPECT_TRUE(face->get_FieldValue(QStringLiteral("CODE")).IsNull());
    face->set_FieldValue(QStringLiteral("NAME"), Variant(QString()));
    EXPECT_FALSE(face->get_FieldValue(QStringLiteral("NAME")).IsNull());
}

TEST_F(EntityObjectTest, AKeyTakenByALiveObjectIsADuplicate)
{
    IPtr<IfxEntityObject> a = NewObj(QStringLiteral("face"));
    IPtr<IfxEntityObject> b = NewObj(QStringLiteral("face"));
    const QString expected = QStringLiteral("Entity: face\rid = %1\r\rDuplicate entity key in workset").arg(a->get_ID());
    EXPECT_EQ(messageOf([&] { b->set_FieldValue(QStringLiteral("ID"), Variant(a->get_ID())); }), expected);
    // a Null key is never indexed
    IPtr<IfxEntityObject> e1 = NewObj(QStringLiteral("doc_ext"));
    IPtr<IfxEntityObject> e2 = NewObj(QStringLiteral("doc_ext"));
    EXPECT_TRUE(e1->get_KeyValue().IsNull());
    EXPECT_TRUE(e2->get_KeyValue().IsNull());
}

TEST_F(EntityObjectTest, RelatedObjectsAndTexts)
{
    IPtr<IfxEntityObject> doc = NewObj(QStringLiteral("doc"));
    doc->set_FieldValue(QStringLiteral("NUM"), Variant(QStringLiteral("12")));
    // a Null key: no related object, an empty value
    EXPECT_FALSE(doc->GetObjItem(QStringLiteral("face"), false));
    EXPECT_EQ(doc->ExtractValue(QStringLiteral("face.name")).ToString(), u"");
    EXPECT_EQ(doc->get_DisplayText(), u"N12: _");
    // created on request: its key goes into the referencing field
    IPtr<IfxEntityObject> face = doc->GetObjItem(QStringLiteral("face"), true);
    face->set_FieldValue(QStringLiteral("NAME"), Variant(QStringLiteral("Ромашка")));
    EXPECT_EQ(doc->get_FieldValue(QStringLiteral("FACE_ID")).ToInt(), face->get_ID());
    EXPECT_EQ(doc->GetObjItem(QStringLiteral("face"), false).get(), face.get());
    EXPECT_EQ(doc->get_DisplayText(), u"N12: Ромашка");
    // a back-pointing object gets this object's key in its condition field
    IPtr<IfxEntityObject> ext = doc->GetObjItem(QStringLiteral("ext"), true);
    EXPECT_EQ(ext->get_FieldValue(QStringLiteral("DOC_ID")).ToInt(), doc->get_ID());
    // a stored back-pointing object that does not exist yet is no error
    RunSQL(db_.get(), QStringLiteral("insert into ENT_DOCS (ID, NUM) values (100005, '5')"));
    IPtr<IfxEntityObject> stored = OpenObj(QStringLiteral("doc"), Variant(100005));
    EXPECT_FALSE(stored->GetObjItem(QStringLiteral("ext"), false));
}

TEST_F(EntityObjectTest, DeleteAndCancel)
{
    RunSQL(db_.get(), QStringLiteral("insert into ENT_FACES (ID, NAME) values (100003, 'Старое')"));
    IPtr<IfxEntityObject> stored = OpenObj(QStringLiteral("face"), Variant(100003));
    stored->set_FieldValue(QStringLiteral("NAME"), Variant(QStringLiteral("Новое")));
    stored->Delete();
    EXPECT_EQ(stored->get_UK(), ukDelete);
    EXPECT_EQ(messageOf([&] { stored->set_FieldValue(QStringLiteral("NAME"), Variant(QStringLiteral("x"))); }),
              u"TfxEntityObject\r\rEntity in \"DELETE\" mode");
    stored->Cancel();
    EXPECT_EQ(stored->get_UK(), ukModify);
    EXPECT_EQ(stored->get_FieldValue(QStringLiteral("NAME")).ToString(), u"Старое");

    IPtr<IfxEntityObject> fresh = NewObj(QStringLiteral("face"));
    fresh->Delete();
    fresh->Cancel();
    EXPECT_EQ(fresh->get_UK(), ukInsert);

    // an object never opened is loaded by Delete; a missing row is the not-found error
    TfxEntityObject* never = WS()->CreateObj(QStringLiteral("face"), nullptr);
    never->InitParams()->set_ByName(QStringLiteral("id"), Variant(999));
    EXPECT_THROW(never->Delete(), EfxEntityError);
    EXPECT_FALSE(never->get_Active());
}

TEST_F(EntityObjectTest, AssignWritesOnlyWritableAttributes)
{
    IPtr<IfxEntityObject> line = NewObj(QStringLiteral("doc_line"));
    const int id = line->get_ID();
    IPtr<IDump> src = GetDumpIntf();
    src->set_ByName(QStringLiteral("ID"), Variant(12345));         // a key field
    src->set_ByName(QStringLiteral("SUMMA"), Variant(99));         // read-only
    src->set_ByName(QStringLiteral("NOT_AN_ATTR"), Variant(1));    // not an attribute
    src->set_ByName(QStringLiteral("NAME"), Variant(QStringLiteral("Болт")));
    src->set_ByName(QStringLiteral("QTY"), Variant(2));
    src->set_ByName(QStringLiteral("NOTE"), Variant(QStringLiteral("skip")));
    line->Assign(src.get(), QString(), QStringLiteral(" note "));
    EXPECT_EQ(line->get_ID(), id);
    EXPECT_TRUE(line->get_FieldValue(QStringLiteral("SUMMA")).IsNull());
    EXPECT_TRUE(line->get_FieldValue(QStringLiteral("NOTE")).IsNull());
    EXPECT_EQ(line->get_FieldValue(QStringLiteral("NAME")).ToString(), u"Болт");
    EXPECT_EQ(line->get_FieldValue(QStringLiteral("QTY")).ToInt(), 2);
    // from another object, by a field list
    IPtr<IfxEntityObject> copy = NewObj(QStringLiteral("doc_line"));
    copy->Assign(line.get(), QStringLiteral("NAME;ID"), QString());
    EXPECT_EQ(copy->get_FieldValue(QStringLiteral("NAME")).ToString(), u"Болт");
    EXPECT_NE(copy->get_ID(), id);
    EXPECT_TRUE(messageOf([&] { copy->Assign(ws_.get(), QString(), QString()); })
                    .startsWith(u"IfxEntityObject.Assign: Unknown source type"));
}

TEST_F(EntityObjectTest, AWrappedDataSetStaysTheCallers)
{
    std::unique_ptr<TfxClientQuery> rows(fxCreateClientQuery(
        nullptr, db_.get(), QStringLiteral("select 5 as ID, 'Ромашка' as NAME from rdb$database"), {}, true));
    {
        IPtr<IfxEntityWorkSet> ws;
        EntityLib()->GetWorkSet(db_.get(), ws);
        IPtr<IfxEntityObject> face;
        ws->Wrap(QStringLiteral("face"), rows.get(), ukInsert, face);
        EXPECT_EQ(face->get_DS(), rows.get());
        EXPECT_EQ(face->get_FieldValue(QStringLiteral("NAME")).ToString(), u"Ромашка");
        face->Save();  // skipped: nothing is written
        EXPECT_EQ(RowCount(db_.get(), QStringLiteral("ENT_FACES")), 0);
        IPtr<IfxEntityObject> doc;
        ws->Wrap(QStringLiteral("doc"), rows.get(), ukModify, doc);
        EXPECT_FALSE(doc->GetObjItem(QStringLiteral("face"), true));  // no FACE_ID field: no related object
    }
    EXPECT_TRUE(rows->Active());  // the work set went, the data set stayed
}

TEST_F(EntityObjectTest, ASavedObjectChangedAgainIsWrittenAgain)
{
    IPtr<IfxEntityObject> face = NewObj(QStringLiteral("face"));
    face->set_FieldValue(QStringLiteral("NAME"), Variant(QStringLiteral("Первое")));
    face->Save();
    const int id = face->get_ID();
    EXPECT_EQ(face->get_UK(), ukModify);
    face->set_FieldValue(QStringLiteral("NAME"), Variant(QStringLiteral("Второе")));
    face->Save();
    EXPECT_EQ(RunSQL(db_.get(), QStringLiteral("select NAME from ENT_FACES where ID = :ID"),
                     PutParam(QStringLiteral("ID"), id))
                  .ToString(),
              u"Второе");

    // the same with a list that gets a new item between the saves
    IPtr<IfxEntityObject> doc = NewObj(QStringLiteral("doc"));
    doc->set_FieldValue(QStringLiteral("NUM"), Variant(QStringLiteral("1")));
    doc->Save();
    IPtr<IfxEntityItems> lines = doc->GetObjItems(QStringLiteral("lines"), true);
    IPtr<IfxEntityObject> line;
    lines->Add(line);
    line->set_FieldValue(QStringLiteral("QTY"), Variant(2));
    doc->set_FieldValue(QStringLiteral("NUM"), Variant(QStringLiteral("2")));
    doc->Save();
    EXPECT_EQ(RunSQL(db_.get(), QStringLiteral("select NUM from ENT_DOCS where ID = :ID"),
                     PutParam(QStringLiteral("ID"), doc->get_ID()))
                  .ToString(),
              u"2");
    EXPECT_EQ(RunSQL(db_.get(), QStringLiteral("select count(*) from ENT_DOC_LINES where DOC_ID = :ID"),
                     PutParam(QStringLiteral("ID"), doc->get_ID()))
                  .ToInt(),
              1);
}

}  // namespace
