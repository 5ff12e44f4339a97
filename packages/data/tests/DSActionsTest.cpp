#include "AppActns.h"
#include "DSActions.h"
#include "DataObjs.h"
#include "DataTestUtil.h"
#include "FxModules.h"
#include "DBClasses.h"
#include "FxClientQuery.h"
#include "fxDBGrid.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {
const QString Fixture = QStringLiteral("fixture_common_dialogs.DLL");

bool fixtureLoaded()
{
    void* h = dlopen(QFile::encodeName(TfxModuleLink::ModulePath(Fixture)).constData(), RTLD_NOW | RTLD_NOLOAD);
    if (h)
        dlclose(h);
    return h != nullptr;
}

QStringList calls()
{
    return qApp->property("cd.calls").toStringList();
}

// A form with a grid over a four-row table and an edit; the actions belong to the form.
class ActionForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        t.FieldDefs().Add("ID", ftInteger);
        t.FieldDefs().Add("NAME", ftString, 20);
        t.CreateDataSet();
        for (int i = 1; i <= 4; ++i)
            t.AppendRecord({i, QStringLiteral("Строка %1").arg(i)});
        t.First();
        source.SetDataSet(&t);
        grid = new TfxDBGrid(&form);
        grid->setObjectName("grid1");
        grid->SetDataSource(&source);
        grid->setGeometry(0, 0, 300, 150);
        edit = new QLineEdit(&form);
        edit->setGeometry(0, 160, 300, 24);
        form.resize(300, 200);
        form.show();
        QApplication::setActiveWindow(&form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        grid->setFocus();
        QApplication::processEvents();
        qApp->setProperty("cd.calls", QStringList());
        qApp->setProperty("cd.answer", false);
        qApp->setProperty("cd.raise", false);
        qApp->setProperty("cd.sort.apply", QString());
    }
    void focus(QWidget* w)
    {
        w->setFocus();
        QApplication::processEvents();
    }
    HookGuard<QString> lib_{CommonDialogsLibName, Fixture};
    QWidget form;
    TfxClientDataSet t;
    TDataSource source;
    TfxDBGrid* grid;
    QLineEdit* edit;
};

TEST_F(ActionForm, ADataSetActionFollowsItsDataSetOpeningEmptyingAndClosing)
{
    auto* action = new TDSAction(&form);
    action->SetDataSet(&t);
    action->Update();
    EXPECT_TRUE(action->isEnabled());
    focus(edit);  // any visible control of the data set's source stands for it
    action->Update();
    EXPECT_TRUE(action->isEnabled());
    t.EmptyDataSet();
    action->Update();
    EXPECT_FALSE(action->isEnabled());
    action->CheckEmpty = false;
    action->Update();
    EXPECT_TRUE(action->isEnabled());
    t.Close();
    action->Update();
    EXPECT_FALSE(action->isEnabled());
    t.Open();
    action->CustomEnabled = false;
    action->Update();
    EXPECT_FALSE(action->isEnabled());

    TfxClientDataSet other;
    auto* foreign = new TDSAction(&form);
    foreign->SetDataSet(&other);
    foreign->Update();
    EXPECT_FALSE(foreign->isEnabled());  // no control shows that data set

    auto* bySource = new TDSAction(&form);
    bySource->CheckEmpty = false;
    bySource->SetDataSource(&source);
    bySource->Update();
    EXPECT_TRUE(bySource->isEnabled());
}

TEST_F(ActionForm, GridActionsNeedTheGridToBeTheActiveControl)
{
    auto* action = new TColumnsAction(&form);
    action->Update();
    EXPECT_TRUE(action->isEnabled());
    focus(edit);
    action->Update();
    EXPECT_FALSE(action->isEnabled());
    EXPECT_FALSE(action->Execute());
    EXPECT_TRUE(calls().isEmpty());
    focus(grid);
    t.Close();
    action->Update();
    EXPECT_FALSE(action->isEnabled());
}

TEST_F(ActionForm, TheColumnsDialogBindsTheLibraryForTheCallOnly)
{
    auto* action = new TColumnsAction(&form);
    ASSERT_TRUE(action->Execute());
    EXPECT_EQ(calls(), QStringList{"ShowColumnsDlg(grid1)"});
    EXPECT_FALSE(fixtureLoaded());

    qApp->setProperty("cd.raise", true);
    EXPECT_THROW(action->Execute(), Exception);
    EXPECT_FALSE(fixtureLoaded());  // released also when the dialog fails
}

