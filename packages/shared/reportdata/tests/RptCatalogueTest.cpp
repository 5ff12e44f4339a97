// The template catalogue: engine choice, description cache by file age, lists by key with the report folder moved,
// scans by key, data-analysis names and bad files.
#include "RptScan.h"
#include "RptTestEngine.h"
#include "TestUtil.h"
#include "XDoc.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class RptCatalogue : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerTestEngine(QStringLiteral("A"), QStringLiteral("fr3;rpt"));
        registerTestEngine(QStringLiteral("B"), QStringLiteral("fr3"));
        registerTestEngine(QStringLiteral("W"), QStringLiteral("doc"));
        ASSERT_TRUE(tmp.isValid());
        rptDir = tmp.path() + QStringLiteral("/RPT");
        QDir().mkpath(rptDir + QStringLiteral("/sub"));
        cacheFile = tmp.path() + QStringLiteral("/app/1.0/rpt.infos.xml");
        listFile = tmp.path() + QStringLiteral("/app/rpt.list.xml");
    }
    IPtr<IfxRptFiles> catalogue(const QString& dir = {})
    {
        return make_intf<TfxRptFiles, IfxRptFiles>(dir.isEmpty() ? rptDir : dir, cacheFile, listFile);
    }
    static int describes(const IPtr<IfxRptFiles>& files) { return static_cast<TfxRptFiles*>(files.get())->DescribeCount(); }

    QTemporaryDir tmp;
    QString rptDir, cacheFile, listFile;
};

TEST_F(RptCatalogue, FirstEngineWhoseTemplateDescribesItselfWins)
{
    const QString onlyB = rptDir + QStringLiteral("/b.fr3");
    writeTemplate(onlyB, QStringLiteral("Счет"), QStringLiteral("DOC"), QStringLiteral("engine=B\n"));
    const QString any = rptDir + QStringLiteral("/a.FR3");
    writeTemplate(any, QStringLiteral("Накладная"), QStringLiteral("DOC"));

    IPtr<IDump> info;
    IPtr<IfxRpt> rpt;
    ASSERT_TRUE(GetRptIntf(onlyB, false, info, rpt));
    EXPECT_EQ(static_cast<TTestRpt*>(rpt.get())->Value(QStringLiteral("engine")), QStringLiteral("B"));
    EXPECT_EQ(VarToStr(info->get_ByName(QStringLiteral("rpt.info_title"))), QStringLiteral("Счет"));
    ASSERT_TRUE(GetRptIntf(any, false, info, rpt));
    EXPECT_EQ(rptLog().Runs.size(), 0);

    // Unsupported: an unknown extension, and a file no engine can describe.
    const QString txt = rptDir + QStringLiteral("/notes.txt");
    writeTemplate(txt, QStringLiteral("x"), QStringLiteral("DOC"));
    const QString broken = rptDir + QStringLiteral("/broken.rpt");
    QFile(broken).open(QIODevice::WriteOnly);
    EXPECT_FALSE(GetRptIntf(txt, false, info, rpt));
    EXPECT_FALSE(rpt);
    EXPECT_FALSE(GetRptIntf(broken, false, info, rpt));
    EXPECT_EQ(messageOf([&] { GetRptIntf(broken, rpt); }),
              QStringLiteral("Неподдерживаемый формат бланка отчета:\r") + broken);
}

