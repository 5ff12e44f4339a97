#include "fxDraw.h"

#include "AppServ.h"
#include "SysServ.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHash>
#include <QScreen>
#include <QAbstractItemView>
#include <QStyle>

TfxBorderStyle DefaultBorderStyle = xbsSingle;
QImage* DrawBitmap = nullptr;
TCustomImageList* fxCheckImages = nullptr;
TCustomImageList* fxEditButtons = nullptr;

// ---------------------------------------------------------------------------------------------------------------------
void ColorRGBToHLS(TColor color, int& hue, int& luminance, int& saturation)
{
    const QColor c = ToQColor(color);
    int h = 0, s = 0, l = 0;
    c.getHsl(&h, &s, &l);
    hue = h < 0 ? 0 : h * 240 / 360;
    luminance = (l * 240 + 127) / 255;
    saturation = (s * 240 + 127) / 255;
}

TColor ColorHLSToRGB(int hue, int luminance, int saturation)
{
    const QColor c = QColor::fromHsl(qBound(0, hue, 239) * 360 / 240, qBound(0, saturation, 240) * 255 / 240,
                                     qBound(0, luminance, 240) * 255 / 240);
    return FromQColor(c);
}

TColor ColorAdjustLuma(TColor color, int n, bool scale)
{
    int h = 0, l = 0, s = 0;
    ColorRGBToHLS(ColorToRGB(color), h, l, s);
    l = scale ? l + l * n / 1000 : l + n;
    return ColorHLSToRGB(h, qBound(0, l, 240), s);
}

TColor GetShadowColor(TColor color, int luminance)
{
    return ColorAdjustLuma(color, luminance, false);
}

TColor GetHighLightColor(TColor color, int luminance)
{
    return ColorAdjustLuma(color, luminance, false);
}

TColor ShadeColor(TColor color, int amount)
{
    if (amount >= -50)
        return GetShadowColor(color, amount);
    int h = 0, l = 0, s = 0;
    ColorRGBToHLS(ColorToRGB(color), h, l, s);
    if (s >= 160)
        return ColorHLSToRGB(h, -amount, s);
    return ColorAdjustLuma(color, amount, false);
}

// ---------------------------------------------------------------------------------------------------------------------
void DrawEdge(TCanvas* canvas, TRect& r, int edge, int flags)
{
    const bool flat = flags & BF_FLAT;
    TRect rr = r;
    auto pass = [&](TColor tl, TColor br) {
        TfxBorderEdges edges;
        if (flags & BF_LEFT) edges.Include(xbeLeft);
        if (flags & BF_TOP) edges.Include(xbeTop);
        if (flags & BF_RIGHT) edges.Include(xbeRight);
        if (flags & BF_BOTTOM) edges.Include(xbeBottom);
        DrawFrame3D(canvas, rr, tl, br, 1, edges, true);
    };
    if (edge & (BDR_RAISEDOUTER | BDR_SUNKENOUTER)) {
        if (flat)
            pass(clBtnShadow, clBtnShadow);
        else if (edge & BDR_RAISEDOUTER)
            pass(cl3DLight, cl3DDkShadow);
        else
            pass(clBtnShadow, clBtnHighlight);
    }
    if (edge & (BDR_RAISEDINNER | BDR_SUNKENINNER)) {
        if (flat)
            pass(clBtnFace, clBtnFace);
        else if (edge & BDR_RAISEDINNER)
            pass(clBtnHighlight, clBtnShadow);
        else
            pass(cl3DDkShadow, cl3DLight);
    }
    if (flags & BF_ADJUST)
        r = rr;
}

// ---------------------------------------------------------------------------------------------------------------------
TfxCustomDrawTheme::~TfxCustomDrawTheme() = default;

TColor TfxCustomDrawTheme::FaceColor() const
{
    return TColor(0xF0E8D9);
}

TColor TfxCustomDrawTheme::FaceDkColor() const
{
    return ShadeColor(FaceColor(), -80);
}

TColor TfxCustomDrawTheme::FixedColor() const
{
    return ShadeColor(FaceColor(), -15);
}

void TfxCustomDrawTheme::NCPaint(QWidget* control, TCanvas* canvas) const
{
    NCDrawRect(canvas, TRect(QRect(QPoint(0, 0), control->size())));
}

void TfxCustomDrawTheme::DrawEditorBorderProc(TCanvas* canvas, TRect& r, bool enabled, bool hot) const
{
    r.Offset(-r.Left, -r.Top);
    DrawEditorBorder(canvas, r, enabled, hot);
}

