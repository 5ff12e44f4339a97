#include "FormsTestSupport.h"
#include "SysIntf.h"
#include "SysServ.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QFontDatabase>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {
const bool registered = [] {
    RegisterFormClass<TTestFxForm>();
    return true;
}();

const char* const kDialog = R"(object TestDialog: TTestFxForm
  Caption = 'TestDialog'
  ClientWidth = 300
  ClientHeight = 120
  BorderStyle = bsDialog
  Title.Caption = 'Реквизиты'
  Title.Info = 'Заполните поля'
  Title.Visible = True
  object btnOk: TButton
    Left = 120
    Top = 80
    Caption = 'OK'
  end
  object btnCancel: TButton
    Left = 210
    Top = 80
    Caption = 'Отмена'
  end
end
)";

// A dialog read from its resource text, shown.
std::unique_ptr<TTestFxForm> makeDialog()
{
    RegisterFormResource("TTestFxForm", QString::fromUtf8(kDialog));
    std::unique_ptr<TTestFxForm> form(CreateForm<TTestFxForm>(nullptr));
    RegisterFormResource("TTestFxForm", QString());
    return form;
}

void saveScreenshot(QWidget* w, const QString& name)
{
    QDir().mkpath(FX_SCREENSHOT_DIR);
    w->grab().save(QStringLiteral(FX_SCREENSHOT_DIR "/%1.png").arg(name));
}
}  // namespace

TEST(FxForms, TheFrameworkDefaults)
{
    TfxForm form;
    EXPECT_EQ(form.Color(), TColor(0xF0E8D9));
    EXPECT_EQ(FontHeight(form.font()), -11);
    EXPECT_TRUE(form.KeyPreview);
    EXPECT_TRUE(form.ShowHint);
    EXPECT_FALSE(form.AutoScroll);
    EXPECT_FALSE(form.Scaled);
    EXPECT_EQ(form.HelpContext, 1);
    EXPECT_EQ(form.Position(), poScreenCenter);
    EXPECT_EQ(form.CloseAction, xcaDefault);
    EXPECT_EQ(form.Scale(), 100);
    EXPECT_FALSE(form.Title()->Visible());
    EXPECT_TRUE(form.Title()->Edge());
    EXPECT_EQ(form.Title()->Style(), tsInfoRight);
    EXPECT_FALSE(IsPublishedProp(&form, "Color") && GetPropInfo(&form, "Color").Stored) << "Color is never stored";
}

TEST(FxForms, CaptionFallsBackToTheApplicationTitle)
{
    const QString saved = QGuiApplication::applicationDisplayName();
    QGuiApplication::setApplicationDisplayName("Склад");
    struct Case {
        QString caption;
        QString expected;
    };
    const Case cases[] = {{"", "Склад"}, {"testdialog", "Склад"}, {"Накладная", "Накладная"}};
    for (const Case& k : cases) {
        std::unique_ptr<TTestFxForm> form = makeDialog();
        form->SetCaption(k.caption);
        form->InitForm();
        EXPECT_EQ(form->Caption(), k.expected) << k.caption.toStdString();
    }
    QGuiApplication::setApplicationDisplayName(saved);
}

TEST(FxForms, TitleBandGeometryAndPixels)
{
    std::unique_ptr<TTestFxForm> form = makeDialog();
    form->show();
    const int h = QFontMetrics(form->font()).height();
    EXPECT_EQ(form->Title()->Height(), 2 * h + 2);
    EXPECT_EQ(form->ClientRect().Top, 2 * h + 2);
    form->Title()->SetStyle(tsInfoBottom);
    EXPECT_EQ(form->Title()->Height(), 3 * h + 2 + 2);
    form->Title()->SetEdge(false);
    EXPECT_EQ(form->Title()->Height(), 3 * h + 2);
    form->Title()->SetStyle(tsInfoRight);
    form->Title()->SetEdge(true);

    const QImage shot = form->grab().toImage();
    saveScreenshot(form.get(), "fxform_title_single");
    const int band = form->Title()->Height();
    EXPECT_EQ(FromQColor(shot.pixelColor(2, 2)), clWhite) << "the band is window-coloured";
    EXPECT_EQ(FromQColor(shot.pixelColor(2, band - 2)), clGray) << "the edge line one pixel inside";
    EXPECT_EQ(FromQColor(shot.pixelColor(2, band - 3)), clGray);
    EXPECT_EQ(FromQColor(shot.pixelColor(2, band - 1)), clWhite);
    EXPECT_EQ(FromQColor(shot.pixelColor(2, band + 2)), TColor(0xF0E8D9)) << "below, the face colour";

    const QString written = WriteComponentRes(form.get());
    EXPECT_TRUE(written.contains("  Title.Caption = 'Реквизиты'\n")) << written.toStdString();
    EXPECT_TRUE(written.contains("  Title.Visible = True\n")) << written.toStdString();
    EXPECT_FALSE(written.contains("  Color =")) << "the colour comes from the theme";
    EXPECT_FALSE(written.contains("Font.")) << "the framework font is the default";

    form->Title()->SetVisible(false);
    EXPECT_EQ(form->ClientRect().Top, 0);
}

