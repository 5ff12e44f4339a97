// Profiles of the system data: conditions on the session, files added into the run's folder, every patch mode,
// several profiles for one file, damaged profiles.
#include "EnvTestSupport.h"
#include "Forms.h"
#include "XFixData.h"

#include <QRegularExpression>

namespace {
const QByteArray kViews =
    "<views>"
    "<view id=\"keep\" caption=\"Keep\"/>"
    "<view id=\"edit\" caption=\"Edit\"><col name=\"a\" width=\"10\"/><col name=\"b\" width=\"20\"/></view>"
    "<view id=\"gone\" caption=\"Gone\"/>"
    "<view id=\"swap\" caption=\"Old\"><col name=\"old\"/></view>"
    "</views>";

QString viewsXML(const EnvSandbox&)
{
    IPtr<IXLib> lib;
    GetXLibIntf(QStringLiteral("main.views.xml"), lib);
    EXPECT_EQ(lib->get_Count(), 1);
    return lib->get_Count() ? lib->get_Items(0)->get_XML().simplified() : QString();
}

QString viewOf(const EnvSandbox& box, const QString& id)
{
    IPtr<IXLib> lib;
    GetXLibIntf(QStringLiteral("main.views.xml"), lib);
    IPtr<IXItem> view;
    if (!FindXItem(lib->get_Items(0).get(), QStringLiteral("view"), QStringLiteral("id"), Variant(id), false, view))
        return QStringLiteral("<none>");
    // the "fix" marks that the patch items carry along are left out of the comparison
    return view->get_XML().simplified().remove(u' ').remove(QRegularExpression(QStringLiteral("fix=\"[a-z]*\"")));
}
}  // namespace

