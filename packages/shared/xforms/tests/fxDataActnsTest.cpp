// Described data actions: enabled and visible states from the target grid's rows and the description's conditions,
// handler parameters from the target or the view, and the post steps after a successful handler.
#include "Controls.h"
#include "DataCtrls.h"
#include "MemData.h"
#include "SysDump.h"
#include "ViewIntf.h"
#include "XUStdTypes.h"
#include "XUTestUtil.h"
#include "fxDataActns.h"

#include <QApplication>
#include <QTest>

namespace {
class RecordingView : public Implements<TInterfacedObject, IfxViewInstance> {
public:
    QStringList calls;
    IPtr<IDump> params = GetDumpIntf();
    IPtr<IDump> opened, notified;
    QWidget* control = nullptr;
    IPtr<IfxViewSite> GetSite() override { return nullptr; }
    void SetSite(IfxViewSite*) override {}
    IPtr<IfxViewInstance> GetOwnerView() override { return nullptr; }
    void SetOwnerView(IfxViewInstance*) override {}
    QWidget* GetHost() override { return nullptr; }
    void SetHost(QWidget*) override {}
    QString GetID() override { return {}; }
    void SetID(const QString&) override {}
    QString GetCaption() override { return {}; }
    void SetCaption(const QString&) override {}
    IPtr<IXItem> GetXItem() override { return nullptr; }
    IPtr<IXItem> GetInstanceItem() override { return nullptr; }
    IPtr<IXItem> GetParamsItem() override { return nullptr; }
    QString GetPrefix() override { return {}; }
    void SetPrefix(const QString&) override {}
    IPtr<IDump> GetParams() override { return params; }
    int GetIndex() override { return -1; }
    bool IsOpened() override { return true; }
    bool IsActive() override { return true; }
    bool OwnsControl() override { return false; }
    void SetOwnsControl(bool) override {}
    QWidget* GetControl() override { return control; }
    void CreateControl() override {}
    void Load() override {}
    void Open(IDump* p) override
    {
        opened = Dump_Clone(p);
        calls << "Open";
    }
    void Done(IDump*) override {}
    void Save(IDump*) override {}
    void Show(IDump*) override {}
    void Hide(IDump*) override {}
    void Notify(int kind, IDump* p) override
    {
        notified = Dump_Clone(p);
        calls << QString("Notify %1").arg(kind);
    }
    bool GetParamValues(IPtr<IDump>&, const QString&) override { return false; }
    bool GetAllParamValues(IPtr<IDump>&) override { return false; }
    bool ApplyDetailParams(IDump*) override { return false; }
    void GetViewData(IPtr<IDump>& data) override { data = GetDumpIntf(); }
    bool GetViewHost(IPtr<IfxViewHost>&) override { return false; }
    void MergeActions() override {}
    QWidget* GetToolBar() override { return nullptr; }
    void PostViewEvent() override {}
    void AssignXItem(IXItem*) override {}
};

// The program's main window: the host that opens views by name.
class HostForm : public TForm, public IfxViewHost {
public:
    HostForm() : TForm(nullptr) {}
    HRESULT QueryInterface(const GUID& iid, void** obj) override
    {
        if (iid == IfxViewHost::IID || iid == IUnknown::IID) {
            *obj = static_cast<IfxViewHost*>(this);
            return HRESULT(0);
        }
        *obj = nullptr;
        return E_NOINTERFACE;
    }
    int32_t _AddRef() override { return 1; }
    int32_t _Release() override { return 1; }
    IPtr<IfxViewSite> GetSite() override { return nullptr; }
    void Navigate(const QString& name, IDump* params) override
    {
        navigated << name;
        navParams = Dump_Clone(params);
    }
    void NavigateByKey(int, IDump*) override {}
    QStringList navigated;
    IPtr<IDump> navParams;
};

struct Call {
    QString code;
    IPtr<IDump> params;
};

class DataActionTest : public ::testing::Test {
protected:
    XULibScope lib_{{{"*.xu.types.xml", {XUCatalogText("std.xu.types.xml")}},
                     {"*.xu.styles.xml", {XUCatalogText("std.xu.styles.xml")}}}};
    TForm form_{nullptr};
    HostForm host_;
    TMemTable table_;
    TDataSource source_;
    TfxDataGrid* grid_ = nullptr;
    IPtr<IfxViewInstance> view_ = make_intf<RecordingView, IfxViewInstance>();
    std::vector<Call> calls_;
    bool answer_ = true;
    TfxDataActionExecProc saved_ = FDataActionExecProc;
    std::vector<IPtr<IXItem>> desc_;