TEST_F(RptCatalogue, DescriptionsComeFromTheCacheUntilTheFileChanges)
{
    const QString a = rptDir + QStringLiteral("/a.fr3");
    const QString b = rptDir + QStringLiteral("/sub/b.doc");
    writeTemplate(a, QStringLiteral("Первый"), QStringLiteral("K1"), QStringLiteral("comments=примечание\n"));
    writeTemplate(b, QStringLiteral("Второй"), QStringLiteral("K1;K2"));
    {
        auto files = catalogue();
        TfxRptFileInfo info;
        ASSERT_TRUE(files->GetFileInfo(a, info));
        EXPECT_EQ(info.Comments, QStringLiteral("примечание"));
        ASSERT_TRUE(files->GetFileInfo(b, info));
        ASSERT_TRUE(files->GetFileInfo(a, info));
        EXPECT_EQ(describes(files), 2);
    }  // released: the cache is written
    ASSERT_TRUE(QFile::exists(cacheFile));

    // Change one file's contents and age; the other comes from the cache without being loaded.
    writeTemplate(b, QStringLiteral("Второй новый"), QStringLiteral("K2"));
    QFile fb(b);
    ASSERT_TRUE(fb.open(QIODevice::ReadWrite));
    ASSERT_TRUE(fb.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    fb.close();
    {
        auto files = catalogue();
        const int created = rptLog().Created;
        TfxRptFileInfo info;
        ASSERT_TRUE(files->GetFileInfo(a, info));
        EXPECT_EQ(info.Title, QStringLiteral("Первый"));
        EXPECT_EQ(info.Comments, QStringLiteral("примечание"));
        EXPECT_EQ(info.Keys, QStringLiteral("K1"));
        EXPECT_EQ(rptLog().Created, created);
        ASSERT_TRUE(files->GetFileInfo(b, info));
        EXPECT_EQ(info.Title, QStringLiteral("Второй новый"));
        EXPECT_EQ(describes(files), 1);
        // A missing file is not usable even though it was cached.
        QFile::remove(a);
        EXPECT_FALSE(files->GetFileInfo(a, info));
    }
}

TEST_F(RptCatalogue, BrokenCacheAndListFilesAreIgnored)
{
    const QString a = rptDir + QStringLiteral("/a.fr3");
    writeTemplate(a, QStringLiteral("Первый"), QStringLiteral("K1"));
    QDir().mkpath(QFileInfo(cacheFile).absolutePath());
    for (const QString& f : {cacheFile, listFile}) {
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<data><file name=\"x\" age=\"not a date\"");
    }
    auto files = catalogue();
    TfxRptFileInfo info;
    EXPECT_TRUE(files->GetFileInfo(a, info));
    IPtr<IfxRptList> list;
    EXPECT_FALSE(files->LoadByKey(QStringLiteral("K1"), list));
    // Saving over the broken list file starts a new one.
    ASSERT_TRUE(files->ScanByKey(QStringLiteral("K1"), list));
    files->SaveByKey(QStringLiteral("K1"), list.get());
    EXPECT_TRUE(files->LoadByKey(QStringLiteral("K1"), list));
    EXPECT_EQ(list->get_Count(), 1);
}

TEST_F(RptCatalogue, ScanFindsMatchingTemplatesInSubFoldersAndSkipsTheRest)
{
    writeTemplate(rptDir + QStringLiteral("/a.fr3"), QStringLiteral("A"), QStringLiteral("INV;ORD"));
    writeTemplate(rptDir + QStringLiteral("/sub/b.doc"), QStringLiteral("B"), QStringLiteral("ord"));
    writeTemplate(rptDir + QStringLiteral("/c.rpt"), QStringLiteral("C"), QStringLiteral("OTHER"));
    writeTemplate(rptDir + QStringLiteral("/d.txt"), QStringLiteral("D"), QStringLiteral("ORD"));
    QFile(rptDir + QStringLiteral("/e.fr3")).open(QIODevice::WriteOnly);  // empty: no engine describes it
    auto files = catalogue();
    IPtr<IfxRptList> list;
    ASSERT_TRUE(files->ScanByKey(QStringLiteral("XX;ORD"), list));
    ASSERT_EQ(list->get_Count(), 2);
    EXPECT_EQ(list->get_FileName(0), rptDir + QStringLiteral("/a.fr3"));
    EXPECT_EQ(list->get_FileName(1), rptDir + QStringLiteral("/sub/b.doc"));
    EXPECT_FALSE(files->ScanByKey(QStringLiteral("NONE"), list));
    EXPECT_EQ(list->get_Count(), 0);
}

