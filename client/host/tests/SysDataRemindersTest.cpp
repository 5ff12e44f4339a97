// Reminder hooks and the application texts of a real database, against a small in-memory application catalogue.
#include "AppDataTexts.h"
#include "AppIntf.h"
#include "DBTestUtils.h"
#include "SQLParams.h"
#include "XData.h"

namespace {

// The application catalogue of the test: "objects/object" by id and "actions/action" by code, from one text.
class TTestAppData : public Implements<TInterfacedObject, IfxAppData> {
public:
    explicit TTestAppData(const QString& xml)
    {
        GetXItemIntf(root_);
        root_->set_XML(xml);
        objects_ = indexOf("objects", "id");
        actions_ = indexOf("actions", "code");
    }
    void GetAttributes(IPtr<IXItemIndex>& index) override { index = nullptr; }
    void GetViews(IPtr<IXItemIndex>& index) override { index = nullptr; }
    void GetCommands(IPtr<IXItemIndex>& index) override { index = nullptr; }
    void GetProviders(IPtr<IXItemIndex>& index) override { index = nullptr; }
    void GetActions(IPtr<IXItemIndex>& index) override { index = actions_; }
    void GetObjects(IPtr<IXItemIndex>& index) override { index = objects_; }
    void Reset() override {}

    // The proc of every step of a handler, in order.
    QString Steps(const QString& code)
    {
        IPtr<IXItem> handler = actions_->GetItem(code);
        QStringList procs;
        for (int i = 0; i < handler->get_Count(); ++i)
            procs << handler->get_Items(i)->get_Attr("dll").ToString() + u':' +
                         handler->get_Items(i)->get_Attr("proc").ToString();
        return procs.join(u',');
    }
    QString Actions() { return FindXItem(root_.get(), "actions", true)->get_XML(); }

private:
    IPtr<IXItemIndex> indexOf(const QString& folder, const QString& key)
    {
        IPtr<IXItemList> list;
        GetXItemListIntf(list);
        IPtr<IXItem> parent = FindXItem(root_.get(), folder, true);
        for (int i = 0; i < parent->get_Count(); ++i)
            list->AddItem(parent->get_Items(i).get());
        IPtr<IXItemIndex> index;
        GetXItemIndexIntf(list.get(), key, index);
        return index;
    }
    IPtr<IXItem> root_;
    IPtr<IXItemIndex> objects_, actions_;
};

IPtr<IfxAppData> g_appData;

const char* const Catalogue = R"(<cfg>
<objects>
  <object id="DOC"><rmd.data><conds><condition CODE="action"><values>
    <value CODE="post"><exec dll="rmd" proc="OnPost"/></value>
    <value CODE="delete"><exec dll="rmd" proc="OnDelete"/></value>
    <value CODE="edit"><exec dll="rmd" proc="OnEdit"/></value>
  </values></condition></conds></rmd.data></object>
  <object id="PLAIN"/>
</objects>
<actions>
  <action code="DOC.post"><exec dll="docs" proc="DoPost"/></action>
  <action code="DOC.delete"><exec dll="docs" proc="DoDelete"/></action>
  <action code="DOC.edit"><exec dll="docs" proc="DoEdit"/><exec dll="rmd" proc="OnEdit"/></action>
</actions></cfg>)";

class SysDataReminders : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = ConnectTestDB("reminders");
        saved = FGetAppDataIntf;
        UseCatalogue(Catalogue);
    }
    void TearDown() override
    {
        FGetAppDataIntf = saved;
        g_appData = nullptr;
        RunSQL(db.get(), "delete from SYS$APPDATA");
        RunSQL(db.get(), "insert into SYS$APPDATA (REMINDER_DATA, SCRIPT_DATA) values (null, null)");
    }
    void UseCatalogue(const QString& xml)
    {
        app = new TTestAppData(xml);
        g_appData = app;
        FGetAppDataIntf = [](IPtr<IfxAppData>& data) { data = g_appData; };
    }
    void SetReminders(const QString& xml)
    {
        RunSQL(db.get(), "update SYS$APPDATA set REMINDER_DATA = :T", PutParam("T", xml));
    }
    IPtr<IDataBase> db;
    TTestAppData* app = nullptr;
    TGetAppDataIntfProc saved = nullptr;
};

}  // namespace

