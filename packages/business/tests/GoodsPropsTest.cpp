// Goods property values through the procedures, the value rows, the property data sets and the entity model.
#include "FxClientQuery.h"
#include "GdsProps.h"
#include "GdsServ.h"
#include "GoodsGroupsTestUtil.h"

using namespace goodstest;

namespace {

class GoodsProps : public GoodsGroupsTest {
protected:
    void SetUp() override
    {
        GoodsGroupsTest::SetUp();
        RunSQL(db_.get(), u"update SYS$DEFINES set VS = null where CODE = 'GOOD.SYNC_CERT_PROPS_IDS'"_qs);
        color_ = NewGroup(1, u"Цвет"_qs, 1);
        red_ = NewGroup(color_, u"Красный"_qs, 2);
        good_ = NewGood(u"P"_qs, u"Ручка"_qs);
    }
    QString Attach(int good, int prop)
    {
        return Scalar(u"select coalesce(VALUE_ID, -99) from GOODSPROPSATTACH where GOOD_ID = %1 and PROP_ID = %2"_qs.arg(good).arg(prop));
    }
    int color_ = 0, red_ = 0, good_ = 0;
};

TEST_F(GoodsProps, ProceduresDefineControlAndDescribe)
{
    Variant id, tag;
    EXPECT_FALSE(DefinePropValue(db_.get(), color_, Variant(), u"КРАСНЫЙ"_qs, Variant(), id, tag));
    EXPECT_EQ(id.ToInt(), red_);
    EXPECT_TRUE(DefinePropValue(db_.get(), color_, Variant(), u"Синий"_qs, Variant(2.5), id, tag));
    const int blue = id.ToInt();
    EXPECT_DOUBLE_EQ(tag.ToDouble(), 2.5);

    RunSQL(db_.get(), u"update GOODS set EDIT_TIME = current_timestamp where ID = :G"_qs, PutParam(u"G"_qs, good_));
    GoodPropCtrl(db_.get(), ukInsert, good_, color_, 0, Variant(red_), Variant(), true);
    EXPECT_EQ(Attach(good_, color_).toInt(), red_);
    EXPECT_EQ(Scalar(u"select EDIT_TIME from GOODS where ID = %1"_qs.arg(good_)), u"<null>"_qs);
    EXPECT_EQ(Scalar(u"select PROPDESCR from GOODS where ID = %1"_qs.arg(good_)), u"Красный"_qs);
    GoodPropCtrl(db_.get(), ukModify, good_, color_, 0, Variant(blue), Variant(2.5), false);
    EXPECT_EQ(Attach(good_, color_).toInt(), red_);
    GoodPropCtrl(db_.get(), ukModify, good_, color_, 0, Variant(blue), Variant(2.5), true);
    EXPECT_EQ(Attach(good_, color_).toInt(), blue);
    EXPECT_EQ(TfxGoodPr::GetPropVal(db_.get(), good_, color_, u"VALUE_NAME"_qs).ToString(), u"Синий"_qs);
    EXPECT_TRUE(TfxGoodPr::GetPropVal(db_.get(), good_, red_, u"VALUE_ID"_qs).IsNull());
    EXPECT_THROW(TfxGoodPr::GetPropVal(db_.get(), good_, color_, u"1 from rdb$database --"_qs), Exception);

    EXPECT_THROW(Goods_CheckPropUsed(db_.get(), blue, color_), Exception);
    EXPECT_NO_THROW(Goods_CheckPropUsed(db_.get(), red_, color_));
    RunSQL(db_.get(), u"update GOODSGROUPS set NAME = 'Лазурный' where ID = :V"_qs, PutParam(u"V"_qs, blue));
    GoodPropsForceDesc(db_.get(), color_, Variant(blue));
    EXPECT_EQ(Scalar(u"select PROPDESCR from GOODS where ID = %1"_qs.arg(good_)), u"Лазурный"_qs);
    GoodPropCtrl(db_.get(), ukDelete, good_, color_, 0, Variant(), Variant(), false);
    EXPECT_EQ(Attach(good_, color_), u"<none>"_qs);

    const int group = NewGroup(1, u"Канцтовары"_qs);
    GoodGroupPropCtrl(db_.get(), ukInsert, group, color_, 3, Variant(red_), Variant(), true);
    RunSQL(db_.get(), u"update GOODS set GROUP_ID = :GR where ID = :G"_qs, PutParam(u"GR"_qs, group, PutParam(u"G"_qs, good_)));
    EXPECT_EQ(TfxGoodPr::GetPropVal(db_.get(), good_, color_, u"VALUE_ID"_qs).ToInt(), red_);
}

TEST_F(GoodsProps, ValueRows)
{
    const Variant made = Good_RunPropValueUpdateSQL(db_.get(), ukInsert, color_, Variant(0), u"Зелёный"_qs);
    EXPECT_EQ(Scalar(u"select PARENT_ID||'/'||TYPE_ID||'/'||NAME from GOODSGROUPS where ID = %1"_qs.arg(made.ToInt())),
              u"%1/2/Зелёный"_qs.arg(color_));
    EXPECT_EQ(Good_RunPropValueUpdateSQL(db_.get(), ukModify, color_, made, u"Салатовый"_qs).ToInt(), made.ToInt());
    EXPECT_EQ(Scalar(u"select NAME||'/'||TYPE_ID from GOODSGROUPS where ID = %1"_qs.arg(made.ToInt())), u"Салатовый/2"_qs);
    EXPECT_TRUE(Good_RunPropValueUpdateSQL(db_.get(), ukDelete, color_, made, QString()).IsNull());
    EXPECT_EQ(Scalar(u"select count(*) from GOODSGROUPS where ID = %1"_qs.arg(made.ToInt())), u"0"_qs);
}

TEST_F(GoodsProps, SystemPropertyRowsFollowTheValue)
{
    std::unique_ptr<TfxClientQuery> ds(fxCreateClientQuery(
        nullptr, db_.get(),
        u"select A.ID, A.GOOD_ID, A.PROP_ID, A.NN, A.VALUE_ID, cast(null as varchar(250)) as VALUE_NAME, A.VALUE_TAG"
        " from GOODSPROPSATTACH A where A.GOOD_ID = :G"_qs,
        PutParam(u"G"_qs, good_), true));
    // A Null value and no row: nothing happens.
    PostSysProp(ds.get(), u"GOOD_ID"_qs, good_, color_, Variant(Null), u"VALUE_ID"_qs);
    EXPECT_EQ(ds->State(), dsBrowse);
    EXPECT_TRUE(ds->IsEmpty());

    PostSysProp(ds.get(), u"GOOD_ID"_qs, good_, color_, Variant(red_), u"VALUE_ID"_qs);
    EXPECT_EQ(ds->State(), dsBrowse);
    ASSERT_EQ(ds->RecordCount(), 1);
    EXPECT_EQ(ds->FieldByName(u"VALUE_ID"_qs)->AsInteger(), red_);
    EXPECT_EQ(ds->FieldByName(u"NN"_qs)->AsInteger(), -1);
    EXPECT_EQ(ds->FieldByName(u"PROP_ID"_qs)->AsInteger(), color_);

    // Same value, same owner: the data set stays in browse state.
    PostSysProp(ds.get(), u"GOOD_ID"_qs, good_, color_, Variant(red_), u"VALUE_ID"_qs);
    EXPECT_EQ(ds->State(), dsBrowse);
    PostSysProp(ds.get(), u"GOOD_ID"_qs, good_, color_, Variant(Null), u"VALUE_ID"_qs);
    EXPECT_TRUE(ds->IsEmpty());

    // PostProp writes only what is given, and nothing in browse state.
    ds->Append();
    PostProp(ds.get(), u"GOOD_ID"_qs, good_, 2, color_, Variant(), Variant(u"Алый"_qs), Variant(7.0));
    EXPECT_TRUE(ds->FieldByName(u"VALUE_ID"_qs)->IsNull());
    EXPECT_EQ(ds->FieldByName(u"VALUE_NAME"_qs)->AsString(), u"Алый"_qs);
    EXPECT_DOUBLE_EQ(ds->FieldByName(u"VALUE_TAG"_qs)->AsFloat(), 7);
    PostProp(ds.get(), u"GOOD_ID"_qs, 0, 9, 0, Variant(1), Variant(), Variant());
    EXPECT_EQ(ds->FieldByName(u"NN"_qs)->AsInteger(), 2);
}

TEST_F(GoodsProps, EntityValuesByName)
{
    Variant id, tag(1);
    TfxGoodPr::DefineGdPropValue(ws_.get(), color_, QString(), id);
    EXPECT_TRUE(id.IsNull());
    TfxGoodPr::DefineGdPropValue(ws_.get(), color_, u"красный"_qs, id, tag);
    EXPECT_EQ(id.ToInt(), red_);
    EXPECT_TRUE(tag.IsEmpty());
    TfxGoodPr::DefineGdPropValue(ws_.get(), color_, u"Жёлтый"_qs, id);
    const int yellow = id.ToInt();
    EXPECT_EQ(Scalar(u"select PARENT_ID||'/'||TYPE_ID from GOODSGROUPS where ID = %1"_qs.arg(yellow)), u"%1/2"_qs.arg(color_));

    // Mode 0: a value already set stays unless forced.
    TfxGoodPr::UpdateGdProp(ws_.get(), good_, color_, u"Красный"_qs, 0, false);
    EXPECT_EQ(Attach(good_, color_).toInt(), red_);
    TfxGoodPr::UpdateGdProp(ws_.get(), good_, color_, u"Жёлтый"_qs, false, false);
    EXPECT_EQ(Attach(good_, color_).toInt(), red_);
    TfxGoodPr::UpdateGdProp(ws_.get(), good_, color_, u"Жёлтый"_qs, false, true);
    EXPECT_EQ(Attach(good_, color_).toInt(), yellow);

    // Mode 1 changes only an existing attachment.
    const int size = NewGroup(1, u"Размер"_qs, 1);
    TfxGoodPr::UpdateGdProp(ws_.get(), good_, size, u"XL"_qs, true, true);
    EXPECT_EQ(Attach(good_, size), u"<none>"_qs);
    TfxGoodPr::UpdateGdProp(ws_.get(), good_, color_, u"Красный"_qs, 1, false);
    EXPECT_EQ(Attach(good_, color_).toInt(), red_);

    // Mode 2: an empty name with force clears the value; other modes do nothing.
    TfxGoodPr::UpdateGdProp(ws_.get(), good_, color_, QString(), 0, true);
    EXPECT_EQ(Attach(good_, color_).toInt(), red_);
    TfxGoodPr::UpdateGdProp(ws_.get(), good_, color_, QString(), 2, true);
    EXPECT_EQ(Attach(good_, color_), u"-99"_qs);
    TfxGoodPr::UpdateGdProp(ws_.get(), good_, color_, u"Красный"_qs, 5, true);
    EXPECT_EQ(Attach(good_, color_), u"-99"_qs);
}

TEST_F(GoodsProps, CertificatePropertiesAreCopied)
{
    auto attach = [&](const char* code, int obj, int prop, const QString& vs) {
        RunSQL(db_.get(), u"insert into PROP$ATTACH (OBJ_ID, CODE, PROP_ID, NN, VS, FLAGS) values (:O, :C, :P, 1, :VS, 4)"_qs,
               PutParam(u"O"_qs, obj, PutParam(u"C"_qs, QString::fromLatin1(code), PutParam(u"P"_qs, prop, PutParam(u"VS"_qs, vs)))));
    };
    attach("GOOD", good_, 10, u"старое"_qs);
    attach("GOOD", good_, 11, u"своё"_qs);
    attach("GDCERT", 500, 10, u"из сертификата"_qs);
    attach("GDCERT", 500, 12, u"не в списке"_qs);
    auto goodProps = [&] {
        return Scalar(u"select list(PROP_ID||'='||VS||'/'||FLAGS, ';') from (select * from PROP$ATTACH where CODE = 'GOOD'"
                      " and OBJ_ID = %1 order by PROP_ID)"_qs.arg(good_));
    };
    Good_SyncPropsFromCert(db_.get(), good_, 500);
    EXPECT_EQ(goodProps(), u"10=старое/4;11=своё/4"_qs);

    RunSQL(db_.get(), u"update SYS$DEFINES set VS = '10, x, 12; drop table GOODS' where CODE = 'GOOD.SYNC_CERT_PROPS_IDS'"_qs);
    Good_SyncPropsFromCert(db_.get(), good_, 500);
    EXPECT_EQ(goodProps(), u"10=из сертификата/4;11=своё/4"_qs);
    Good_SyncPropsFromCert(db_.get(), good_, 0);
    EXPECT_EQ(goodProps(), u"11=своё/4"_qs);
}

TEST_F(GoodsProps, FilesPropertyOfAGoodsItem)
{
    RunSQL(db_.get(), u"insert into PROP$OBJS (ID, NAME, VTYPE) values (700, 'Файлы', 'P')"_qs);
    RunSQL(db_.get(), u"insert into PROP$OBJS (ID, NAME, VTYPE) values (701, 'Строка', 'S')"_qs);
    RunSQL(db_.get(), u"insert into PROP$ATTACH (OBJ_ID, CODE, PROP_ID, NN, VS) values (:G, 'GOOD', 701, 0, 'x')"_qs,
           PutParam(u"G"_qs, good_));
    auto attached = [&] {
        return Scalar(u"select list(A.NN||':'||V.VS||':'||V.NN, '|') from PROP$ATTACH A join PROP$VALUES V on V.ID = A.V_ID"
                      " where A.CODE = 'GOOD' and A.OBJ_ID = %1 and A.PROP_ID = 700"_qs.arg(good_));
    };

    const QString text = u"C:\\Документы\\паспорт.pdf\r\n/home/u/фото 1.png\n\nсхема.dwg"_qs;
    TfxGoodPr::UpdateObjProp(ws_.get(), good_, text, 700);
    EXPECT_EQ(attached(), u"1:паспорт.pdf;фото 1.png;схема.dwg:0"_qs);
    EXPECT_EQ(Scalar(u"select INFO from PROP$VALUES where PROP_ID = 700"_qs), text);

    // A second call adds a value and moves the same attachment to it.
    TfxGoodPr::UpdateObjProp(ws_.get(), good_, u"D:/b.txt"_qs, 700);
    EXPECT_EQ(attached(), u"1:b.txt:1"_qs);
    EXPECT_EQ(Scalar(u"select count(*) from PROP$VALUES where PROP_ID = 700"_qs), u"2"_qs);

    try {
        TfxGoodPr::UpdateObjProp(ws_.get(), good_, u"a.txt"_qs, 701);
        ADD_FAILURE() << "a property of another kind was accepted";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().startsWith(u"Тип аналитики не поддерживается"_qs));
    }
    EXPECT_THROW(TfxGoodPr::UpdateObjProp(ws_.get(), good_, u"a.txt"_qs, 799), Exception);
    EXPECT_EQ(Scalar(u"select count(*) from PROP$VALUES"_qs), u"2"_qs);
    EXPECT_EQ(Scalar(u"select VS from PROP$ATTACH where PROP_ID = 701"_qs), u"x"_qs);
}

