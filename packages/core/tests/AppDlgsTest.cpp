// Message boxes, questions, input checks and the binding of form actions, driven by real keys and clicks.
#include "AppActns.h"
#include "AppServ.h"
#include "AppTestUtil.h"
#include "Exceptions.h"
#include "FormsTestSupport.h"
#include "FxLayouts.h"
#include "LcLib.h"
#include "fxActions.h"
#include "fxAppDlgs.h"
#include "fxDraw.h"
#include "fxEdits.h"
#include "fxExtCtrls.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWhatsThis>
#include <dlfcn.h>
#include <functional>
#include <gtest/gtest.h>

namespace {

// A list control by its class name, for the next-list-control action.
class TListProbe : public QWidget {
    Q_OBJECT
public:
    explicit TListProbe(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::StrongFocus); }
};

void saveScreenshot(QWidget* w, const QString& name)
{
    QDir().mkpath(FX_SCREENSHOT_DIR);
    w->grab().save(QStringLiteral(FX_SCREENSHOT_DIR "/%1.png").arg(name));
}

// Answers the next modal window: waits for it to come up, lets the check look at it, then runs the answer.
struct ModalAnswer {
    std::function<void(QWidget*)> answer;
    QString seenText;
    QMessageBox::Icon seenIcon = QMessageBox::NoIcon;
    QStringList seenButtons;
    bool answered = false;
};

void answerNext(ModalAnswer& a)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [&a, timer] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            a.seenText = box->text();
            a.seenIcon = box->icon();
            for (QAbstractButton* b : box->buttons())
                a.seenButtons << b->text().remove(u'&');
        }
        a.answered = true;
        a.answer(modal);
    });
    timer->start();
}

std::function<void(QWidget*)> key(Qt::Key k)
{
    return [k](QWidget* w) { QTest::keyClick(w, k); };
}

std::function<void(QWidget*)> clickButton(QMessageBox::StandardButton b)
{
    return [b](QWidget* w) { QTest::mouseClick(static_cast<QMessageBox*>(w)->button(b), Qt::LeftButton); };
}

}  // namespace

TEST(AppDlgs, MessageBoxFlagsGiveIconsButtonsAndCodes)
{
    using SB = QMessageBox::StandardButton;
    struct Case {
        int flags;
        std::function<void(QWidget*)> answer;
        int code;
        QMessageBox::Icon icon;
        int buttons;
    };
    const Case cases[] = {
        {MB_OK | MB_ICONERROR, key(Qt::Key_Return), IDOK, QMessageBox::Critical, 1},
        {MB_OK, key(Qt::Key_Escape), IDOK, QMessageBox::NoIcon, 1},
        {MB_OKCANCEL | MB_ICONQUESTION, key(Qt::Key_Escape), IDCANCEL, QMessageBox::Question, 2},
        {MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2, key(Qt::Key_Return), IDCANCEL, QMessageBox::Question, 2},
        {MB_YESNO | MB_ICONWARNING, clickButton(SB::Yes), IDYES, QMessageBox::Warning, 2},
        {MB_YESNO | MB_ICONWARNING, key(Qt::Key_Escape), IDNO, QMessageBox::Warning, 2},
        {MB_YESNOCANCEL | MB_ICONINFORMATION, clickButton(SB::No), IDNO, QMessageBox::Information, 3},
        {MB_ABORTRETRYIGNORE, clickButton(SB::Ignore), IDIGNORE, QMessageBox::NoIcon, 3},
        {MB_RETRYCANCEL, clickButton(SB::Retry), IDRETRY, QMessageBox::NoIcon, 2},
    };
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Тест"));
    for (const Case& c : cases) {
        ModalAnswer a{c.answer};
        answerNext(a);
        EXPECT_EQ(MsgBox(QStringLiteral("Текст %d"), {c.flags}, c.flags), c.code) << c.flags;
        EXPECT_EQ(a.seenText, QStringLiteral("Текст %1").arg(c.flags));
        EXPECT_EQ(a.seenIcon, c.icon) << c.flags;
        EXPECT_EQ(a.seenButtons.size(), c.buttons) << c.flags;
    }
}

