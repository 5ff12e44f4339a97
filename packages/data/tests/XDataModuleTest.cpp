#include "ControlsTestDB.h"
#include "DBClasses.h"
#include "SysDump.h"
#include "XDataModule.h"

#include <gtest/gtest.h>

namespace {
// A data source of the test catalogue: named by its element, with a parameter bag unless "noparams" is set.
class TestSource : public Implements<TInterfacedObject, IXDataSource> {
public:
    explicit TestSource(IXItem* element) : element_(element)
    {
        if (XAttr(element, "noparams", QString()).ToString().isEmpty())
            params_ = GetDumpIntf();
    }
    IPtr<IXItem> get_XItem() override { return element_; }
    IPtr<IDump> get_Params() override { return params_; }
    void SetMaster(IDataSource* master, const QString& fields, int delay) override
    {
        Master = master;
        MasterFields = fields;
        Delay = delay;
    }
    QString Name() { return XAttr(element_.get(), "name", QString()).ToString(); }
    IDataSource* Master = nullptr;
    QString MasterFields;
    int Delay = -1;

private:
    IPtr<IXItem> element_;
    IPtr<IDump> params_;
};

class TestFactory : public Implements<TInterfacedObject, IXDSFactory> {
public:
    IPtr<IDataSource> CreateDataSource(IXItem* element) override
    {
        return make_intf<TestSource, IDataSource>(element);
    }
};

class TestModule : public Implements<TInterfacedObject, IXDataModule> {
public:
    TestModule(IDataBase* db, IXItem* element) : db_(db), element_(element) {}
    IPtr<IDataBase> get_DataBase() override { return IPtr<IDataBase>(db_); }
    IPtr<IDump> get_Params() override { return params_; }
    int get_DataSourceCount() override { return int(sources_.size()); }
    IPtr<IDataSource> get_DataSource(int index) override { return sources_[size_t(index)]; }
    bool FindDataSource(const QString& name, IPtr<IDataSource>& source) override
    {
        for (const auto& s : sources_)
            if (static_cast<TestSource*>(s.query<IXDataSource>().get())->Name().compare(name, Qt::CaseInsensitive) ==
                0) {
                source = s;
                return true;
            }
        return false;
    }
    void AddDataSource(IDataSource* source) override { sources_.push_back(IPtr<IDataSource>(source)); }
    IPtr<IDataSet> AddDataSet(const QString&, std::unique_ptr<TDataSet>) override { return {}; }
    void CloseDataSources() override {}
    IPtr<IXItem> get_XItem() override { return element_; }
    TestSource* Source(int i) { return static_cast<TestSource*>(sources_[size_t(i)].query<IXDataSource>().get()); }

private:
    IDataBase* db_;
    IPtr<IXItem> element_;
    IPtr<IDump> params_{IPtr<IXParamList>(make_intf<TXParamList, IXParamList>())};
    std::vector<IPtr<IDataSource>> sources_;
};

const char* const Report = R"(<module>
  <params>
    <param name="DATE1" type="Date">01.02.2024</param>
    <param name="STORE_ID" type="Integer"/>
    <note name="NOT_A_PARAM"/>
  </params>
  <datasource name="HEAD"><sql>select * from DOCS where ID = :ID</sql></datasource>
  <DataSource name="LINES" master="HEAD" master_fields="DOC_ID"><sql>select * from DOCLINES</sql></DataSource>
  <datasource name="TOTALS" master="HEAD" master_fields="DOC_ID" master_delay="0" noparams="1"><fs>x</fs></datasource>
  <datasource name="ORPHAN" master="NOWHERE" master_fields="ID" type="fs"/>
</module>)";

class XModule : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = ControlsDB().Get();
        DBSession()->RegisterIntf(
            IXDSFactory::IID, [](IDataBase*) -> IPtr<IUnknown> { return IPtr<IUnknown>(make_intf<TestFactory, IXDSFactory>()); }, 0, 3);
        doc = ParseTestDoc(QString::fromUtf8(Report));
        module = make_intf<TestModule, IXDataModule>(db.get(), doc.get());
        m = static_cast<TestModule*>(module.get());
    }
    IPtr<IDataBase> db;
    IPtr<IXItem> doc;
    IPtr<IXDataModule> module;
    TestModule* m;
};

