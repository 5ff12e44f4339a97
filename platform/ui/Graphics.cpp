#include "Graphics.h"

#include <QFontMetrics>

TTextMetric GetTextMetrics(const QFont& font)
{
    const QFontMetrics fm(font);
    TTextMetric tm;
    tm.tmHeight = fm.height();
    tm.tmAscent = fm.ascent();
    tm.tmDescent = fm.descent();
    tm.tmAveCharWidth = fm.averageCharWidth();
    tm.tmMaxCharWidth = fm.maxWidth();
    return tm;
}

TCanvas::TCanvas(QPainter* painter) : painter_(painter)
{
    if (painter_)
        Font = painter_->font();
}

TCanvas::TCanvas(QPaintDevice* device) : painter_(new QPainter(device)), ownsPainter_(true)
{
    Font = painter_->font();
}

TCanvas::~TCanvas()
{
    if (ownsPainter_)
        delete painter_;
}

void TCanvas::applyPen()
{
    if (Pen.Style == psClear) {
        painter_->setPen(Qt::NoPen);
        return;
    }
    QPen pen(ToQColor(Pen.Color));
    pen.setWidth(Pen.Width <= 1 ? 0 : Pen.Width);
    static const Qt::PenStyle styles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                          Qt::DashDotDotLine, Qt::NoPen, Qt::SolidLine};
    pen.setStyle(styles[Pen.Style]);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    painter_->setPen(pen);
    painter_->setRenderHint(QPainter::Antialiasing, false);
}

void TCanvas::applyBrush()
{
    if (Brush.Style == bsClear)
        painter_->setBrush(Qt::NoBrush);
    else
        painter_->setBrush(ToQColor(Brush.Color));
}

void TCanvas::MoveTo(int x, int y)
{
    PenPos = QPoint(x, y);
}

void TCanvas::LineTo(int x, int y)
{
    const QPoint from = PenPos;
    PenPos = QPoint(x, y);
    const int dx = x - from.x(), dy = y - from.y();
    if ((dx == 0 && dy == 0) || Pen.Style == psClear)
        return;
    applyPen();
    painter_->drawLine(from, PenPos);  // a flat cap leaves the end point out
}

void TCanvas::Polyline(const QList<QPoint>& points)
{
    if (points.isEmpty())
        return;
    MoveTo(points[0].x(), points[0].y());
    for (qsizetype i = 1; i < points.size(); ++i)
        LineTo(points[i].x(), points[i].y());
}

void TCanvas::Polygon(const QList<QPoint>& points)
{
    applyPen();
    applyBrush();
    painter_->drawPolygon(QPolygon(points));
}

void TCanvas::Rectangle(const TRect& r)
{
    if (r.IsEmpty())
        return;
    if (Brush.Style != bsClear)
        painter_->fillRect(r.ToQRect(), ToQColor(Brush.Color));
    if (Pen.Style != psClear) {
        applyPen();
        painter_->setBrush(Qt::NoBrush);
        painter_->drawRect(QRect(r.Left, r.Top, r.Width() - 1, r.Height() - 1));
    }
}

void TCanvas::FillRect(const TRect& r)
{
    if (!r.IsEmpty() && Brush.Style != bsClear)
        painter_->fillRect(r.ToQRect(), ToQColor(Brush.Color));
}

void TCanvas::FrameRect(const TRect& r)
{
    if (r.IsEmpty())
        return;
    const QColor c = ToQColor(Brush.Color);
    painter_->fillRect(QRect(r.Left, r.Top, r.Width(), 1), c);
    painter_->fillRect(QRect(r.Left, r.Bottom - 1, r.Width(), 1), c);
    painter_->fillRect(QRect(r.Left, r.Top, 1, r.Height()), c);
    painter_->fillRect(QRect(r.Right - 1, r.Top, 1, r.Height()), c);
}

void TCanvas::Ellipse(const TRect& r)
{
    applyPen();
    applyBrush();
    painter_->drawEllipse(QRect(r.Left, r.Top, r.Width() - 1, r.Height() - 1));
}

void TCanvas::TextOut(int x, int y, const QString& text)
{
    painter_->setFont(Font);
    const QFontMetrics fm(Font);
    if (Brush.Style != bsClear)
        painter_->fillRect(QRect(x, y, fm.horizontalAdvance(text), fm.height()), ToQColor(Brush.Color));
    painter_->setPen(ToQColor(FontColor));
    painter_->drawText(x, y + fm.ascent(), text);
    PenPos = QPoint(x + fm.horizontalAdvance(text), y);
}

void TCanvas::TextRect(const TRect& r, int x, int y, const QString& text)
{
    painter_->save();
    painter_->setClipRect(r.ToQRect());
    if (Brush.Style != bsClear)
        painter_->fillRect(r.ToQRect(), ToQColor(Brush.Color));
    painter_->setFont(Font);
    painter_->setPen(ToQColor(FontColor));
    painter_->drawText(x, y + QFontMetrics(Font).ascent(), text);
    painter_->restore();
}

