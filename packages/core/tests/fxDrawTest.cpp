#include "AppServ.h"
#include "FxGraphics.h"
#include "fxDraw.h"

#include <QBuffer>
#include <gtest/gtest.h>

namespace {
// Restores the application's border style after a test changes it.
struct BorderStyleGuard {
    TfxBorderStyle saved = DefaultBorderStyle;
    ~BorderStyleGuard() { DefaultBorderStyle = saved; }
};

QImage blank(int w, int h, TColor color = clWhite)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(ToQColor(color));
    return image;
}

TColor at(const QImage& image, int x, int y)
{
    return FromQColor(image.pixelColor(x, y));
}
}  // namespace

TEST(fxDraw, BorderStyleResolution)
{
    BorderStyleGuard guard;
    struct Case {
        TfxBorderStyle def, style;
        bool raise;
        TfxBorderStyle expected;
    };
    const Case cases[] = {
        {xbsDefault, xbsDefault, false, xbsSingle}, {xbsFlat, xbsDefault, false, xbsFlat},
        {xbsSingle, xbsNone, true, xbsSingle},      {xbsFlat, xbsNone, true, xbsFlat},
        {xbs3D, xbsNone, true, xbs3D},              {xbsSingle, xbsSingle, true, xbsThick},
        {xbsSingle, xbsThick, true, xbsThick},      {xbsSingle, xbsFlat, true, xbs3D},
        {xbsSingle, xbs3D, true, xbs3D},            {xbsThick, xbsDefault, true, xbsThick},
    };
    for (const Case& k : cases) {
        DefaultBorderStyle = k.def;
        EXPECT_EQ(XBorderStyle(k.style, k.raise), k.expected) << k.def << " " << k.style << " " << k.raise;
    }
    DefaultBorderStyle = xbsSingle;
    EXPECT_EQ(XBorderMode(xbsThick), xbsSingle);
    EXPECT_EQ(XBorderMode(xbsNone), xbsSingle);
    EXPECT_EQ(XBorderMode(xbsFlat), xbsFlat);
    EXPECT_EQ(GetDrawTheme(xbsThick), BorderThickDrawTheme());
    EXPECT_EQ(GetDrawTheme(xbsNone), BorderNoneDrawTheme());
    EXPECT_EQ(GetDrawTheme(xbsFlat), FlatDrawTheme());
    EXPECT_EQ(GetDrawTheme(xbs3D), StdDrawTheme());
    EXPECT_EQ(GetDrawTheme(xbsDefault), BorderSingleDrawTheme());
    DefaultBorderStyle = xbsFlat;
    EXPECT_EQ(DrawTheme(), FlatDrawTheme());
}

TEST(fxDraw, ThemeColours)
{
    TfxDrawThemeClass single = BorderSingleDrawTheme(), std = StdDrawTheme();
    EXPECT_EQ(single->FaceColor(), TColor(0xF0E8D9));
    EXPECT_EQ(single->BtnFaceColor(false), TColor(0xE5D7BD));
    EXPECT_EQ(single->BtnFaceColor(true), TColor(0xF5F5F5));
    EXPECT_EQ(single->TabBtnTextColor(false), clHighlightText);
    EXPECT_EQ(std->BtnFaceColor(false), clBtnFace);
    EXPECT_EQ(std->TabBtnTextColor(false), clBtnText);
    EXPECT_EQ(single->GridErrorTextColor(), TColor(0x3300CC));
    EXPECT_EQ(single->GridRowSelectedColor(), TColor(0xFFFF00));
    EXPECT_EQ(single->EditorColor(true), clBtnFace);
    EXPECT_EQ(single->EditorColor(false), clWindow);
    EXPECT_EQ(DXDrawTheme()->FaceColor(), single->FaceColor());
    // A saturated colour darkened strongly keeps its hue and takes lightness -amount.
    int h = 0, l = 0, s = 0;
    ColorRGBToHLS(ShadeColor(RGB(0, 0, 255), -80), h, l, s);
    EXPECT_EQ(l, 80);
    EXPECT_NEAR(h, 160, 1);
    EXPECT_NE(single->FaceDkColor(), single->FaceColor());
}