TEST_F(RptCatalogue, DataAnalysisTemplatesAreDescribedByTheirNames)
{
    QFile(rptDir + QStringLiteral("/DA$INV;Продажи по месяцам.mds")).open(QIODevice::WriteOnly);
    QFile(rptDir + QStringLiteral("/DA$INV;Не шаблон.fr3")).open(QIODevice::WriteOnly);
    auto files = make_intf<TfxMdsFiles, IfxRptFiles>(rptDir, cacheFile, listFile);
    IPtr<IfxRptList> list;
    ASSERT_TRUE(files->ScanByKey(QStringLiteral("DA$INV"), list));
    ASSERT_EQ(list->get_Count(), 1);
    TfxRptFileInfo info;
    ASSERT_TRUE(files->GetFileInfo(list->get_FileName(0), info));
    EXPECT_EQ(info.Title, QStringLiteral("Продажи по месяцам"));
    EXPECT_EQ(info.Keys, QStringLiteral("DA$INV"));
}

TEST_F(RptCatalogue, ListsByKeyFollowAMovedReportFolder)
{
    const QString inside = rptDir + QStringLiteral("/sub/b.doc");
    const QString outside = tmp.path() + QStringLiteral("/own/x.fr3");
    {
        auto files = catalogue();
        IPtr<IfxRptList> list = make_intf<TfxRptList, IfxRptList>(rptDir + u'/');
        list->Add(QStringLiteral("%RPTDIR%/sub/b.doc"));
        EXPECT_EQ(list->get_FileName(0), inside);
        EXPECT_EQ(list->Add(inside), 0);
        list->Add(outside);
        files->SaveByKey(QStringLiteral("INV"), list.get());
        files->SaveByKey(QStringLiteral("ORD"), list.get());
        list->Remove(outside);
        files->SaveByKey(QStringLiteral("INV"), list.get());  // replaces the key's list
        EXPECT_EQ(messageOf([&] { files->SaveByKey(QString(), list.get()); }),
                  QStringLiteral("Не определен ключ отчетов"));
    }
    QFile f(listFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("%rptdir%/sub/b.doc"))) << text.toStdString();
    EXPECT_TRUE(text.contains(outside)) << text.toStdString();

    const QString moved = tmp.path() + QStringLiteral("/moved");
    auto files = catalogue(moved);
    IPtr<IfxRptList> list;
    ASSERT_TRUE(files->LoadByKey(QStringLiteral("INV"), list));
    ASSERT_EQ(list->get_Count(), 1);
    EXPECT_EQ(list->get_FileName(0), moved + QStringLiteral("/sub/b.doc"));
    ASSERT_TRUE(files->LoadByKey(QStringLiteral("ORD"), list));
    ASSERT_EQ(list->get_Count(), 2);
    EXPECT_EQ(list->get_FileName(1), outside);
    EXPECT_FALSE(files->LoadByKey(QStringLiteral("NONE"), list));
}

TEST(RptKeys, MatchKeysAndImages)
{
    struct Case {
        const char* wanted;
        const char* own;
        bool match;
    } cases[] = {{"INV", "INV", true},  {"A;INV", "ORD;inv", true}, {"INV", "INVOICE", false},
                 {"", "INV", false},    {"INV", "", false},         {" INV ; X", "Y;INV", true}};
    for (const Case& c : cases)
        EXPECT_EQ(MatchKeys(QString::fromUtf8(c.wanted), QString::fromUtf8(c.own)), c.match) << c.wanted << " / " << c.own;
    TfxRptFileInfo info;
    const std::pair<const char*, int> images[] = {{"a.FR3", 4}, {"a.rpt", 5}, {"a.doc", 6}, {"a.mds", 0}};
    for (const auto& [name, index] : images) {
        info.FileName = QString::fromUtf8(name);
        EXPECT_EQ(GetRptImageIndex(info), index) << name;
    }
}

}  // namespace