TEST(AppDlgs, ErrorsAndQuestionsEndTheOperationOnlyWhereTheyShould)
{
    struct Case {
        const char* name;
        std::function<void()> call;
        std::function<void(QWidget*)> answer;
        bool aborts;
        QMessageBox::Icon icon;
    };
    bool result = true;
    const Case cases[] = {
        {"ErrDlg with abort", [] { ErrDlg("Ошибка", mtError, true); }, key(Qt::Key_Return), true,
         QMessageBox::Critical},
        {"ErrDlg warning", [&] {
             ErrDlg("Внимание", mtWarning, false);
             result = false;
         }, key(Qt::Key_Return), false,
         QMessageBox::Warning},
        {"ErrDlgFmt information", [&] {
             ErrDlgFmt("Строк: %d", {3}, mtInformation, false);
             result = false;
         }, key(Qt::Key_Return),
         false, QMessageBox::Information},
        {"TfxDlg::Error with abort", [] { TfxDlg::Error("Сбой", true); }, key(Qt::Key_Escape), true,
         QMessageBox::Critical},
        {"ShowError", [] { ShowError(nullptr, "Нет"); }, key(Qt::Key_Return), true, QMessageBox::Critical},
        {"Confirm Cancel", [&] { result = TfxDlg::Confirm("Сохранить?", true); }, key(Qt::Key_Escape), true,
         QMessageBox::Question},
        {"Confirm No", [&] { result = TfxDlg::Confirm("Сохранить?", true); }, clickButton(QMessageBox::No), false,
         QMessageBox::Question},
        {"ReqDlg Cancel", [&] { result = ReqDlg("Продолжить?"); }, key(Qt::Key_Escape), false,
         QMessageBox::Question},
        {"ReqDlg Yes", [&] { result = !ReqDlg("Продолжить?", true); }, clickButton(QMessageBox::Yes), false,
         QMessageBox::Question},
    };
    for (const Case& c : cases) {
        ModalAnswer a{c.answer};
        answerNext(a);
        result = true;
        bool aborted = false;
        try {
            c.call();
        } catch (const EAbort&) {
            aborted = true;
        }
        EXPECT_TRUE(a.answered) << c.name;
        EXPECT_EQ(aborted, c.aborts) << c.name;
        EXPECT_EQ(a.seenIcon, c.icon) << c.name;
        if (!c.aborts)
            EXPECT_FALSE(result) << c.name;  // each answer above is the negative one
    }
}