TEST_F(SysDataReminders, WatchedValuesAddTheirExportOnceDeleteFirst)
{
    SetReminders(R"(<rmdlib><rmds>
      <rmd><object>DOC</object><condition CODE="action"><values>
        <value ID="1" CODE="post"/><value ID="2" CODE="delete"/><value ID="1" CODE="post"/></values></condition></rmd>
      <rmd><condition CODE="action"><values><value ID="1" CODE="post"/></values></condition></rmd>
      <rmd><object>DOC</object><cond><condition CODE="action"/></cond></rmd>
    </rmds></rmdlib>)");
    for (int logon = 0; logon < 2; ++logon) {
        RegisterReminderHooks(db.get());
        EXPECT_EQ(app->Steps("DOC.delete"), "rmd:OnDelete,docs:DoDelete");
        EXPECT_EQ(app->Steps("DOC.post"), "docs:DoPost,rmd:OnPost");
        EXPECT_EQ(app->Steps("DOC.edit"), "docs:DoEdit,rmd:OnEdit");  // already hooked
    }
}

TEST_F(SysDataReminders, AnObjectWithoutReminderDataStopsTheRegistration)
{
    SetReminders(R"(<lib><rmds>
      <rmd><object>PLAIN</object><condition CODE="action"/></rmd>
      <rmd><condition CODE="action"/></rmd>
    </rmds></lib>)");
    const QString before = app->Actions();
    RegisterReminderHooks(db.get());
    EXPECT_EQ(app->Actions(), before);

    // Nothing stored, or no reminders: nothing to do.
    for (const char* text : {"", "  ", "<lib/>"}) {
        SetReminders(text);
        RegisterReminderHooks(db.get());
        EXPECT_EQ(app->Actions(), before);
    }
}

TEST_F(SysDataReminders, AMissingRequiredElementRaisesTheLookupErrorAndChangesNothing)
{
    const QString good = R"(<rmd><condition CODE="action"><values><value ID="1" CODE="post"/></values></condition></rmd>)";
    struct {
        const char* name;
        QString reminders, catalogue;
    } cases[] = {
        {"reminder without its condition", good + "<rmd><object>DOC</object></rmd>", Catalogue},
        {"watched value unknown to the object",
         good + R"(<rmd><condition CODE="action"><values><value ID="9" CODE="archive"/></values></condition></rmd>)",
         Catalogue},
        {"value without its export", good,
         QString(Catalogue).replace(R"(<exec dll="rmd" proc="OnPost"/>)", "")},
        {"object condition without values", good,
         QString(Catalogue).replace("<values>", "<vals>").replace("</values>", "</vals>")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UseCatalogue(c.catalogue);
        SetReminders("<lib><rmds>" + c.reminders + "</rmds></lib>");
        const QString before = app->Actions();
        const QString error = messageOf([&] { RegisterReminderHooks(db.get()); });
        EXPECT_NE(error, "<no exception>");
        EXPECT_EQ(app->Actions(), before);
    }
}

TEST_F(SysDataReminders, GlobalObjectsScriptIsFoundOrMadeAndTheRowIsRequired)
{
    IPtr<IXItem> script;
    GetGlobalObjectsScript(db.get(), script);
    EXPECT_EQ(script->get_Name(), "script");
    EXPECT_EQ(script->get_Attr("code").ToString(), "globalobjects");
    EXPECT_EQ(script->get_Parent()->get_Name(), "scripts");
    EXPECT_EQ(script->get_Parent()->get_Parent()->get_Name(), "lib");

    RunSQL(db.get(), "update SYS$APPDATA set SCRIPT_DATA = :T",
           PutParam("T", R"(<lib><scripts><script code="other"/><script code="globalobjects">
             <item code="const" name="VAT" typename="Integer">20</item></script></scripts></lib>)"));
    GetGlobalObjectsScript(db.get(), script);
    ASSERT_EQ(script->get_Count(), 1);
    EXPECT_EQ(script->get_Items(0)->get_Attr("name").ToString(), "VAT");

    IPtr<IXItem> root;
    LoadReminderData(db.get(), root);
    EXPECT_EQ(root->get_Name(), "lib");
    EXPECT_EQ(root->get_Items(0)->get_Name(), "rmds");

    RunSQL(db.get(), "delete from SYS$APPDATA");
    EXPECT_THROW(GetGlobalObjectsScript(db.get(), script), Exception);
    EXPECT_THROW(RegisterReminderHooks(db.get()), Exception);
}
