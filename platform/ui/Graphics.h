#pragma once
// The canvas over QPainter with the framework's pixel rules (rectangles exclude their right and bottom edges, a line
// excludes its end point), its text metrics, image lists and pictures.
#include "Components.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPixmap>

FX_ENUM(TPenStyle, psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame)
FX_ENUM(TBrushStyle, bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross)

struct TPen {
    TColor Color = clBlack;
    int Width = 1;
    TPenStyle Style = psSolid;
};
struct TBrush {
    TColor Color = clWhite;
    TBrushStyle Style = bsSolid;
};

// Text metrics as the layout code uses them.
struct TTextMetric {
    int tmHeight = 0;
    int tmAscent = 0;
    int tmDescent = 0;
    int tmAveCharWidth = 0;
    int tmMaxCharWidth = 0;
};
UI_EXPORT TTextMetric GetTextMetrics(const QFont& font);

class UI_EXPORT TCanvas {
public:
    // Draws through the painter (not owned).
    explicit TCanvas(QPainter* painter);
    // Paints on the device with a painter of its own (ended with the canvas).
    explicit TCanvas(QPaintDevice* device);
    virtual ~TCanvas();

    QPainter* Painter() const { return painter_; }
    QFont Font;
    TColor FontColor = clWindowText;
    TPen Pen;
    TBrush Brush;
    QPoint PenPos;

    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    void Polyline(const QList<QPoint>& points);
    void Polygon(const QList<QPoint>& points);
    void Rectangle(const TRect& r);
    void FillRect(const TRect& r);
    void FrameRect(const TRect& r);
    void Ellipse(const TRect& r);
    void TextOut(int x, int y, const QString& text);
    void TextRect(const TRect& r, int x, int y, const QString& text);
    // Draws within the rectangle with Qt alignment flags; Qt::TextSingleLine plus elide when asked.
    void DrawText(const TRect& r, const QString& text, int flags, bool endEllipsis = false);
    int TextWidth(const QString& text) const;
    int TextHeight(const QString& text) const;
    QSize TextExtent(const QString& text) const;
    void Draw(int x, int y, const QPixmap& pixmap);
    void Draw(int x, int y, const QImage& image);
    void StretchDraw(const TRect& r, const QImage& image);
    // The pixel at the point; only when painting on an image.
    TColor Pixel(int x, int y) const;
    void SetPixel(int x, int y, TColor color);
    void SetClipRect(const TRect& r);
    void ResetClip();

private:
    void applyPen();
    void applyBrush();
    QPainter* painter_;
    bool ownsPainter_ = false;
    QImage* image_ = nullptr;
};

// A list of images of one size, drawn by index.
class UI_EXPORT TCustomImageList : public QObject {
    Q_OBJECT
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
    Q_PROPERTY(int Height READ Height WRITE SetHeight)
    Q_PROPERTY(TNotifyEvent OnChange MEMBER OnChange)
public:
    explicit TCustomImageList(QObject* AOwner = nullptr);
    ~TCustomImageList() override;

    int Width() const { return width_; }
    void SetWidth(int w);
    int Height() const { return height_; }
    void SetHeight(int h);
    int Count() const { return int(images_.size()); }
    // Appends the image (cut into several when it is wider than Width); returns the index of the first.
    int Add(const QImage& image);
    // The same with the pixels of the mask colour made transparent.
    int AddMasked(const QImage& image, TColor maskColor);
    void Replace(int index, const QImage& image, TColor maskColor = clNone);
    void Delete(int index);
    void Clear();
    QImage GetImage(int index) const;
    // Draws the image; a disabled one is drawn greyed.
    void Draw(TCanvas* canvas, int x, int y, int index, bool enabled = true) const;
    void Draw(QPainter* painter, int x, int y, int index, bool enabled = true) const;

    TNotifyEvent OnChange;

Q_SIGNALS:
    // Every change of the images, for the controls that draw them (OnChange stays the owner's).
    void Changed();

protected:
    // Tells linked controls that the images changed.
    virtual void Change();

private:
    int width_ = 16;
    int height_ = 16;
    QList<QImage> images_;
};

class UI_EXPORT TImageList : public TCustomImageList {
    Q_OBJECT
public:
    explicit TImageList(QObject* AOwner = nullptr);
};

// A picture of any of the formats the system reads (bitmap, icon, JPEG, PNG).
class UI_EXPORT TPicture {
public:
    QImage Graphic;
    QByteArray Format;  // "BMP", "ICO", "JPG"...
    bool HasGraphic() const { return !Graphic.isNull(); }
    void Clear() { Graphic = QImage(); Format.clear(); }
};