TEST(AppDlgs, ShowErrorWithoutTextAbortsSilently)
{
    EXPECT_THROW(ShowError(nullptr, QString()), EAbort);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(AppDlgs, EditCheckTextFocusesTheBlankFieldAndNamesIt)
{
    TTestFxForm form;
    auto* other = new TEdit(&form);
    auto* edit = new TEdit(&form);
    edit->move(0, 40);
    SetComponentName(edit, "edtName");
    auto* label = new TLabel(&form);
    label->setText("&Наименование");
    form.show();
    QApplication::setActiveWindow(&form);
    other->setFocus();

    edit->setText("   ");
    ModalAnswer a{key(Qt::Key_Return)};
    answerNext(a);
    EXPECT_THROW(Edit_CheckText(edit, label), EAbort);
    EXPECT_EQ(a.seenText, QStringLiteral("Нет данных в поле \"Наименование\""));
    EXPECT_EQ(form.focusWidget(), edit);

    ModalAnswer b{key(Qt::Key_Return)};
    answerNext(b);
    EXPECT_THROW(Edit_CheckText(edit, static_cast<QObject*>(nullptr)), EAbort);
    EXPECT_EQ(b.seenText, QStringLiteral("Нет данных в поле \"edtName\""));

    edit->setText(" x ");
    EXPECT_NO_THROW(Edit_CheckText(edit, QStringLiteral("Имя")));
    EXPECT_NO_THROW(Edit_CheckText(nullptr, QStringLiteral("Имя")));

    // A component without any text is a programming error: told, not aborted.
    QObject plain;
    plain.setObjectName("tmrPlain");
    ModalAnswer c{key(Qt::Key_Return)};
    answerNext(c);
    EXPECT_NO_THROW(Edit_CheckText(&plain, QStringLiteral("Имя")));
    EXPECT_TRUE(c.seenText.startsWith(QStringLiteral("Свойство \"Text\" для компонента \"tmrPlain\" не определено.\r\r")))
        << c.seenText.toStdString();
}

TEST(AppDlgs, EditStateRoutinesSetStateAndColour)
{
    TfxEdit edit;
    const TfxDrawThemeClass theme = DrawTheme();
    struct Case {
        const char* name;
        std::function<void()> call;
        bool enabled, readOnly;
        TColor color;
    };
    const Case cases[] = {
        {"disabled, own colours", [&] { Edit_SetEnabled(&edit, false, clRed, clLime); }, false, false, clRed},
        {"enabled, own colours", [&] { Edit_SetEnabled(&edit, true, clRed, clLime); }, true, false, clLime},
        {"enabled, theme colour", [&] { Edit_SetEnabled(&edit, true, clRed); }, true, false, theme->EditorColor(false)},
        {"disabled, theme colours", [&] { Edit_SetEnabled(&edit, false); }, false, false, theme->EditorColor(true)},
        {"read-only", [&] { Edit_SetReadOnly(&edit, true); }, false, true, theme->InfoColor()},
        {"writable", [&] { Edit_SetReadOnly(&edit, false); }, false, false, theme->EditorColor(false)},
    };
    for (const Case& c : cases) {
        c.call();
        EXPECT_EQ(edit.isEnabled(), c.enabled) << c.name;
        EXPECT_EQ(edit.ReadOnly(), c.readOnly) << c.name;
        EXPECT_EQ(edit.Color(), c.color) << c.name;
    }
}

TEST(AppDlgs, HelpContextEntersWhatsThisMode)
{
    TTestFxForm form;
    Form_HelpContext(&form);
    EXPECT_TRUE(QWhatsThis::inWhatsThisMode());
    QWhatsThis::leaveWhatsThisMode();
}

TEST(AppDlgs, AskOptReturnsTheCheckedOption)
{
    struct Case {
        const char* name;
        int defaultIndex;
        std::function<void(TfxMsgForm*)> user;
        int expected;
    };
    auto checks = [](TfxMsgForm* f) { return f->findChildren<TCheckBox*>(); };
    auto okButton = [](TfxMsgForm* f) {
        for (TButton* b : f->findChildren<TButton*>())
            if (b->ModalResult == mrOk)
                return b;
        return static_cast<TButton*>(nullptr);
    };
    const Case cases[] = {
        {"default kept, Enter", 1, [](TfxMsgForm* f) { QTest::keyClick(f, Qt::Key_Return); }, 1},
        {"another clicked, OK clicked", 0,
         [&](TfxMsgForm* f) {
             QTest::mouseClick(checks(f)[2], Qt::LeftButton);
             QTest::mouseClick(okButton(f), Qt::LeftButton);
         },
         2},
        {"none checked, OK", -1, [&](TfxMsgForm* f) { QTest::mouseClick(okButton(f), Qt::LeftButton); }, -1},
        {"Escape", 1, [](TfxMsgForm* f) { QTest::keyClick(f, Qt::Key_Escape); }, -1},
    };
    for (const Case& c : cases) {
        ModalAnswer a{[&](QWidget* w) {
            auto* form = qobject_cast<TfxMsgForm*>(w);
            ASSERT_NE(form, nullptr);
            EXPECT_EQ(checks(form).size(), 3);
            EXPECT_EQ(form->MsgPanel()->ImageID(), iidQuest);
            c.user(form);
        }};
        answerNext(a);
        EXPECT_EQ(TfxDlg::AskOpt("Как печатать?", "Все\r\n\r\nТекущий\nВыделенные\n", c.defaultIndex), c.expected)
            << c.name;
        EXPECT_TRUE(a.answered) << c.name;
    }
}

TEST(AppDlgs, AskWithChkGivesTheStateOnlyOnOk)
{
    bool checked = false;
    ModalAnswer a{[](QWidget* w) {
        auto* form = static_cast<TfxMsgForm*>(w);
        saveScreenshot(form, "msg_form_ask_with_chk");
        EXPECT_EQ(form->MsgPanel()->ImageID(), iidInformation);
        QTest::keyClick(form->findChild<TCheckBox*>(), Qt::Key_Space);
        QTest::keyClick(form, Qt::Key_Return, Qt::ControlModifier);
    }};
    answerNext(a);
    EXPECT_TRUE(TfxDlg::AskWithChk("Документ изменён. Закрыть?", "Больше не спрашивать", checked));
    EXPECT_TRUE(checked);

    ModalAnswer b{[](QWidget* w) {
        QTest::keyClick(w->findChild<TCheckBox*>(), Qt::Key_Space);
        QTest::keyClick(w, Qt::Key_Escape);
    }};
    answerNext(b);
    EXPECT_FALSE(TfxDlg::AskWithChk("Документ изменён. Закрыть?", "Больше не спрашивать", checked));
    EXPECT_TRUE(checked);
}

TEST(AppDlgs, MessageFormScreenshot)
{
    ModalAnswer a{[](QWidget* w) {
        saveScreenshot(w, "msg_form_ask_opt");
        QTest::keyClick(w, Qt::Key_Escape);
    }};
    answerNext(a);
    TfxDlg::AskOpt("Выберите, какие страницы документа отправить на печать.", QStringList{"Все страницы", "Текущую", "Выделенные"}, 0);
    EXPECT_TRUE(a.answered);
}

// ---------------------------------------------------------------------------------------------------------------------
namespace {

const char* const kActionsForm = R"(object ActForm: TTestFxForm
  Caption = 'Actions'
  ClientWidth = 300
  ClientHeight = 120
  object alMain: TActionList
    object actSave: TAction
      Caption = 'Записать'
    end
    object actSave_2: TAction
    end
    object actPrint: TAction
    end
    object actDelete: TAction
      Caption = '-'
    end
  end
  object btnSave: TButton
    Left = 8
    Top = 8
    Caption = 'Кнопка'
  end
  object btnSave_2: TButton
    Left = 8
    Top = 40
    Caption = 'Вторая'
  end
  object btnPrint: TButton
    Left = 100
    Top = 8
    Caption = 'Печать кнопки'
  end
end
)";

}  // namespace

