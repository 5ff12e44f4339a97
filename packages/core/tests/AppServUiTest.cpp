// Routines of the application services that work on components, forms and canvases.
#include "AppServ.h"
#include "FormsTestSupport.h"
#include "LcLib.h"
#include "SysServ.h"

#include <QApplication>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// A component with one published property of each kind the routines tell apart.
class TPropProbe : public QObject {
    Q_OBJECT
    Q_PROPERTY(double Rate MEMBER Rate)
    Q_PROPERTY(qint64 Big MEMBER Big)
    Q_PROPERTY(QObject* Link MEMBER Link)
    Q_PROPERTY(TAlign Side MEMBER Side)
    Q_PROPERTY(bool Flag MEMBER Flag)
    Q_PROPERTY(QString Text MEMBER Text)
    Q_PROPERTY(int Count MEMBER Count)
    Q_PROPERTY(QImage Glyph MEMBER Glyph)
public:
    explicit TPropProbe(QObject* AOwner = nullptr) { InitComponent(this, AOwner); }
    double Rate = 0;
    qint64 Big = 0;
    QObject* Link = nullptr;
    TAlign Side = alNone;
    bool Flag = false;
    QString Text;
    int Count = 0;
    QImage Glyph;
};

TButton* button(QObject* owner, const QString& name, const QString& caption, int tag = 0)
{
    auto* b = new TButton(owner);
    SetComponentName(b, name);
    b->setText(caption);
    SetPropValue(b, "Tag", tag);
    return b;
}

QString exceptionText(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Exception& e) {
        return e.Message();
    }
    return {};
}

}  // namespace

