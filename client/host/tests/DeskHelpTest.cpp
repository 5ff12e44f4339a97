// The help viewer: the help folder beside the program, then the folder remembered in the registry, else asked for
// once; the start page goes to the desktop's browser.
#include "HtmlHelp.h"
#include "LogonTestUtil.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

struct HelpFixture : ::testing::Test {
    ScopedConfigHome config;
    QTemporaryDir elsewhere;
    QStringList opened;
    TOpenUrlProc saved = FOpenHelpUrl;
    const QString name = QStringLiteral("DeskHelp%1").arg(QCoreApplication::applicationPid());
    void SetUp() override
    {
        FOpenHelpUrl = [this](const QString& url) {
            opened << url;
            return true;
        };
    }
    void TearDown() override
    {
        FOpenHelpUrl = saved;
        QDir(QCoreApplication::applicationDirPath() + u'/' + name.toLower()).removeRecursively();
    }
};

}  // namespace

TEST_F(HelpFixture, FolderBesideTheProgramIsFoundByItsLowerCaseName)
{
    const QString beside = QCoreApplication::applicationDirPath() + u'/' + name.toLower();
    ASSERT_TRUE(QDir().mkpath(beside));
    ModalScript script;  // nothing may be asked
    EXPECT_TRUE(THelpIntf::ShowHelpFile(name));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(beside + "/index.html").toString());
    EXPECT_TRUE(script.Boxes.isEmpty());
}

TEST_F(HelpFixture, AChosenFolderIsRememberedAndACancelShowsNothing)
{
    ModalScript script;
    int asked = 0;
    auto choose = [&](QWidget* w) {
        ++asked;
        auto* dlg = qobject_cast<QFileDialog*>(w);
        ASSERT_TRUE(dlg);
        EXPECT_EQ(dlg->windowTitle(), "Укажите путь к файлу справки");
        auto* edit = dlg->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_TRUE(edit);
        edit->setFocus();
        edit->setText(elsewhere.path());
        QTest::keyClick(edit, Qt::Key_Return);
    };
    script.Steps << choose;
    EXPECT_TRUE(THelpIntf::ShowHelpFile(name));
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(QDir(elsewhere.path()).absolutePath() + "/index.html").toString());
    EXPECT_TRUE(THelpIntf::ShowHelpFile(name));  // found through the registry, not asked again
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(opened.size(), 2);

    script.Steps << [](QWidget* w) { static_cast<QDialog*>(w)->reject(); };
    script.Rearm();
    EXPECT_FALSE(THelpIntf::ShowHelpFile(QStringLiteral("NoSuchHelp")));
    EXPECT_EQ(opened.size(), 2);
}
