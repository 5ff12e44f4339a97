// Report data over a recording template and a recording data module on a real database: data sources from the
// template's variables, description errors, the printed document's file name, and the entry point.
#include "DataTestUtil.h"
#include "MemData.h"
#include "RepData.h"
#include "RptTestCommon.h"
#include "SysDump.h"
#include "TestUtil.h"
#include "XData.h"

#include <gtest/gtest.h>

namespace {

class RecSource : public Implements<TInterfacedObject, IXDataSource> {
public:
    explicit RecSource(IXItem* element) : element_(element) {}
    IPtr<IXItem> get_XItem() override { return element_; }
    IPtr<IDump> get_Params() override { return nullptr; }
    void SetMaster(IDataSource*, const QString&, int) override {}
    QString Name() { return VarToStr(element_->get_Attr(QStringLiteral("name"))); }

private:
    IPtr<IXItem> element_;
};

class RecFactory : public Implements<TInterfacedObject, IXDSFactory> {
public:
    IPtr<IDataSource> CreateDataSource(IXItem* element) override { return make_intf<RecSource, IDataSource>(element); }
};

class RecModule : public Implements<TInterfacedObject, IXDataModule> {
public:
    explicit RecModule(IDataBase* db) : db_(db) {}
    IPtr<IDataBase> get_DataBase() override { return IPtr<IDataBase>(db_); }
    IPtr<IDump> get_Params() override { return params_; }
    int get_DataSourceCount() override { return int(sources_.size()); }
    IPtr<IDataSource> get_DataSource(int index) override { return sources_[size_t(index)]; }
    bool FindDataSource(const QString& name, IPtr<IDataSource>& source) override
    {
        for (const auto& s : sources_)
            if (IPtr<IXDataSource> x = s.query<IXDataSource>();
                x && static_cast<RecSource*>(x.get())->Name().compare(name, Qt::CaseInsensitive) == 0) {
                source = s;
                return true;
            }
        return false;
    }
    void AddDataSource(IDataSource* source) override { sources_.push_back(IPtr<IDataSource>(source)); }
    IPtr<IDataSet> AddDataSet(const QString&, std::unique_ptr<TDataSet>) override { return {}; }
    void CloseDataSources() override { ++closed; }
    IPtr<IXItem> get_XItem() override { return nullptr; }
    QStringList Names()
    {
        QStringList names;
        for (const auto& s : sources_)
            if (IPtr<IXDataSource> x = s.query<IXDataSource>())
                names.append(static_cast<RecSource*>(x.get())->Name() + u':' + x->get_XItem()->get_Items(0)->get_Name()
                             + u'=' + VarToStr(x->get_XItem()->get_Items(0)->get_Value()));
        return names;
    }
    int closed = 0;

private:
    IDataBase* db_;
    IPtr<IDump> params_{IPtr<IXParamList>(make_intf<TXParamList, IXParamList>())};
    std::vector<IPtr<IDataSource>> sources_;
};

RecModule* lastModule = nullptr;

SharedTestDatabase repDB(QStringLiteral("NQ"), QStringLiteral("repdata.fdb"), [](IDataBase* db) {
    // DOCS (with DT) and FACES come from the schema; the columns a printed document names are added here.
    db->ExecSQL(QStringLiteral("alter table DOCS add NUMBER varchar(20), add SUM0_I numeric(15,2), "
                               "add SUMNDS_I numeric(15,2)"),
                nullptr);
    db->ExecSQL(QStringLiteral("create table AFS (ID integer not null primary key, DOCUMENT_ID integer, "
                               "NUMBER varchar(20), DT date)"),
                nullptr);
    db->ExecSQL(QStringLiteral("insert into FACES (ID, NAME) values (5, 'ООО \"Ромашка\"')"), nullptr);
    db->ExecSQL(QStringLiteral("insert into DOCS (ID, FACE_ID, NUMBER, DT, SUM0_I, SUMNDS_I) "
                               "values (10, 5, '  17', '2026-02-01', 100, 20)"),
                nullptr);
    db->ExecSQL(QStringLiteral("insert into AFS values (30, 10, ' 5/2 ', '2026-02-03')"), nullptr);
});

class RepDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetRptFolder();
        db = repDB.Get();
        DBSession()->RegisterIntf(
            IXDSFactory::IID, [](IDataBase*) -> IPtr<IUnknown> { return IPtr<IUnknown>(make_intf<RecFactory, IXDSFactory>()); },
            0, 3);
        DBSession()->RegisterIntf(
            IXDataModule::IID,
            [](IDataBase* d) -> IPtr<IUnknown> {
                auto module = make_intf<RecModule, IXDataModule>(d);
                lastModule = static_cast<RecModule*>(module.get());
                return IPtr<IUnknown>(module);
            },
            0, 3);
        fileName = testRptDir() + QStringLiteral("/doc.fr3");
        writeTemplate(fileName, QStringLiteral("Счет"), QStringLiteral("DOC"));
        GetRptIntf(fileName, rpt);
        tpl = static_cast<TTestRpt*>(rpt.get());
        rptLog() = RptTestLog();
    }
    IPtr<IDataBase> db;
    QString fileName;
    IPtr<IfxRpt> rpt;
    TTestRpt* tpl = nullptr;
};