    RecordingView& View() { return *static_cast<RecordingView*>(view_.get()); }

    void SetUp() override
    {
        SetComponentName(&form_, "frmDocs");
        table_.FieldDefs().Add("ID", ftInteger);
        table_.FieldDefs().Add("KIND", ftInteger);
        table_.CreateDataSet();
        source_.SetDataSet(&table_);
        grid_ = new TfxDataGrid(&form_);
        SetComponentName(grid_, "grdDocs");
        grid_->SetDataSource(&source_);
        grid_->setGeometry(0, 0, 300, 150);
        SetVInst(&form_, view_.get());
        SetMainForm(&host_);
        FDataActionExecProc = [this](const QString& code, IDump* params, IPtr<IDump>& results) {
            calls_.push_back({code, Dump_Clone(params)});
            results = Dump_Clone(params);
            results->set_ByName("RESULT_ID", Variant(77));
            return answer_;
        };
    }
    void TearDown() override
    {
        FDataActionExecProc = saved_;
        SetMainForm(nullptr);
        SetVInst(&form_, nullptr);
        table_.Close();
    }
    TfxDataAction* Action(const QString& xml)
    {
        desc_.push_back(ParseTestDoc("<rcdata>" + xml + "</rcdata>"));
        TXULayout* layout = GetXULayout(&form_);
        layout->Load(desc_.back().get(), false);
        return qobject_cast<TfxDataAction*>(layout->get_Widgets(layout->get_WidgetCount() - 1)->get_Instance());
    }
    void Fill()
    {
        for (int i = 1; i <= 3; ++i)
            table_.AppendRecord({i, i == 2 ? 2 : 1});
        table_.First();
    }
    std::pair<bool, bool> State(TfxDataAction* a)
    {
        a->UpdateTarget(&form_);
        return {a->isVisible(), a->isEnabled()};
    }
};

const char* const OpenAction = R"(<action name="actOpen"><caption>Открыть</caption>
  <handler code="doc.open"><params><param name="DOC_ID" origin="ID"/><param name="MODE">edit</param></params></handler>
  <target name="GRD"/>
  <enabled><match><param name="KIND">1</param></match></enabled>
  <post navigate="docs.view"><params><param name="NEW_ID" origin="RESULT_ID"/><param name="FROM">action</param></params>
    <perform cmd="refresh"/></post>
</action>)";
}  // namespace

TEST_F(DataActionTest, StatesFollowTheTargetRowsAndConditions)
{
    TfxDataAction* open = Action(OpenAction);
    ASSERT_NE(open, nullptr);
    EXPECT_TRUE(open->HandlesTarget(&form_));
    EXPECT_FALSE(open->HandlesTarget(grid_));
    EXPECT_EQ(State(open), std::make_pair(true, false));  // the grid is empty
    Fill();
    EXPECT_EQ(State(open), std::make_pair(true, true));
    form_.show();
    QApplication::processEvents();
    grid_->setFocus();
    QTest::keyClick(grid_, Qt::Key_Down);  // to the row of kind 2
    EXPECT_EQ(table_.FieldByName("ID")->AsInteger(), 2);
    EXPECT_EQ(State(open), std::make_pair(true, false));
    SaveScreenshot(&form_, "fxdataaction_grid");

    TfxDataAction* hidden = Action(R"(<action name="actHidden"><handler code="x.y"/><target name="grd"/>
      <visible><match><param name="KIND">1</param></match></visible></action>)");
    EXPECT_FALSE(State(hidden).first);
    TfxDataAction* noCode = Action(R"(<action name="actNoCode"/>)");
    EXPECT_EQ(State(noCode), std::make_pair(true, false));
    TfxDataAction* elsewhere = Action(R"(<action name="actElsewhere" HideWithoutTarget="true"><handler code="x.y"/>
      <target name="nothing"/></action>)");
    EXPECT_FALSE(State(elsewhere).first);
    TfxDataAction* select = Action(R"(<action name="actSelect"><handler code="select_ok"/><target name="grd"/></action>)");
    EXPECT_FALSE(State(select).first);  // not a selection form
    TfxDataAction* byClass = Action(R"(<action name="actByClass"><handler code="x.y"/><target class="datagr"/></action>)");
    QObject* found = nullptr;
    EXPECT_TRUE(byClass->FindTarget(found));
    EXPECT_EQ(found, grid_);
}