TEST_F(ActionForm, AMissingLibraryOrEntryIsAnErrorAndNothingElse)
{
    auto* action = new TColumnsAction(&form);
    CommonDialogsLibName = QStringLiteral("no_such_dialogs.DLL");
    try {
        action->Execute();
        FAIL();
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().endsWith(": no_such_dialogs.DLL")) << e.Message().toStdString();
    }
    CommonDialogsLibName = QStringLiteral("fixture_data_handler.DLL");
    try {
        action->Execute();
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Процедура \"ShowColumnsDlg\" не найдена в модуле \"fixture_data_handler.DLL\"");
    }
    CommonDialogsLibName = Fixture;
    ASSERT_TRUE(action->Execute());  // the program goes on
    EXPECT_EQ(calls().size(), 1);
}

TEST_F(ActionForm, TheSortActionReadsTheOrderAndReportsOnlyAConfirmedDialog)
{
    auto* action = new TSortSQLAction(&form);
    int sorted = 0;
    action->OnAfterSort = [&](QObject*) { ++sorted; };
    t.SetIndexFieldNames("NAME:D");
    action->DoUpdateSQL = false;  // the table's own index
    action->Execute();
    EXPECT_EQ(calls(), QStringList{"ShowSortDlg(NAME DESC)"});
    EXPECT_EQ(sorted, 0);

    qApp->setProperty("cd.answer", true);
    qApp->setProperty("cd.sort.apply", "ID");
    action->Execute();
    EXPECT_EQ(sorted, 1);
    EXPECT_EQ(t.IndexFieldNames(), "ID");
    EXPECT_EQ(action->SortSQL()->DataSet(), &t);
}

TEST_F(ActionForm, TheExportWizardGetsTheGridAndTheHtmlHandler)
{
    auto* action = new TExportAction(&form);
    action->OnGenerateHtml = [](const TExportParams& p, QString& html) {
        html = p.WriteTitles ? QStringLiteral("<table>") : QString();
    };
    action->Execute();
    EXPECT_EQ(calls(), QStringList{"ShowExportWizard(grid1,,<table>)"});
}

TEST_F(ActionForm, AnalysisRunsTheOlapHandlerWithTheDataSetAndThePrefix)
{
    TestAppDataScope appData{{.actions = R"(<actions><action code="olap.analyze"><exec type="default"/></action>
                                           </actions>)"}};
    static IPtr<IDataSet> seen;
    static QString prefix;
    static int runs;
    runs = 0;
    RegisterDataHandlerProc(QStringLiteral("olap.analyze"), [](IUnknown*, IfxDataParams* p) {
        ++runs;
        seen = p->get_ByName("DS").ToIntf<IDataSet>();
        prefix = p->IndexOf("SettingsPrefix") >= 0 ? p->get_ByName("SettingsPrefix").ToString() : QStringLiteral("-");
        return true;
    });
    IPtr<IDataBase> db = ConnectNewTestDatabase("OLAP", "olap.fdb", true);
    // The host's data-set interface.
    class Holder : public Implements<TInterfacedObject, IDataSet> {
    public:
        void SetDataSet(TDataSet* ds, bool) override { ds_ = ds; }
        TDataSet* get_DataSet() override { return ds_; }

    private:
        TDataSet* ds_ = nullptr;
    };
    DBSession()->RegisterIntf(
        IDataSet::IID, [](IDataBase*) -> IPtr<IUnknown> { return IPtr<IUnknown>(make_intf<Holder, IDataSet>()); }, 0, 3);
    auto* action = new TDSAnalyzeAction(&form);
    action->Execute();
    ASSERT_EQ(runs, 1);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->get_DataSet(), &t);
    EXPECT_EQ(prefix, "-");
    action->OnGetSettingsPrefix = [](QString& p) { p = QStringLiteral("journal.docs"); };
    auto* modify = new TDSModifyAction(&form);
    modify->OnGetSettingsPrefix = action->OnGetSettingsPrefix;
    modify->Execute();
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(prefix, "journal.docs");
    seen = nullptr;
}
}  // namespace