TEST(EnvXFix, EveryPatchModeApplies)
{
    EnvSandbox box(Members{{"main.views.xml", kViews}});
    // a patch item names its target by its name and every attribute but "fix"
    WriteText(box.Prog() + QStringLiteral("site.fix.xml"),
              "<profiles><file id=\"MAIN.views.xml\"><views>"
              "<view id=\"edit\" fix=\"x\"><col name=\"b\" width=\"20\" fix=\"d\"/><col name=\"c\" fix=\"a\"/></view>"
              "<view id=\"gone\" fix=\"d\"/>"
              "<view id=\"swap\" fix=\"update\"><col name=\"new\"/></view>"
              "<view id=\"added\" caption=\"Added\" fix=\"a\"/>"
              "</views></file></profiles>");
    const struct {
        const char* id;
        const char* xml;
    } cases[] = {
        {"keep", "<viewid=\"keep\"caption=\"Keep\"/>"},
        {"edit", "<viewid=\"edit\"caption=\"Edit\"><colname=\"a\"width=\"10\"/><colname=\"c\"/></view>"},
        {"gone", "<none>"},
        {"swap", "<viewid=\"swap\"><colname=\"new\"/></view>"},
        {"added", "<viewid=\"added\"caption=\"Added\"/>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(viewOf(box, QString::fromLatin1(c.id)), QString::fromLatin1(c.xml)) << c.id;
    // the patch applies on every load, not once
    EXPECT_EQ(viewOf(box, QStringLiteral("gone")), QStringLiteral("<none>"));
    EXPECT_EQ(viewOf(box, QStringLiteral("edit")), QString::fromLatin1(cases[1].xml));
}

TEST(EnvXFix, ProfilesMatchTheSession)
{
    EnvVarsScope vars({{"APP$UID", "ivanov"}, {"APP$PROFILE", "shop"}, {"APP$DBN", "main"}});
    const QString computer = GetComputerNameStr();
    const struct {
        const char* what;
        QString match;  // the "match" children of the profile; empty: none
        bool applies;
    } cases[] = {
        {"no conditions", QString(), true},
        {"user", "<match><param name=\"USER_NAME\">IVANOV</param></match>", true},
        {"other user", "<match><param name=\"UID\">petrov</param></match>", false},
        {"user and profile", "<match><param name=\"UID\">ivanov</param><param name=\"PID\">shop</param></match>", true},
        {"user but other profile", "<match><param name=\"UID\">ivanov</param><param name=\"PID\">office</param></match>",
         false},
        {"database", "<match><param name=\"DATABASE_NAME\">main</param></match>", true},
        {"computer", "<match><param name=\"COMPUTER_NAME\">" + computer + "</param></match>", true},
        {"other computer", "<match><param name=\"COMPUTER_NAME\">no-such-host</param></match>", false},
        {"any of two", "<match><param name=\"DBN\">other</param></match><match><param name=\"UID\">ivanov</param></match>",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EnvSandbox box(Members{{"main.views.xml", kViews}});
        // the conditions on the profile, then on a file of an always-applying profile
        WriteText(box.Prog() + QStringLiteral("a.fix.xml"),
                  ("<root><profile>" + c.match + "<file id=\"main.views.xml\"><views><view id=\"gone\" fix=\"d\"/>"
                   "</views></file><file id=\"new.xml\" fix=\"a\"><new/></file></profile></root>")
                      .toUtf8());
        WriteText(box.Prog() + QStringLiteral("b.fix.xml"),
                  ("<root><file id=\"main.views.xml\">" + c.match
                   + "<views><view id=\"keep\" fix=\"d\"/></views></file></root>")
                      .toUtf8());
        EXPECT_EQ(viewOf(box, QStringLiteral("gone")) == QStringLiteral("<none>"), c.applies);
        EXPECT_EQ(viewOf(box, QStringLiteral("keep")) == QStringLiteral("<none>"), c.applies);
        EXPECT_EQ(QFileInfo::exists(XFiles_FixDir() + QStringLiteral("/new.xml")), c.applies);
        // a file added by a profile is not also collected as a patch
        EXPECT_EQ(XFixData()->PatchCount(), c.applies ? 2 : 0);
    }
}

TEST(EnvXFix, AddedFilesOverrideTheArchiveForTheRun)
{
    EnvSandbox box(Members{{"main.views.xml", kViews}, {"env.xml", "<env/>"}});
    WriteText(box.Prog() + QStringLiteral("site.fix.xml"),
              "<profiles><file id=\"main.views.xml\" fix=\"a\"><views><view id=\"only\"/></views></file></profiles>");
    EXPECT_EQ(FilesOf(box, QStringLiteral("*.views.xml")), QStringList{"run/fix/main.views.xml"});
    EXPECT_EQ(viewOf(box, QStringLiteral("only")), QStringLiteral("<viewid=\"only\"/>"));
    EXPECT_EQ(viewOf(box, QStringLiteral("keep")), QStringLiteral("<none>"));
    // the archive's member of that name was never extracted
    EXPECT_FALSE(QFileInfo::exists(box.Extracted(QStringLiteral("main.views.xml"))));
}

TEST(EnvXFix, TwoProfilesPatchingOneFileBothApply)
{
    EnvSandbox box(Members{{"main.views.xml", kViews}});
    WriteText(box.Prog() + QStringLiteral("1.fix.xml"),
              "<p><file id=\"main.views.xml\"><views><view id=\"one\" fix=\"a\"/></views></file></p>");
    WriteText(box.Prog() + QStringLiteral("2.fix.xml"),
              "<p><file id=\"main.views.xml\"><views><view id=\"two\" fix=\"a\"/>"
              "<view id=\"one\" fix=\"x\"><col name=\"z\" fix=\"a\"/></view></views></file></p>");
    EXPECT_EQ(viewOf(box, QStringLiteral("two")), QStringLiteral("<viewid=\"two\"/>"));
    // the second profile's update saw the first one's addition
    EXPECT_EQ(viewOf(box, QStringLiteral("one")), QStringLiteral("<viewid=\"one\"><colname=\"z\"/></view>"));
    EXPECT_FALSE(viewsXML(box).isEmpty());
}

TEST(EnvXFix, BadProfiles)
{
    {
        // not well-formed: every catalogue search of the run fails with the reader's error naming the profile
        EnvSandbox box(Members{{"main.views.xml", kViews}});
        WriteText(box.Prog() + QStringLiteral("bad.fix.xml"), "<profiles><file id=\"x\"></profiles>");
        for (int i = 0; i < 2; ++i) {
            IPtr<IXLib> lib;
            EXPECT_TRUE(messageOf([&] { GetXLibIntf(QStringLiteral("*.views.xml"), lib); })
                            .startsWith(QStringLiteral("Загрузка XML файла:\r%1bad.fix.xml\r\r").arg(box.Prog())));
        }
    }
    {
        // an added file must have a name
        EnvSandbox box(Members{{"main.views.xml", kViews}});
        WriteText(box.Prog() + QStringLiteral("bad.fix.xml"), "<p><file fix=\"a\"><x/></file></p>");
        IPtr<IXLib> lib;
        EXPECT_NE(messageOf([&] { GetXLibIntf(QStringLiteral("*.views.xml"), lib); }), QStringLiteral("<no exception>"));
    }
    {
        // a name that leaves the run's folder is shown as an error and nothing is written; the run goes on
        EnvSandbox box(Members{{"main.views.xml", kViews}});
        WriteText(box.Prog() + QStringLiteral("bad.fix.xml"),
                  "<p><file id=\"../../escaped.xml\" fix=\"a\"><x/></file>"
                  "<file id=\"/tmp/escaped.xml\" fix=\"a\"><x/></file>"
                  "<file id=\"fine.xml\" fix=\"a\"><fine/></file></p>");
        QStringList shown;
        FHandleExceptionProc = [&](const std::exception& e) { shown << QString::fromUtf8(e.what()); };
        EXPECT_EQ(FilesOf(box, QStringLiteral("fine.xml")), QStringList{"run/fix/fine.xml"});
        FHandleExceptionProc = nullptr;
        EXPECT_EQ(shown.size(), 2);
        EXPECT_TRUE(shown.value(0).contains(QStringLiteral("../../escaped.xml")));
        EXPECT_FALSE(QFileInfo::exists(box.Root() + QStringLiteral("escaped.xml")));
        EXPECT_FALSE(QFileInfo::exists(box.Run() + QStringLiteral("/escaped.xml")));
    }
}

TEST(EnvXFix, AfterTheUnitEndsThePatchHookReportsAnError)
{
    QTemporaryDir dir;
    const TXFixProc saved = XFixProc;
    EnvUnit_Startup();
    EXPECT_EQ(XFixProc, &XFixData_ApplyProc);
    EnvUnit_Shutdown();
    EXPECT_EQ(XFixProc, &XFixData_DeadProc);
    WriteText(dir.filePath(QStringLiteral("a.xml")), "<a/>");
    IPtr<IXDoc> doc;
    EXPECT_TRUE(messageOf([&] { GetXDocIntf(dir.filePath(QStringLiteral("a.xml")), doc); }).contains(u"a.xml"));
    XFixProc = saved;
}
