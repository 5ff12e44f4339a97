// The export wizard through the data package's caller: files in a temporary folder of the test, settings in a
// registry of the test, and a recording stand-in for the desktop's opener first on PATH.
#include "CommonDlgsTestUtil.h"
#include "CodePages.h"
#include "DSActions.h"
#include "Exceptions.h"
#include "MemData.h"
#include "TestDatabase.h"
#include "TestUtil.h"

#include "AppIntf.h"
#include "RegistryRoot.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

const QByteArray PageHead =
    "<HTML>\r\n<HEAD>\r\n<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=windows-1251\">\r\n"
    "<style type=\"text/css\">\r\n.text {mso-number-format:\"\\@\";}\r\n.number {mso-number-format:0;}\r\n"
    " </style>\r\n<TITLE>";
const QByteArray PageEnd = "\r\n</BODY>\r\n</HTML>";

QString decode(const QByteArray& bytes)
{
    return CodePage1251().Decode(bytes);
}

class ExportWizard : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid() && config.isValid() && bin.isValid());
        oldTmp = qgetenv("TMPDIR");
        oldPath = qgetenv("PATH");
        oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("TMPDIR", tmp.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
        // The opener stand-in writes down what it was asked to open.
        QFile opener(bin.filePath("xdg-open"));
        ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
        opener.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" >> '%1'\n").arg(openedLog()).toUtf8());
        opener.close();
        opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", bin.path().toLocal8Bit() + ':' + oldPath);

        t.FieldDefs().Add("ID", ftInteger);
        t.FieldDefs().Add("NAME", ftString, 30);
        t.FieldDefs().Add("NOTE", ftString, 30);
        t.CreateDataSet();
        t.FieldByName("NAME")->SetDisplayLabel("Товар <шт>");
        t.AppendRecord({1, QStringLiteral("Болт & гайка"), QStringLiteral("скрыто")});
        t.AppendRecord({2, QStringLiteral("Шуруп \"М4\""), QStringLiteral("скрыто")});
        t.AppendRecord({3, QStringLiteral("<b>Шайба</b>"), QStringLiteral("скрыто")});
        t.First();
        source.SetDataSet(&t);
        grid = new TDBGrid(&form);
        grid->setObjectName("grid");
        TDBGridOptions options = grid->Options();
        options.Include(dgMultiSelect);
        grid->SetOptions(options);
        grid->SetDataSource(&source);
        grid->Columns()->SetState(csCustomized);
        grid->Columns()->Clear();
        grid->Columns()->Add()->SetFieldName("ID");
        grid->Columns()->Add()->SetFieldName("NAME");
        grid->Columns()->Add()->SetFieldName("NOTE");
        grid->Columns()->Items(2)->SetVisible(false);
        grid->setGeometry(0, 0, 300, 150);
        form.show();
    }
    void TearDown() override
    {
        qputenv("TMPDIR", oldTmp);
        qputenv("PATH", oldPath);
        qputenv("XDG_CONFIG_HOME", oldConfig);
    }
    QString openedLog() const { return bin.filePath("opened.txt"); }
    QStringList opened() const
    {
        QFile f(openedLog());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    // Waits for the stand-in to have been run `count` times.
    bool waitOpened(int count) const
    {
        for (int i = 0; i < 300 && opened().size() < count; ++i)
            QTest::qWait(10);
        return opened().size() >= count;
    }
    QByteArray contents(const QString& name) const
    {
        QFile f(tmp.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    int readSetting(const QString& name)
    {
        IPtr<IRegistry> reg;
        GetRegIntf(HKEY_CURRENT_USER, reg);
        EXPECT_TRUE(reg->OpenKey(SRegistryRoot + "\\ExportWizard", false));
        return reg->ReadInteger(name, -1);
    }

    QTemporaryDir tmp, config, bin;
    QByteArray oldTmp, oldPath, oldConfig;
    QWidget form;
    TMemTable t;
    TDataSource source;
    TDBGrid* grid;
};

TEST_F(ExportWizard, AllRowsGoToTheFirstNumberedFileWithTheMarkupEscaped)
{
    bool selectionVisible = true;
    whenShown([&](QWidget* dlg) {
        selectionVisible = child<QCheckBox>(dlg, "chkSelection")->isVisible();
        screenshot(dlg, "common_dialogs_export");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    ASSERT_TRUE(ShowExportWizard(grid, QStringLiteral("Остатки & цены"), {}));
    EXPECT_FALSE(selectionVisible);
    ASSERT_TRUE(waitOpened(1));
    EXPECT_EQ(opened(), QStringList{tmp.filePath("fe000001.xls")});
    const QByteArray page = contents("fe000001.xls");
    EXPECT_TRUE(page.startsWith(PageHead + CodePage1251().Encode(u"Экспорт данных</TITLE>\r\n</HEAD>\r\n<BODY>\r\n")));
    EXPECT_TRUE(page.endsWith("</TABLE>" + PageEnd));
    const QString text = decode(page);
    EXPECT_TRUE(text.contains("<P>Остатки &amp; цены</P>"));
    EXPECT_TRUE(text.contains("<TH>Товар &lt;шт&gt;</TH>"));
    EXPECT_TRUE(text.contains("Болт &amp; гайка"));
    EXPECT_TRUE(text.contains("Шуруп &quot;М4&quot;"));
    EXPECT_TRUE(text.contains("&lt;b&gt;Шайба&lt;/b&gt;"));
    EXPECT_FALSE(text.contains("скрыто"));  // the hidden column's field stays out
    EXPECT_EQ(text.count("<TR>"), 4);
    EXPECT_EQ(t.FieldByName("ID")->AsInteger(), 1);  // the position is kept
    EXPECT_EQ(readSetting("ExportTo"), 0);
    EXPECT_EQ(readSetting("ColTitles"), 1);

    // The file is closed now: the next export replaces it under the same number.
    t.Last();
    t.Edit();
    t.FieldByName("NAME")->SetAsString("Винт");
    t.Post();
    whenShown([&](QWidget*) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); });
    ASSERT_TRUE(ShowExportWizard(grid, QString(), {}));
    ASSERT_TRUE(waitOpened(2));
    EXPECT_EQ(opened().value(1), tmp.filePath("fe000001.xls"));
    EXPECT_TRUE(decode(contents("fe000001.xls")).contains("Винт"));
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files), QStringList{"fe000001.xls"});
}

