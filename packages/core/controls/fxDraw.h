#pragma once
// Draw themes and painting helpers: the border style that the whole application follows, the theme classes with
// their colours and border painters, the shared image lists, and stateless drawing routines.
#include "Graphics.h"
#include "pkg_core_global.h"

#include <QComboBox>

FX_ENUM(TfxBorderStyle, xbsDefault, xbsNone, xbsSingle, xbsThick, xbsFlat, xbs3D)
FX_ENUM(TfxBorderEdge, xbeLeft, xbeTop, xbeRight, xbeBottom)
FX_SET(TfxBorderEdges, TfxBorderEdge)
FX_ENUM(TfxDirection, xdUp, xdDown, xdLeft, xdRight)
FX_ENUM(TfxCorner, xcoTopLeft, xcoTopRight, xcoBottomLeft, xcoBottomRight)
FX_ENUM(TVerticalAlignment, vaTop, vaCenter, vaBottom)
FX_ENUM(TfxEditButtonKind, xbkNone, xbkList, xbkEllipsis, xbkDelete, xbkPlay, xbkMagnifier, xbkNext, xbkGoto, xbkPrev2)

inline const TfxBorderEdges xbeAll = {xbeLeft, xbeTop, xbeRight, xbeBottom};

// Edge kinds and sides of the edge painter.
enum : int {
    BDR_RAISEDOUTER = 1, BDR_SUNKENOUTER = 2, BDR_RAISEDINNER = 4, BDR_SUNKENINNER = 8,
    EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER, EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER,
    BF_LEFT = 1, BF_TOP = 2, BF_RIGHT = 4, BF_BOTTOM = 8, BF_RECT = 15, BF_ADJUST = 0x2000, BF_FLAT = 0x4000,
};
// Draws a 3-D edge; with BF_ADJUST the rectangle shrinks by what was drawn.
PKG_CORE_EXPORT void DrawEdge(TCanvas* canvas, TRect& r, int edge, int flags);

PKG_CORE_EXPORT extern TfxBorderStyle DefaultBorderStyle;
PKG_CORE_EXPORT extern QImage* DrawBitmap;
PKG_CORE_EXPORT extern TCustomImageList* fxCheckImages;
PKG_CORE_EXPORT extern TCustomImageList* fxEditButtons;


// Colour utilities on the 0..240 hue/lightness/saturation scale.
PKG_CORE_EXPORT void ColorRGBToHLS(TColor color, int& hue, int& luminance, int& saturation);
PKG_CORE_EXPORT TColor ColorHLSToRGB(int hue, int luminance, int saturation);
PKG_CORE_EXPORT TColor ColorAdjustLuma(TColor color, int n, bool scale);
PKG_CORE_EXPORT TColor GetShadowColor(TColor color, int luminance = -50);
PKG_CORE_EXPORT TColor GetHighLightColor(TColor color, int luminance = 19);
// The shade rule of the themes: strong darkening of a saturated colour keeps its hue.
PKG_CORE_EXPORT TColor ShadeColor(TColor color, int amount);

class PKG_CORE_EXPORT TfxCustomDrawTheme {
public:
    virtual ~TfxCustomDrawTheme();
    virtual QString ClassName() const { return QStringLiteral("TfxCustomDrawTheme"); }
    virtual void Init() const {}
    virtual TColor FaceColor() const;
    virtual TColor FaceDkColor() const;
    virtual TColor FixedColor() const;
    virtual TColor BorderHotColor() const { return clHighlight; }
    virtual TColor InfoColor() const { return clInfoBk; }
    virtual TColor EditorColor(bool disabled) const { return disabled ? clBtnFace : clWindow; }
    virtual TColor EditorDisabledTextColor() const { return TColor(0x707070); }
    virtual TColor BtnFaceColor(bool down) const = 0;
    virtual TColor TabBtnFaceColor(bool down) const = 0;
    virtual TColor TabBtnTextColor(bool down) const = 0;
    virtual TColor GridInactiveTextColor() const { return TColor(0x707070); }
    virtual TColor GridRowSelectedColor() const { return TColor(0xFFFF00); }
    virtual TColor GridErrorTextColor() const { return TColor(0x3300CC); }
    virtual TColor TBGradientStartColor() const { return clWindow; }
    virtual TColor TBGradientEndColor() const { return clMenuBar; }
    virtual void NCCalcSize(TRect& r) const {}
    // Paints the control's frame on its whole rectangle.
    virtual void NCPaint(QWidget* control, TCanvas* canvas) const;
    virtual void NCDrawRect(TCanvas* canvas, const TRect& r) const {}
    virtual void DrawButtonBorder(TCanvas* canvas, TRect r, bool down, bool isDefault, bool enabled, bool hot) const = 0;
    virtual void DrawEditorBorder(TCanvas* canvas, TRect& r, bool enabled, bool hot) const = 0;
    virtual void DrawEditorButtonBorder(TCanvas* canvas, TRect r, TColor color, bool down, bool enabled,
                                        bool hot) const = 0;
    virtual void DrawCellBorder(TCanvas* canvas, TRect r, bool down) const = 0;