TEST(FxForms, OkAndCancelKeys)
{
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        std::function<void(TTestFxForm&)> prepare;
        int expected;
    };
    const Case cases[] = {
        {"Ctrl+Enter", Qt::Key_Return, Qt::ControlModifier, nullptr, mrOk},
        {"Ctrl+keypad Enter", Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier, nullptr, mrOk},
        {"Ctrl+Shift+Enter", Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier, nullptr, mrNone},
        {"Escape", Qt::Key_Escape, Qt::NoModifier, nullptr, mrCancel},
        {"Shift+Escape", Qt::Key_Escape, Qt::ShiftModifier, nullptr, mrCancel},
        {"disabled btnOk", Qt::Key_Return, Qt::ControlModifier, [](TTestFxForm& f) { f.btnOk->setEnabled(false); },
         mrNone},
        {"hidden btnOk", Qt::Key_Return, Qt::ControlModifier,
         [](TTestFxForm& f) { SetControlVisible(f.btnOk, false); }, mrNone},
        {"no btnCancel", Qt::Key_Escape, Qt::NoModifier, [](TTestFxForm& f) { delete f.btnCancel; }, mrNone},
    };
    for (const Case& k : cases) {
        std::unique_ptr<TTestFxForm> form = makeDialog();
        if (k.prepare)
            k.prepare(*form);
        int result = -1;
        QTimer::singleShot(0, form.get(), [&] {
            QTest::keyClick(form.get(), k.key, k.mods);
            if (form->isVisible()) {
                result = form->ModalResult();
                form->SetModalResult(mrAbort);
            }
        });
        const int modal = form->ShowModal();
        if (result < 0)
            result = modal;
        EXPECT_EQ(result, k.expected) << k.name;
    }
}

TEST(FxForms, EmbeddedFormIgnoresOkAndCancel)
{
    TPanel host;
    std::unique_ptr<TTestFxForm> form = makeDialog();
    form->setParent(&host);
    host.show();
    form->show();
    form->btnOk->setFocus();
    QTest::keyClick(form->btnOk, Qt::Key_Escape);
    QTest::keyClick(form->btnOk, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(form->ModalResult(), mrNone);
    EXPECT_TRUE(form->isVisible());
    form->setParent(nullptr);
}

TEST(FxForms, NonModalFormClosesOnEscape)
{
    std::unique_ptr<TTestFxForm> form = makeDialog();
    form->show();
    QTest::keyClick(form.get(), Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->ModalResult(), mrCancel);
}

TEST(FxForms, LastInterfaceReferenceFreesACreatedForm)
{
    QPointer<TTestFxForm> created = makeDialog().release();
    {
        IPtr<IUnknown> ref(static_cast<IUnknown*>(created.data()));
        IPtr<IUnknown> again = ref.query<IUnknown>();
        EXPECT_EQ(created->RefCount(), 2);
    }
    EXPECT_TRUE(created.isNull());

    TTestFxForm plain;
    {
        IPtr<IUnknown> ref(static_cast<IUnknown*>(&plain));
    }
    EXPECT_EQ(plain.RefCount(), 0) << "a plain form stays with its owner";

    TfxForm* form = CreateForm<TfxForm>(nullptr);
    IPtr<IUnknown> keep(static_cast<IUnknown*>(form));
    IPtr<IFormLink> link = form->GetLink();
    EXPECT_TRUE(link.query<IUnknown>()) << "the link answers for the form while it lives";
    keep = nullptr;
    EXPECT_FALSE(static_cast<TfxFormLink*>(link.get())->Form()) << "the link outlives its form";
}

TEST(FxForms, FitsToContentAndStopsBelowAnAnsweringControl)
{
    TfxForm form;
    form.resize(200, 100);
    auto* outer = new TFitControl(&form, 30, 10);
    auto* inner = new TFitControl(outer, 100, 100);
    auto* other = new TFitControl(&form, 5, 40);
    form.FitSize();
    EXPECT_EQ(form.size(), QSize(230, 140));
    EXPECT_EQ(outer->Asked, 1);
    EXPECT_EQ(inner->Asked, 0);
    EXPECT_EQ(other->Asked, 1);

    TfxForm quiet;
    quiet.resize(200, 100);
    new TFitControl(&quiet, 0, 0);
    quiet.FitSize();
    EXPECT_EQ(quiet.size(), QSize(200, 100));
}

TEST(FxForms, ShortcutsOfTheFormsMainMenu)
{
    TfxForm form;
    auto* menu = new TMainMenu(&form);
    auto* item = new TMenuItem(&form);
    item->SetCaption("Refresh");
    item->SetShortCut(Qt::Key_F5);
    menu->Items()->Add(item);
    int clicks = 0;
    item->OnClick = [&](QObject*) { ++clicks; };
    auto* edit = new TEdit(&form);
    form.show();
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_F5);
    EXPECT_EQ(clicks, 1) << "the first main menu among the form's components";
    bool handled = false;
    form.OnShortCut = [&](QKeyEvent*, bool& h) { h = handled = true; };
    QTest::keyClick(edit, Qt::Key_F5);
    EXPECT_TRUE(handled);
    EXPECT_EQ(clicks, 1) << "OnShortCut comes first";
}