TEST_F(DataActionTest, ARunCallsTheHandlerThenPostSteps)
{
    Fill();
    TfxDataAction* open = Action(OpenAction);
    open->ExecuteTarget(&form_);
    ASSERT_EQ(calls_.size(), 1u);
    EXPECT_EQ(calls_[0].code, "doc.open");
    EXPECT_EQ(calls_[0].params->get_Count(), 2);
    EXPECT_EQ(calls_[0].params->get_ByName("DOC_ID").ToInt(), 1);
    EXPECT_EQ(VarToStr(calls_[0].params->get_ByName("MODE")), "edit");
    EXPECT_EQ(host_.navigated, QStringList{"docs.view"});
    EXPECT_EQ(host_.navParams->get_ByName("NEW_ID").ToInt(), 77);
    EXPECT_EQ(VarToStr(host_.navParams->get_ByName("FROM")), "action");
    EXPECT_EQ(View().calls, (QStringList{"Open", "Notify 999"}));
    EXPECT_EQ(View().opened->get_ByName("__refresh__").ToInt(), 1);
    EXPECT_EQ(VarToStr(View().notified->get_ByName("cmd")), "refresh");
    EXPECT_EQ(View().notified->get_ByName("NEW_ID").ToInt(), 77);

    // a handler that answers false runs no post step
    answer_ = false;
    View().calls.clear();
    open->ExecuteTarget(&form_);
    EXPECT_EQ(calls_.size(), 2u);
    EXPECT_TRUE(View().calls.isEmpty());
}

TEST_F(DataActionTest, ParametersFromTheViewAndWholeRecords)
{
    Fill();
    View().params->set_ByName("DEPT", Variant(5));
    TfxDataAction* fromView = Action(R"(<action name="actView"><handler code="a.b"><params source="view">
      <param name="D" origin="DEPT"/></params></handler><target name="grd"/><post init="0"/></action>)");
    fromView->ExecuteTarget(&form_);
    ASSERT_EQ(calls_.size(), 1u);
    EXPECT_EQ(calls_[0].params->get_ByName("D").ToInt(), 5);
    EXPECT_TRUE(View().calls.isEmpty());  // init "0": the view is not opened again

    TfxDataAction* whole = Action(R"(<action name="actWhole"><handler code="a.c"/><target name="grd"/></action>)");
    whole->ExecuteTarget(&form_);
    ASSERT_EQ(calls_.size(), 2u);
    EXPECT_EQ(calls_[1].params->get_ByName("ID").ToInt(), 1);
    EXPECT_EQ(calls_[1].params->get_ByName("KIND").ToInt(), 1);

    TfxDataAction* bad = Action(R"(<action name="actBad"><handler code="a.d"><params source="missing">
      <param name="X" get="ID"/></params></handler><target name="grd"/></action>)");
    EXPECT_EQ(messageOf([&] { bad->ExecuteTarget(&form_); }), "Source \"missing\" not found");
    SetVInst(&form_, nullptr);
    TfxDataAction* needsView = Action(R"(<action name="actNeedsView"><handler code="a.e"/><target name="grd"/>
      <post/></action>)");
    EXPECT_EQ(messageOf([&] { needsView->ExecuteTarget(&form_); }),
              "Просмотровый объект с id = \"self\" не зарегистрирован");
}