TEST(fxDraw, RectangleArithmetic)
{
    EXPECT_EQ(CenterRect(TRect(0, 0, 10, 10), 5, 4), TRect(3, 3, 8, 7)) << "the odd pixel goes left and up";
    EXPECT_EQ(CenterRect(TRect(0, 0, 10, 10), 20, 4), TRect(0, 3, 10, 7)) << "a wider picture keeps R's extent";
    EXPECT_EQ(PictureDestRect(TRect(0, 0, 100, 50), 0, 0, true, false), TRect(0, 0, 100, 50));
    EXPECT_EQ(PictureDestRect(TRect(0, 0, 100, 50), 20, 10, true, false), TRect(0, 0, 20, 10)) << "never enlarged";
    EXPECT_EQ(PictureDestRect(TRect(0, 0, 100, 50), 200, 50, true, false), TRect(0, 0, 100, 25));
    EXPECT_EQ(PictureDestRect(TRect(0, 0, 100, 50), 200, 200, true, true), TRect(25, 0, 75, 50));
    TRect r(10, 10, 20, 20);
    InflateEdges(r, 2, 3, {xbeLeft, xbeBottom});
    EXPECT_EQ(r, TRect(8, 10, 20, 23));
    EXPECT_EQ(GetHitTestByCorner(xcoBottomRight), 17);
    EXPECT_EQ(GetHitTestByCorner(xcoTopLeft), 13);
}

TEST(fxDraw, FramesAndGradients)
{
    QImage image = blank(40, 40);
    {
        TCanvas c(&image);
        TRect r(0, 0, 10, 10);
        DrawFrame3D(&c, r, clRed, clBlue, 2, xbeAll, true);
        EXPECT_EQ(r, TRect(2, 2, 8, 8));
        DrawFrameRect(&c, TRect(20, 0, 30, 10), clLime, 2);
        DrawGradient(&c, TRect(0, 20, 40, 21), clBtnFace, TColor(0xF0F0F0), true);
        DrawGradient(&c, TRect(0, 30, 40, 31), clBlack, clWhite, true);
    }
    EXPECT_EQ(at(image, 0, 5), clRed);
    EXPECT_EQ(at(image, 1, 5), clRed);
    EXPECT_EQ(at(image, 9, 5), clBlue);
    EXPECT_EQ(at(image, 5, 9), clBlue);
    EXPECT_EQ(at(image, 2, 5), clWhite);
    EXPECT_EQ(at(image, 21, 5), clLime);
    EXPECT_EQ(at(image, 22, 5), clWhite);
    for (int x = 0; x < 40; ++x)
        ASSERT_EQ(at(image, x, 20), TColor(0xF0F0F0)) << "system and plain colour of one value fill solid";
    EXPECT_EQ(at(image, 0, 30), clBlack);
    EXPECT_EQ(at(image, 39, 30), clWhite);
    EXPECT_LT(GetRValue(at(image, 10, 30)), GetRValue(at(image, 30, 30)));
}

TEST(fxDraw, GradientOfManyPixelsUsesAtMost256Bands)
{
    QImage image = blank(300, 1);
    {
        TCanvas c(&image);
        DrawGradient(&c, TRect(0, 0, 300, 1), clBlack, TColor(0x0000FF), true);
    }
    QSet<int> reds;
    for (int x = 0; x < 300; ++x)
        reds.insert(GetRValue(at(image, x, 0)));
    EXPECT_EQ(reds.size(), 256);
    EXPECT_EQ(at(image, 299, 0), TColor(0x0000FF));
}