    void DrawEditorBorderProc(TCanvas* canvas, TRect& r, bool enabled, bool hot) const;
    static void DrawCheckBox(TfxBorderStyle style, TCanvas* canvas, const TRect& r, bool radio, bool checked,
                             bool down, bool enabled, bool hot);
};
using TfxDrawThemeClass = const TfxCustomDrawTheme*;

class PKG_CORE_EXPORT TfxStdDrawTheme : public TfxCustomDrawTheme {
public:
    QString ClassName() const override { return QStringLiteral("TfxStdDrawTheme"); }
    TColor BtnFaceColor(bool down) const override;
    TColor TabBtnFaceColor(bool down) const override { return BtnFaceColor(down); }
    TColor TabBtnTextColor(bool) const override { return clBtnText; }
    void NCCalcSize(TRect& r) const override { r.Inflate(-2, -2); }
    void NCDrawRect(TCanvas* canvas, const TRect& r) const override;
    void DrawButtonBorder(TCanvas* canvas, TRect r, bool down, bool isDefault, bool enabled, bool hot) const override;
    void DrawEditorBorder(TCanvas* canvas, TRect& r, bool enabled, bool hot) const override;
    void DrawEditorButtonBorder(TCanvas* canvas, TRect r, TColor color, bool down, bool enabled,
                                bool hot) const override;
    void DrawCellBorder(TCanvas* canvas, TRect r, bool down) const override;
};

class PKG_CORE_EXPORT TfxFlatDrawTheme : public TfxStdDrawTheme {
public:
    QString ClassName() const override { return QStringLiteral("TfxFlatDrawTheme"); }
    void NCCalcSize(TRect& r) const override;
    void NCDrawRect(TCanvas* canvas, const TRect& r) const override;
    void DrawButtonBorder(TCanvas* canvas, TRect r, bool down, bool isDefault, bool enabled, bool hot) const override;
    void DrawEditorBorder(TCanvas* canvas, TRect& r, bool enabled, bool hot) const override;
    void DrawEditorButtonBorder(TCanvas* canvas, TRect r, TColor color, bool down, bool enabled,
                                bool hot) const override;
    void DrawCellBorder(TCanvas* canvas, TRect r, bool down) const override;
};

class PKG_CORE_EXPORT TfxBorderSingleDrawTheme : public TfxCustomDrawTheme {
public:
    QString ClassName() const override { return QStringLiteral("TfxBorderSingleDrawTheme"); }
    TColor BtnFaceColor(bool down) const override;
    TColor TabBtnFaceColor(bool down) const override;
    TColor TabBtnTextColor(bool down) const override { return down ? clBtnText : clHighlightText; }
    void NCCalcSize(TRect& r) const override { r.Inflate(-1, -1); }
    void NCDrawRect(TCanvas* canvas, const TRect& r) const override;
    void DrawButtonBorder(TCanvas* canvas, TRect r, bool down, bool isDefault, bool enabled, bool hot) const override;
    void DrawEditorBorder(TCanvas* canvas, TRect& r, bool enabled, bool hot) const override;
    void DrawEditorButtonBorder(TCanvas* canvas, TRect r, TColor color, bool down, bool enabled,
                                bool hot) const override;
    void DrawCellBorder(TCanvas* canvas, TRect r, bool down) const override;
};

class PKG_CORE_EXPORT TfxBorderThickDrawTheme : public TfxBorderSingleDrawTheme {
public:
    QString ClassName() const override { return QStringLiteral("TfxBorderThickDrawTheme"); }
    void DrawEditorBorder(TCanvas* canvas, TRect& r, bool enabled, bool hot) const override;
};

class PKG_CORE_EXPORT TfxBorderNoneDrawTheme : public TfxBorderSingleDrawTheme {
public:
    QString ClassName() const override { return QStringLiteral("TfxBorderNoneDrawTheme"); }
    void NCCalcSize(TRect&) const override {}
    void NCPaint(QWidget*, TCanvas*) const override {}
    void DrawEditorBorder(TCanvas* canvas, TRect& r, bool enabled, bool hot) const override;
};

// The theme of the grid components' own look; never chosen by GetDrawTheme.
class PKG_CORE_EXPORT TfxDXDrawTheme : public TfxBorderSingleDrawTheme {
public:
    QString ClassName() const override { return QStringLiteral("TfxDXDrawTheme"); }
    void Init() const override { TfxBorderSingleDrawTheme::Init(); }
    TColor FaceColor() const override;
};

PKG_CORE_EXPORT TfxDrawThemeClass StdDrawTheme();
PKG_CORE_EXPORT TfxDrawThemeClass FlatDrawTheme();
PKG_CORE_EXPORT TfxDrawThemeClass BorderSingleDrawTheme();
PKG_CORE_EXPORT TfxDrawThemeClass BorderThickDrawTheme();
PKG_CORE_EXPORT TfxDrawThemeClass BorderNoneDrawTheme();
PKG_CORE_EXPORT TfxDrawThemeClass DXDrawTheme();

