#include "AppServ.h"
#include "ComCtrls.h"
#include "FxIntf.h"
#include "FxStatus.h"
#include "FxWizard.h"
#include "SysClasses.h"
#include "fxComCtrls.h"

#include <QApplication>
#include <QDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {
void saveScreenshot(QWidget* w, const QString& name)
{
    QDir().mkpath(FX_SCREENSHOT_DIR);
    w->grab().save(QStringLiteral(FX_SCREENSHOT_DIR "/%1.png").arg(name));
}

// A wizard with the given pages; a page whose caption starts with "-" has its tab hidden, as designed.
struct Wizard {
    std::unique_ptr<TfmWizard> form{CreateForm<TfmWizard>(nullptr)};
    QList<TTabSheet*> pages;
    QList<TEdit*> edits;
    explicit Wizard(const QStringList& captions)
    {
        form->_AddRef();
        for (const QString& c : captions) {
            auto* page = new TTabSheet(form.get());
            page->SetCaption(c.startsWith('-') ? c.mid(1) : c);
            page->SetPageControl(form->PageControl);
            page->SetTabVisible(!c.startsWith('-'));
            auto* edit = new TEdit(page);
            edit->move(16, 16);
            pages << page;
            edits << edit;
        }
        form->show();
        QApplication::processEvents();
    }
    ~Wizard() { form->_Release(); form.release(); }
    void next() { QTest::mouseClick(form->btnNext, Qt::LeftButton); }
    void prev() { QTest::mouseClick(form->btnPrev, Qt::LeftButton); }
};
}  // namespace

TEST(FxWizard, HiddenTabPageIsSkippedAndLastStepFinishes)
{
    Wizard w({"Первый", "-Скрытый", "Последний"});
    EXPECT_FALSE(w.form->PageControl->HasVisibleTabs());
    EXPECT_EQ(WizardPageTag(w.pages[0]), 0);
    EXPECT_EQ(WizardPageTag(w.pages[2]), 11);
    EXPECT_EQ(w.form->GetActivePage(), w.pages[0]);
    EXPECT_EQ(w.form->Title()->Caption(), "Первый");
    EXPECT_FALSE(w.form->btnPrev->isEnabled());
    EXPECT_EQ(w.form->btnNext->text(), "Далее >");
    saveScreenshot(w.form.get(), "wizard_first");

    w.next();
    EXPECT_EQ(w.form->GetActivePage(), w.pages[2]);
    EXPECT_EQ(w.form->Title()->Caption(), "Последний");
    EXPECT_TRUE(w.form->btnPrev->isEnabled());
    EXPECT_EQ(w.form->btnNext->text(), "Готово");
    EXPECT_EQ(w.form->btnNext->ModalResult, mrOk);
    EXPECT_TRUE(w.edits[2]->hasFocus());
    saveScreenshot(w.form.get(), "wizard_last");

    w.prev();
    EXPECT_EQ(w.form->GetActivePage(), w.pages[0]);
    // The default button answers Enter and walks forward; on the last page it closes the form with OK.
    QTest::keyClick(w.edits[0], Qt::Key_Return);
    EXPECT_EQ(w.form->GetActivePage(), w.pages[2]);
    w.next();
    EXPECT_EQ(w.form->ModalResult(), mrOk);
}

TEST(FxWizard, SinglePageShowsOkInPlaceOfBack)
{
    Wizard w({"Единственный"});
    EXPECT_FALSE(w.form->btnPrev->isVisible());
    EXPECT_EQ(w.form->btnNext->text(), "OK");
    EXPECT_EQ(w.form->btnNext->x(), w.form->btnPrev->x());
    EXPECT_EQ(w.form->btnNext->ModalResult, mrOk);
    saveScreenshot(w.form.get(), "wizard_single");
}

TEST(FxWizard, ChangingHandlerRefusesTheStep)
{
    Wizard w({"A", "B", "C"});
    int changes = 0;
    bool allow = false;
    w.form->PageControl->OnChanging = [&](QObject*, bool& ok) { ok = allow; };
    w.form->PageControl->OnChange = [&](QObject*) { ++changes; };
    w.next();
    EXPECT_EQ(w.form->GetActivePage(), w.pages[0]);
    allow = true;
    w.next();
    EXPECT_EQ(w.form->GetActivePage(), w.pages[1]);
    EXPECT_EQ(WizardPageTag(w.pages[1]), 1);
    EXPECT_EQ(w.form->btnNext->text(), "Далее >");
    EXPECT_EQ(changes, 1);
}

// ---- status ---------------------------------------------------------------------------------------------------------
namespace {
// A 2x2 GIF of two frames.
QByteArray twoFrameGif()
{
    return QByteArray::fromBase64(
        "R0lGODlhAgACAPAAAP8AAAAA/yH/C05FVFNDQVBFMi4wAwEAAAAh+QQACgAAACwAAAAAAgACAAACAoRRACH5BAAKAAAALAAAAAACAAIAgAAA/"
        "wAAAAIChFEAOw==");
}
}  // namespace

