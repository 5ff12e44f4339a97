#include "RDBLib.h"

#include "DBClasses.h"
#include "DataTestUtil.h"
#include "IBClient.h"
#include "SysClasses.h"
#include "TestDatabase.h"
#include "FxClientQuery.h"
#include "MemData.h"
#include "TestUtil.h"
#include "XData.h"

#include <gtest/gtest.h>


namespace {

const char* const Catalogue = R"(<rdb>
  <object name="GOODS">
    <table>GOODS</table>
    <attributes>
      <attribute name="ID"/>
      <attribute name="NAME"/>
      <attribute name="PRICE"><column>false</column><visible>true</visible></attribute>
      <attribute name="GROUP_ID"><link to="GROUPS" key="ID"/></attribute>
      <attribute name="UNIT_ID"><link to="UNITS" key="ID"/></attribute>
    </attributes>
    <constraint>DELETED = 0</constraint>
  </object>
  <object name="GROUPS" key="GROUP_ID">
    <table>GOOD_GROUPS</table>
    <options lookup="true"/>
    <attributes><attribute name="ID"/><attribute name="NAME"/></attributes>
    <constraint>KIND = 1</constraint>
  </object>
  <object name="UNITS">
    <table>UNITS</table>
    <attributes><attribute name="ID"/><attribute name="CODE" field="false"/></attributes>
  </object>
  <object name="SERVICES">
    <inherit>GOODS</inherit>
    <table>SERVICES</table>
    <attributes><attribute name="HOURS"/></attributes>
    <constraint>KIND = 2</constraint>
  </object>
</rdb>)";

IPtr<IXItemList> objectsOf(const char* xml)
{
    IPtr<IXItem> doc;
    GetXItemIntf(doc);
    doc->set_XML(QString::fromUtf8(xml));
    return XMatchPatt(doc.get(), QStringLiteral("object"));
}

class RDB : public ::testing::Test {
protected:
    IPtr<IfxRDBLib> lib = CreateRDBLib(objectsOf(Catalogue).get());

    QString expand(const QString& sql)
    {
        QString text = sql;
        RDB_ExpandSQL(lib.get(), text);
        return text;
    }
    IPtr<IfxRDBObj> obj(const QString& name)
    {
        IPtr<IfxRDBObj> o;
        lib->GetObj(name, o, true);
        return o;
    }
    QString child(IXItem* item, const char* name) { return VarToStr(XValue(item, QString::fromUtf8(name), Variant())); }
};

}  // namespace