TEST(FxForms, ControlSearches)
{
    TfxForm form;
    auto* panel = new TPanel(&form);
    SetComponentName(panel, "pnl");
    auto* edit = new TEdit(&form);
    edit->setParent(panel);
    SetComponentName(edit, "edtName");
    auto* button = new TButton(&form);
    SetComponentName(button, "btnGo");
    EXPECT_EQ(FindControlByName(&form, "EDTNAME", true), edit);
    EXPECT_EQ(FindControlByName(&form, "edtName", false), nullptr);
    EXPECT_EQ(FindControlByClass(&form, "TButton", true), button);
    EXPECT_EQ(FindByClass(&form, "TEdit", false), edit);
    EXPECT_TRUE(IsCtrlMask(edit, "*Grid;TEd?t"));
    EXPECT_FALSE(IsCtrlMask(button, "*grid;*tree"));
    EXPECT_EQ(GetOwnerForm(edit), &form);
    EXPECT_EQ(GetRootParent(edit), &form);
    EXPECT_TRUE(IsAnsiAccel(u'n', "&Name"));
    EXPECT_FALSE(IsAnsiAccel(u'a', "&&Name"));
    form.show();
    EXPECT_EQ(FindNextCtrlMask(&form, edit, "TEdit"), nullptr) << "only the current control matches";
    EXPECT_EQ(FindNextCtrlMask(&form, edit, "TButton"), button);
    EXPECT_TRUE(ActivateCtrl(edit));
    EXPECT_TRUE(form.IsActiveControl(panel));
}