TEST(FxStatus, WindowShownSteppedCancelledHidden)
{
    TForm main;
    main.setWindowTitle("main");
    main.resize(200, 100);
    main.show();
    QApplication::setActiveWindow(&main);
    QApplication::processEvents();

    IPtr<IStatus> status;
    GetStatusIntf("Загрузка", "", true, status);
    ASSERT_TRUE(status);
    status->Show("Загрузка документов", 3);
    TfmStatusView* view = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* v = qobject_cast<TfmStatusView*>(w); v && v->isVisible())
            view = v;
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->isVisible());
    EXPECT_FALSE(main.isEnabled());
    EXPECT_TRUE(view->frStatus->ProgressBar->isVisible());
    EXPECT_EQ(view->frStatus->ProgressBar->Max(), 3);
    status->StepIt("Документ 1");
    status->StepIt("Документ 2");
    EXPECT_EQ(view->frStatus->ProgressBar->Position(), 2);
    EXPECT_EQ(status->Get_Txt(), "Документ 2");
    status->StepIt("");
    // At the maximum the bar starts again from the first step.
    status->StepIt("");
    EXPECT_EQ(view->frStatus->ProgressBar->Position(), 1);
    saveScreenshot(view, "status_view");

    EXPECT_FALSE(status->Get_Cancel());
    QTest::mouseClick(view->btnCancel, Qt::LeftButton);
    EXPECT_TRUE(status->Get_Cancel());
    status->Set_Lab("Другое");
    EXPECT_TRUE(status->Get_Txt().isEmpty());

    status->Hide();
    EXPECT_FALSE(view->isVisible());
    EXPECT_TRUE(main.isEnabled());
    EXPECT_EQ(QApplication::activeWindow(), &main);
    EXPECT_TRUE(status->Get_Lab().isEmpty());

    // Show without steps: no progress bar; a new Show clears the cancel flag.
    status->Show("Без шагов", 0);
    EXPECT_FALSE(view->frStatus->ProgressBar->isVisible());
    EXPECT_FALSE(status->Get_Cancel());
    status->Hide();
}

TEST(FxStatus, AnimationOfAModuleOrNone)
{
    HMODULE module = GetHModule("fixture_mod_good");
    ASSERT_TRUE(module);
    RegisterAnimationResource(module, "COPY", twoFrameGif());
    TForm host;
    auto* frame = new TfrStatus(&host);
    frame->AnimationName = "fixture_mod_good;copy";
    frame->Show("С анимацией", 0);
    EXPECT_TRUE(frame->AnimationActive());
    frame->Pause();
    EXPECT_FALSE(frame->AnimationActive());
    frame->Hide();
    EXPECT_FALSE(frame->Animate->isVisibleTo(frame));
    // A module that does not load, or no such animation: the frame works without one.
    for (const char* name : {"no_such_module;copy", "fixture_mod_good;missing", "no separator"}) {
        frame->AnimationName = name;
        frame->Show("", "детали");
        EXPECT_FALSE(frame->AnimationActive()) << name;
        EXPECT_EQ(frame->Get_Txt(), "детали");
        frame->Hide();
    }
}

TEST(FxStatus, ScriptObjectMembers)
{
    const TRTTIClass* cls = FindRTTIClass("TfxStatus");
    ASSERT_TRUE(cls);
    IPtr<IObjectRTTI> proto = cls->Binding();
    Variant args = VarArrayOf({Variant(QString("Скрипт")), Variant(QString()), Variant(true)});
    Variant made = proto->CallMethod(nullptr, "TFXSTATUS", "CREATE", args);
    IPtr<IObjectRTTI> rtti = made.ToInterface().query<IObjectRTTI>();
    ASSERT_TRUE(rtti);
    Variant show = VarArrayOf({Variant(QString("Шаги")), Variant(2)});
    rtti->CallMethod(nullptr, "TFXSTATUS", "SHOW", show);
    rtti->SetProp(nullptr, "TFXSTATUS", "TXT", Variant(QString("строка")));
    EXPECT_EQ(rtti->GetProp(nullptr, "TFXSTATUS", "LAB").ToString(), "Шаги");
    EXPECT_EQ(rtti->GetProp(nullptr, "TFXSTATUS", "TXT").ToString(), "строка");
    rtti->SetProp(nullptr, "TFXSTATUS", "CANCEL", Variant(true));
    EXPECT_TRUE(rtti->GetProp(nullptr, "TFXSTATUS", "CANCEL").ToBool());
    Variant none = VarArrayOf({Variant(QString())});
    rtti->CallMethod(nullptr, "TFXSTATUS", "HIDE", none);
    EXPECT_TRUE(rtti->GetProp(nullptr, "TFXSTATUS", "LAB").ToString().isEmpty());
}
