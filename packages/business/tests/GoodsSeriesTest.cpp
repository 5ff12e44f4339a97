// Goods series, packings, units and alternative names: texts of a record, and rows found or made through the entity
// work set on the real tables.
#include "GdsServ.h"
#include "GoodsTestUtil.h"

using namespace goodstest;

namespace {

class GoodsSeries : public GoodsTest {
protected:
    // A one-row data set of the given select list.
    std::unique_ptr<TfxClientQuery> Row(const QString& selectList)
    {
        return std::unique_ptr<TfxClientQuery>(
            fxCreateClientQuery(nullptr, db_.get(), u"select "_qs + selectList + u" from RDB$DATABASE"_qs, {}, true));
    }
    int NewUnit(const QString& name)
    {
        const int id = int(db_->GenID(u"UNITS"_qs, 1));
        RunSQL(db_.get(), u"insert into UNITS (ID, NAME) values (:ID, :NAME)"_qs,
               PutParam(u"ID"_qs, id, PutParam(u"NAME"_qs, name)));
        return id;
    }
    int NewPack(int good, const QString& name, double qty, int typeID = 0, int flags = 0)
    {
        const int id = int(db_->GenID(u"PACKS"_qs, 1));
        RunSQL(db_.get(),
               u"insert into PACKS (ID, GOOD_ID, NAME, QTY, TYPE_ID, FLAGS) values (:ID, :G, :NAME, :QTY, :T, :F)"_qs,
               PutParam(u"ID"_qs, id, PutParam(u"G"_qs, good, PutParam(u"NAME"_qs, name, PutParam(u"QTY"_qs, qty,
               PutParam(u"T"_qs, typeID, PutParam(u"F"_qs, flags)))))));
        return id;
    }
    int SeriesOfPack(int pack) { return Scalar(u"select SERIES_ID from PACKS where ID = %1"_qs.arg(pack)).toInt(); }
    int Count(const QString& table, int good)
    {
        return Scalar(u"select count(*) from %1 where GOOD_ID = %2"_qs.arg(table).arg(good)).toInt();
    }
};

TEST_F(GoodsSeries, PackingTextsUseAPointAndSkipWhatIsMissing)
{
    auto both = Row(u"cast('ящик' as varchar(20)) as PACKNAME, cast(12.5 as double precision) as PACKQUANT,"
                    " cast('блок' as varchar(20)) as SubPACKNAME, cast(0 as double precision) as SubPACKQUANT"_qs);
    EXPECT_EQ(GdPack_InfoStr(both.get(), u"шт"_qs), u"ящик, 12.5 шт; блок"_qs);
    EXPECT_EQ(GdPack_InfoStr(both.get(), QString()), u"ящик, 12.5; блок"_qs);
    auto nullName = Row(u"cast(null as varchar(20)) as PACKNAME, cast(12 as double precision) as PACKQUANT"_qs);
    EXPECT_EQ(GdPack_InfoStr(nullName.get(), u"шт"_qs), QString());
    auto subOnly = Row(u"cast('блок' as varchar(20)) as SUBPACKNAME, 10 as SUBPACKQUANT"_qs);
    EXPECT_EQ(GdPack_InfoStr(subOnly.get(), u"шт"_qs), u"блок, 10 шт"_qs);
}

TEST_F(GoodsSeries, SeriesTextsJoinNameDateProducerAndPacking)
{
    auto row = Row(u"cast('П-1' as varchar(20)) as NAME, cast('2024-03-05' as date) as DT,"
                   " cast('Завод' as varchar(20)) as PRODUCER, cast('ящик' as varchar(20)) as PACKNAME,"
                   " 6 as PACKQUANT, cast('П-2' as varchar(20)) as S_NAME, cast(null as date) as S_DT"_qs);
    EXPECT_EQ(GoodSeriesUnpackDS(row.get(), u"шт"_qs), u"П-1 [05.03.2024] Завод; ящик, 6 шт"_qs);
    EXPECT_EQ(GoodSeriesUnpackDS_Pfx(row.get(), QString(), u"S_"_qs), u"П-2; ящик, 6"_qs);
    auto emptyName = Row(u"cast('' as varchar(20)) as NAME, cast('2024-03-05' as date) as DT,"
                         " cast('ящик' as varchar(20)) as PACKNAME"_qs);
    EXPECT_EQ(GoodSeriesUnpackDS(emptyName.get(), QString()), u"ящик"_qs);
}

TEST_F(GoodsSeries, PackQuantityIsOneWhenMissing)
{
    const int good = NewGood(u"S-1"_qs, u"Масло"_qs);
    const int pack = NewPack(good, u"ящик, 20"_qs, 20);
    const int packSeries = SeriesOfPack(pack);
    ASSERT_GT(packSeries, 0);
    EXPECT_DOUBLE_EQ(GetPackQuant(db_.get(), packSeries), 20);
    int plain = 0;
    ASSERT_TRUE(TfxGoodPr::ScanSeries_ID(ws_.get(), good, QString(), u"П-1"_qs, 0, true, plain));
    EXPECT_DOUBLE_EQ(GetPackQuant(db_.get(), plain), 1);
    EXPECT_DOUBLE_EQ(GetPackQuant(db_.get(), 999999), 1);
}

TEST_F(GoodsSeries, GoodInfoDescribesTheItemAndItsSeries)
{
    const int good = NewGood(u"S-2"_qs, u"Сыр"_qs, u"кг"_qs);
    const int pack = NewPack(good, u"головка, 5"_qs, 5);
    RunSQL(db_.get(), u"update GOODSSERIES set NAME = 'П-9', PRODUCER = 'Ферма' where ID = %1"_qs.arg(SeriesOfPack(pack)));
    EXPECT_EQ(GoodInfo(db_.get(), good, 0), u"Артикул: S-2\rТовар: Сыр\rСерия: (нет)"_qs);
    EXPECT_EQ(GoodInfo(db_.get(), good, SeriesOfPack(pack)),
              u"Артикул: S-2\rТовар: Сыр\rСерия: П-9 Ферма; головка, 5, 5 кг"_qs);
    EXPECT_EQ(GoodInfo(db_.get(), 999999, 0), u"Артикул: \rТовар: \rСерия: (нет)"_qs);
}

TEST_F(GoodsSeries, APackingMatchesByUnitAndQuantityWhenAQuantityIsGiven)
{
    const int good = NewGood(u"S-3"_qs, u"Вино"_qs);
    NewPack(good, u"ящик, 6 бут."_qs, 6);
    const int twelve = NewPack(good, u"Ящик , 12 бутылок"_qs, 12);
    int series = 0;
    EXPECT_TRUE(TfxGoodPr::ScanSeries_ID(ws_.get(), good, u"ящик, дюжина"_qs, QString(), 12, false, series));
    EXPECT_EQ(series, SeriesOfPack(twelve));
    // Without a quantity the whole name must match, ignoring case.
    EXPECT_FALSE(TfxGoodPr::ScanSeries_ID(ws_.get(), good, u"ящик, дюжина"_qs, QString(), 0, false, series));
    EXPECT_EQ(series, 0);
    EXPECT_TRUE(TfxGoodPr::ScanSeries_ID(ws_.get(), good, u"  ЯЩИК , 12 БУТЫЛОК "_qs, QString(), 0, false, series));
    EXPECT_EQ(series, SeriesOfPack(twelve));
    // Another quantity does not match, and nothing is made without the create flag.
    EXPECT_FALSE(TfxGoodPr::ScanSeries_ID(ws_.get(), good, u"ящик, 24"_qs, QString(), 24, false, series));
    EXPECT_EQ(Count(u"PACKS"_qs, good), 2);
}

TEST_F(GoodsSeries, AMissingPackingIsMadeWithItsUnitAndSeries)
{
    const int good = NewGood(u"S-4"_qs, u"Пиво"_qs);
    const int box = NewUnit(u"Коробка"_qs);
    int series = 0;
    ASSERT_TRUE(TfxGoodPr::ScanSeries_ID(ws_.get(), good, u"коробка, 24"_qs, u"П-5"_qs, 24, true, series));
    EXPECT_EQ(Scalar(u"select NAME || '|' || cast(QTY as integer) || '|' || UNIT_ID || '|' || SERIES_ID from PACKS where GOOD_ID = %1"_qs
                         .arg(good)),
              u"коробка, 24|24|%1|%2"_qs.arg(box).arg(series));
    // The packing's series is the result: no further series by name.
    EXPECT_EQ(Count(u"GOODSSERIES"_qs, good), 1);
    // Found again without making anything.
    int again = 0;
    EXPECT_TRUE(TfxGoodPr::ScanSeries_ID(ws_.get(), good, u"КОРОБКА, 24"_qs, QString(), 24, true, again));
    EXPECT_EQ(again, series);
    EXPECT_EQ(Count(u"PACKS"_qs, good), 1);
}

TEST_F(GoodsSeries, AnUnknownUnitIsTheQuestionMarkUnitMadeOnce)
{
    const int good = NewGood(u"S-5"_qs, u"Квас"_qs);
    int series = 0;
    ASSERT_TRUE(TfxGoodPr::ScanSeries_ID(ws_.get(), good, u"бочка, 50"_qs, QString(), 50, true, series));
    ASSERT_TRUE(TfxGoodPr::ScanSeries_ID(ws_.get(), good, u"цистерна"_qs, QString(), 0, true, series));
    EXPECT_EQ(Scalar(u"select count(*) from UNITS where NAME = '?'"_qs), u"1"_qs);
    int unknown = 0;
    ASSERT_TRUE(GetUnit_IDByName(db_.get(), u"?"_qs, unknown));
    EXPECT_EQ(Scalar(u"select count(distinct UNIT_ID) || '|' || min(UNIT_ID) from PACKS where GOOD_ID = %1"_qs.arg(good)),
              u"1|%1"_qs.arg(unknown));
    // The new unit has its capacity row.
    EXPECT_EQ(Scalar(u"select c.OBJ_TYPE_ID || '|' || c.OBJ_ID from UNITS u join UNIT_CAPS c on c.ID = u.CAPS_ID"
                     " where u.ID = %1"_qs.arg(unknown)),
              u"0|%1"_qs.arg(unknown));
}

TEST_F(GoodsSeries, ASeriesIsFoundOrMadeByName)
{
    const int good = NewGood(u"S-6"_qs, u"Мёд"_qs);
    int series = 0;
    EXPECT_FALSE(TfxGoodPr::ScanSeries_ID(ws_.get(), good, QString(), u"Липовый"_qs, 0, false, series));
    EXPECT_EQ(Count(u"GOODSSERIES"_qs, good), 0);
    ASSERT_TRUE(TfxGoodPr::ScanSeries_ID(ws_.get(), good, QString(), u" Липовый "_qs, 0, true, series));
    EXPECT_GT(series, 0);
    EXPECT_EQ(Scalar(u"select NAME || '|' || GOOD_ID || '|' || CURRENCY_ID || '|' || coalesce(PACK_ID, 'null')"
                     " from GOODSSERIES where ID = %1"_qs.arg(series)),
              u"Липовый|%1|%2|null"_qs.arg(good).arg(Currency_N));
    int again = 0;
    EXPECT_TRUE(TfxGoodPr::ScanSeries_ID(ws_.get(), good, QString(), u"Липовый"_qs, 0, true, again));
    EXPECT_EQ(again, series);
    // "(нет)" names no series at all.
    EXPECT_FALSE(TfxGoodPr::ScanSeries_ID(ws_.get(), good, QString(), u"(нет)"_qs, 0, true, again));
    EXPECT_EQ(again, 0);
    EXPECT_EQ(Count(u"GOODSSERIES"_qs, good), 1);
}

TEST_F(GoodsSeries, AlternativeNamesAreFoundIgnoringCaseOrMade)
{
    const int good = NewGood(u"S-7"_qs, u"Молоко"_qs);
    int id = -1;
    EXPECT_FALSE(TfxGoodPr::ScanAltName(ws_.get(), good, QString(), QString(), true, id));
    EXPECT_EQ(id, 0);
    EXPECT_FALSE(TfxGoodPr::ScanAltName(ws_.get(), good, u"Молоко 3,2%"_qs, u"m32"_qs, false, id));
    ASSERT_TRUE(TfxGoodPr::ScanAltName(ws_.get(), good, u"Молоко 3,2%"_qs, u"m32"_qs, true, id));
    const int made = id;
    EXPECT_EQ(Scalar(u"select NAME || '|' || CODE from GOOD$ALTNAMES where ID = %1"_qs.arg(made)), u"Молоко 3,2%|m32"_qs);
    EXPECT_TRUE(TfxGoodPr::ScanAltName(ws_.get(), good, u"МОЛОКО 3,2%"_qs, u"M32"_qs, false, id));
    EXPECT_EQ(id, made);
    EXPECT_TRUE(TfxGoodPr::ScanAltName(ws_.get(), good, u"молоко 3,2%"_qs, QString(), false, id));  // any code
    EXPECT_EQ(id, made);
    // Another code is another alternative name; the text is a value, never part of the statement.
    EXPECT_FALSE(TfxGoodPr::ScanAltName(ws_.get(), good, u"Молоко 3,2%"_qs, u"x' or '1'='1"_qs, false, id));
    EXPECT_EQ(Count(u"GOOD$ALTNAMES"_qs, good), 1);
}

TEST_F(GoodsSeries, TheGoodsUnitAndItsOwnPacking)
{
    const int good = NewGood(u"S-8"_qs, u"Кефир"_qs);
    IPtr<IfxUnit> unit;
    EXPECT_FALSE(TfxGoodPr::GetGdUnit(db_.get(), good, unit));
    const int litre = NewUnit(u"л"_qs);
    RunSQL(db_.get(), u"update GOODS set UNIT_ID = %1 where ID = %2"_qs.arg(litre).arg(good));
    ASSERT_TRUE(TfxGoodPr::GetGdUnit(db_.get(), good, unit));
    EXPECT_EQ(unit->get_ID(), litre);
    EXPECT_EQ(VarToStr(unit->get_FieldValue(u"NAME"_qs)), u"л"_qs);

    IPtr<IfxPack> pack;
    NewPack(good, u"бутылка, 1"_qs, 1);
    EXPECT_FALSE(TfxGoodPr::GetGdUnitPack(ws_.get(), good, pack));
    const int own = NewPack(good, u"л"_qs, 1, 1);
    ASSERT_TRUE(TfxGoodPr::GetGdUnitPack(ws_.get(), good, pack));
    EXPECT_EQ(pack->get_ID(), own);
    EXPECT_EQ(SeriesOfPack(own), 0);  // the unit's own packing has no series

    int id = 0;
    EXPECT_TRUE(GetUnit_IDByName(db_.get(), u"Л"_qs, id));
    EXPECT_EQ(id, litre);
    EXPECT_FALSE(GetUnit_IDByName(db_.get(), u"кг"_qs, id));
    EXPECT_EQ(id, -1);
}

TEST_F(GoodsSeries, TidyingTheUnknownItemKeepsWhatDocumentsUse)
{
    const int unknown = NewGood(u"UNK"_qs, u"Неизвестный товар"_qs);
    EXPECT_EQ(TfxGoodPr::GdUnk_ID(db_.get()), 0);
    RunSQL(db_.get(), u"update SYS$DEFINES set VN = %1 where CODE = 'GOOD.UNK_ID'"_qs.arg(unknown));
    ASSERT_EQ(TfxGoodPr::GdUnk_ID(db_.get()), unknown);

    const int used = NewPack(unknown, u"ящик, 1"_qs, 1);
    const int kept = NewPack(unknown, u"ящик, 2"_qs, 2, 0, 1);
    const int spare = NewPack(unknown, u"ящик, 3"_qs, 3);
    int usedName = 0, spareName = 0;
    TfxGoodPr::ScanAltName(ws_.get(), unknown, u"поставщик 1"_qs, QString(), true, usedName);
    TfxGoodPr::ScanAltName(ws_.get(), unknown, u"поставщик 2"_qs, QString(), true, spareName);
    RunSQL(db_.get(), u"insert into DOCS (ID) values (1)"_qs);
    RunSQL(db_.get(), u"insert into DOCITEMS (ID, DOC_ID, GOOD_ID, PACK_ID, GOOD_AN_ID) values (1, 1, %1, %2, %3)"_qs
                          .arg(unknown).arg(used).arg(usedName));

    TfxGoodPr::GdUnk_Defrag(db_.get(), used, usedName);
    TfxGoodPr::GdUnk_Defrag(db_.get(), kept, 0);
    TfxGoodPr::GdUnk_Defrag(db_.get(), spare, spareName);
    EXPECT_EQ(Scalar(u"select list(ID, ',') from (select ID from PACKS where GOOD_ID = %1 order by ID)"_qs.arg(unknown)),
              u"%1,%2"_qs.arg(used).arg(kept));
    EXPECT_EQ(Scalar(u"select list(ID, ',') from GOOD$ALTNAMES where GOOD_ID = %1"_qs.arg(unknown)),
              QString::number(usedName));
}

}  // namespace