TEST(AppDlgs, FormInitActionsBindsByShortNameAndGivesPictures)
{
    QImage picture(16, 16, QImage::Format_ARGB32);
    picture.fill(Qt::blue);
    RegisterBitmapResource(HResInstance, "B16Save", picture);
    HookGuard<TGetAppDataIntfProc> data(FGetAppDataIntf, TestAppData::Hook);
    TestAppData::Commands = XParse(R"(<cmds>
  <cmd code="Print"><caption>Печать</caption><shortcut>Ctrl+P</shortcut><shortcut/><shortcut>F9</shortcut></cmd>
  <cmd code="Delete"><caption>Удалить</caption><shortcut>Del</shortcut></cmd>
  <cmd code="Save"><caption>Из каталога</caption><shortcut>Ctrl+S</shortcut></cmd>
</cmds>)");

    TTestFxForm form;
    ReadComponentRes(&form, QString::fromUtf8(kActionsForm));
    Form_InitActions(&form);
    TestAppData::Commands = nullptr;

    auto* save = qobject_cast<TAction*>(FindComponent(&form, "actSave"));
    auto* save2 = qobject_cast<TAction*>(FindComponent(&form, "actSave_2"));
    auto* print = qobject_cast<TAction*>(FindComponent(&form, "actPrint"));
    auto* del = qobject_cast<TAction*>(FindComponent(&form, "actDelete"));
    auto* btnSave = qobject_cast<TButton*>(FindComponent(&form, "btnSave"));
    auto* btnSave2 = qobject_cast<TButton*>(FindComponent(&form, "btnSave_2"));
    auto* btnPrint = qobject_cast<TButton*>(FindComponent(&form, "btnPrint"));
    ASSERT_TRUE(save && save2 && print && del && btnSave && btnSave2 && btnPrint);

    int index = -1;
    ASSERT_TRUE(ActionImages()->IndexOf("B16Save", index));
    EXPECT_GE(index, 0);
    EXPECT_EQ(save->ImageIndex(), index);
    EXPECT_EQ(save2->ImageIndex(), index) << "the picture name is cut at the first \"_\"";
    EXPECT_EQ(save->ActionList()->Images(), ActionImages()->GetImages());

    EXPECT_EQ(btnSave->Action(), save);
    EXPECT_EQ(btnSave2->Action(), save2) << "\"actSave_2\" binds the control named with \"Save_2\"";
    EXPECT_EQ(btnPrint->Action(), print);

    // Captions: the form's own is kept, an empty one comes translated from the catalogue, "-" is left alone.
    EXPECT_EQ(save->text(), QStringLiteral("Записать"));
    EXPECT_EQ(btnSave->text(), QStringLiteral("Записать"));
    EXPECT_EQ(print->text(), QStringLiteral("Печать"));
    EXPECT_EQ(btnPrint->text(), QStringLiteral("Печать"));
    EXPECT_EQ(save2->text(), QStringLiteral("Из каталога")) << "the key is cut at the first \"_\" as well";
    EXPECT_EQ(del->text(), QStringLiteral("-"));
    EXPECT_TRUE(del->shortcut().isEmpty());
    EXPECT_EQ(print->shortcuts(), (QList<QKeySequence>{QKeySequence("Ctrl+P"), QKeySequence("F9")}));
    EXPECT_EQ(print->Hint(), QStringLiteral("Печать")) << "an empty hint takes the caption";

    // The bound button executes its action when clicked.
    int saved = 0;
    save->OnExecute = [&](QObject*) { ++saved; };
    form.show();
    QTest::mouseClick(btnSave, Qt::LeftButton);
    EXPECT_EQ(saved, 1);
}

