#include "AppTestUtil.h"
#include "Classes.h"
#include "FxFileCtrls.h"
#include "SysClasses.h"
#include "ViewIntf.h"
#include "fxViewCtrls.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {
void saveScreenshot(QWidget* w, const QString& name)
{
    QDir().mkpath(FX_SCREENSHOT_DIR);
    w->grab().save(QStringLiteral(FX_SCREENSHOT_DIR "/%1.png").arg(name));
}

// Answers the next modal dialog from a timer: types the text into its file-name line (none: presses Escape).
struct DialogAnswer {
    QString typed;
    QString seenTitle;
    bool seen = false;
    std::function<void(QWidget*)> inspect;
    explicit DialogAnswer(std::optional<QString> text)
    {
        QTimer::singleShot(0, [this, text] { answer(text); });
    }
    void answer(const std::optional<QString>& text)
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) {
            QTimer::singleShot(10, [this, text] { answer(text); });
            return;
        }
        seen = true;
        seenTitle = modal->windowTitle();
        if (inspect)
            inspect(modal);
        if (!text) {
            QTest::keyClick(modal, Qt::Key_Escape);
            return;
        }
        auto* line = modal->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!line) {
            QTest::keyClick(modal, Qt::Key_Return);
            return;
        }
        QApplication::setActiveWindow(modal);
        line->setFocus();
        QTest::keyClick(line, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(line, Qt::Key_Backspace);
        // Key by key with its text, so letters outside ASCII type as well.
        for (QChar ch : *text)
            if (ch.unicode() < 128)
                QTest::keyClick(line, ch.toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, line, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        confirm(modal, line, 3);
    }
    // Enter; again while the same dialog stays in front (a completion list may take the first one).
    static void confirm(QWidget* modal, QLineEdit* line, int tries)
    {
        QTest::keyClick(line, Qt::Key_Return);
        QTimer::singleShot(30, [modal = QPointer<QWidget>(modal), line = QPointer<QLineEdit>(line), tries] {
            if (modal && line && tries > 1 && QApplication::activeModalWidget() == modal)
                confirm(modal, line, tries - 1);
        });
    }
};

struct Files {
    QTemporaryDir dir;
    QString make(const QString& name)
    {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write("x");
        return f.fileName();
    }
};

struct EditHost {
    TForm form;
    EditHost() { form.resize(320, 80); }
    void show()
    {
        form.show();
        QApplication::processEvents();
    }
    static void clickButton(TfxCustomEdit* edit)
    {
        const TRect r = edit->GetEditButtons(0)->BoundsRect();
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(r.Left + 3, r.Top + 3));
    }
};
}  // namespace

TEST(FxFileCtrls, FileEditButtonChoosesAFile)
{
    Files files;
    const QString chosen = files.make("отчёт.txt");
    EditHost host;
    auto* edit = new TfxFileEdit(&host.form);
    edit->setGeometry(8, 8, 300, 21);
    edit->InitialDir = files.dir.path();
    edit->Filter = "Текст|*.txt|Все файлы|*.*";
    host.show();
    EXPECT_EQ(edit->Button()->Kind(), xbkEllipsis);
    {
        DialogAnswer answer(QString("отчёт.txt"));
        answer.inspect = [](QWidget* dialog) { saveScreenshot(dialog, "file_dialog"); };
        EditHost::clickButton(edit);
        EXPECT_TRUE(answer.seen);
    }
    EXPECT_EQ(edit->Get_FileName(), chosen);
    EXPECT_TRUE(edit->FileExists());
    EXPECT_EQ(edit->FilePath(), files.dir.path() + "/");
    // Cancelled: the text stays.
    {
        DialogAnswer answer(std::nullopt);
        EditHost::clickButton(edit);
    }
    EXPECT_EQ(edit->Get_FileName(), chosen);
    // With a handler of its own the button only fires it.
    int clicks = 0;
    edit->OnButtonClick = [&](QObject*) { ++clicks; };
    EditHost::clickButton(edit);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(edit->IsPropStored("Button"));
    EXPECT_FALSE(edit->IsPropStored("Text"));
}

TEST(FxFileCtrls, FolderEditButtonChoosesAFolder)
{
    Files files;
    QDir(files.dir.path()).mkdir("docs");
    EditHost host;
    auto* edit = new TfxFolderEdit(&host.form);
    edit->setGeometry(8, 8, 300, 21);
    edit->Prompt = "Папка документов";
    edit->Set_Folder(files.dir.path());
    host.show();
    {
        DialogAnswer answer(QString("docs"));
        EditHost::clickButton(edit);
        EXPECT_EQ(answer.seenTitle, "Папка документов");
    }
    EXPECT_EQ(edit->Get_Folder(), files.dir.filePath("docs"));
    EXPECT_TRUE(edit->FolderExists());
}

