// Files by mask over the archive and the disk folders, extraction once per run, and the libraries of documents.
#include "EnvTestSupport.h"
#include "CabIntf.h"
#include "XFixData.h"

namespace {
QString rootName(IXLib* lib, int i)
{
    return lib->get_Items(i)->get_Name();
}

QStringList docNames(IXLib* lib)
{
    QStringList names;
    for (int i = 0; i < lib->get_Count(); ++i)
        names << lib->get_Names(i);
    return names;
}
}  // namespace

TEST(EnvXFiles, LaterSourcesOverrideEarlierOnes)
{
    // a.xml: archive and program folder; b.xml: archive and a profile; c.xml: archive only; d.xml: archive and
    // the mask's folder; e.xml: the mask's folder and a profile; f.xml: a profile and the program folder
    EnvSandbox box(Members{{"a.xml", "<a from=\"cab\"/>"}, {"b.xml", "<b from=\"cab\"/>"}, {"c.xml", "<c from=\"cab\"/>"},
                    {"d.xml", "<d from=\"cab\"/>"}, {"other.txt", "x"}});
    WriteText(box.Prog() + QStringLiteral("A.xml"), "<a from=\"prog\"/>");
    WriteText(box.Prog() + QStringLiteral("F.xml"), "<f from=\"prog\"/>");
    WriteText(box.Root() + QStringLiteral("mask/d.xml"), "<d from=\"mask\"/>");
    WriteText(box.Root() + QStringLiteral("mask/deeper/e.xml"), "<e from=\"mask\"/>");
    WriteText(box.Prog() + QStringLiteral("site.fix.xml"),
              "<profiles><file id=\"b.xml\" fix=\"a\"><b from=\"fix\"/></file>"
              "<file id=\"e.xml\" fix=\"a\"><e from=\"fix\"/></file>"
              "<file id=\"f.xml\" fix=\"add\"><f from=\"fix\"/></file></profiles>");

    const QStringList files = FilesOf(box, box.Root() + QStringLiteral("mask/*.xml"));
    QMap<QString, QString> byName;
    for (const QString& f : files)
        byName[QFileInfo(f).fileName().toLower()] = f;
    EXPECT_EQ(files.size(), 7) << files.join(u' ').toStdString();
    EXPECT_EQ(byName.value("a.xml"), "prog/A.xml");
    EXPECT_EQ(byName.value("b.xml"), "run/fix/b.xml");
    EXPECT_EQ(byName.value("c.xml"), "run/sysdata/c.xml");
    EXPECT_EQ(byName.value("d.xml"), "mask/d.xml");
    EXPECT_EQ(byName.value("e.xml"), "run/fix/e.xml");
    EXPECT_EQ(byName.value("f.xml"), "prog/F.xml");
    EXPECT_TRUE(byName.contains("site.fix.xml"));  // a loose xml file of the program folder is one of them
    // only what was listed is extracted: the overridden members stay in the archive
    EXPECT_EQ(QDir(box.Extracted(QString())).entryList(QDir::Files), QStringList{"c.xml"});

    // archive order first, then appended files in source order
    EXPECT_EQ(FilesOf(box, QStringLiteral("?.xml")).mid(0, 4),
              (QStringList{"prog/A.xml", "run/fix/b.xml", "run/sysdata/c.xml", "run/sysdata/d.xml"}));
}

TEST(EnvXFiles, ArchiveMembersAreExtractedOncePerRun)
{
    EnvSandbox box(Members{{"only.views.xml", "<views><view id=\"v1\"/></views>"}});
    IPtr<IXLib> first;
    GetXLibIntf(QStringLiteral("*.views.xml"), first);
    ASSERT_EQ(first->get_Count(), 1);
    EXPECT_EQ(first->get_FileNames(0), box.Extracted(QStringLiteral("only.views.xml")));

    // a second library of the run reads the extracted file as it is now, without extracting it again
    WriteText(box.Extracted(QStringLiteral("only.views.xml")), "<views><view id=\"changed\"/></views>");
    IPtr<IXLib> second;
    GetXLibIntf(QStringLiteral("*.views.xml"), second);
    IPtr<IXItemList> views;
    ASSERT_TRUE(second->Select(QStringLiteral("view"), views));
    EXPECT_EQ(VarToStr(views->get_Items(0)->get_Attr(QStringLiteral("id"))), QStringLiteral("changed"));
}

TEST(EnvXFiles, ArchiveProblemsFailEverySearch)
{
    {
        EnvSandbox box({}, false);
        IPtr<IXLib> lib;
        EXPECT_TRUE(messageOf([&] { GetXLibIntf(QStringLiteral("env.xml"), lib); })
                        .startsWith(QStringLiteral("Cannot open file \"%1sysdata.cab\"").arg(box.Prog())));
    }
    {
        EnvSandbox box({}, false);
        WriteText(box.Prog() + QStringLiteral("sysdata.cab"), "PK\x03\x04 a zip, not a cabinet............................");
        IPtr<IXLib> lib;
        EXPECT_EQ(messageOf([&] { GetXLibIntf(QStringLiteral("env.xml"), lib); }),
                  QStringLiteral("Некорректный формат cab файла"));
    }
    {
        // a member named to escape: refused, nothing written beside the run folder
        EnvSandbox box(Members{{"..\\..\\escaped.xml", "<x/>"}, {"fine.xml", "<y/>"}});
        IPtr<IXFiles> files;
        EXPECT_THROW(XFilesPr::GetIntf(QStringLiteral("*.xml"), files), ECabError);
        EXPECT_FALSE(QFileInfo::exists(box.Root() + QStringLiteral("escaped.xml")));
        EXPECT_FALSE(QFileInfo::exists(box.Run() + QStringLiteral("/escaped.xml")));
        // a mask that does not reach that member still works
        EXPECT_EQ(FilesOf(box, QStringLiteral("fine.xml")), QStringList{"run/sysdata/fine.xml"});
    }
}