void TfxCustomDrawTheme::DrawCheckBox(TfxBorderStyle style, TCanvas* canvas, const TRect& r, bool radio, bool checked,
                                      bool down, bool enabled, bool hot)
{
    const int s = XBorderStyle(style, hot);
    const TRect ir = CenterRect(r, fxCheckImages->Width(), fxCheckImages->Height());
    const int base = radio ? 16 : 4;
    fxCheckImages->Draw(canvas, ir.Left, ir.Top, 2 * s + base + ((down || !enabled) ? 1 : 0));
    if (checked)
        fxCheckImages->Draw(canvas, ir.Left, ir.Top, base + (enabled ? 0 : 1));
}

// Std
TColor TfxStdDrawTheme::BtnFaceColor(bool down) const
{
    return down ? GetHighLightColor(clBtnFace, 7) : clBtnFace;
}

void TfxStdDrawTheme::NCDrawRect(TCanvas* canvas, const TRect& r) const
{
    TRect rr = r;
    DrawEdge(canvas, rr, EDGE_SUNKEN, BF_RECT);
}

void TfxStdDrawTheme::DrawButtonBorder(TCanvas* canvas, TRect r, bool down, bool isDefault, bool, bool) const
{
    if (isDefault || down)
        DrawFrame3D(canvas, r, clBlack, clBlack, 1, xbeAll, true);
    if (!down) {
        DrawFrame3D(canvas, r, clBtnHighlight, cl3DDkShadow, 1, xbeAll, true);
        DrawFrame3D(canvas, r, cl3DLight, clBtnShadow, 1, xbeAll, true);
    } else {
        DrawFrame3D(canvas, r, clBtnShadow, clBtnShadow, 1, xbeAll, true);
    }
}