TEST_F(RepDataTest, DataSourcesFromVariablesAndARun)
{
    tpl->set_Vars(QStringLiteral("#DS.head.sql"), QStringLiteral("select * from DOCS where ID = :ID"));
    tpl->set_Vars(QStringLiteral("#db.lines.SQL"), QStringLiteral("select * from AFS"));
    tpl->set_Vars(QStringLiteral("title"), QStringLiteral("не источник"));
    IPtr<IDump> params = GetDumpIntf();
    params->set_ByName(QStringLiteral("ID"), 10);
    IPtr<IfxRepData> data;
    GetRepDataIntf(rpt.get(), db.get(), params.get(), nullptr, data);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->get_Params()->get_ByName(QStringLiteral("ID")).ToInt(), 10);
    qputenv("APP$UID", "tester");
    data->Execute();
    EXPECT_EQ(lastModule->Names(), (QStringList{QStringLiteral("head:sql=select * from DOCS where ID = :ID"),
                                               QStringLiteral("lines:SQL=select * from AFS")}));
    EXPECT_TRUE(data->get_Active());
    EXPECT_EQ(rptLog().OpenedWith.get(), static_cast<IDataModule*>(data->get_DM().get()));
    ASSERT_EQ(rptLog().Runs.size(), 1);
    EXPECT_EQ(VarToStr(tpl->get_Vars(QStringLiteral("%USER"))), QStringLiteral("tester"));
    data->Close();
    EXPECT_FALSE(data->get_Active());
    EXPECT_EQ(lastModule->closed, 1);
}

TEST_F(RepDataTest, DescriptionFromTheWholeTextAndItsErrors)
{
    tpl->set_Vars(QStringLiteral("#DM"), QStringLiteral("<datamodule><datasource name=\"x\"><fs>begin end.</fs></datasource></datamodule>"));
    IPtr<IfxRepData> data;
    GetRepDataIntf(rpt.get(), db.get(), nullptr, nullptr, data);
    data->Init();
    EXPECT_EQ(lastModule->Names(), QStringList{QStringLiteral("x:fs=begin end.")});

    struct Case {
        const char* var;
        const char* message;
    } cases[] = {{"#DS..sql", "Имя источника данных не определено - #DS..sql"},
                 {"#DS.head", "Тип источника данных (sql, fs) не определен - #DS.head"}};
    for (const Case& c : cases) {
        writeTemplate(fileName, QStringLiteral("Счет"), QStringLiteral("DOC"));
        IPtr<IfxRpt> other;
        GetRptIntf(fileName, other);
        other->set_Vars(QString::fromUtf8(c.var), QStringLiteral("select 1 from RDB$DATABASE"));
        IPtr<IfxRepData> bad;
        GetRepDataIntf(other.get(), db.get(), nullptr, nullptr, bad);
        EXPECT_EQ(messageOf([&] { bad->Init(); }), QString::fromUtf8(c.message)) << c.var;
    }
    EXPECT_EQ(messageOf([&] { RepLoadXItem(QStringLiteral("file=a.xml;x=1"), QStringLiteral("id")); }),
              QStringLiteral("URL info format error:\rparam \"id\" not found"));
}