TEST(FxFileCtrls, OpenDialogsGiveFullPaths)
{
    Files files;
    const QString a = files.make("a.txt"), b = files.make("b.txt"), c = files.make("c.txt");
    QString name = files.dir.filePath("x");
    {
        DialogAnswer answer(QString("\"a.txt\" \"b.txt\""));
        ASSERT_TRUE(OpenFileDlg(QString(), "*.txt", name, true));
    }
    EXPECT_EQ(name, a + ";" + b);
    // Cancel leaves the name as it was.
    {
        DialogAnswer answer(std::nullopt);
        EXPECT_FALSE(OpenFileDlg(files.dir.path(), QString(), name, false));
    }
    EXPECT_EQ(name, a + ";" + b);

    TStringList list;
    {
        DialogAnswer answer(QString("\"%1\" \"%2\" \"%3\"").arg(a, b, c));
        ASSERT_TRUE(OpenFileDlgExp(&list, true));
    }
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Strings(2), c);
    QString one;
    {
        DialogAnswer answer(a);
        ASSERT_TRUE(OpenFileDlgExp(one));
    }
    EXPECT_EQ(one, a);
    // A file that does not exist is not accepted: the dialog warns and stays until it is cancelled.
    {
        DialogAnswer answer(files.dir.filePath("none.txt"));
        QTimer escape;
        int escapes = 0;
        QObject::connect(&escape, &QTimer::timeout, [&] {
            if (QWidget* m = QApplication::activeModalWidget()) {
                ++escapes;
                QTest::keyClick(m, Qt::Key_Escape);
            }
        });
        escape.start(100);
        EXPECT_FALSE(OpenFileDlgExp(one));
        EXPECT_GE(escapes, 2);
    }
}

TEST(FxFileCtrls, SaveDialogAddsTheExtensionWithoutAsking)
{
    Files files;
    const QString existing = files.make("old.csv");
    QString name;
    {
        DialogAnswer answer(QString("new"));
        ASSERT_TRUE(SaveFileDlg(files.dir.path(), "CSV|*.csv", "csv", name));
    }
    EXPECT_EQ(name, files.dir.filePath("new.csv"));
    {
        DialogAnswer answer(QString("old.csv"));
        ASSERT_TRUE(SaveFileDlg(files.dir.path(), "CSV|*.csv", "csv", name));
    }
    EXPECT_EQ(name, existing);
}

TEST(FxFileCtrls, FolderTestsAndBrowseOptions)
{
    Files files;
    const QString file = files.make("f.txt");
    const struct {
        QString path;
        bool exists;
    } cases[] = {{files.dir.path(), true}, {files.dir.path() + "/", true}, {file, false},
                 {files.dir.filePath("gone"), false}, {"/", true}, {"", false}};
    for (const auto& c : cases)
        EXPECT_EQ(FolderExists(c.path), c.exists) << c.path.toStdString();

    TfxBrowseForFolder browse;
    EXPECT_EQ(browse.BrowseOptions(), (TfxBrowseForFolderOptions{bifNewDialogStyle, bifNoNewFolderButton}));
    browse.SetBrowseOptions({bifBrowseIncludeURLS});
    EXPECT_EQ(browse.BrowseOptions(), (TfxBrowseForFolderOptions{bifBrowseIncludeFiles, bifBrowseIncludeURLS, bifUseNewUI}));
    browse.SetBrowseOptions({bifShareable});
    EXPECT_EQ(browse.BrowseOptions(), (TfxBrowseForFolderOptions{bifShareable, bifNewDialogStyle}));
    EXPECT_EQ(BrowseRootFolder(idDrives), "/");

    // A missing start folder opens the dialog at the root.
    QString folder = files.dir.filePath("gone/deeper");
    QString start;
    {
        DialogAnswer answer(std::nullopt);
        answer.inspect = [&](QWidget* d) { start = static_cast<QFileDialog*>(d)->directory().path(); };
        EXPECT_FALSE(SelectFolder("Папка", folder));
    }
    EXPECT_EQ(start, "/");
    EXPECT_EQ(folder, files.dir.filePath("gone/deeper"));
}

TEST(FxFileCtrls, PropertiesDialogOfAFile)
{
    Files files;
    const QString file = files.make("данные.dat");
    EXPECT_FALSE(ShowFilePropertiesDialog(files.dir.filePath("none")));
    DialogAnswer answer(std::nullopt);
    QString text;
    answer.inspect = [&](QWidget* d) {
        saveScreenshot(d, "file_properties");
        for (QLabel* l : d->findChildren<QLabel*>())
            text += l->text() + "\n";
    };
    EXPECT_TRUE(ShowFilePropertiesDialog(file));
    EXPECT_TRUE(text.contains("данные.dat"));
    EXPECT_TRUE(text.contains("1 байт"));
}