void TfxStdDrawTheme::DrawEditorBorder(TCanvas* canvas, TRect& r, bool, bool) const
{
    DrawEdge(canvas, r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
}

void TfxStdDrawTheme::DrawEditorButtonBorder(TCanvas* canvas, TRect r, TColor, bool down, bool, bool) const
{
    DrawEdge(canvas, r, EDGE_RAISED, BF_RECT | (down ? BF_FLAT : 0));
}

void TfxStdDrawTheme::DrawCellBorder(TCanvas* canvas, TRect r, bool down) const
{
    if (down) {
        DrawEdge(canvas, r, EDGE_SUNKEN, BF_RECT);
    } else {
        DrawEdge(canvas, r, BDR_RAISEDINNER, BF_LEFT | BF_TOP);
        DrawEdge(canvas, r, EDGE_RAISED, BF_RIGHT | BF_BOTTOM);
    }
}

// Flat
void TfxFlatDrawTheme::NCCalcSize(TRect& r) const
{
    r.Inflate(-1, -1);
    r.Right -= 1;
    r.Bottom -= 1;
}

void TfxFlatDrawTheme::NCDrawRect(TCanvas* canvas, const TRect& r) const
{
    TRect a = r, b = r;
    DrawEdge(canvas, a, BDR_SUNKENOUTER, BF_LEFT | BF_TOP);
    DrawEdge(canvas, b, EDGE_SUNKEN, BF_RIGHT | BF_BOTTOM);
}

void TfxFlatDrawTheme::DrawButtonBorder(TCanvas* canvas, TRect r, bool down, bool isDefault, bool, bool) const
{
    if (isDefault && !down)
        DrawFrame3D(canvas, r, clBlack, clBlack, 1, xbeAll, true);
    DrawEdge(canvas, r, down ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
}

void TfxFlatDrawTheme::DrawEditorBorder(TCanvas* canvas, TRect& r, bool, bool) const
{
    DrawEdge(canvas, r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    DrawEdge(canvas, r, BDR_RAISEDINNER, BF_RECT | BF_FLAT | BF_ADJUST);
}

void TfxFlatDrawTheme::DrawEditorButtonBorder(TCanvas* canvas, TRect r, TColor, bool down, bool, bool) const
{
    canvas->Brush.Color = clBtnFace;
    canvas->FillRect(TRect(r.Left, r.Top, r.Left + 1, r.Bottom));
    r.Left += 1;
    DrawEdge(canvas, r, down ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
}

void TfxFlatDrawTheme::DrawCellBorder(TCanvas* canvas, TRect r, bool down) const
{
    if (down) {
        DrawEdge(canvas, r, BDR_SUNKENINNER, BF_LEFT | BF_TOP);
        DrawEdge(canvas, r, BDR_RAISEDINNER, BF_RIGHT | BF_BOTTOM | BF_ADJUST);
        DrawEdge(canvas, r, BDR_RAISEDOUTER, BF_RIGHT | BF_BOTTOM);
    } else {
        DrawEdge(canvas, r, BDR_RAISEDINNER, BF_RECT);
    }
}

// Single
TColor TfxBorderSingleDrawTheme::BtnFaceColor(bool down) const
{
    return down ? TColor(0xF5F5F5) : TColor(0xE5D7BD);
}

TColor TfxBorderSingleDrawTheme::TabBtnFaceColor(bool down) const
{
    return down ? TColor(0xF5F5F5) : ShadeColor(FaceColor(), -60);
}

void TfxBorderSingleDrawTheme::NCDrawRect(TCanvas* canvas, const TRect& r) const
{
    TRect rr = r;
    DrawEdge(canvas, rr, BDR_RAISEDOUTER, BF_RECT | BF_FLAT);
}

void TfxBorderSingleDrawTheme::DrawButtonBorder(TCanvas* canvas, TRect r, bool, bool isDefault, bool enabled,
                                                bool hot) const
{
    const TColor c = enabled && hot ? DrawTheme()->BorderHotColor() : enabled && isDefault ? clBlack : clBtnShadow;
    DrawFrameRect(canvas, r, c, false);
}

void TfxBorderSingleDrawTheme::DrawEditorBorder(TCanvas* canvas, TRect& r, bool, bool hot) const
{
    DrawFrameRect(canvas, r, FaceColor(), true);
    DrawFrameRect(canvas, r, hot ? BorderHotColor() : clBtnShadow, true);
}

void TfxBorderSingleDrawTheme::DrawEditorButtonBorder(TCanvas* canvas, TRect r, TColor color, bool, bool, bool) const
{
    DrawFrameRect(canvas, r, color, false);
}

void TfxBorderSingleDrawTheme::DrawCellBorder(TCanvas* canvas, TRect r, bool) const
{
    DrawEdge(canvas, r, BDR_RAISEDOUTER, BF_RIGHT | BF_BOTTOM | BF_FLAT);
}

void TfxBorderThickDrawTheme::DrawEditorBorder(TCanvas* canvas, TRect& r, bool, bool) const
{
    DrawFrameRect(canvas, r, clBtnShadow, true);
    DrawFrameRect(canvas, r, clBtnShadow, true);
}

void TfxBorderNoneDrawTheme::DrawEditorBorder(TCanvas* canvas, TRect& r, bool enabled, bool hot) const
{
    DrawFrameRect(canvas, r, FaceColor(), true);
    DrawFrameRect(canvas, r, enabled ? (hot ? BorderHotColor() : FaceColor()) : EditorColor(false), true);
}

// The grid components here have no look of their own: their face is the framework's.
TColor TfxDXDrawTheme::FaceColor() const
{
    return TfxBorderSingleDrawTheme::FaceColor();
}

TfxDrawThemeClass StdDrawTheme() { static const TfxStdDrawTheme t; return &t; }
TfxDrawThemeClass FlatDrawTheme() { static const TfxFlatDrawTheme t; return &t; }
TfxDrawThemeClass BorderSingleDrawTheme() { static const TfxBorderSingleDrawTheme t; return &t; }
TfxDrawThemeClass BorderThickDrawTheme() { static const TfxBorderThickDrawTheme t; return &t; }
TfxDrawThemeClass BorderNoneDrawTheme() { static const TfxBorderNoneDrawTheme t; return &t; }
TfxDrawThemeClass DXDrawTheme() { static const TfxDXDrawTheme t; return &t; }

TfxBorderStyle XBorderStyle(TfxBorderStyle style, bool raise)
{
    if (style == xbsDefault)
        style = DefaultBorderStyle == xbsDefault ? xbsSingle : DefaultBorderStyle;
    if (!raise)
        return style;
    switch (style) {
    case xbsNone:
        return DefaultBorderStyle == xbsFlat || DefaultBorderStyle == xbs3D ? DefaultBorderStyle : xbsSingle;
    case xbsSingle:
    case xbsThick:
        return xbsThick;
    case xbsFlat:
    case xbs3D:
        return xbs3D;
    default:
        return style;
    }
}

TfxBorderStyle XBorderMode(TfxBorderStyle style)
{
    const TfxBorderStyle s = XBorderStyle(style, false);
    return s == xbsNone || s == xbsThick ? xbsSingle : s;
}

TfxDrawThemeClass GetDrawTheme(TfxBorderStyle style)
{
    switch (XBorderStyle(style, false)) {
    case xbsNone: return BorderNoneDrawTheme();
    case xbsThick: return BorderThickDrawTheme();
    case xbsFlat: return FlatDrawTheme();
    case xbs3D: return StdDrawTheme();
    default: return BorderSingleDrawTheme();
    }
}

TfxDrawThemeClass DrawTheme()
{
    return GetDrawTheme(xbsDefault);
}

// ---------------------------------------------------------------------------------------------------------------------
TRect CenterRect(const TRect& r, int w, int h)
{
    TRect result = r;
    if (w < r.Width()) {
        result.Left = r.Left + (r.Width() - w + 1) / 2;
        result.Right = result.Left + w;
    }
    if (h < r.Height()) {
        result.Top = r.Top + (r.Height() - h + 1) / 2;
        result.Bottom = result.Top + h;
    }
    return result;
}

TRect PictureDestRect(const TRect& r, int w, int h, bool shrink, bool center)
{
    int dw = w, dh = h;
    if (shrink && (w > r.Width() || h > r.Height() || w <= 0 || h <= 0)) {
        if (w <= 0 || h <= 0) {
            dw = r.Width();
            dh = r.Height();
        } else {
            const double x = double(w) / h;
            if (h < w) {
                dw = r.Width();
                dh = int(r.Width() / x);
                if (dh > r.Height()) {
                    dh = r.Height();
                    dw = int(x * r.Height());
                }
            } else {
                dh = r.Height();
                dw = int(x * r.Height());
                if (dw > r.Width()) {
                    dw = r.Width();
                    dh = int(r.Width() / x);
                }
            }
        }
    }
    if (center)
        return CenterRect(r, dw, dh);
    return TRect(r.Left, r.Top, r.Left + dw, r.Top + dh);
}

void InflateEdges(TRect& r, int dx, int dy, TfxBorderEdges edges)
{
    if (edges.Contains(xbeLeft)) r.Left -= dx;
    if (edges.Contains(xbeRight)) r.Right += dx;
    if (edges.Contains(xbeTop)) r.Top -= dy;
    if (edges.Contains(xbeBottom)) r.Bottom += dy;
}

QRect GetScreenWorkArea(const QPoint& point)
{
    QScreen* s = QGuiApplication::screenAt(point);
    if (!s)
        s = QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect();
}

int GetHitTestByCorner(TfxCorner corner)
{
    static const int codes[] = {HTTOPLEFT, HTTOPRIGHT, HTBOTTOMLEFT, HTBOTTOMRIGHT};
    return codes[corner];
}

int GetDropDownPanHeight()
{
    QStyle* style = QApplication::style();
    const int scroll = style ? style->pixelMetric(QStyle::PM_ScrollBarExtent) : 16;
    const int caption = style ? style->pixelMetric(QStyle::PM_TitleBarButtonSize) : 18;
    return qMax(scroll + 2, caption);
}

int Font_tmHeight(const QFont& font)
{
    return GetTextMetrics(font).tmHeight;
}

void LockRedraw(QWidget* handle)
{
    if (handle)
        handle->setUpdatesEnabled(false);
}

void UnLockRedraw(QWidget* handle, int)
{
    if (handle) {
        handle->setUpdatesEnabled(true);
        handle->update();
    }
}

bool LoadImages(TCustomImageList* imageList, HMODULE instance, const QString& resName, int width)
{
    const QImage image = LoadBitmapResource(resName, instance);
    if (image.isNull())
        return false;
    imageList->SetWidth(width);
    imageList->SetHeight(image.height());
    // A strip with its own transparency is taken as it is; an opaque one is masked by its bottom-left colour.
    if (image.hasAlphaChannel())
        imageList->Add(image);
    else
        imageList->AddMasked(image, FromQColor(image.pixelColor(0, image.height() - 1)));
    return true;
}

// ---------------------------------------------------------------------------------------------------------------------
void DrawLine(TCanvas* canvas, QPoint p1, QPoint p2)
{
    canvas->MoveTo(p1.x(), p1.y());
    canvas->LineTo(p2.x(), p2.y());
}

void DrawFrameRect(TCanvas* canvas, TRect r, TColor color, int width)
{
    for (int i = 0; i < width; ++i) {
        DrawFrameRect(canvas, r, color, true);
    }
}

void DrawFrameRect(TCanvas* canvas, TRect& r, TColor color, bool adjust)
{
    const TBrush saved = canvas->Brush;
    canvas->Brush.Color = color;
    canvas->Brush.Style = bsSolid;
    canvas->FrameRect(r);
    canvas->Brush = saved;
    if (adjust)
        r.Inflate(-1, -1);
}

void DrawFrame3D(TCanvas* canvas, TRect& r, TColor topColor, TColor bottomColor, int width, TfxBorderEdges edges,
                 bool adjust)
{
    const TRect saved = r;
    canvas->Pen.Width = 1;
    canvas->Pen.Style = psSolid;
    for (int i = 0; i < width; ++i) {
        canvas->Pen.Color = topColor;
        if (edges.Contains(xbeLeft)) {
            canvas->MoveTo(r.Left, r.Bottom - 1);
            canvas->LineTo(r.Left, r.Top - 1);
        }
        if (edges.Contains(xbeTop)) {
            canvas->MoveTo(r.Left, r.Top);
            canvas->LineTo(r.Right, r.Top);
        }
        canvas->Pen.Color = bottomColor;
        if (edges.Contains(xbeRight)) {
            canvas->MoveTo(r.Right - 1, r.Top);
            canvas->LineTo(r.Right - 1, r.Bottom);
        }
        if (edges.Contains(xbeBottom)) {
            canvas->MoveTo(r.Left, r.Bottom - 1);
            canvas->LineTo(r.Right, r.Bottom - 1);
        }
        InflateEdges(r, -1, -1, edges);
    }
    if (!adjust)
        r = saved;
}

void DrawGradient(TCanvas* canvas, const TRect& r, TColor color1, TColor color2, bool horizontal)
{
    const TColor c1 = ColorToRGB(color1), c2 = ColorToRGB(color2);
    const TBrush saved = canvas->Brush;
    canvas->Brush.Style = bsSolid;
    if (c1 == c2) {
        canvas->Brush.Color = c1;
        canvas->FillRect(r);
        canvas->Brush = saved;
        return;
    }
    const int extent = horizontal ? r.Width() : r.Height();
    if (extent <= 0) {
        canvas->Brush = saved;
        return;
    }
    const int steps = qMin(extent, 256);
    const int start = horizontal ? r.Left : r.Top;
    const int far = horizontal ? r.Right : r.Bottom;
    int from = start;
    auto mulDiv = [](int a, int b, int c) { return c == 0 ? 0 : int(qRound64(double(a) * b / c)); };
    for (int i = 0; i < steps; ++i) {
        const int to = start + mulDiv(i + 1, extent, steps);
        if (to > from) {
            const int d = qMax(1, steps - 1);
            canvas->Brush.Color = RGB(GetRValue(c1) + mulDiv(i, GetRValue(c2) - GetRValue(c1), d),
                                      GetGValue(c1) + mulDiv(i, GetGValue(c2) - GetGValue(c1), d),
                                      GetBValue(c1) + mulDiv(i, GetBValue(c2) - GetBValue(c1), d));
            canvas->FillRect(horizontal ? TRect(from, r.Top, to, r.Bottom) : TRect(r.Left, from, r.Right, to));
            from = to;
        }
        if (to >= far)
            break;
    }
    canvas->Brush = saved;
}

void DrawGradient(TCanvas* canvas, const TRect& r, TColor color, bool horizontal)
{
    DrawGradient(canvas, r, GetHighLightColor(color, 19), GetShadowColor(color, -50), horizontal);
}

void DrawEditorButton(TfxBorderStyle style, TCanvas* canvas, const TRect& r, TColor color, bool down, bool enabled,
                      bool hot, TfxEditButtonKind kind)
{
    if (kind == xbkNone)
        return;
    TfxDrawThemeClass theme = GetDrawTheme(style);
    canvas->Brush.Color = clBtnFace;
    canvas->Brush.Style = bsSolid;
    canvas->FillRect(r);
    if (kind == xbkList) {
        const int size = qMax(2, qMin(r.Width(), r.Height()) / 4);
        const TfxBorderStyle resolved = XBorderStyle(style, false);
        const bool inactive = !enabled && (resolved == xbsFlat || resolved == xbs3D);
        DrawArrow(canvas, r.Left + (r.Width() - 2 * size) / 2 + (down ? 1 : 0),
                  r.Top + (r.Height() - size) / 2 + (down ? 1 : 0), size, inactive ? clGrayText : clBtnText, xdDown);
    } else if (fxEditButtons) {
        const int index = 2 * (kind - 2) + (enabled ? 0 : 1);
        TRect ir = CenterRect(r, fxEditButtons->Width(), fxEditButtons->Height());
        if (down)
            ir.Offset(1, 1);
        fxEditButtons->Draw(canvas, ir.Left, ir.Top, index);
    }
    theme->DrawEditorButtonBorder(canvas, r, color, down, enabled, hot);
}

void DrawCheckMark(TCanvas* canvas, const TRect& r, TColor color)
{
    canvas->Pen.Width = 1;
    canvas->Pen.Style = psSolid;
    canvas->Pen.Color = color;
    const int w = r.Width() - 1;
    int c = w * 25 / 100;
    if (c < 1)
        c = 1;
    const int top = r.Top + (r.Height() - c) / 2;
    const int left = r.Left + (w - 3 * c) / 2;
    for (int k = 0; k <= c; ++k)
        canvas->Polyline({QPoint(left, top + k), QPoint(left + c, top + c + k),
                          QPoint(left + 3 * c + 1, top + k - c - 1)});
}

void DrawCheckBox(TCanvas* canvas, const TRect& r, bool checked, TColor frameColor, TColor fillColor, TColor markColor)
{
    const TPen pen = canvas->Pen;
    const TBrush brush = canvas->Brush;
    const TRect box = CenterRect(r, 13, 13);
    canvas->Pen.Color = frameColor;
    canvas->Pen.Style = psSolid;
    canvas->Brush.Color = fillColor;
    canvas->Brush.Style = bsSolid;
    canvas->Rectangle(box);
    if (checked) {
        TRect m = box;
        m.Inflate(-2, -2);
        DrawCheckMark(canvas, m, markColor);
    }
    canvas->Pen = pen;
    canvas->Brush = brush;
}

void DrawCheckBox(TCanvas* canvas, const TRect& r, bool checked, bool greyed, bool marked)
{
    DrawCheckBox(canvas, r, checked, clBtnShadow, checked && greyed ? clBtnFace : clWindow,
                 marked ? clRed : (checked && greyed ? clBtnShadow : clBlack));
}

void DrawCheck(TCanvas* canvas, const TRect& r, bool checked, int size)
{
    canvas->FillRect(r);
    if (checked)
        DrawCheckMark(canvas, CenterRect(r, size, size), canvas->FontColor);
}

void DrawArrow(TCanvas* canvas, int x, int y, int size, TColor color, TfxDirection direction)
{
    canvas->Pen.Color = color;
    canvas->Pen.Style = psSolid;
    canvas->Brush.Color = color;
    canvas->Brush.Style = bsSolid;
    const int s = size;
    QList<QPoint> p;
    switch (direction) {
    case xdUp: p = {{x, y + s}, {x + 2 * s, y + s}, {x + s, y}}; break;
    case xdDown: p = {{x, y}, {x + 2 * s, y}, {x + s, y + s}}; break;
    case xdLeft: p = {{x + s, y}, {x + s, y + 2 * s}, {x, y + s}}; break;
    case xdRight: p = {{x, y}, {x, y + 2 * s}, {x + s, y + s}}; break;
    }
    canvas->Polygon(p);
}

void DrawMoreIndicator(TCanvas* canvas, int x, int y, TColor color, TfxDirection direction)
{
    const TRect r(x, y, x + 23, y + 8);
    canvas->Brush.Color = color;
    canvas->Brush.Style = bsSolid;
    canvas->FillRect(r);
    DrawArrow(canvas, r.Left + 2, r.Top + 2, 3, clBlack, direction);
    const int dotY = direction == xdUp ? r.Bottom - 4 : r.Top + 2;
    canvas->Brush.Color = clBlack;
    for (int dx : {12, 15, 18})
        canvas->FillRect(TRect(x + dx, dotY, x + dx + 2, dotY + 2));
}

void DrawChevron(TCanvas* canvas, int x, int y, TColor color)
{
    canvas->Pen.Color = color;
    canvas->Pen.Width = 1;
    canvas->Pen.Style = psSolid;
    for (int yy : {y, y + 1, y + 4, y + 5})
        canvas->Polyline({QPoint(x, yy), QPoint(x + 2, yy + 2), QPoint(x + 5, yy - 1)});
}

void DrawCloseButton(TCanvas* canvas, TRect& r, bool hot, bool down, TfxCorner corner)
{
    const int side = GetDropDownPanHeight();
    TRect b;
    if (corner == xcoTopRight || corner == xcoBottomRight)
        b = TRect(r.Left, 0, r.Left + side, side);
    else
        b = TRect(r.Right - side, 0, r.Right, side);
    b.Top = r.Top + (r.Height() - side) / 2;
    b.Bottom = b.Top + side;
    b.Inflate(-1, -2);
    const TColor face = DrawTheme()->FaceColor();
    TRect inner = b;
    if (hot)
        DrawEdge(canvas, inner, down ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT | BF_ADJUST);
    else
        DrawFrameRect(canvas, inner, face, true);
    DrawFrameRect(canvas, inner, face, true);
    canvas->Brush.Color = face;
    canvas->FillRect(inner);
    // The close glyph: two diagonals.
    canvas->Pen.Color = clBtnText;
    canvas->Pen.Width = 1;
    const int d = qMin(inner.Width(), inner.Height()) / 4;
    const int cx = inner.Left + inner.Width() / 2 + (down ? 1 : 0), cy = inner.Top + inner.Height() / 2 + (down ? 1 : 0);
    canvas->MoveTo(cx - d, cy - d);
    canvas->LineTo(cx + d + 1, cy + d + 1);
    canvas->MoveTo(cx + d, cy - d);
    canvas->LineTo(cx - d - 1, cy + d + 1);
    r = b;
}

void DrawSizeGrip(TCanvas* canvas, TRect& r, TfxCorner corner)
{
    QStyle* style = QApplication::style();
    const int w = (style ? style->pixelMetric(QStyle::PM_ScrollBarExtent) : 16) - 2;
    const int h = w;
    const bool left = corner == xcoTopLeft || corner == xcoBottomLeft;
    const bool top = corner == xcoTopLeft || corner == xcoTopRight;
    const TRect g(left ? r.Left : r.Right - w, top ? r.Top : r.Bottom - h, left ? r.Left + w : r.Right,
                  top ? r.Top + h : r.Bottom);
    canvas->Brush.Color = DrawTheme()->FaceColor();
    canvas->FillRect(g);
    // Three diagonal ridges towards the corner, mirrored for the left and top corners.
    for (int i = 0; i < 3; ++i) {
        const int off = 3 + i * 4;
        for (int k = 0; k < 2; ++k) {
            const TColor c = k == 0 ? clBtnHighlight : clBtnShadow;
            canvas->Pen.Color = c;
            const int o = off + k;
            const QPoint a(left ? g.Left + o : g.Right - 1 - o, top ? g.Top : g.Bottom - 1);
            const QPoint b(left ? g.Left : g.Right - 1, top ? g.Top + o : g.Bottom - 1 - o);
            DrawLine(canvas, a, b);
        }
    }
    r = g;
}

void ReplaceBltColor(TCanvas* canvas, const TRect& r, TColor oldColor, TColor newColor)
{
    auto* image = dynamic_cast<QImage*>(canvas->Painter()->device());
    if (!image)
        return;
    const QRgb from = ToQColor(oldColor).rgb() & 0xFFFFFF, to = ToQColor(newColor).rgb();
    for (int y = qMax(0, r.Top); y < qMin(image->height(), r.Bottom); ++y)
        for (int x = qMax(0, r.Left); x < qMin(image->width(), r.Right); ++x)
            if ((image->pixel(x, y) & 0xFFFFFF) == from)
                image->setPixel(x, y, to);
}

int fxDrawBoldText(TCanvas* canvas, const QString& text, const TRect& r, bool calcOnly)
{
    QFont bold = canvas->Font;
    bold.setBold(true);
    const QFont regular = [&] { QFont f = canvas->Font; f.setBold(false); return f; }();
    const int lineHeight = QFontMetrics(bold).height();
    int x = r.Left, y = r.Top;
    bool isBold = false;
    const QFont savedFont = canvas->Font;
    const TBrushStyle savedBrush = canvas->Brush.Style;
    canvas->Brush.Style = bsClear;
    auto drawPiece = [&](QString piece) -> bool {
        canvas->Font = isBold ? bold : regular;
        int w = canvas->TextWidth(piece);
        if (x > r.Left && x + w > r.Right) {
            x = r.Left;
            y += lineHeight;
            int i = 0;
            while (i < piece.size() && piece[i] == u' ')
                ++i;
            piece = piece.mid(i);
            w = canvas->TextWidth(piece);
        }
        if (!calcOnly) {
            if (y >= r.Bottom)
                return false;
            canvas->TextOut(x, y, piece);
        }
        x += w;
        return true;
    };
    qsizetype i = 0;
    QString piece;
    bool stopped = false;
    auto flush = [&]() {
        if (!piece.isEmpty() && !stopped)
            stopped = !drawPiece(piece);
        piece.clear();
    };
    while (i < text.size() && !stopped) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            flush();
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            ++i;
            x = r.Left;
            y += lineHeight;
            continue;
        }
        if (c == u'<') {
            const qsizetype close = text.indexOf(u'>', i);
            if (close > i) {
                const QString tag = text.mid(i + 1, close - i - 1).toLower();
                if (tag == u"b" || tag == u"/b") {
                    flush();
                    isBold = tag == u"b";
                    i = close + 1;
                    continue;
                }
                flush();
                piece = text.mid(i, close - i + 1);
                flush();
                i = close + 1;
                continue;
            }
        }
        piece += c;
        ++i;
    }
    flush();
    canvas->Font = savedFont;
    canvas->Brush.Style = savedBrush;
    return y + lineHeight - r.Top;
}

void ComboPaintProc(TfxBorderStyle style, TCanvas* canvas, QComboBox* combo, TColor color, bool enabled, bool hot)
{
    TfxDrawThemeClass theme = GetDrawTheme(style);
    TRect r(QRect(QPoint(0, 0), combo->size()));
    theme->DrawEditorBorderProc(canvas, r, enabled, hot);
    QStyle* st = combo->style();
    const int w = st ? st->pixelMetric(QStyle::PM_ScrollBarExtent) : 16;
    const TRect button(r.Right - w, r.Top, r.Right, r.Bottom);
    canvas->SetClipRect(r);
    DrawEditorButton(style, canvas, button, color, combo->view()->isVisible(), enabled, hot, xbkList);
    canvas->ResetClip();
}

TfxScreenCanvas::TfxScreenCanvas() : TCanvas(static_cast<QPainter*>(nullptr))
{
    Font = QApplication::font();
}

TfxScreenCanvas::~TfxScreenCanvas() = default;

// ---------------------------------------------------------------------------------------------------------------------
// The two image strips are drawn here at start-up rather than shipped as files.
namespace {
QImage makeCheckImages()
{
    QImage strip(448, 16, QImage::Format_ARGB32);
    strip.fill(Qt::transparent);
    QPainter p(&strip);
    TCanvas c(&p);
    auto cell = [](int index) { return TRect(index * 16, 0, index * 16 + 16, 16); };
    // Marks: check 4/5, radio dot 16/17.
    for (int d = 0; d < 2; ++d) {
        TRect m = CenterRect(cell(4 + d), 9, 9);
        DrawCheckMark(&c, m, d ? clGrayText : clWindowText);
        const TRect dot = CenterRect(cell(16 + d), 4, 4);
        c.Pen.Color = c.Brush.Color = d ? clGrayText : clWindowText;
        c.Brush.Style = bsSolid;
        c.Ellipse(dot);
    }
    for (int style = 1; style <= 5; ++style)
        for (int d = 0; d < 2; ++d) {
            const TColor fill = d ? clBtnFace : clWindow;
            const TColor frame = style == xbsThick ? clBtnText : clBtnShadow;
            TRect box = CenterRect(cell(4 + 2 * style + d), 13, 13);
            c.Brush.Color = fill;
            c.FillRect(box);
            if (style == xbs3D || style == xbsFlat)
                DrawEdge(&c, box, style == xbs3D ? EDGE_SUNKEN : BDR_SUNKENOUTER, BF_RECT);
            else if (style != xbsNone)
                DrawFrameRect(&c, box, frame, style == xbsThick ? 2 : 1);
            const TRect round = CenterRect(cell(16 + 2 * style + d), 12, 12);
            c.Brush.Color = fill;
            c.Pen.Color = style == xbsNone ? fill : frame;
            c.Ellipse(round);
        }
    return strip;
}

QImage makeEditButtons()
{
    QImage strip(140, 9, QImage::Format_ARGB32);
    strip.fill(Qt::transparent);
    QPainter p(&strip);
    TCanvas c(&p);
    for (int kind = 0; kind < 7; ++kind)
        for (int d = 0; d < 2; ++d) {
            const int x = (2 * kind + d) * 10;
            const TColor ink = d ? clGrayText : clBtnText;
            c.Pen.Color = ink;
            c.Brush.Color = ink;
            c.Brush.Style = bsSolid;
            switch (kind) {
            case 0:  // ellipsis
                for (int k = 0; k < 3; ++k)
                    c.FillRect(TRect(x + 1 + k * 3, 6, x + 3 + k * 3, 8));
                break;
            case 1:  // delete
                DrawLine(&c, {x + 2, 1}, {x + 9, 8});
                DrawLine(&c, {x + 8, 1}, {x + 1, 8});
                break;
            case 2:  // play
                DrawArrow(&c, x + 3, 0, 4, ink, xdRight);
                break;
            case 3:  // magnifier
                c.Brush.Style = bsClear;
                c.Ellipse(TRect(x + 1, 0, x + 7, 6));
                DrawLine(&c, {x + 6, 5}, {x + 9, 8});
                break;
            case 4:  // next
                DrawArrow(&c, x + 2, 1, 3, ink, xdRight);
                c.FillRect(TRect(x + 6, 1, x + 8, 8));
                break;
            case 5:  // goto
                c.FillRect(TRect(x + 1, 4, x + 5, 5));
                DrawArrow(&c, x + 5, 1, 3, ink, xdRight);
                break;
            case 6:  // previous twice
                DrawArrow(&c, x + 1, 1, 3, ink, xdLeft);
                DrawArrow(&c, x + 5, 1, 3, ink, xdLeft);
                break;
            }
        }
    return strip;
}

void shutdownDrawUnit()
{
    delete fxCheckImages;
    delete fxEditButtons;
    delete DrawBitmap;
    fxCheckImages = fxEditButtons = nullptr;
    DrawBitmap = nullptr;
}

// Runs once the application object exists, since painting the strips needs it.
void startDrawUnit()
{
    DrawBitmap = new QImage(1, 1, QImage::Format_ARGB32);
    // The strips are pictures of this package's own module, whichever picture library the host sets.
    HMODULE self = GetHModule(ModuleFileNameOf(FX_HINSTANCE));
    RegisterBitmapResource(self, QStringLiteral("FX_CHECKIMAGES"), makeCheckImages());
    RegisterBitmapResource(self, QStringLiteral("FX_EDITBUTTONS"), makeEditButtons());
    fxCheckImages = new TCustomImageList(nullptr);
    fxEditButtons = new TCustomImageList(nullptr);
    LoadImages(fxCheckImages, self, QStringLiteral("FX_CHECKIMAGES"), 16);
    LoadImages(fxEditButtons, self, QStringLiteral("FX_EDITBUTTONS"), 10);
    for (TfxDrawThemeClass t : {StdDrawTheme(), FlatDrawTheme(), BorderNoneDrawTheme(), BorderSingleDrawTheme(),
                                BorderThickDrawTheme(), DXDrawTheme()})
        t->Init();
    qAddPostRoutine(shutdownDrawUnit);
}
}  // namespace
Q_COREAPP_STARTUP_FUNCTION(startDrawUnit)