TEST(fxDraw, EditorBordersPaintTheThemeFrames)
{
    BorderStyleGuard guard;
    DefaultBorderStyle = xbsSingle;
    QImage image = blank(20, 20);
    TRect r(0, 0, 20, 20);
    {
        TCanvas c(&image);
        BorderSingleDrawTheme()->DrawEditorBorder(&c, r, true, false);
    }
    EXPECT_EQ(r, TRect(2, 2, 18, 18));
    EXPECT_EQ(at(image, 0, 10), TColor(0xF0E8D9)) << "outer frame in the face colour";
    EXPECT_EQ(at(image, 1, 10), ColorToRGB(clBtnShadow));
    EXPECT_EQ(at(image, 2, 10), clWhite);

    image = blank(20, 20);
    r = TRect(0, 0, 20, 20);
    {
        TCanvas c(&image);
        BorderSingleDrawTheme()->DrawEditorBorder(&c, r, true, true);
        BorderSingleDrawTheme()->DrawButtonBorder(&c, TRect(5, 5, 15, 15), false, true, true, false);
    }
    EXPECT_EQ(at(image, 1, 10), ColorToRGB(clHighlight)) << "hot editors show the hot colour";
    EXPECT_EQ(at(image, 5, 10), clBlack) << "the default button's frame is black";
}

TEST(fxDraw, CheckImagesFollowTheIndexLayout)
{
    ASSERT_TRUE(fxCheckImages && fxEditButtons);
    EXPECT_EQ(fxCheckImages->Count(), 28);
    EXPECT_EQ(fxCheckImages->Width(), 16);
    EXPECT_EQ(fxEditButtons->Count(), 14);
    EXPECT_EQ(fxEditButtons->Width(), 10);
    EXPECT_EQ(fxEditButtons->Height(), 9);
    // A checked box of the single style shows the frame image 8 with the mark 4 over it.
    QImage image = blank(16, 16, clFuchsia);
    {
        TCanvas c(&image);
        TfxCustomDrawTheme::DrawCheckBox(xbsSingle, &c, TRect(0, 0, 16, 16), false, true, false, true, false);
    }
    QImage expected = blank(16, 16, clFuchsia);
    {
        QPainter p(&expected);
        fxCheckImages->Draw(&p, 0, 0, 8);
        fxCheckImages->Draw(&p, 0, 0, 4);
    }
    EXPECT_EQ(image, expected);
    EXPECT_FALSE(LoadImages(fxCheckImages, HResInstance, "NO_SUCH_BITMAP", 16));
    EXPECT_EQ(fxCheckImages->Count(), 28);
}

TEST(fxDraw, ArrowsAndCheckMarks)
{
    QImage image = blank(20, 20);
    {
        TCanvas c(&image);
        DrawArrow(&c, 2, 2, 4, clRed, xdDown);
        DrawCheckMark(&c, TRect(0, 10, 13, 20), clBlue);
    }
    EXPECT_EQ(at(image, 6, 3), clRed) << "the middle of a downward triangle";
    EXPECT_EQ(at(image, 2, 7), clWhite);
    int blue = 0;
    for (int y = 10; y < 20; ++y)
        for (int x = 0; x < 13; ++x)
            blue += at(image, x, y) == clBlue;
    EXPECT_GT(blue, 6);
}

TEST(fxDraw, BoldTextMarkup)
{
    QImage image = blank(200, 100);
    TCanvas c(&image);
    QFont f;
    SetFontHeight(f, -12);
    c.Font = f;
    c.FontColor = clBlack;
    const TRect r(0, 0, 200, 100);
    const int calc = fxDrawBoldText(&c, "first <B>bold</B> part\nsecond <i>line</i>", r, true);
    EXPECT_EQ(image, blank(200, 100)) << "measuring draws nothing";
    QFont bold = f;
    bold.setBold(true);
    EXPECT_EQ(calc, 2 * QFontMetrics(bold).height());
    EXPECT_EQ(fxDrawBoldText(&c, "first <B>bold</B> part\nsecond <i>line</i>", r, false), calc);
    // Each text piece wider than the rest of the line moves to the next line, without its leading blanks.
    EXPECT_EQ(fxDrawBoldText(&c, "aaaa <b>bbbb</b> cccc", TRect(0, 0, c.TextWidth("aaaa "), 100), true),
              3 * QFontMetrics(bold).height());
}