TEST(EnvXFiles, MalformedCatalogueGivesTheReadersErrorWithTheFileName)
{
    EnvSandbox box(Members{{"good.views.xml", "<views/>"}});
    WriteText(box.Prog() + QStringLiteral("bad.views.xml"), "<views><view id=\"x\"></views>");
    IPtr<IXLib> lib;
    const QString message = messageOf([&] { GetXLibIntf(QStringLiteral("*.views.xml"), lib); });
    EXPECT_TRUE(message.startsWith(QStringLiteral("Загрузка XML файла:\r%1bad.views.xml\r\r").arg(box.Prog())))
        << message.toStdString();
}

TEST(EnvXLib, MasksDocumentsSearchesAndIndexes)
{
    EnvSandbox box(Members{{"env.xml", "<env><var name=\"x\">1</var></env>"},
                    {"main.views.xml", "<views><view id=\"b\"/><view id=\"a\"/></views>"}});
    WriteText(box.Prog() + QStringLiteral("extra.views.xml"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><views><view id=\"c\" caption=\"Остатки\"/></views>");
    WriteText(box.Prog() + QStringLiteral("sub/main.views.xml"), "<views><view id=\"dup\"/></views>");

    IPtr<IXLib> lib;
    GetXLibIntf(QStringLiteral("*.xml"), lib);
    const QStringList all = docNames(lib.get());
    EXPECT_EQ(all, (QStringList{"env.xml", "main.views.xml", "extra.views.xml"}));
    // a narrower mask after a wider one loads nothing new; a file of a name already loaded is not loaded again
    lib->LoadMask(QStringLiteral("env.xml"));
    lib->LoadMask(box.Prog() + QStringLiteral("sub/*.views.xml"));
    EXPECT_EQ(docNames(lib.get()), all);

    EXPECT_EQ(lib->get_FileNames(0), box.Extracted(QStringLiteral("env.xml")));
    EXPECT_EQ(lib->get_FileNames(2), box.Prog() + QStringLiteral("extra.views.xml"));
    IPtr<IXItem> root;
    EXPECT_TRUE(lib->FindDoc(QStringLiteral("MAIN.views.xml"), root));
    EXPECT_EQ(root->get_Name(), QStringLiteral("views"));
    EXPECT_FALSE(lib->FindDoc(QStringLiteral("none.xml"), root));
    EXPECT_EQ(lib->IndexOfPrefix(QStringLiteral("EXTRA")), 2);
    EXPECT_EQ(lib->IndexOfPrefix(QStringLiteral("zz")), -1);
    EXPECT_EQ(rootName(lib.get(), 0), QStringLiteral("env"));

    IPtr<IXItemList> views;
    EXPECT_TRUE(lib->Select(QStringLiteral("view"), views));
    EXPECT_EQ(views->get_Count(), 3);
    EXPECT_TRUE(lib->SelectByMask(QStringLiteral("extra*"), QStringLiteral("view"), views));
    ASSERT_EQ(views->get_Count(), 1);
    // a UTF-8 file is read as such
    EXPECT_EQ(VarToStr(views->get_Items(0)->get_Attr(QStringLiteral("caption"))), QStringLiteral("Остатки"));
    EXPECT_FALSE(lib->Select(QStringLiteral("nothing"), views));

    IPtr<IXItemIndex> i1, i2, fresh;
    EXPECT_TRUE(lib->GetIndex(QStringLiteral("view"), QStringLiteral("id"), i1));
    EXPECT_TRUE(lib->GetIndex(QStringLiteral("VIEW"), QStringLiteral("ID"), i2));
    EXPECT_EQ(i1.get(), i2.get());
    EXPECT_TRUE(lib->SelectIndex(QStringLiteral("view"), QStringLiteral("id"), fresh));
    EXPECT_NE(fresh.get(), i1.get());
    IPtr<IXItem> found;
    EXPECT_TRUE(i1->Find(Variant(QStringLiteral("A")), found));
    EXPECT_FALSE(lib->GetIndex(QStringLiteral("missing"), QStringLiteral("id"), i2));

    // every hook call makes a new library that reads the files again
    IPtr<IXLib> other;
    GetXLibIntf(QStringLiteral("*.xml"), other);
    EXPECT_NE(other.get(), lib.get());
    EXPECT_NE(other->get_Items(0).get(), lib->get_Items(0).get());
}

TEST(EnvXFiles, TheShippedArchiveBesideTheProgram)
{
    // the build packs the catalogues beside the programs; this binary is one of them
    QTemporaryDir run;
    const QString saved = TfxAppInfoPr::FAppTempDir;
    const TXFixProc savedFix = XFixProc;
    TfxAppInfoPr::FAppTempDir = run.path();
    XFiles_SetProgramDir(QString());
    EnvUnit_Startup();
    QStringList members;
    EXPECT_TRUE(ListCabFiles(TfxAppInfoPr::ExePath() + QStringLiteral("sysdata.cab"), QString(), members));
    EXPECT_TRUE(members.contains(QStringLiteral("env.xml")));
    IPtr<IXLib> lib;
    GetXLibIntf(QStringLiteral("env.xml"), true, lib);
    EXPECT_EQ(lib->get_Items(0)->get_Name(), QStringLiteral("env"));
    EnvUnit_Shutdown();
    XFixProc = savedFix;
    TfxAppInfoPr::FAppTempDir = saved;
}