TEST_F(ExportWizard, SelectedRowsGoToTheNextNumberWhileTheFirstFileIsHeld)
{
    t.SetRecNo(2);
    grid->SelectedRows()->SetCurrentRowSelected(true);
    t.SetRecNo(3);
    grid->SelectedRows()->SetCurrentRowSelected(true);
    // Another program holds the first file.
    const int held = ::open(QFile::encodeName(tmp.filePath("fe000001.htm")).constData(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    bool selectionVisible = false, selectionChecked = false;
    whenShown([&](QWidget* dlg) {
        auto* format = child<QComboBox>(dlg, "cmbExportTo");
        format->setFocus();
        QTest::keyClick(format, Qt::Key_Down);
        QTest::keyClick(format, Qt::Key_Down);  // HTML (*.htm)
        auto* titles = child<QCheckBox>(dlg, "chkColTitles");
        titles->setFocus();
        QTest::keyClick(titles, Qt::Key_Space);  // no titles
        selectionVisible = child<QCheckBox>(dlg, "chkSelection")->isVisible();
        selectionChecked = child<QCheckBox>(dlg, "chkSelection")->isChecked();
        screenshot(dlg, "common_dialogs_export_selected");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    ASSERT_TRUE(ShowExportWizard(grid, QString(), {}));
    ::close(held);
    EXPECT_TRUE(selectionVisible);
    EXPECT_TRUE(selectionChecked);
    ASSERT_TRUE(waitOpened(1));
    EXPECT_EQ(opened(), QStringList{tmp.filePath("fe000002.htm")});
    const QString text = decode(contents("fe000002.htm"));
    EXPECT_EQ(text.count("<TR>"), 2);
    EXPECT_FALSE(text.contains("<TH>"));
    EXPECT_FALSE(text.contains("Болт"));
    EXPECT_TRUE(text.contains("Шайба"));
    EXPECT_EQ(readSetting("ExportTo"), 2);
    EXPECT_EQ(readSetting("ColTitles"), 0);
}

TEST_F(ExportWizard, TheExportEventGivesTheBodyAndTheStoredFontIsShown)
{
    {
        IPtr<IRegistry> reg;
        GetRegIntf(HKEY_CURRENT_USER, reg);
        ASSERT_TRUE(reg->OpenKey(SRegistryRoot + "\\ExportWizard", true));
        reg->WriteString("Font", "Courier New,12,1010");
        reg->WriteInteger("ExportTo", 1);
    }
    QString fontInfo;
    QFont font;
    whenShown([&](QWidget* dlg) {
        auto* info = child<QLabel>(dlg, "labFontInfo");
        fontInfo = info->text();
        font = info->font();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    TExportParams seen;
    TOnGenerateHtmlEvent event = [&](const TExportParams& params, QString& html) {
        seen = params;
        html = QStringLiteral("<p>Своё & ничьё</p>");
    };
    ASSERT_TRUE(ShowExportWizard(grid, QStringLiteral("Заголовок"), event));
    EXPECT_EQ(fontInfo, "Courier New, 12");
    EXPECT_TRUE(font.bold() && font.underline() && !font.italic());
    EXPECT_EQ(seen.Font.family(), "Courier New");
    EXPECT_TRUE(seen.WriteTitles);
    ASSERT_TRUE(waitOpened(1));
    // The event's text goes in as it is, framed by the page; the rows are not read.
    EXPECT_EQ(contents("fe000001.doc"),
              PageHead + CodePage1251().Encode(u"Экпорт данных</TITLE>\r\n</HEAD>\r\n<BODY>\r\n<p>Своё & ничьё</p>") +
                  PageEnd);
}

TEST_F(ExportWizard, AFontTextWithADamagedSizeKeepsTheDesignSize)
{
    {
        IPtr<IRegistry> reg;
        GetRegIntf(HKEY_CURRENT_USER, reg);
        ASSERT_TRUE(reg->OpenKey(SRegistryRoot + "\\ExportWizard", true));
        reg->WriteString("Font", "Times,крупный");
    }
    QString fontInfo;
    whenShown([&](QWidget* dlg) {
        fontInfo = child<QLabel>(dlg, "labFontInfo")->text();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
    EXPECT_FALSE(ShowExportWizard(grid, QString(), {}));
    EXPECT_EQ(fontInfo, "Times, 10");
}

TEST_F(ExportWizard, CancelExportsNothingAndSavesNothing)
{
    whenShown([&](QWidget*) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); });
    EXPECT_FALSE(ShowExportWizard(grid, QString(), {}));
    EXPECT_TRUE(QDir(tmp.path()).entryList(QDir::Files).isEmpty());
    IPtr<IRegistry> reg;
    GetRegIntf(HKEY_CURRENT_USER, reg);
    EXPECT_FALSE(reg->OpenKey(SRegistryRoot + "\\ExportWizard", false));
}

TEST_F(ExportWizard, AClosedDataSetOrAnUnwritableFolderIsAnError)
{
    t.Close();
    EXPECT_EQ(messageOf([&] { ShowExportWizard(grid, QString(), {}); }), "Источник данных неактивен");
    t.Open();
    // A folder no one can create files in, whatever the user's rights.
    qputenv("TMPDIR", "/proc/self");
    whenShown([&](QWidget*) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); });
    const QString message = messageOf([&] { ShowExportWizard(grid, QString(), {}); });
    EXPECT_TRUE(message.startsWith("System Error.  Code: ")) << message.toStdString();
    EXPECT_FALSE(waitOpened(1));
}

}  // namespace