TEST(FxGraphics, PictureFormatsBySignature)
{
    struct Case {
        QByteArray data;
        int format;
    };
    const Case cases[] = {
        {QByteArray("BM") + QByteArray(13, '\0'), pfBitmap},
        {QByteArray("BM") + QByteArray(12, '\0'), pfIcon},
        {QByteArray("\0\0\1\0\1\0\0", 7), pfIcon},
        {QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(8, 'x'), pfJPEG},
        {QByteArray("\xFF\xD8\xFF\xE1", 4) + QByteArray(8, 'x'), pfJPEG},
        {QByteArray("\xFF\xD8\xFF\xE2", 4) + QByteArray(8, 'x'), pfUnknown},
        {QByteArray("GIF89a"), pfUnknown},
    };
    for (const Case& k : cases)
        EXPECT_EQ(PictureFormat(k.data.constData(), int(k.data.size()), false), k.format) << k.data.toHex().data();
    const QByteArray gif("GIF89a-----");
    try {
        PictureFormat(gif.constData(), int(gif.size()), true);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Неизвестный графический формат");
    }
    EXPECT_EQ(PictureGraphicClass(cases[3].data.constData(), 12, false), "TJPEGImage");
    EXPECT_EQ(PictureGraphicClass(gif.constData(), int(gif.size()), false), "");
}

TEST(FxGraphics, PictureLoaderReadsSavesAndClears)
{
    QImage source = blank(3, 2, clRed);
    QByteArray bmp;
    {
        QBuffer b(&bmp);
        b.open(QIODevice::WriteOnly);
        source.save(&b, "BMP");
    }
    TPicture picture;
    TfxPictureLoader loader(&picture);
    QBuffer in(&bmp);
    in.open(QIODevice::ReadOnly);
    loader.LoadFromStream(&in);
    ASSERT_TRUE(picture.HasGraphic());
    EXPECT_EQ(picture.Graphic.size(), QSize(3, 2));
    EXPECT_EQ(at(picture.Graphic, 1, 1), clRed);

    QByteArray saved;
    QBuffer out(&saved);
    out.open(QIODevice::WriteOnly);
    loader.SaveToStream(&out);
    EXPECT_TRUE(saved.startsWith("BM"));

    QByteArray junk("not a picture at all");
    QBuffer bad(&junk);
    bad.open(QIODevice::ReadOnly);
    EXPECT_THROW(loader.LoadFromStream(&bad), Exception);
    EXPECT_EQ(bad.pos(), 0) << "the position is restored on error";

    QByteArray none;
    QBuffer empty(&none);
    empty.open(QIODevice::ReadOnly);
    loader.LoadFromStream(&empty);
    EXPECT_FALSE(picture.HasGraphic());
}

TEST(FxGraphics, GrayScaleTakesTheMeanOfTheChannels)
{
    QImage image = blank(1, 1, RGB(10, 20, 40));
    GrayScale(image);
    EXPECT_EQ(at(image, 0, 0), RGB(23, 23, 23));
}

TEST(fxDraw, ComboFrameAndScreenCanvas)
{
    BorderStyleGuard guard;
    DefaultBorderStyle = xbsSingle;
    QComboBox combo;
    combo.resize(120, 22);
    combo.addItem("one");
    QImage image = blank(120, 22);
    {
        TCanvas c(&image);
        ComboPaintProc(xbsDefault, &c, &combo, clWindow, true, false);
    }
    EXPECT_EQ(at(image, 0, 10), TColor(0xF0E8D9));
    EXPECT_EQ(at(image, 1, 10), ColorToRGB(clBtnShadow));
    EXPECT_EQ(at(image, 60, 10), clWhite) << "the editor part stays as it was";
    bool arrow = false;
    for (int x = 100; x < 118; ++x)
        arrow = arrow || at(image, x, 10) == ColorToRGB(clBtnText);
    EXPECT_TRUE(arrow) << "the list button shows its arrow";

    TfxScreenCanvas screen;
    EXPECT_GT(screen.TextWidth("Wg"), 0);
    EXPECT_EQ(screen.TextHeight("Wg"), QFontMetrics(screen.Font).height());
}