TEST_F(XModule, LoadsParametersDataSourcesAndLinks)
{
    module->get_Params()->set_ByName("STORE_ID", 12);
    LoadXDataModule(module.get(), doc.get());

    IPtr<IfxVarList> params = module->get_Params().query<IfxVarList>();
    ASSERT_EQ(params->get_Count(), 2);
    EXPECT_EQ(params->get_Name(1), "STORE_ID");  // described anew: appended, keeping its value
    EXPECT_EQ(params->get_ByName("STORE_ID").ToInt(), 12);
    IPtr<IXParamItem> date = params->get_Item(0).query<IXParamItem>();
    ASSERT_TRUE(date);
    EXPECT_EQ(date->get_DataType(), ftDate);
    EXPECT_EQ(date->get_XItem()->get_Name(), "param");
    EXPECT_EQ(date->get_Value().ToString(), "01.02.2024");

    ASSERT_EQ(module->get_DataSourceCount(), 4);
    EXPECT_EQ(m->Source(1)->Master, module->get_DataSource(0).get());
    EXPECT_EQ(m->Source(1)->MasterFields, "DOC_ID");
    EXPECT_EQ(m->Source(1)->Delay, 600);
    EXPECT_EQ(m->Source(2)->Delay, 0);
    EXPECT_EQ(m->Source(3)->Master, nullptr);  // its master is not in the module
    EXPECT_EQ(m->Source(0)->Master, nullptr);
}

TEST_F(XModule, DataSourceTypesComeFromTheAttributeOrTheChild)
{
    EXPECT_EQ(GetDSItemType(doc->get_Items(1).get()), "sql");
    EXPECT_EQ(GetDSItemType(doc->get_Items(3).get()), "fs");
    EXPECT_EQ(GetDSItemType(doc->get_Items(4).get()), "fs");
    EXPECT_EQ(GetDSItemType(ParseTestDoc("<datasource/>").get()), "");
}

TEST_F(XModule, AMasterWithoutItsFieldsIsAnXmlError)
{
    doc = ParseTestDoc(R"(<module><datasource name="A"/><datasource name="B" master="A"/></module>)");
    try {
        LoadXDataModule(module.get(), doc.get());
        FAIL();
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains("master_fields")) << e.Message().toStdString();
    }
    EXPECT_THROW(ParseTestDoc("<module><datasource name=\"A\"></module>"), Exception);
}

TEST_F(XModule, ParametersGoToEverySourceWithABagAndModulesCombine)
{
    LoadXDataModule(module.get(), doc.get());
    module->get_Params()->set_ByName("ID", 77);
    DM_SetParams(module.get());
    EXPECT_EQ(m->Source(0)->get_Params()->get_ByName("ID").ToInt(), 77);
    EXPECT_EQ(m->Source(0)->get_Params()->get_ByName("STORE_ID").IsNull(), true);
    EXPECT_FALSE(m->Source(2)->get_Params());  // a source without a bag is left alone

    auto other = make_intf<TestModule, IXDataModule>(db.get(), doc.get());
    DM_Assign(other.get(), module.get());
    EXPECT_EQ(other->get_DataSourceCount(), 4);
    EXPECT_EQ(other->get_Params()->get_ByName("ID").ToInt(), 77);
}

TEST(XModuleFactory, ADatabaseWithoutAFactoryRefusesToCreateSources)
{
    IPtr<IDataBase> db = ConnectNewTestDatabase("NOXDS", "noxds.fdb");
    IPtr<IXItem> doc = ParseTestDoc("<datasource name=\"A\"/>");
    IPtr<IDataSource> source;
    // The factory may be registered session-wide by another test of this process; then it answers.
    if (!db->GetIntf<IXDSFactory>(false))
        EXPECT_THROW(GetXDataSourceIntf(db.get(), doc.get(), source), Exception);
}
}  // namespace