TEST(AppDlgs, ActionWithoutCaptionKeepsTheControlsCaption)
{
    TTestFxForm form;
    auto* list = new TActionList(&form);
    auto* action = new TAction(&form);
    SetComponentName(action, "actRun");
    list->AddAction(action);
    auto* button = new TButton(&form);
    SetComponentName(button, "btnRun");
    button->setText("Пуск");
    HookGuard<TInitActionProc> init(InitActionProc, nullptr);
    Form_InitActions(&form);
    EXPECT_EQ(button->Action(), action);
    EXPECT_EQ(button->text(), QStringLiteral("Пуск"));
}

TEST(AppDlgs, NextListCtrlActionFindsItsTargetWithoutAHandler)
{
    TTestFxForm form;
    form.resize(200, 200);
    auto* edit = new TEdit(&form);
    auto* tree = new TListProbe(&form);
    tree->move(0, 50);
    auto* action = new TNextListCtrlAction(&form);
    EXPECT_FALSE(action->IsPropStored("ClassesMask"));
    action->SetClassesMask("TEdit;*Probe");
    EXPECT_TRUE(action->IsPropStored("ClassesMask"));
    form.show();
    QApplication::setActiveWindow(&form);
    edit->setFocus();
    EXPECT_EQ(action->FindTarget(), &form);
    EXPECT_TRUE(action->Execute());
    EXPECT_EQ(form.focusWidget(), tree);

    // Idle updates leave an action that found a target enabled; one without any is disabled.
    auto* orphan = new TAction(&form);
    UpdateVisibleActions();
    EXPECT_TRUE(action->isEnabled());
    EXPECT_FALSE(orphan->isEnabled());
}

TEST(AppDlgs, CommonDialogsLibraryIsLoadedPerCallAndReleased)
{
    const QString fixture = QStringLiteral(FX_TEST_FIXTURES_DIR "/common_dialogs_fixture.so");
    const QString saved = CommonDialogsLibName;
    CommonDialogsLibName = fixture;
    auto loaded = [&] {
        void* h = dlopen(fixture.toUtf8().constData(), RTLD_NOW | RTLD_NOLOAD);
        if (h)
            dlclose(h);
        return h != nullptr;
    };
    qputenv("FX_FIXTURE_ABOUT", "0");
    EXPECT_TRUE(AppActns::ShowAboutDlg());
    EXPECT_EQ(qgetenv("FX_FIXTURE_ABOUT"), "1");
    EXPECT_FALSE(loaded());

    TDateTime date(45000);
    EXPECT_TRUE(AppActns::ShowDateDlg("Дата", date));
    EXPECT_EQ(date.Value, 45001);
    EXPECT_FALSE(AppActns::ShowDateDlg("cancel", date));
    EXPECT_EQ(date.Value, 45001);
    EXPECT_FALSE(loaded());

    // A library without the entries, and no library at all.
    CommonDialogsLibName = QStringLiteral("fixture_mod_plain");
    EXPECT_THROW(AppActns::ShowAboutDlg(), Exception);
    CommonDialogsLibName = QStringLiteral(FX_TEST_FIXTURES_DIR "/no_such_library.so");
    EXPECT_THROW(AppActns::ShowDateDlg("Дата", date), Exception);
    CommonDialogsLibName = saved;
}

TEST(AppDlgs, InitResLibraryKeepsAChangedPictureModule)
{
    const HMODULE own = HResInstance;
    HookGuard<HMODULE> guard(HResInstance, own);
    EXPECT_EQ(InitResLibrary(QStringLiteral(FX_TEST_FIXTURES_DIR "/no_such_library.so")), nullptr);
    EXPECT_EQ(HResInstance, own);
    const HMODULE lib = InitResLibrary(QStringLiteral("fixture_mod_plain"));
    ASSERT_NE(lib, nullptr);
    EXPECT_EQ(HResInstance, lib);
    EXPECT_EQ(InitResLibrary(QStringLiteral("fixture_mod_good")), lib) << "a changed picture module stays";
}

#include "AppDlgsTest.moc"