TEST_F(GoodsProps, CertificateWithItsGoodsAndProperties)
{
    const int producer = NewFace(u"Завод"_qs);
    IPtr<IfxEntityObject> cert;
    ws_->New(u"GDCERTIFICATE"_qs, cert);
    cert->set_FieldValue(u"CODE"_qs, Variant(u"РОСС RU.001"_qs));
    cert->set_FieldValue(u"PRODUCER_ID"_qs, Variant(producer));
    cert->set_FieldValue(u"GOST"_qs, Variant(u"ГОСТ 123"_qs));
    cert->Save();
    const int certID = cert->get_ID();
    IPtr<IfxEntityObject> item;
    cert->GetObjItems(u"items"_qs, true)->Add(item);
    item->set_FieldValue(u"CERTIFICATE_ID"_qs, Variant(certID));
    item->set_FieldValue(u"GOOD_ID"_qs, Variant(good_));
    item->Save();
    EXPECT_TRUE(cert.query<IfxGDCertificate>());
    EXPECT_TRUE(item.query<IfxGdCertificateItem>());
    EXPECT_EQ(Scalar(u"select C.CODE||'|'||C.GOST||'|'||F.NAME||'|'||I.GOOD_ID from GOOD$CERTIFICATES C join FACES F on F.ID = C.PRODUCER_ID"
                     " join GOOD$CERTIFICATE_ITEMS I on I.CERTIFICATE_ID = C.ID where C.ID = %1"_qs.arg(certID)),
              u"РОСС RU.001|ГОСТ 123|Завод|%1"_qs.arg(good_));

    // The certificate's properties follow it onto the goods item.
    RunSQL(db_.get(), u"update SYS$DEFINES set VS = '20' where CODE = 'GOOD.SYNC_CERT_PROPS_IDS'"_qs);
    RunSQL(db_.get(), u"insert into PROP$ATTACH (OBJ_ID, CODE, PROP_ID, NN, VS) values (:C, 'GDCERT', 20, 0, 'до 2030')"_qs,
           PutParam(u"C"_qs, certID));
    RunSQL(db_.get(), u"update GOODS set CERTIFICATE_ID = :C where ID = :G"_qs, PutParam(u"C"_qs, certID, PutParam(u"G"_qs, good_)));
    Good_SyncPropsFromCert(db_.get(), good_, certID);
    EXPECT_EQ(Scalar(u"select VS from PROP$ATTACH where CODE = 'GOOD' and OBJ_ID = %1 and PROP_ID = 20"_qs.arg(good_)), u"до 2030"_qs);

    // A certificate without a producer is refused by the table.
    IPtr<IfxEntityObject> orphan;
    ws_->New(u"GDCERTIFICATE"_qs, orphan);
    orphan->set_FieldValue(u"CODE"_qs, Variant(u"X"_qs));
    EXPECT_THROW(orphan->Save(), Exception);
}

}  // namespace