TEST_F(RDB, MacrosBecomeTablesAliasesAndFieldLists)
{
    struct Case { const char* sql; const char* expanded; };
    const Case cases[] = {
        {"select * from {rdb#GOODS} g", "select * from GOODS g"},
        {"select {rdb#goods.#ALIAS}.ID from GOODS g", "select g.ID from GOODS g"},
        {"select {rdb#GOODS.#alias}.ID from GOODS", "select GOODS.ID from GOODS"},
        {"select {rdb#GOODS.*} from {rdb#GOODS} g", "select g.id as g_id,\ng.name as g_name,\ng.price as g_price from GOODS g"},
        // lookups: only links to objects offered as lookups
        {"select {RDB#GOODS.Fields} from GOODS", "select goods.id as goods_id,\ngoods.name as goods_name,\n"
                                                 "goods.price as goods_price,\ngoods.group_id as goods_group_id from GOODS"},
        {"select {rdb#UNITS.*} from UNITS", "select units.id as units_id from UNITS"},
        {"select 1 from dual", "select 1 from dual"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(expand(QString::fromUtf8(c.sql)).remove(u'\r'), QString::fromUtf8(c.expanded));
    }
    QString untouched = QStringLiteral("select 1 from dual");
    EXPECT_FALSE(RDB_ExpandSQL(lib.get(), untouched));
}

TEST_F(RDB, BadMacrosAndObjectsNameTheirText)
{
    EXPECT_EQ(messageOf([&] { expand(QStringLiteral("select * from {rdb#NOPE}")); }),
              QStringLiteral("RDB: object \"NOPE\" not found"));
    EXPECT_TRUE(messageOf([&] { expand(QStringLiteral("select {rdb#GOODS.drop} from GOODS")); })
                    .contains(QStringLiteral("RDB: unknown command \"drop\"")));
    EXPECT_TRUE(messageOf([&] { expand(QStringLiteral("select * from {rdb#GOODS")); }).contains(u"{rdb#GOODS"));

    IPtr<IfxRDBObj> o;
    EXPECT_FALSE(lib->GetObj(QStringLiteral("NOPE"), o, false));
    EXPECT_FALSE(lib->GetObj(QStringLiteral("nope"), o, false));  // remembered as absent
    EXPECT_EQ(messageOf([&] { lib->GetObj(QStringLiteral("NOPE"), o, true); }),
              QStringLiteral("RDB: object \"NOPE\" not found"));

    EXPECT_EQ(messageOf([] { CreateRDBLib(objectsOf(R"(<rdb><object name="A"><table>A</table><attributes>
        <attribute name="B_ID"><link to="B"/></attribute></attributes></object></rdb>)").get()); }),
              QStringLiteral("RDB: object \"B\" not found"));
}

TEST_F(RDB, AttributesGetColumnAndVisibilityDefaults)
{
    IPtr<IfxRDBObj> goods = obj(QStringLiteral("goods"));
    QString key, table;
    goods->get_KeyField(key);
    goods->get_TableName(table);
    EXPECT_EQ(key, u"id");
    EXPECT_EQ(table, u"GOODS");
    obj(QStringLiteral("GROUPS"))->get_KeyField(key);
    EXPECT_EQ(key, u"GROUP_ID");

    struct Case { const char* name; const char* column; const char* visible; };
    const Case cases[] = {{"ID", "true", "false"}, {"NAME", "true", "true"}, {"PRICE", "false", "false"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        IPtr<IXItem> attr;
        ASSERT_TRUE(goods->FindAttr(QString::fromUtf8(c.name).toLower(), attr));
        EXPECT_EQ(child(attr.get(), "column"), QString::fromUtf8(c.column));
        EXPECT_EQ(child(attr.get(), "visible"), QString::fromUtf8(c.visible));
    }
    EXPECT_EQ(goods->get_AttrCount(), 5);
}

TEST_F(RDB, InheritedObjectsMergeAttributesAndAppendConstraints)
{
    IPtr<IfxRDBObj> services = obj(QStringLiteral("SERVICES"));
    QString table;
    services->get_TableName(table);
    EXPECT_EQ(table, u"SERVICES");
    QStringList names;
    for (int i = 0; i < services->get_AttrCount(); ++i) {
        IPtr<IXItem> attr;
        services->get_Attr(i, attr);
        names << VarToStr(attr->get_Attr(QStringLiteral("name")));
    }
    EXPECT_EQ(names.join(u','), u"ID,NAME,PRICE,GROUP_ID,UNIT_ID,HOURS");
    IPtr<IXItem> item;
    services->get_Item(item);
    EXPECT_EQ(XMatchPatt(item.get(), QStringLiteral("constraint"))->get_Count(), 2);
}

TEST_F(RDB, LinksAreFlattenedWithTablesAndConstraints)
{
    IPtr<IXItemList> links;
    lib->get_Links(links);
    // GOODS.GROUP_ID, GOODS.UNIT_ID and the same two inherited by SERVICES
    ASSERT_EQ(links->get_Count(), 4);
    IPtr<IXItem> first = links->get_Items(0);
    EXPECT_EQ(VarToStr(first->get_Attr(QStringLiteral("table"))), u"GOODS");
    EXPECT_EQ(VarToStr(first->get_Attr(QStringLiteral("object"))), u"GOODS");
    EXPECT_EQ(VarToStr(first->get_Attr(QStringLiteral("link_to"))), u"GROUPS");
    EXPECT_EQ(VarToStr(first->get_Attr(QStringLiteral("to"))), u"GOOD_GROUPS");
    IPtr<IXItemList> constraints = XMatchPatt(first.get(), QStringLiteral("constraint"));
    ASSERT_EQ(constraints->get_Count(), 2);
    EXPECT_EQ(VarToStr(constraints->get_Items(0)->get_Value()), u"[GOODS].DELETED = 0");
    EXPECT_EQ(VarToStr(constraints->get_Items(1)->get_Value()), u"[GOOD_GROUPS].KIND = 1");
    EXPECT_EQ(VarToStr(constraints->get_Items(1)->get_Attr(QStringLiteral("object"))), u"GROUPS");

    IPtr<IfxRDBObj> groups = obj(QStringLiteral("GROUPS"));
    EXPECT_EQ(groups->get_RefLinks().size(), 2u);
    EXPECT_TRUE(groups->get_Links().empty());
    EXPECT_EQ(obj(QStringLiteral("GOODS"))->get_Links().size(), 2u);
    TfxRDBLink* link = lib->get_LinkObjs().front().get();
    QString name;
    link->get_RefObj()->get_Name(name);
    EXPECT_EQ(name, u"GROUPS");
}

TEST(RDBSystemAttributes, MergeUnderTheAttributeAndRejectUnknownInherit)
{
    TestAppDataScope appData({.attributes = QStringLiteral("<atts><attribute id=\"NAME\"><caption>Наименование</caption>"
                                                           "<column>false</column></attribute></atts>")});

    IPtr<IfxRDBLib> lib = CreateRDBLib(objectsOf(R"(<rdb><object name="A"><table>A</table><attributes>
        <attribute name="NAME"><column>true</column></attribute><attribute name="TITLE" inherit="NAME"/>
        </attributes></object><object name="B"><table>B</table><attributes><attribute name="X" inherit="NOSUCH"/>
        </attributes></object></rdb>)").get());
    IPtr<IfxRDBObj> a;
    lib->GetObj(QStringLiteral("A"), a, true);
    IPtr<IXItem> attr;
    ASSERT_TRUE(a->FindAttr(QStringLiteral("NAME"), attr));
    EXPECT_EQ(VarToStr(XValue(attr.get(), QStringLiteral("caption"), Variant())), u"Наименование");
    EXPECT_EQ(VarToStr(XValue(attr.get(), QStringLiteral("column"), Variant())), u"true");  // own setting wins
    ASSERT_TRUE(a->FindAttr(QStringLiteral("TITLE"), attr));
    EXPECT_EQ(VarToStr(XValue(attr.get(), QStringLiteral("visible"), Variant())), u"false");
    EXPECT_EQ(messageOf([&] { lib->GetObj(QStringLiteral("B"), a, true); }),
              QStringLiteral("Неизвестный системный атрибут \"NOSUCH\""));
}

TEST(RDBNames, ExtractRDBName)
{
    QString name;
    EXPECT_TRUE(ExtractRDBName(QStringLiteral("RDB#GOODS"), name));
    EXPECT_EQ(name, u"GOODS");
    EXPECT_FALSE(ExtractRDBName(QStringLiteral("GOODS"), name));
    EXPECT_EQ(name, u"GOODS");
    EXPECT_EQ(ExtractRDBName(QStringLiteral("rdb#")), QString());
}

TEST_F(RDB, DataSetsGetTheirSQLExpandedInPlace)
{
    TfxClientQuery query;
    query.SetSQLText(QStringLiteral("select {rdb#UNITS.#alias}.ID\nfrom {rdb#UNITS} u"));
    EXPECT_TRUE(lib->ExpandMacros(&query));
    EXPECT_EQ(query.SQLText(), u"select u.ID\nfrom UNITS u");
    EXPECT_FALSE(lib->ExpandMacros(&query));
    TMemTable plain;
    EXPECT_FALSE(lib->ExpandMacros(&plain));
}

namespace {

// A connection's data module: named data sets it owns.
class LookupModule : public Implements<TfxInterfacedObject, IDataModule> {
public:
    explicit LookupModule(IDataBase* db) : db_(db) {}
    IPtr<IDataBase> get_DataBase() override { return IPtr<IDataBase>(db_); }
    IPtr<IDump> get_Params() override { return GetDumpIntf(); }
    int get_DataSourceCount() override { return int(sets_.size()); }
    IPtr<IDataSource> get_DataSource(int index) override { return sets_[size_t(index)].intf; }
    bool FindDataSource(const QString& name, IPtr<IDataSource>& source) override
    {
        for (const auto& s : sets_)
            if (SameName(s.name, name)) {
                source = s.intf;
                return true;
            }
        return false;
    }
    void AddDataSource(IDataSource*) override {}
    IPtr<IDataSet> AddDataSet(const QString& name, std::unique_ptr<TDataSet> dataSet) override
    {
        auto intf = make_intf<Holder, IDataSet>(dataSet.get());
        sets_.push_back({name, std::move(dataSet), intf});
        return intf;
    }
    void CloseDataSources() override {}

private:
    class Holder : public Implements<TInterfacedObject, IDataSet> {
    public:
        explicit Holder(TDataSet* ds) : ds_(ds) {}
        void SetDataSet(TDataSet* ds, bool) override { ds_ = ds; }
        TDataSet* get_DataSet() override { return ds_; }

    private:
        TDataSet* ds_;
    };
    struct Entry {
        QString name;
        std::unique_ptr<TDataSet> dataSet;
        IPtr<IDataSet> intf;
    };
    IDataBase* db_;
    std::vector<Entry> sets_;
};

// The attribute catalogue that describes the columns of the relation objects.
const QString ColumnAttributes =
    QStringLiteral("<attributes><attribute id=\"id\"><type>Integer</type></attribute>"
                   "<attribute id=\"name\"><type>String</type><size>40</size><label>Наименование</label>"
                   "<visible>1</visible></attribute></attributes>");

// The relational catalogue of a program: the one document of its library.
const char* const GoodsCatalogue = R"(<rdb>
  <object name="GROUPS"><table>RDB_GROUPS</table><options lookup="true"/>
    <attributes><attribute name="ID"/><attribute name="NAME"/></attributes>
    <constraint>KIND = 1</constraint></object>
  <object name="GOODS"><table>RDB_GOODS</table>
    <attributes><attribute name="ID"/><attribute name="NAME"/>
      <attribute name="GROUP_ID"><link to="GROUPS" key="ID"/></attribute></attributes></object>
</rdb>)";

class RDBCatalogue : public ::testing::Test {
protected:
    void SetUp() override
    {
        RDBLib_Reset();
        db_ = ConnectNewTestDatabase(QStringLiteral("RDBCatalogue"), QStringLiteral("rdb.fdb"), true);
        for (const char* sql : {"create table RDB_GROUPS (ID integer, NAME varchar(40), KIND integer)",
                                "create table RDB_GOODS (ID integer, NAME varchar(40), GROUP_ID integer)"})
            db_->ExecSQL(QString::fromUtf8(sql), nullptr);
        for (const char* sql : {"insert into RDB_GROUPS values (1, 'Крепёж', 1)",
                                "insert into RDB_GROUPS values (2, 'Инструмент', 1)",
                                "insert into RDB_GROUPS values (3, 'Архив', 0)",
                                "insert into RDB_GOODS values (10, 'Гвоздь', 1)"})
            db_->ExecSQL(QString::fromUtf8(sql), nullptr);
    }
    void TearDown() override
    {
        RDBLib_Reset();  // before the catalogues below are given back
        db_ = nullptr;
    }

    IPtr<IDataBase> db_;

private:
    TestAppDataScope appData_{{.attributes = ColumnAttributes}};
    TestXLibScope lib_{QString::fromUtf8(GoodsCatalogue), QStringLiteral("goods.rdb.xml")};
};

}  // namespace

TEST_F(RDBCatalogue, AClientQueryOpensWithItsMacrosExpanded)
{
    std::unique_ptr<TfxClientQuery> query(
        fxCreateClientQuery(nullptr, db_.get(), QStringLiteral("select {rdb#GOODS.*} from {rdb#GOODS} g"), {}, true));
    const QString sql = query->SQLText().simplified();
    EXPECT_EQ(sql, u"select g.id as g_id, g.name as g_name from RDB_GOODS g");
    ASSERT_TRUE(query->FindField(QStringLiteral("G_NAME")));
    EXPECT_EQ(query->FieldByName(QStringLiteral("G_NAME"))->AsString(), u"Гвоздь");
    // the fields were built from the attribute catalogue
    EXPECT_EQ(query->FieldByName(QStringLiteral("G_NAME"))->DisplayLabel(), u"Наименование");
}

TEST_F(RDBCatalogue, LookupDataSetsStartWithAnEmptyRowAndNeedADataModule)
{
    IPtr<IfxRDBDataModule> module;
    EXPECT_TRUE(messageOf([] {
                    IPtr<IfxRDBDataModule> m;
                    RDBLib()->get_DataModule(m);
                }).contains(u"TfxRDBDataModule.Create\r\rUse DBObjs"));

    DBSession()->RegisterIntf(IDataModule::IID, [](IDataBase* db) -> IPtr<IUnknown> {
        return make_intf<LookupModule, IDataModule>(db);
    }, 0, 1);
    RDBLib_Reset();
    RDBLib()->get_DataModule(module);
    IPtr<IDataSet> ds;
    module->GetDataSet(QStringLiteral("rdb#GROUPS"), ds);
    TDataSet* groups = ds->get_DataSet();
    QStringList names;
    for (groups->First(); !groups->Eof(); groups->Next())
        names << (groups->FieldByName(QStringLiteral("NAME"))->IsNull() ? u"<пусто>"_qs
                                                                         : groups->FieldByName(u"NAME"_qs)->AsString());
    EXPECT_EQ(names.join(u','), u"<пусто>,Инструмент,Крепёж");  // ordered by name, the archive filtered out
    IPtr<IDataSet> again;
    module->GetDataSet(QStringLiteral("GROUPS"), again);
    EXPECT_EQ(again->get_DataSet(), groups);

    db_->ExecSQL(QStringLiteral("insert into RDB_GROUPS values (4, 'Бытовое', 1)"), nullptr);
    module->Refresh(QStringLiteral("rdb#GROUPS;UNKNOWN"));
    EXPECT_EQ(groups->RecordCount(), 3);  // reopened: the new row is in, the empty first row is not made again
}