// ---- view control ---------------------------------------------------------------------------------------------------
namespace {
class RecordingView : public Implements<TInterfacedObject, IfxViewInstance> {
public:
    QStringList* calls;
    bool opened = false;
    QWidget* host = nullptr;
    explicit RecordingView(QStringList* c) : calls(c) {}
    IPtr<IfxViewSite> GetSite() override { return nullptr; }
    void SetSite(IfxViewSite*) override {}
    IPtr<IfxViewInstance> GetOwnerView() override { return nullptr; }
    void SetOwnerView(IfxViewInstance*) override {}
    QWidget* GetHost() override { return host; }
    void SetHost(QWidget* control) override { host = control; *calls << "SetHost"; }
    QString GetID() override { return {}; }
    void SetID(const QString&) override {}
    QString GetCaption() override { return {}; }
    void SetCaption(const QString&) override {}
    IPtr<IXItem> GetXItem() override { return nullptr; }
    IPtr<IXItem> GetInstanceItem() override { return nullptr; }
    IPtr<IXItem> GetParamsItem() override { return nullptr; }
    QString GetPrefix() override { return {}; }
    void SetPrefix(const QString&) override {}
    IPtr<IDump> GetParams() override { return nullptr; }
    int GetIndex() override { return -1; }
    bool IsOpened() override { return opened; }
    bool IsActive() override { return false; }
    bool OwnsControl() override { return false; }
    void SetOwnsControl(bool) override {}
    QWidget* GetControl() override { return nullptr; }
    void CreateControl() override { *calls << "CreateControl"; }
    void Load() override {}
    void Open(IDump*) override { opened = true; *calls << "Open"; }
    void Done(IDump*) override {}
    void Save(IDump*) override {}
    void Show(IDump*) override { *calls << "Show"; }
    void Hide(IDump*) override { *calls << "Hide"; }
    void Notify(int kind, IDump*) override { *calls << QString("Notify %1").arg(kind); }
    bool GetParamValues(IPtr<IDump>&, const QString&) override { return false; }
    bool GetAllParamValues(IPtr<IDump>&) override { return false; }
    bool ApplyDetailParams(IDump*) override { return false; }
    void GetViewData(IPtr<IDump>& data) override { data = GetDumpIntf(); }
    bool GetViewHost(IPtr<IfxViewHost>&) override { return false; }
    void MergeActions() override {}
    QWidget* GetToolBar() override { return nullptr; }
    void PostViewEvent() override {}
    void AssignXItem(IXItem*) override { *calls << "AssignXItem"; }
};

QStringList* viewCalls = nullptr;
void makeView(QWidget*, IPtr<IfxViewInstance>& view)
{
    view = make_intf<RecordingView, IfxViewInstance>(viewCalls);
}

class ViewControl : public ::testing::Test {
protected:
    void SetUp() override
    {
        viewCalls = &calls;
        TestAppData::Views = XParse("<views><view id=\"goods\"><instance type=\"class\"/></view></views>");
    }
    void TearDown() override
    {
        TestAppData::Views = nullptr;
        viewCalls = nullptr;
    }
    QStringList calls;
    HookGuard<TGetAppDataIntfProc> dataHook{FGetAppDataIntf, &TestAppData::Hook};
    HookGuard<TGetViewIntfProc> viewHook{FGetViewIntf, &makeView};
};
}  // namespace

TEST_F(ViewControl, ShowOpensOnceAndEveryCallMakesTheView)
{
    TForm form;
    auto* control = new TfxViewControl(&form);
    control->VID = "goods";
    QStringList events;
    control->OnInit = [&](QObject*, IDump*) { events << "init"; };
    control->OnShow = [&](QObject*, IDump*) { events << "show"; };
    control->OnHide = [&](QObject*, IDump*) { events << "hide"; };
    EXPECT_FALSE(control->GetView(false));
    EXPECT_FALSE(control->isVisibleTo(&form));
    IPtr<IDump> params = GetDumpIntf();
    control->ShowView(params.get());
    control->ShowView(params.get());
    EXPECT_EQ(calls, (QStringList{"AssignXItem", "CreateControl", "SetHost", "Open", "Show", "Show"}));
    EXPECT_EQ(events, (QStringList{"init", "show", "show"}));
    EXPECT_TRUE(control->isVisibleTo(&form));
    EXPECT_EQ(control->GetView(false)->GetHost(), control);
    control->HideView(params.get());
    EXPECT_FALSE(control->isVisibleTo(&form));

    // Hide or post first: the view is made unopened.
    for (bool post : {false, true}) {
        calls.clear();
        auto* other = new TfxViewControl(&form);
        other->VID = "goods";
        if (post)
            other->PostView(params.get());
        else
            other->HideView(params.get());
        EXPECT_EQ(calls, (QStringList{"AssignXItem", "CreateControl", "SetHost", post ? "Notify 103" : "Hide"}));
        EXPECT_TRUE(other->get_Initialized());
    }
}

TEST_F(ViewControl, UnknownViewIdFailsWithTheFrameworkMessage)
{
    TfxViewControl control;
    control.VID = "none";
    EXPECT_EQ(ErrorOf([&] { control.get_View(); }), u"Просмотровый объект с id = \"none\" не зарегистрирован"_qs);
    EXPECT_FALSE(control.get_Initialized());
}
