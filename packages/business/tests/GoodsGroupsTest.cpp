// The goods catalogue tree, goods lists and suppliers over the real tables and procedures.
#include "DBListCombo.h"
#include "DataObjs.h"
#include "GdsGroups.h"
#include "GoodsGroupsTestUtil.h"

#include <QWidget>

using namespace goodstest;

namespace {

// The goods object of the client programs, as far as these services use it.
class TTestGood : public Implements<TInterfacedObject, IGOOD> {
public:
    static inline QStringList Calls;
    void Init(int id) override { Calls << QString::number(id); }
};

// The counterparty data object's edits: what they were given, and the table rows they change.
struct FaceCalls {
    static inline QStringList Log;
    static inline IDataBase* DB = nullptr;
    static QString Groups(IfxDataParams* p)
    {
        IPtr<IfxIDList> ids;
        void* found = nullptr;
        if (p->GetIntf(u"ForcedGroups_IDs"_qs, IfxIDList::IID, &found))
            ids = IPtr<IfxIDList>::attach(static_cast<IfxIDList*>(found));
        return ids ? ids->GetAsString(u',') : u"-"_qs;
    }
    static QString Key(IfxDataParams* p)
    {
        return p->IndexOf(u"ID"_qs) >= 0 ? VarToStr(p->get_ByName(u"ID"_qs)) : u"-"_qs;
    }
    static bool Insert(IUnknown*, IfxDataParams* p)
    {
        Log << u"INSERT %1 %2"_qs.arg(Key(p), Groups(p));
        const int id = int(DB->GenID(u"FACES"_qs, 1));
        RunSQL(DB, u"insert into FACES (ID, NAME) values (:ID, 'Новый завод')"_qs, PutParam(u"ID"_qs, id));
        p->set_ByName(u"ID"_qs, Variant(id));
        return true;
    }
    static bool Modify(IUnknown*, IfxDataParams* p)
    {
        Log << u"MODIFY %1 %2"_qs.arg(Key(p), Groups(p));
        RunSQL(DB, u"update FACES set NAME = NAME || '!' where ID = :ID"_qs, PutParam(u"ID"_qs, p->get_ByName(u"ID"_qs)));
        return true;
    }
    static bool Delete(IUnknown*, IfxDataParams* p)
    {
        Log << u"DELETE %1 %2"_qs.arg(Key(p), Groups(p));
        return false;  // the user said no
    }
};

class GoodsGroups : public GoodsGroupsTest {
protected:
    void SetUp() override
    {
        GoodsGroupsTest::SetUp();
        food_ = NewGroup(1, u"Продукты"_qs);
        dairy_ = NewGroup(food_, u"Молочные"_qs, 0, u"Молоко"_qs);
        cheese_ = NewGroup(dairy_, u"Сыры"_qs);
        tools_ = NewGroup(1, u"Инструмент"_qs);
        prop_ = NewGroup(food_, u"Жирность"_qs, 1);
    }
    std::vector<int> Ids(IQuery* query)
    {
        std::vector<int> ids;
        for (; !query->Eof(); query->Next())
            ids.push_back(query->get_FieldValue(0).ToInt());
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    int food_ = 0, dairy_ = 0, cheese_ = 0, tools_ = 0, prop_ = 0;
};

TEST_F(GoodsGroups, GroupQueriesFollowTheFlags)
{
    EXPECT_EQ(Ids(CreateGroupsQuery(db_.get(), food_, true, false).get()), std::vector<int>({dairy_, cheese_}));
    EXPECT_EQ(Ids(CreateGroupsQuery(db_.get(), food_, true, true).get()), std::vector<int>({food_, dairy_, cheese_}));
    EXPECT_EQ(Ids(CreateGroupsQuery(db_.get(), food_, false, true).get()), std::vector<int>({food_}));

    const int milk = NewGoodIn(dairy_, u"M-1"_qs, u"Молоко"_qs);
    const int brie = NewGoodIn(cheese_, u"C-1"_qs, u"Бри"_qs);
    NewGoodIn(tools_, u"T-1"_qs, u"Молоток"_qs);
    EXPECT_EQ(Ids(CreateGroupGoodsQuery(db_.get(), food_, true, QString()).get()), std::vector<int>({milk, brie}));
    EXPECT_EQ(Ids(CreateGroupGoodsQuery(db_.get(), dairy_, false, u"ID"_qs).get()), std::vector<int>({milk}));
    IPtr<IQuery> two = CreateGroupGoodsQuery(db_.get(), cheese_, false, u"CODE NAME"_qs);
    ASSERT_FALSE(two->Eof());
    EXPECT_EQ(VarToStr(two->get_FieldValue(0)), u"C-1"_qs);
    EXPECT_EQ(VarToStr(two->get_FieldValue(1)), u"Бри"_qs);
    EXPECT_THROW(CreateGroupGoodsQuery(db_.get(), food_, true, u"ID,(select 1 from rdb$database)"_qs), Exception);

    EXPECT_EQ(GroupGoodsCount(db_.get(), food_, true), 2);
    EXPECT_EQ(GroupGoodsCount(db_.get(), food_, false), 0);
    RunSQL(db_.get(), u"insert into QUANTS (STOCK_ID, GOOD_ID, QUANT, QRES) values (1, :G, 5, 1)"_qs,
           PutParam(u"G"_qs, milk));
    RunSQL(db_.get(), u"insert into QUANTS (STOCK_ID, GOOD_ID, SERIES_ID, QUANT) values (2, :G, 3, 2.5)"_qs,
           PutParam(u"G"_qs, brie));
    EXPECT_DOUBLE_EQ(GroupGoodsRmns(db_.get(), food_, true), 7.5);
    EXPECT_DOUBLE_EQ(GroupGoodsRmns(db_.get(), cheese_, false), 2.5);
    EXPECT_DOUBLE_EQ(GroupGoodsRmns(db_.get(), tools_, true), 0);
}

TEST_F(GoodsGroups, NamesAndPaths)
{
    EXPECT_EQ(GoodsGroupName(static_cast<IDataBase*>(nullptr), 1, -1, u"/"_qs, false), u"Все группы"_qs);
    EXPECT_EQ(GoodsGroupName(db_.get(), cheese_, -1, u"/"_qs, false), u"Продукты/Молочные/Сыры"_qs);
    EXPECT_EQ(GoodsGroupName(db_.get(), cheese_, -1, u" "_qs, true), u"Продукты Молоко Сыры"_qs);
    EXPECT_EQ(GoodsGroupName(db_.get(), cheese_, 2, u"/"_qs, false), u"Молочные/Сыры"_qs);
    EXPECT_EQ(GoodsGroupType(db_.get(), prop_), 1);
    EXPECT_EQ(GoodsGroupType(db_.get(), 999999), -1);
    EXPECT_EQ(GoodName(db_.get(), NewGood(u"N"_qs, u"Хлеб"_qs)), u"Хлеб"_qs);
    EXPECT_EQ(GoodName(db_.get(), 0), QString());

    const int list = int(db_->GenID(u"GOOD$LISTS"_qs, 1));
    RunSQL(db_.get(), u"insert into GOOD$LISTS (ID, NAME) values (:ID, 'Летний')"_qs, PutParam(u"ID"_qs, list));
    EXPECT_EQ(GoodsListName(db_.get(), list), u"Летний"_qs);
    EXPECT_EQ(GoodsListName(db_.get(), 0), u"<Весь ассортимент>"_qs);
    EXPECT_EQ(GoodsListName(db_.get(), -5), QString());

    IPtr<IfxGdGroup> group = GdGroupIntf(db_.get(), dairy_);
    EXPECT_EQ(VarToStr(group->get_FieldValue(u"NAME"_qs)), u"Молочные"_qs);
}

TEST_F(GoodsGroups, TreeChecksAndDeletion)
{
    EXPECT_TRUE(CheckGroupsCirc(db_.get(), dairy_, tools_));
    EXPECT_FALSE(CheckGroupsCirc(db_.get(), food_, cheese_));
    EXPECT_FALSE(CheckGroupsCirc(db_.get(), food_, food_));

    const int a = NewGood(u"K-A"_qs, u"Набор А"_qs), b = NewGood(u"K-B"_qs, u"Набор Б"_qs), c = NewGood(u"K-C"_qs, u"Деталь"_qs);
    auto kit = [&](int kind, int good, int item) {
        RunSQL(db_.get(), u"insert into GOOD$KITITEMS (ID, KIND_ID, GOOD_ID, ITEM_ID) values (gen_id(GOOD$KITITEMS_ID, 1), :K, :G, :I)"_qs,
               PutParam(u"K"_qs, kind, PutParam(u"G"_qs, good, PutParam(u"I"_qs, item))));
    };
    kit(1, a, b);
    kit(1, b, c);
    int errKind = -1, errGood = -1;
    EXPECT_TRUE(Kit_CheckCycling(db_.get(), a, errKind, errGood));
    kit(4, c, a);
    EXPECT_FALSE(Kit_CheckCycling(db_.get(), a, errKind, errGood));
    EXPECT_EQ(errKind, 4);
    EXPECT_EQ(errGood, c);

    NewGoodIn(cheese_, u"C-2"_qs, u"Гауда"_qs);
    const int hammer = NewGoodIn(tools_, u"T-2"_qs, u"Молоток"_qs);
    GroupDelete(db_.get(), dairy_);
    EXPECT_EQ(Scalar(u"select count(*) from GOODSGROUPS where ID in (%1, %2)"_qs.arg(dairy_).arg(cheese_)), u"0"_qs);
    EXPECT_EQ(Scalar(u"select count(*) from GOODS where CODE = 'C-2'"_qs), u"0"_qs);
    EXPECT_EQ(GoodName(db_.get(), hammer), u"Молоток"_qs);
    EXPECT_THROW(GroupDelete(db_.get(), 1), Exception);
}

TEST_F(GoodsGroups, ChangingGroupSetsTheCaptionCut)
{
    const int longGroup = NewGroup(food_, QString(70, u'Щ'));
    const int good = NewGoodIn(dairy_, u"X"_qs, u"Творог"_qs);
    Good_ChangeGroup(db_.get(), good, longGroup, true);
    EXPECT_EQ(Scalar(u"select GROUP_ID from GOODS where ID = %1"_qs.arg(good)).toInt(), longGroup);
    EXPECT_EQ(Scalar(u"select CAPTION from GOODS where ID = %1"_qs.arg(good)),
              (u"Продукты "_qs + QString(70, u'Щ')).left(50));
    Good_ChangeGroup(db_.get(), good, dairy_, true, u"Свой"_qs);
    EXPECT_EQ(Scalar(u"select CAPTION from GOODS where ID = %1"_qs.arg(good)), u"Свой"_qs);
    Good_ChangeGroup(db_.get(), good, tools_, false);
    EXPECT_EQ(Scalar(u"select CAPTION||'/'||GROUP_ID from GOODS where ID = %1"_qs.arg(good)),
              u"Свой/"_qs + QString::number(tools_));

    NewGoodIn(cheese_, u"Y"_qs, u"Бри"_qs);
    UpdateGoodsCap(db_.get(), food_, true);
    EXPECT_EQ(Scalar(u"select CAPTION from GOODS where CODE = 'Y'"_qs), u"Продукты Молоко Сыры"_qs);
}

TEST_F(GoodsGroups, CountriesAreFoundIgnoringCaseOrMade)
{
    Variant id;
    DefineCountry(db_.get(), u"  "_qs, id);
    EXPECT_TRUE(id.IsNull());
    DefineCountry(db_.get(), u"Франция"_qs, id);
    const int france = id.ToInt();
    EXPECT_EQ(CountryName(db_.get(), france), u"Франция"_qs);
    EXPECT_EQ(Scalar(u"select PARENT_ID||'/'||TYPE_ID||'/'||VISIBLE from GOODSGROUPS where ID = %1"_qs.arg(france)),
              u"71/2/0"_qs);
    DefineCountry(db_.get(), u"ФРАНЦИЯ"_qs, id);
    EXPECT_EQ(id.ToInt(), france);
    DefineCountry(db_.get(), u"O'Land"_qs, id);
    EXPECT_NE(id.ToInt(), france);
    EXPECT_EQ(CountryName(db_.get(), id.ToInt()), u"O'Land"_qs);
}

TEST_F(GoodsGroups, ListsAndSuppliers)
{
    const int good = NewGood(u"L"_qs, u"Чай"_qs);
    const int list = int(db_->GenID(u"GOOD$LISTS"_qs, 1));
    RunSQL(db_.get(), u"insert into GOOD$LISTS (ID, NAME) values (:ID, 'Чайный')"_qs, PutParam(u"ID"_qs, list));
    Good_AddToList(db_.get(), good, list);
    Good_AddToList(db_.get(), good, list);
    EXPECT_EQ(Scalar(u"select count(*) from GOOD$LISTITEMS where GOOD_ID = %1"_qs.arg(good)), u"1"_qs);
    Good_DeleteFromList(db_.get(), good, list);
    EXPECT_EQ(Scalar(u"select count(*) from GOOD$LISTITEMS where GOOD_ID = %1"_qs.arg(good)), u"0"_qs);

    const int first = NewFace(u"Поставщик 1"_qs), second = NewFace(u"Поставщик 2"_qs);
    Good_AddSupp(db_.get(), good, first, false);
    EXPECT_EQ(Scalar(u"select FACE_ID from GOODS where ID = %1"_qs.arg(good)).toInt(), first);
    Good_AddSupp(db_.get(), good, second, false);
    Good_AddSupp(db_.get(), good, second, false);
    EXPECT_EQ(Scalar(u"select list(FACE_ID||':'||NN, ' ') from (select * from GOODSFACESATTACH where GOOD_ID = %1 order by NN)"_qs
                         .arg(good)),
              u"%1:0 %2:1"_qs.arg(first).arg(second));
    EXPECT_EQ(Scalar(u"select FACE_ID from GOODS where ID = %1"_qs.arg(good)).toInt(), first);
    Good_AddSupp(db_.get(), good, second, true);
    EXPECT_EQ(Scalar(u"select FACE_ID from GOODS where ID = %1"_qs.arg(good)).toInt(), second);
    EXPECT_EQ(Scalar(u"select count(*) from GOODSFACESATTACH where GOOD_ID = %1"_qs.arg(good)), u"2"_qs);
}

TEST_F(GoodsGroups, GoodsObjectOfTheDatabase)
{
    static bool registered = false;
    if (!registered) {
        // Without a registered goods object the database refuses.
        IPtr<IGOOD> none;
        EXPECT_THROW(GetGoodIntf(db_.get(), 5, none), Exception);
        DBSession()->RegisterIntf(IGOOD::IID, [](IDataBase*) { return IPtr<IUnknown>(make_intf<TTestGood, IGOOD>()); },
                                  0, 3);
        registered = true;
    }
    TTestGood::Calls.clear();
    IPtr<IGOOD> good = GoodIntf(db_.get(), 42);
    ASSERT_TRUE(good);
    IPtr<IGOOD> other;
    GetGoodIntf(db_.get(), 7, other);
    EXPECT_NE(good.get(), other.get());
    EXPECT_EQ(TTestGood::Calls, (QStringList{u"42"_qs, u"7"_qs}));
}

TEST_F(GoodsGroups, ProducerComboEditsThroughTheDataObject)
{
    TestAppDataScope appData{{.actions = u"<actions><action code=\"FACE.INSERT\"><exec type=\"default\"/></action>"
                                         "<action code=\"FACE.MODIFY\"><exec type=\"default\"/></action>"
                                         "<action code=\"FACE.DELETE\"><exec type=\"default\"/></action></actions>"_qs}};
    RegisterDataHandlerProc(u"FACE.INSERT"_qs, &FaceCalls::Insert);
    RegisterDataHandlerProc(u"FACE.MODIFY"_qs, &FaceCalls::Modify);
    RegisterDataHandlerProc(u"FACE.DELETE"_qs, &FaceCalls::Delete);
    FaceCalls::DB = db_.get();
    FaceCalls::Log.clear();
    RunSQL(db_.get(), u"delete from FACES"_qs);
    const int first = NewFace(u"Альфа"_qs), second = NewFace(u"Бета"_qs);

    QWidget form;
    std::unique_ptr<TfxClientQuery> list(
        fxCreateClientQuery(nullptr, db_.get(), u"select ID, NAME from FACES order by NAME"_qs, {}, true));
    auto* combo = new TDBListCombo(&form);
    combo->SetListDataSet(list.get());
    combo->Open();
    combo->SetKeyValue(Variant(second));
    auto texts = [&] {
        QStringList t;
        for (int i = 0; i < combo->count(); ++i)
            t << combo->itemText(i);
        return t;
    };

    bool done = false;
    cmbProducerUpdateRecord(db_.get(), combo, ukModify, done);
    EXPECT_TRUE(done);
    EXPECT_EQ(texts(), (QStringList{u"Альфа"_qs, u"Бета!"_qs}));
    EXPECT_EQ(combo->KeyValue().ToInt(), second);

    cmbProducerUpdateRecord(db_.get(), combo, ukInsert, done);
    EXPECT_TRUE(done);
    EXPECT_EQ(texts(), (QStringList{u"Альфа"_qs, u"Бета!"_qs, u"Новый завод"_qs}));
    const int made = combo->KeyValue().ToInt();
    EXPECT_NE(made, first);
    EXPECT_NE(made, second);

    // A refused edit changes nothing.
    cmbProducerUpdateRecord(db_.get(), combo, ukDelete, done);
    EXPECT_FALSE(done);
    EXPECT_EQ(combo->KeyValue().ToInt(), made);
    EXPECT_EQ(FaceCalls::Log, (QStringList{u"MODIFY %1 1"_qs.arg(second), u"INSERT - 1"_qs, u"DELETE %1 1"_qs.arg(made)}));
    combo->setParent(nullptr);
    delete combo;
}

}  // namespace