PKG_CORE_EXPORT TfxBorderStyle XBorderStyle(TfxBorderStyle style, bool raise);
PKG_CORE_EXPORT TfxBorderStyle XBorderMode(TfxBorderStyle style);
PKG_CORE_EXPORT TfxDrawThemeClass GetDrawTheme(TfxBorderStyle style);
PKG_CORE_EXPORT TfxDrawThemeClass DrawTheme();

// Geometry and window helpers
PKG_CORE_EXPORT TRect CenterRect(const TRect& r, int w, int h);
PKG_CORE_EXPORT TRect PictureDestRect(const TRect& r, int w, int h, bool shrink, bool center);
PKG_CORE_EXPORT void InflateEdges(TRect& r, int dx, int dy, TfxBorderEdges edges);
PKG_CORE_EXPORT QRect GetScreenWorkArea(const QPoint& point);
enum : int { HTTOPLEFT = 13, HTTOPRIGHT = 14, HTBOTTOMLEFT = 16, HTBOTTOMRIGHT = 17 };
PKG_CORE_EXPORT int GetHitTestByCorner(TfxCorner corner);
PKG_CORE_EXPORT int GetDropDownPanHeight();
PKG_CORE_EXPORT int Font_tmHeight(const QFont& font);
PKG_CORE_EXPORT void LockRedraw(QWidget* handle);
PKG_CORE_EXPORT void UnLockRedraw(QWidget* handle, int flags = 0);
// The picture of that name in the module (its pictures as LoadBitmapResource finds them) cut into images of the width.
PKG_CORE_EXPORT bool LoadImages(TCustomImageList* imageList, HMODULE instance, const QString& resName, int width);

// Drawing routines
PKG_CORE_EXPORT void DrawLine(TCanvas* canvas, QPoint p1, QPoint p2);
PKG_CORE_EXPORT void DrawFrameRect(TCanvas* canvas, TRect r, TColor color, int width);
PKG_CORE_EXPORT void DrawFrameRect(TCanvas* canvas, TRect& r, TColor color, bool adjust);
PKG_CORE_EXPORT void DrawFrame3D(TCanvas* canvas, TRect& r, TColor topColor, TColor bottomColor, int width,
                                 TfxBorderEdges edges, bool adjust);
PKG_CORE_EXPORT void DrawGradient(TCanvas* canvas, const TRect& r, TColor color1, TColor color2, bool horizontal);
PKG_CORE_EXPORT void DrawGradient(TCanvas* canvas, const TRect& r, TColor color, bool horizontal);
PKG_CORE_EXPORT void DrawEditorButton(TfxBorderStyle style, TCanvas* canvas, const TRect& r, TColor color, bool down,
                                      bool enabled, bool hot, TfxEditButtonKind kind);
PKG_CORE_EXPORT void DrawCheckMark(TCanvas* canvas, const TRect& r, TColor color);
PKG_CORE_EXPORT void DrawCheckBox(TCanvas* canvas, const TRect& r, bool checked, TColor frameColor, TColor fillColor,
                                  TColor markColor);
PKG_CORE_EXPORT void DrawCheckBox(TCanvas* canvas, const TRect& r, bool checked, bool greyed, bool marked);
PKG_CORE_EXPORT void DrawCheck(TCanvas* canvas, const TRect& r, bool checked, int size);
PKG_CORE_EXPORT void DrawArrow(TCanvas* canvas, int x, int y, int size, TColor color, TfxDirection direction);
PKG_CORE_EXPORT void DrawMoreIndicator(TCanvas* canvas, int x, int y, TColor color, TfxDirection direction);
PKG_CORE_EXPORT void DrawChevron(TCanvas* canvas, int x, int y, TColor color);
PKG_CORE_EXPORT void DrawCloseButton(TCanvas* canvas, TRect& r, bool hot, bool down, TfxCorner corner);
PKG_CORE_EXPORT void DrawSizeGrip(TCanvas* canvas, TRect& r, TfxCorner corner);
PKG_CORE_EXPORT void ReplaceBltColor(TCanvas* canvas, const TRect& r, TColor oldColor, TColor newColor);
PKG_CORE_EXPORT int fxDrawBoldText(TCanvas* canvas, const QString& text, const TRect& r, bool calcOnly);
// The frame of a combo box: the theme's editor border round it and the list button in its right part, pressed while
// the list is open.
PKG_CORE_EXPORT void ComboPaintProc(TfxBorderStyle style, TCanvas* canvas, QComboBox* combo, TColor color,
                                    bool enabled, bool hot);

// A canvas for measuring text where no window is painted (the screen's metrics).
class PKG_CORE_EXPORT TfxScreenCanvas : public TCanvas {
public:
    TfxScreenCanvas();
    ~TfxScreenCanvas() override;
};