TEST(FxForms, AppStyleLoadsSavesAndBroadcasts)
{
    QTemporaryDir config;
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    IPtr<IRegistry> reg;
    GetRegIntf(HKEY_CURRENT_USER, reg);
    ASSERT_TRUE(reg->OpenKey("\\Software\\Torvane Soft\\APPDATA", true));

    const TfxBorderStyle savedStyle = DefaultBorderStyle;
    struct Case {
        int scaling, style;
        int expectedScaling;
        TfxBorderStyle expectedStyle;
    };
    const Case cases[] = {{40, 4, 100, xbsFlat}, {350, 7, 100, xbsFlat}, {120, 2, 120, xbsSingle}};
    for (const Case& k : cases) {
        reg->WriteInteger("App.Scaling", k.scaling);
        reg->WriteInteger("App.Style", k.style);
        TfxAppStyle style;
        EXPECT_EQ(style.Scaling, k.expectedScaling);
        EXPECT_EQ(DefaultBorderStyle, k.expectedStyle);
    }
    reg->WriteBool("App.MainMenuShortCuts", false);
    reg->WriteString("App.FontName", "Tahoma");
    {
        TfxAppStyle style;
        EXPECT_FALSE(style.MainMenuShortCuts);
        EXPECT_EQ(style.FontName, "Tahoma");
    }

    TTestFxForm form;
    form.InitForm();
    form.show();
    QApplication::setActiveWindow(&form);
    const QString font = QFontDatabase::families().value(0, "DejaVu Sans");
    AppStyle->Update(font, 100, xbsDefault);
    QStringList names;
    reg->GetValueNames(names);
    EXPECT_FALSE(names.contains("App.Style")) << "the default style is not stored";
    EXPECT_EQ(reg->ReadString("App.FontName", ""), font);
    EXPECT_EQ(form.StyleMessages, 1);
    AppStyle->Update(font, 100, xbsThick);
    EXPECT_EQ(reg->ReadInteger("App.Style", -1), int(xbsThick));
    AppStyle->setMainMenuShortCuts(true);
    EXPECT_TRUE(reg->ReadBool("App.MainMenuShortCuts", false));

    // Without the settings folder nothing can be read or saved, and the style keeps working with its defaults.
    qputenv("XDG_CONFIG_HOME", "/proc/no-such-folder");
    TfxAppStyle fallback;
    EXPECT_EQ(fallback.Scaling, 100);
    fallback.Update(font, 120, xbsSingle);
    EXPECT_EQ(form.StyleMessages, 3);

    if (savedConfig.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", savedConfig);
    AppStyle->FontName.clear();
    AppStyle->PrevFontName.clear();
    DefaultBorderStyle = savedStyle;
}

TEST(FxForms, ApplyScaleScalesTheTree)
{
    TfxForm form;
    form.resize(200, 100);
    auto* button = new TButton(&form);
    button->setGeometry(10, 20, 80, 30);
    AppStyle->ApplyScale(&form, 150, 100);
    EXPECT_EQ(form.size(), QSize(300, 150));
    EXPECT_EQ(button->geometry(), QRect(15, 30, 120, 45));
    form.SetScale(150);
    EXPECT_EQ(form.Scale(), 150);
}

TEST(FxForms, ThemedScreenshots)
{
    const TfxBorderStyle saved = DefaultBorderStyle;
    for (TfxBorderStyle style : {xbsSingle, xbsFlat, xbs3D}) {
        DefaultBorderStyle = style;
        TfxForm form;
        form.resize(220, 90);
        form.Title()->SetCaption("Тема");
        form.Title()->SetInfo(GetDrawTheme(xbsDefault)->ClassName());
        form.Title()->SetVisible(true);
        auto* sample = new TCustomControl(&form);
        sample->setGeometry(10, 50, 200, 30);
        sample->SetColor(clWindow);
        form.show();
        QImage image = form.grab().toImage();
        {
            TCanvas c(&image);
            TRect editor(10, 50, 110, 72);
            DrawTheme()->DrawEditorBorder(&c, editor, true, false);
            DrawEditorButton(xbsDefault, &c, TRect(90, 52, 108, 70), clWindow, false, true, false, xbkEllipsis);
            TfxCustomDrawTheme::DrawCheckBox(xbsDefault, &c, TRect(120, 50, 140, 72), false, true, false, true,
                                             false);
            DrawTheme()->DrawButtonBorder(&c, TRect(150, 50, 210, 72), false, true, true, false);
        }
        QDir().mkpath(FX_SCREENSHOT_DIR);
        EXPECT_TRUE(image.save(QStringLiteral(FX_SCREENSHOT_DIR "/theme_%1.png").arg(int(style))));
    }
    DefaultBorderStyle = saved;
}

namespace {
class TraceSink : public Implements<TInterfacedObject, IfxSysMonitor> {
public:
    void TraceStart(const QString& category, const QString& operation, const QString& text, const QString&,
                    int& traceID) override
    {
        Lines << category + u'/' + operation + u'/' + text;
        traceID = int(Lines.size());
    }
    void TraceNext(int, const QString&, const QString&) override {}
    QStringList Lines;
};
}  // namespace

TEST(FxForms, CreationAndDestructionAreTracedAndMessagesProcessed)
{
    auto sink = make_intf<TraceSink, IfxSysMonitor>();
    TfxSysMonitor::RegIntf(sink.get());
    {
        TTestFxForm form;
        SetComponentName(&form, "frmTrace");
        QCoreApplication::sendPostedEvents(&form);
    }
    TfxSysMonitor::RegIntf(nullptr);
    const QStringList lines = static_cast<TraceSink*>(sink.get())->Lines;
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], "form/create/frmTrace TTestFxForm");
    EXPECT_EQ(lines[1], "form/destroy/frmTrace TTestFxForm");
    EXPECT_NE(FApplicationProcessMessagesProc, nullptr) << "the form unit sets the message-processing hook";
    ApplicationProcessMessages();
}

TEST(FxForms, ToolBarMenuShowsAndHidesToolBars)
{
    TfxForm form;
    auto* menu = new TMainMenu(&form);
    auto* view = new TMenuItem(&form);
    SetComponentName(view, "mniView");
    menu->Items()->Add(view);
    auto* bar1 = new TToolBar(&form);
    bar1->setWindowTitle("Стандартная");
    auto* bar2 = new TToolBar(&form);
    bar2->setWindowTitle("Фильтр");
    SetControlVisible(bar2, false);
    auto* untitled = new TToolBar(&form);
    Q_UNUSED(untitled);
    form.DefToolBarsToMenu();
    ASSERT_EQ(view->Count(), 2) << "tool bars without a caption are left out";
    EXPECT_TRUE(view->Items(0)->Checked());
    EXPECT_FALSE(view->Items(1)->Checked());
    view->Items(1)->Click();
    EXPECT_TRUE(ControlVisible(bar2));
    EXPECT_TRUE(view->Items(1)->Checked());
    view->Items(0)->Click();
    EXPECT_FALSE(ControlVisible(bar1));
    EXPECT_FALSE(view->Items(0)->Checked());
}

TEST(FxForms, CloseActionFreeFreesTheForm)
{
    QPointer<TfxForm> form = new TfxForm;
    form->CloseAction = xcaFree;
    form->show();
    form->Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull());
}