TEST_F(RepDataTest, PrintedDocumentGivesTheExportFileName)
{
    struct Case {
        int id;
        int af;
        const char* name;
    } cases[] = {{10, 0, "17_01.02.2026_ООО Ромашка_120"}, {30, 1, "52_03.02.2026_ООО Ромашка_120"}};
    for (const Case& c : cases) {
        IPtr<IDump> params = GetDumpIntf();
        params->set_ByName(QStringLiteral("_handler.code_"), QStringLiteral("DOC.PRINT"));
        params->set_ByName(QStringLiteral("ID"), c.id);
        params->set_ByName(QStringLiteral("def$af"), c.af);
        params->set_ByName(QStringLiteral("rpt.change_file_name"), true);
        IPtr<IfxRepData> data;
        GetRepDataIntf(rpt.get(), db.get(), params.get(), nullptr, data);
        data->Execute();
        EXPECT_EQ(VarToStr(rptLog().RunParams->get_ByName(QStringLiteral("rpt.new_file_name"))), QString::fromUtf8(c.name));
        EXPECT_TRUE(rptLog().RunParams->get_ByName(QStringLiteral("rpt.change_file_name")).ToBool());
    }
    // Another handler: no name is made.
    IPtr<IDump> params = GetDumpIntf();
    params->set_ByName(QStringLiteral("rpt.change_file_name"), true);
    params->set_ByName(QStringLiteral("ID"), 10);
    IPtr<IfxRepData> data;
    GetRepDataIntf(rpt.get(), db.get(), params.get(), nullptr, data);
    data->Execute();
    EXPECT_FALSE(rptLog().RunParams->get_ByName(QStringLiteral("rpt.change_file_name")).ToBool());

    // A document nobody has stops the run before the template runs.
    const int runs = int(rptLog().Runs.size());
    params->set_ByName(QStringLiteral("_handler.code_"), QStringLiteral("DOC.PRINT"));
    params->set_ByName(QStringLiteral("ID"), 999);
    params->set_ByName(QStringLiteral("rpt.change_file_name"), true);
    GetRepDataIntf(rpt.get(), db.get(), params.get(), nullptr, data);
    EXPECT_EQ(messageOf([&] { data->Execute(); }),
              QStringLiteral("Информация в базе данных была изменена другим пользователем.\r\rОбновите данные и повторите операцию."));
    EXPECT_EQ(rptLog().Runs.size(), runs);
}

TEST_F(RepDataTest, RepPrintRunsTheGivenFileWithItsVariables)
{
    IPtr<IDump> params = GetDumpIntf();
    params->set_ByName(QStringLiteral("rpt.filename"), fileName);
    IPtr<IDump> vars = GetDumpIntf();
    vars->set_ByName(QStringLiteral("#DS.head.sql"), QStringLiteral("select * from DOCS"));
    vars->set_ByName(QStringLiteral("Caption"), QStringLiteral("Итоги"));
    ASSERT_TRUE(RepPrint(db.get(), params.get(), vars.get()));
    ASSERT_EQ(rptLog().Runs.size(), 1);
    EXPECT_EQ(rptLog().Runs.at(0), QStringLiteral("A:") + fileName);
    EXPECT_EQ(lastModule->Names(), QStringList{QStringLiteral("head:sql=select * from DOCS")});

    IPtr<IDump> missing = GetDumpIntf();
    missing->set_ByName(QStringLiteral("rpt.filename"), testRptDir() + QStringLiteral("/none.txt"));
    EXPECT_EQ(messageOf([&] { RepPrint(db.get(), missing.get(), nullptr); }),
              QStringLiteral("Неподдерживаемый формат бланка отчета:\r") + testRptDir() + QStringLiteral("/none.txt"));
}

class DSHolder : public Implements<TInterfacedObject, IDataSet> {
public:
    void SetDataSet(TDataSet* ds, bool) override { ds_ = ds; }
    TDataSet* get_DataSet() override { return ds_; }

private:
    TDataSet* ds_ = nullptr;
};

TEST_F(RepDataTest, RepPrintDSPrintsTheGridRowsWithoutMovingThem)
{
    DBSession()->RegisterIntf(
        IDataSet::IID, [](IDataBase*) -> IPtr<IUnknown> { return IPtr<IUnknown>(make_intf<DSHolder, IDataSet>()); }, 0, 3);
    TMemTable t;
    t.setObjectName(QStringLiteral("mtGoods"));
    t.FieldDefs().Add("ID", ftInteger);
    t.FieldDefs().Add("NAME", ftString, 30);
    t.CreateDataSet();
    for (int i = 1; i <= 3; ++i)
        t.AppendRecord({i, QStringLiteral("Товар %1").arg(i)});
    t.First();
    t.Next();
    QStringList seen;
    bool locked = false;
    QString name;
    rptLog().OnRun = [&] {
        locked = t.ControlsDisabled();
        name = t.objectName();
        IPtr<IDataSet> ds = rptLog().OpenedWith->get_DataSource(0).query<IDataSet>();
        ASSERT_TRUE(ds);
        TDataSet* rows = ds->get_DataSet();
        for (rows->First(); !rows->Eof(); rows->Next())
            seen.append(rows->FieldByName("NAME")->AsString());
    };
    IPtr<IDump> params = GetDumpIntf();
    params->set_ByName(QStringLiteral("rpt.filename"), fileName);
    ASSERT_TRUE(RepPrintDS(db.get(), &t, params.get(), nullptr));
    rptLog().OnRun = nullptr;
    EXPECT_EQ(seen, (QStringList{QStringLiteral("Товар 1"), QStringLiteral("Товар 2"), QStringLiteral("Товар 3")}));
    EXPECT_TRUE(locked);
    EXPECT_EQ(name, QStringLiteral("data"));
    EXPECT_EQ(t.RecNo(), 2);
    EXPECT_FALSE(t.ControlsDisabled());
    EXPECT_EQ(t.objectName(), QStringLiteral("mtGoods"));
}

}  // namespace
