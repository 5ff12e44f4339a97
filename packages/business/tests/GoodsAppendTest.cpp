// A goods item made from a parameter bag, end to end on the real tables, and the failures that leave no trace.
#include "GdsGroups.h"
#include "GdsServ.h"
#include "GoodsGroupsTestUtil.h"

using namespace goodstest;

namespace {

class GoodsAppend : public GoodsGroupsTest {
protected:
    void SetUp() override
    {
        GoodsGroupsTest::SetUp();
        RunSQL(db_.get(), u"update SYS$DEFINES set VN = 0 where CODE in ('GOOD.BARCODE.AUTO', 'GOOD.CODE.BAR')"_qs);
        group_ = NewGroup(1, u"Чай"_qs);
        color_ = NewGroup(1, u"Цвет"_qs, 1);
        sort_ = NewGroup(1, u"Сорт"_qs, 1);
        const int black = NewGroup(sort_, u"Чёрный"_qs, 2);
        RunSQL(db_.get(), u"insert into GOODSGROUPSPROPSATTACH (GROUP_ID, PROP_ID, NN, VALUE_ID, VALUE_TAG) values (:G, :P, 1, :V, 3)"_qs,
               PutParam(u"G"_qs, group_, PutParam(u"P"_qs, sort_, PutParam(u"V"_qs, black))));
        RunSQL(db_.get(), u"insert into UNITS (ID, NAME) values (gen_id(UNITS_ID, 1), 'уп')"_qs);
        RunSQL(db_.get(), u"insert into GOOD$LISTS (ID, NAME) values (900, 'Летний')"_qs);
        RunSQL(db_.get(), u"delete from EXTQUANTS"_qs);
    }
    IPtr<IDump> Bag(std::initializer_list<std::pair<const char*, Variant>> entries)
    {
        IPtr<IDump> bag = GetDumpIntf();
        bag->set_ByName(u"GROUP_ID"_qs, Variant(group_));
        for (const auto& [name, value] : entries)
            bag->set_ByName(QString::fromLatin1(name), value);
        return bag;
    }
    QString Counts()
    {
        return Scalar(u"select (select count(*) from GOODS)||'/'||(select count(*) from CODES)||'/'||(select count(*) from GOODSPROPSATTACH)"
                      "||'/'||(select count(*) from GOOD$ALTNAMES)||'/'||(select count(*) from FACES)||'/'||(select count(*) from GOODSGROUPS)"
                      " from RDB$DATABASE"_qs);
    }
    int group_ = 0, color_ = 0, sort_ = 0;
};

TEST_F(GoodsAppend, EveryPartOfTheItemIsSaved)
{
    const int supplier = NewFace(u"Поставщик"_qs);
    IPtr<IDump> bag = Bag({{"NAME", Variant(u"Чай зелёный"_qs)}, {"BARCODE", Variant(u"4600000000015;4600000000022"_qs)},
                           {"UNIT", Variant(u"УП"_qs)}, {"ecode_reg", Variant(true)}, {"PRODUCER", Variant(u"Чайная фабрика"_qs)},
                           {"LIST_ID", Variant(900)}, {"COUNTRY", Variant(u"Индия"_qs)}, {"AN_NAME", Variant(u"Green tea"_qs)},
                           {"AN_CODE", Variant(u"GT-1"_qs)}, {"FACE_ID", Variant(supplier)}, {"SUPP_PRICE", Variant(12.5)},
                           {"CURRENCY_ID", Variant(1)}, {"def$reg_supp", Variant(true)}, {"def$reg_msupp", Variant(true)},
                           {"GDPROP_ID_%1", Variant(0)}, {"REMARK", Variant(u"рассыпной"_qs)}, {"DESCRIPTION2", Variant(u"Китай"_qs)}});
    // The property entry of the colour.
    bag->Delete(bag->IndexOf(u"GDPROP_ID_%1"_qs));
    bag->set_ByName(u"GDPROP_ID_%1"_qs.arg(color_), Variant(0));
    bag->set_ByName(u"GDPROP_VAL_%1"_qs.arg(color_), Variant(u"Зелёный"_qs));
    IPtr<IfxGOOD> good;
    TfxGoodPr::AppendGood(ws_.get(), bag.get(), good);
    ASSERT_TRUE(good);
    const int id = bag->get_ByName(u"ID"_qs).ToInt();
    EXPECT_EQ(good->get_ID(), id);
    EXPECT_EQ(Scalar(u"select NAME||'|'||CODE||'|'||coalesce(BARCODE,'-')||'|'||coalesce(UNIT,'-')||'|'||FLAGS||'|'||coalesce(INFO,'-')||'|'||coalesce(DESCRIPTION2,'-')||'|'||coalesce(FACE_ID,0)||'|'||GROUP_ID"
                     " from GOODS where ID = %1"_qs.arg(id)),
              u"Чай зелёный|%1|4600000000015|УП|256|рассыпной|Китай|%2|%3"_qs.arg(id).arg(supplier).arg(group_));
    EXPECT_EQ(Scalar(u"select list(CODE, ';') from (select CODE from CODES where OBJ_ID = %1 order by CODE)"_qs.arg(id)),
              u"4600000000015;4600000000022"_qs);
    EXPECT_EQ(Scalar(u"select F.NAME from GOODS G join FACES F on F.ID = G.PRODUCER_ID where G.ID = %1"_qs.arg(id)), u"Чайная фабрика"_qs);
    EXPECT_EQ(Scalar(u"select count(*) from FACESGROUPSATTACH A join GOODS G on G.PRODUCER_ID = A.FACE_ID where G.ID = %1 and A.GROUP_ID = 1"_qs.arg(id)), u"1"_qs);
    EXPECT_EQ(Scalar(u"select count(*) from GOOD$LISTITEMS where LIST_ID = 900 and GOOD_ID = %1"_qs.arg(id)), u"1"_qs);
    EXPECT_EQ(Scalar(u"select V.NAME from GOODSPROPSATTACH A join GOODSGROUPS V on V.ID = A.VALUE_ID where A.GOOD_ID = %1 and A.PROP_ID = 71"_qs.arg(id)),
              u"Индия"_qs);
    EXPECT_EQ(Scalar(u"select V.NAME from GOODSPROPSATTACH A join GOODSGROUPS V on V.ID = A.VALUE_ID where A.GOOD_ID = %1 and A.PROP_ID = %2"_qs.arg(id).arg(sort_)),
              u"Чёрный"_qs);
    EXPECT_EQ(Scalar(u"select V.NAME from GOODSPROPSATTACH A join GOODSGROUPS V on V.ID = A.VALUE_ID where A.GOOD_ID = %1 and A.PROP_ID = %2"_qs.arg(id).arg(color_)),
              u"Зелёный"_qs);
    EXPECT_EQ(Scalar(u"select ID||'/'||NAME||'/'||CODE from GOOD$ALTNAMES where GOOD_ID = %1"_qs.arg(id)),
              u"%1/Green tea/GT-1"_qs.arg(bag->get_ByName(u"AN_ID"_qs).ToInt()));
    EXPECT_EQ(Scalar(u"select count(*) from GOODSFACESATTACH where GOOD_ID = %1 and FACE_ID = %2"_qs.arg(id).arg(supplier)), u"1"_qs);
    EXPECT_EQ(Scalar(u"select QNT||'/'||PRICE_I||'/'||CURRENCY_ID from EXTQUANTS where STOCK_ID = %1 and GOOD_ID = %2"_qs.arg(supplier).arg(id)),
              u"0.000000000000000/12.5000/1"_qs);
    EXPECT_FALSE(db_->InTransaction());
}

TEST_F(GoodsAppend, CodeAndBarcodeDefaults)
{
    IPtr<IDump> bag = Bag({{"NAME", Variant(u"Чай"_qs)}, {"BARCODE", Variant(u"0000"_qs)}});
    IPtr<IfxGOOD> good;
    TfxGoodPr::AppendGood(ws_.get(), bag.get(), good);
    const int id = good->get_ID();
    EXPECT_EQ(Scalar(u"select CODE||'|'||coalesce(BARCODE, '-') from GOODS where ID = %1"_qs.arg(id)), u"%1|-"_qs.arg(id));
    EXPECT_EQ(Scalar(u"select count(*) from CODES where OBJ_ID = %1"_qs.arg(id)), u"0"_qs);

    RunSQL(db_.get(), u"update SYS$DEFINES set VN = 1 where CODE = 'GOOD.CODE.BAR'"_qs);
    IPtr<IDump> coded = Bag({{"NAME", Variant(u"Кофе"_qs)}, {"BARCODE", Variant(u"4600000000015"_qs)}, {"CODE", Variant(u"K-1"_qs)}});
    TfxGoodPr::AppendGood(ws_.get(), coded.get(), good);
    EXPECT_EQ(Scalar(u"select CODE from GOODS where ID = %1"_qs.arg(good->get_ID())), u"4600000000015"_qs);
}

TEST_F(GoodsAppend, FilesPropertyEntries)
{
    RunSQL(db_.get(), u"insert into PROP$OBJS (ID, NAME, VTYPE) values (710, 'Файлы', 'P')"_qs);
    // The texts of one property are joined in the order of the bag; an empty text is skipped.
    IPtr<IDump> bag = Bag({{"NAME", Variant(u"Чай"_qs)},
                           {"OBJPROP_ID_710_2", Variant(0)}, {"OBJPROP_VAL_710_2", Variant(u"C:\\docs\\серт.pdf"_qs)},
                           {"OBJPROP_ID_710_1", Variant(0)}, {"OBJPROP_VAL_710_1", Variant(u"/srv/фото.jpg"_qs)},
                           {"OBJPROP_ID_710_3", Variant(0)}, {"OBJPROP_VAL_710_3", Variant(QString())}});
    IPtr<IfxGOOD> good;
    TfxGoodPr::AppendGood(ws_.get(), bag.get(), good);
    ASSERT_TRUE(good);
    EXPECT_EQ(Scalar(u"select A.NN||'|'||V.VS||'|'||V.INFO from PROP$ATTACH A join PROP$VALUES V on V.ID = A.V_ID"
                     " where A.CODE = 'GOOD' and A.OBJ_ID = %1 and A.PROP_ID = 710"_qs.arg(good->get_ID())),
              u"0|серт.pdf;фото.jpg|C:\\docs\\серт.pdf\r/srv/фото.jpg"_qs);
    EXPECT_FALSE(db_->InTransaction());
}

TEST_F(GoodsAppend, FailuresLeaveNoTrace)
{
    const QString before = Counts();
    IPtr<IfxGOOD> good;
    // A property that does not exist fails after the item and its rows were written.
    IPtr<IDump> late = Bag({{"NAME", Variant(u"Чай"_qs)}, {"BARCODE", Variant(u"4600000000015"_qs)}, {"COUNTRY", Variant(u"Непал"_qs)},
                            {"PRODUCER", Variant(u"Новый завод"_qs)}, {"AN_NAME", Variant(u"alt"_qs)},
                            {"GDPROP_ID_999999", Variant(0)}, {"GDPROP_VAL_999999", Variant(u"x"_qs)}});
    EXPECT_THROW(TfxGoodPr::AppendGood(ws_.get(), late.get(), good), Exception);
    EXPECT_FALSE(good);
    EXPECT_FALSE(db_->InTransaction());
    EXPECT_EQ(Counts(), before);

    // A files property refused only after the item was written.
    RunSQL(db_.get(), u"insert into PROP$OBJS (ID, NAME, VTYPE) values (711, 'Число', 'N')"_qs);
    IPtr<IDump> objProp = Bag({{"NAME", Variant(u"Чай"_qs)}, {"OBJPROP_ID_711_1", Variant(0)},
                               {"OBJPROP_VAL_711_1", Variant(u"a.pdf"_qs)}});
    EXPECT_THROW(TfxGoodPr::AppendGood(ws_.get(), objProp.get(), good), Exception);
    EXPECT_EQ(Counts(), before);
    EXPECT_EQ(Scalar(u"select count(*) from PROP$VALUES"_qs) + Scalar(u"select count(*) from PROP$ATTACH"_qs), u"00"_qs);

    IPtr<IDump> malformed = Bag({{"NAME", Variant(u"Чай"_qs)}, {"GDPROP_ID_x1", Variant(0)}});
    EXPECT_THROW(TfxGoodPr::AppendGood(ws_.get(), malformed.get(), good), Exception);
    EXPECT_EQ(Counts(), before);

    RunSQL(db_.get(), u"update GOODSGROUPS set FLAGS = 1 where ID = :G"_qs, PutParam(u"G"_qs, group_));
    IPtr<IDump> closed = Bag({{"NAME", Variant(u"Чай"_qs)}});
    EXPECT_THROW(TfxGoodPr::AppendGood(ws_.get(), closed.get(), good), Exception);
    IPtr<IDump> property = Bag({{"NAME", Variant(u"Чай"_qs)}});
    property->set_ByName(u"GROUP_ID"_qs, Variant(color_));
    EXPECT_THROW(TfxGoodPr::AppendGood(ws_.get(), property.get(), good), Exception);
    EXPECT_EQ(Counts(), before);

    // Inside the caller's transaction the rows stay until the caller decides.
    RunSQL(db_.get(), u"update GOODSGROUPS set FLAGS = 0 where ID = :G"_qs, PutParam(u"G"_qs, group_));
    db_->StartTransaction(1);
    IPtr<IDump> inner = Bag({{"NAME", Variant(u"Чай"_qs)}});
    TfxGoodPr::AppendGood(ws_.get(), inner.get(), good);
    EXPECT_TRUE(db_->InTransaction());
    db_->Rollback(1);
    EXPECT_EQ(Counts(), before);
}

}  // namespace