TEST(AppServProps, ComparePropValueByKind)
{
    TPropProbe probe;
    probe.Rate = 2.5;
    probe.Side = alClient;
    probe.Flag = true;
    probe.Text = "Beta";
    probe.Count = 7;
    struct Case {
        const char* prop;
        Variant value;
        int expected;
    };
    const Case cases[] = {
        {"Count", 7, 0},           {"Count", 10, -3},       {"Count", "5", 2},  // a text converts
        {"Rate", 2.5, 0},          {"Rate", 1.5, 1},        {"Side", int(alClient), 0},
        {"Side", int(alTop), 4},   {"Flag", true, 0},       {"Flag", false, 1},  // true is 1 here, not -1
        {"Text", "Beta", 0},       {"Tag", 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComparePropValue(&probe, c.prop, c.value), c.expected)
            << c.prop << " " << VarToStr(c.value).toStdString();
    EXPECT_GT(ComparePropValue(&probe, "Text", "Alpha"), 0);
    EXPECT_LT(ComparePropValue(&probe, "Text", "beta"), 0) << "texts compare with case";

    for (const char* prop : {"Missing", "Big", "Link", "OnClick"})
        EXPECT_EQ(exceptionText([&] { ComparePropValue(&probe, prop, 0); }),
                  "ComparePropValue: property compare error")
            << prop;
}

TEST(AppServProps, FindsComponentsByNameAndByValue)
{
    TfxForm form;
    auto* panel = new TPanel(&form);
    SetComponentName(panel, "pnlTop");
    TButton* first = button(&form, "btnFirst", "Same");
    TButton* second = button(&form, "btnSecond", "Same");
    first->setParent(panel);
    second->setParent(&form);
    // A control on the panel that no one owns, and one owned by the panel.
    auto* loose = new TLabel(nullptr);
    loose->setParent(panel);
    loose->setText("Loose");
    auto* nested = new TPanel(panel);
    auto* deep = button(nested, "btnDeep", "Deep");

    QObject* found = nullptr;
    EXPECT_TRUE(Compt_ByName(&form, "BTNSECOND", found));
    EXPECT_EQ(found, second);
    EXPECT_FALSE(Compt_ByName(&form, "btnDeep", found)) << "only the owner's own components";
    EXPECT_EQ(found, nullptr);

    EXPECT_EQ(Compt_ByPropValue(&form, &TButton::staticMetaObject, "Caption", "Same"), first)
        << "owned components in order come before child controls";
    EXPECT_EQ(Compt_ByPropValue(&form, &TLabel::staticMetaObject, "Caption", "Loose"), loose);
    EXPECT_EQ(Compt_ByPropValue(&form, &TButton::staticMetaObject, "Caption", "Deep"), deep);
    EXPECT_EQ(Compt_ByPropValue(&form, &TLabel::staticMetaObject, "Caption", "Same"), nullptr) << "class filter";
    EXPECT_EQ(Compt_ByPropValue(&form, &TButton::staticMetaObject, "Caption", "None"), nullptr);
    EXPECT_EQ(Compt_ByPropValue(&form, &TPanel::staticMetaObject, "NoSuchProp", 1), nullptr)
        << "components without the property are passed over";
}

TEST(AppServProps, SetPropValueExConvertsAndSkips)
{
    TPropProbe probe;
    SetPropValueEx(&probe, "Side", true);
    EXPECT_EQ(probe.Side, alTop) << "a Boolean sets an enumeration to 1";
    SetPropValueEx(&probe, "Side", "alClient");
    EXPECT_EQ(probe.Side, alClient);
    SetPropValueEx(&probe, "Count", "12");
    EXPECT_EQ(probe.Count, 12);
    SetPropValueEx(&probe, "Missing", 1);  // ignored

    IPtr<IUnknown> form = make_intf<TfxForm, IUnknown>();
    SetPropValueEx(&probe, "Link", form);
    EXPECT_EQ(probe.Link, dynamic_cast<QObject*>(form.get()));
    SetPropValueEx(&probe, "Link", 0);
    EXPECT_EQ(probe.Link, nullptr);
    EXPECT_THROW(SetPropValueEx(&probe, "Link", 0x1234), EPropertyError) << "a number is not an object";
    EXPECT_EQ(probe.Link, nullptr);

    TPropProbe other;
    SetPropValueEx(QList<QObject*>{&probe, &other, nullptr}, "Text", "both");
    EXPECT_EQ(probe.Text, "both");
    EXPECT_EQ(other.Text, "both");
}

TEST(AppServProps, SetCompsPropValueByClassAndTagMask)
{
    TfxForm form;
    auto* panel = new TPanel(&form);
    TButton* one = button(&form, "btnOne", "", 1);
    TButton* two = button(&form, "btnTwo", "", 2);
    TButton* three = button(&form, "btnThree", "", 3);
    one->setParent(panel);
    auto* loose = new TButton(nullptr);  // placed on the panel, owned by no one
    loose->setParent(panel);
    SetPropValue(loose, "Tag", 2);
    auto* label = new TLabel(&form);
    SetPropValue(label, "Tag", 2);

    SetCompsPropValue(&form, &TButton::staticMetaObject, 2, "Caption", "x");
    EXPECT_EQ(one->text(), "");
    EXPECT_EQ(two->text(), "x");
    EXPECT_EQ(three->text(), "x");
    EXPECT_EQ(loose->text(), "x") << "child controls below the root";
    EXPECT_EQ(label->text(), "") << "other classes";

    SetCompsPropValue(&form, &TButton::staticMetaObject, "Caption", "all");
    for (TButton* b : {one, two, three, loose})
        EXPECT_EQ(b->text(), "all");
}

TEST(AppServDraw, ImageAndTextInTheRectangle)
{
    TCustomImageList images;
    images.SetWidth(8);
    images.SetHeight(8);
    QImage red(8, 8, QImage::Format_ARGB32);
    red.fill(Qt::red);
    images.Add(red);

    QImage target(40, 20, QImage::Format_ARGB32);
    target.fill(Qt::black);
    {
        TCanvas canvas(&target);
        canvas.Brush.Color = clWhite;
        DrawImage(&canvas, TRect(0, 0, 20, 20), &images, true, 0);
        DrawImage(&canvas, TRect(20, 0, 40, 20), &images, false, 0);
    }
    EXPECT_EQ(target.pixelColor(5, 5), QColor(Qt::white)) << "the brush fills the rectangle";
    EXPECT_EQ(target.pixelColor(6, 6), QColor(Qt::red)) << "centred";
    EXPECT_EQ(target.pixelColor(13, 13), QColor(Qt::red));
    EXPECT_EQ(target.pixelColor(14, 14), QColor(Qt::white));
    EXPECT_EQ(target.pixelColor(20, 0), QColor(Qt::red)) << "top left";
    EXPECT_EQ(target.pixelColor(28, 8), QColor(Qt::white));

    QImage row(200, 20, QImage::Format_ARGB32);
    row.fill(Qt::black);
    {
        TCanvas canvas(&row);
        canvas.Brush.Color = clWhite;
        canvas.FontColor = clBlack;
        DrawImageText(&canvas, TRect(0, 0, 100, 20), &images, 0, QString(60, u'W'));
    }
    EXPECT_EQ(row.pixelColor(2, 6), QColor(Qt::red)) << "2 pixels from the left, vertically centred";
    EXPECT_EQ(row.pixelColor(1, 6), QColor(Qt::white));
    EXPECT_EQ(row.pixelColor(2, 5), QColor(Qt::white));
    EXPECT_EQ(row.pixelColor(100, 10), QColor(Qt::black)) << "nothing outside the rectangle";
    const auto inkIn = [&](int from, int to) {
        for (int x = from; x < to; ++x)
            for (int y = 0; y < 20; ++y)
                if (row.pixelColor(x, y) != QColor(Qt::white) && row.pixelColor(x, y) != QColor(Qt::red))
                    return true;
        return false;
    };
    EXPECT_FALSE(inkIn(10, 14)) << "the text starts 4 pixels after the picture";
    EXPECT_TRUE(inkIn(14, 100));
}

TEST(AppServPictures, PicturesBelongToTheirModule)
{
    int otherModuleMark = 0;
    HMODULE other = &otherModuleMark;
    QImage blue(4, 4, QImage::Format_ARGB32);
    blue.fill(Qt::blue);
    RegisterBitmapResource(other, "B16OnlyThere", blue);
    EXPECT_EQ(LoadBitmapResource("b16onlythere", other), blue) << "names ignore case";
    EXPECT_TRUE(LoadBitmapResource("B16OnlyThere").isNull()) << "the picture module does not have it";

    // Glyphs come from the picture module unless another module is named.
    TfxForm form;
    auto* probe = new TPropProbe(&form);
    SetComponentName(probe, "btnOnlyThere_1");
    Form_LoadGlyphs(&form);
    EXPECT_TRUE(probe->Glyph.isNull());
    Form_LoadGlyphs(&form, other);
    EXPECT_EQ(probe->Glyph, blue);

    QImage green(4, 4, QImage::Format_ARGB32);
    green.fill(Qt::green);
    RegisterBitmapResource(HResInstance, "B16Shared", green);
    EXPECT_EQ(LoadBitmapResource("B16SHARED"), green);
    EXPECT_TRUE(LoadBitmapResource("B16Shared", other).isNull());
}

// A painted picture is made on its first request only, once, and an image registered later under the name replaces it.
TEST(AppServPictures, PaintedPicturesArePaintedOnFirstRequest)
{
    int moduleMark = 0;
    HMODULE module = &moduleMark;
    int paints = 0;
    QImage red(4, 4, QImage::Format_ARGB32);
    red.fill(Qt::red);
    RegisterBitmapResource(module, "Painted", std::function<QImage()>([&] {
                               ++paints;
                               return red;
                           }));
    EXPECT_EQ(paints, 0);
    EXPECT_EQ(LoadBitmapResource("PAINTED", module), red);
    EXPECT_EQ(LoadBitmapResource("Painted", module), red);
    EXPECT_EQ(paints, 1);

    RegisterBitmapResource(module, "Later", std::function<QImage()>([&] {
                               ++paints;
                               return red;
                           }));
    QImage blue(4, 4, QImage::Format_ARGB32);
    blue.fill(Qt::blue);
    RegisterBitmapResource(module, "Later", blue);
    EXPECT_EQ(LoadBitmapResource("Later", module), blue);
    EXPECT_EQ(paints, 1);
}

TEST(FxFormsServices, ErrorLinkFocusesTheControl)
{
    TfxForm form;
    auto* first = new TEdit(&form);
    auto* second = new TEdit(&form);
    second->move(0, 40);
    form.show();
    QApplication::setActiveWindow(&form);
    first->setFocus();
    IPtr<IfxErrLink> link = ELCtrl(second);
    EXPECT_TRUE(link->Click());
    EXPECT_TRUE(second->hasFocus());

    TAction action(&form);
    SetComponentName(&action, "actSave");
    const QString text = exceptionText([&] { ELCtrl(&action)->Click(); });
    EXPECT_TRUE(text.startsWith("actSave is not TWinControl")) << text.toStdString();
    EXPECT_TRUE(text.endsWith(SBugSentence));

    auto* gone = new TEdit(&form);
    IPtr<IfxErrLink> stale = ELCtrl(gone);
    delete gone;
    EXPECT_FALSE(stale->Click()) << "a message that outlives its control shows nothing";
}

namespace {
class RecordingTranslator : public TfxLcStub {
public:
    QList<QPair<QObject*, QString>> Calls;
    void TranslateComponent(QObject* component, const QString& domain) override
    {
        Calls << qMakePair(component, domain);
    }
};
}  // namespace

TEST(FxFormsServices, FormsAreTranslatedByTheRegisteredTranslator)
{
    auto* translator = new RecordingTranslator;
    IPtr<IfxLcLib> keep(translator);
    RegisterLcLib(translator);
    {
        TfxForm form;
        form.InitForm(fxDefaultFormOptions, false);
        EXPECT_TRUE(translator->Calls.isEmpty());
        form.InitForm(fxDefaultFormOptions, true);
        ASSERT_EQ(translator->Calls.size(), 1);
        EXPECT_EQ(translator->Calls[0].first, &form);
        EXPECT_TRUE(translator->Calls[0].second.isEmpty()) << "the default domain";
    }
    RegisterLcLib(nullptr);
}

TEST(FxFormsServices, FormsMessageGoesToTheActiveFormFirst)
{
    class TRecordingForm : public TfxForm {
    public:
        using TfxForm::TfxForm;
        QStringList* Log = nullptr;

    protected:
        bool event(QEvent* e) override
        {
            if (e->type() == QEvent::Type(CM_BARCODESCANNED) && Log)
                *Log << objectName();
            return TfxForm::event(e);
        }
    };
    QStringList log;
    TRecordingForm a, b;
    a.setObjectName("a");
    b.setObjectName("b");
    a.Log = b.Log = &log;

    QApplication::setActiveWindow(nullptr);
    SendFormsMessage(CM_BARCODESCANNED, 0, 0, false);
    EXPECT_TRUE(log.isEmpty()) << "nothing without an active form";

    a.show();
    b.show();
    QApplication::setActiveWindow(&b);
    ASSERT_EQ(QApplication::activeWindow(), &b);
    SendFormsMessage(CM_BARCODESCANNED, 0, 0, false);
    EXPECT_EQ(log, QStringList({"b", "a"}));
    log.clear();
    SendFormsMessage(CM_BARCODESCANNED, 0, 0, true);
    EXPECT_TRUE(log.isEmpty()) << "posted, not sent";
    QCoreApplication::processEvents();
    EXPECT_EQ(log, QStringList({"b", "a"}));
}

#include "AppServUiTest.moc"