void TCanvas::DrawText(const TRect& r, const QString& text, int flags, bool endEllipsis)
{
    painter_->setFont(Font);
    painter_->setPen(ToQColor(FontColor));
    QString t = text;
    if (endEllipsis)
        t = QFontMetrics(Font).elidedText(text, Qt::ElideRight, r.Width());
    painter_->drawText(r.ToQRect(), flags, t);
}

int TCanvas::TextWidth(const QString& text) const
{
    return QFontMetrics(Font).horizontalAdvance(text);
}

int TCanvas::TextHeight(const QString&) const
{
    return QFontMetrics(Font).height();
}

QSize TCanvas::TextExtent(const QString& text) const
{
    return QSize(TextWidth(text), TextHeight(text));
}

void TCanvas::Draw(int x, int y, const QPixmap& pixmap)
{
    painter_->drawPixmap(x, y, pixmap);
}

void TCanvas::Draw(int x, int y, const QImage& image)
{
    painter_->drawImage(x, y, image);
}

void TCanvas::StretchDraw(const TRect& r, const QImage& image)
{
    painter_->drawImage(r.ToQRect(), image);
}

TColor TCanvas::Pixel(int x, int y) const
{
    auto* image = dynamic_cast<QImage*>(painter_->device());
    if (!image || !image->valid(x, y))
        return clNone;
    return FromQColor(image->pixelColor(x, y));
}

void TCanvas::SetPixel(int x, int y, TColor color)
{
    painter_->fillRect(QRect(x, y, 1, 1), ToQColor(color));
}

void TCanvas::SetClipRect(const TRect& r)
{
    painter_->setClipRect(r.ToQRect());
}

void TCanvas::ResetClip()
{
    painter_->setClipping(false);
}

// ---------------------------------------------------------------------------------------------------------------------
TCustomImageList::TCustomImageList(QObject* AOwner) : QObject(AOwner)
{
    InitComponent(this, AOwner);
}

TCustomImageList::~TCustomImageList() = default;

void TCustomImageList::SetWidth(int w)
{
    if (w != width_) {
        width_ = w;
        Clear();
    }
}

void TCustomImageList::SetHeight(int h)
{
    if (h != height_) {
        height_ = h;
        Clear();
    }
}

int TCustomImageList::Add(const QImage& image)
{
    const int first = Count();
    const QImage src = image.convertToFormat(QImage::Format_ARGB32);
    const int n = qMax(1, src.width() / qMax(1, width_));
    for (int i = 0; i < n; ++i)
        images_.append(src.copy(i * width_, 0, width_, height_));
    Change();
    return first;
}

int TCustomImageList::AddMasked(const QImage& image, TColor maskColor)
{
    QImage src = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb mask = ToQColor(maskColor).rgb();
    for (int y = 0; y < src.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(src.scanLine(y));
        for (int x = 0; x < src.width(); ++x)
            if ((line[x] | 0xFF000000u) == (mask | 0xFF000000u))
                line[x] = 0;
    }
    return Add(src);
}

void TCustomImageList::Replace(int index, const QImage& image, TColor maskColor)
{
    if (index < 0 || index >= Count())
        ListIndexError(index);
    QImage src = image.convertToFormat(QImage::Format_ARGB32).copy(0, 0, width_, height_);
    if (maskColor != clNone) {
        const QRgb mask = ToQColor(maskColor).rgb();
        for (int y = 0; y < src.height(); ++y)
            for (int x = 0; x < src.width(); ++x)
                if ((src.pixel(x, y) | 0xFF000000u) == (mask | 0xFF000000u))
                    src.setPixel(x, y, 0);
    }
    images_[index] = src;
    Change();
}

void TCustomImageList::Delete(int index)
{
    if (index < 0 || index >= Count())
        ListIndexError(index);
    images_.removeAt(index);
    Change();
}

void TCustomImageList::Clear()
{
    if (images_.isEmpty())
        return;
    images_.clear();
    Change();
}

QImage TCustomImageList::GetImage(int index) const
{
    return index >= 0 && index < Count() ? images_[index] : QImage();
}

void TCustomImageList::Draw(QPainter* painter, int x, int y, int index, bool enabled) const
{
    if (index < 0 || index >= Count())
        return;
    if (enabled) {
        painter->drawImage(x, y, images_[index]);
        return;
    }
    QImage grey = images_[index];
    for (int yy = 0; yy < grey.height(); ++yy)
        for (int xx = 0; xx < grey.width(); ++xx) {
            const QRgb p = grey.pixel(xx, yy);
            const int g = (qRed(p) + qGreen(p) + qBlue(p)) / 3;
            grey.setPixel(xx, yy, qRgba(g, g, g, qAlpha(p) / 2));
        }
    painter->drawImage(x, y, grey);
}

void TCustomImageList::Draw(TCanvas* canvas, int x, int y, int index, bool enabled) const
{
    Draw(canvas->Painter(), x, y, index, enabled);
}

void TCustomImageList::Change()
{
    OnChange(this);
    Q_EMIT Changed();
}

TImageList::TImageList(QObject* AOwner) : TCustomImageList(AOwner) {}
