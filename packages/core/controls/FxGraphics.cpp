#include "FxGraphics.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>

namespace {
const char* const SUnknownGraphicFormat = "Неизвестный графический формат";
}

int PictureFormat(const char* buffer, int count, bool raiseError)
{
    const auto* b = reinterpret_cast<const unsigned char*>(buffer);
    if (count > 14 && b[0] == 0x42 && b[1] == 0x4D)
        return pfBitmap;
    if (count > 6 && (b[2] | (b[3] << 8)) <= 1)
        return pfIcon;
    if (count > 11 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF && (b[3] == 0xE0 || b[3] == 0xE1))
        return pfJPEG;
    if (raiseError)
        throw Exception(QString::fromUtf8(SUnknownGraphicFormat));
    return pfUnknown;
}

QString PictureGraphicClass(const char* buffer, int count, bool raiseError)
{
    switch (PictureFormat(buffer, count, raiseError)) {
    case pfBitmap: return QStringLiteral("TBitmap");
    case pfIcon: return QStringLiteral("TIcon");
    case pfJPEG: return QStringLiteral("TJPEGImage");
    default: return {};
    }
}

void TfxPictureLoader::LoadFromStream(QIODevice* stream)
{
    if (stream->size() - stream->pos() <= 0) {
        picture_->Clear();
        return;
    }
    const qint64 start = stream->pos();
    const QByteArray head = stream->peek(1024);
    stream->seek(start);
    const int format = PictureFormat(head.constData(), int(head.size()), true);
    static const QHash<int, QByteArray> formats = {{pfBitmap, "BMP"}, {pfIcon, "ICO"}, {pfJPEG, "JPG"}};
    const QByteArray data = stream->readAll();
    QImage image;
    if (!image.loadFromData(data, formats.value(format).constData())) {
        stream->seek(start);
        throw Exception(QString::fromUtf8(SUnknownGraphicFormat));
    }
    picture_->Graphic = image;
    picture_->Format = formats.value(format);
}

void TfxPictureLoader::SaveToStream(QIODevice* stream)
{
    if (!picture_->HasGraphic())
        return;
    QImageWriter writer(stream, picture_->Format.isEmpty() ? QByteArray("BMP") : picture_->Format);
    writer.write(picture_->Graphic);
}

void GrayScale(QImage& bitmap)
{
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x) {
            const QRgb p = bitmap.pixel(x, y);
            const int g = (qRed(p) + qGreen(p) + qBlue(p)) / 3;
            bitmap.setPixel(x, y, qRgba(g, g, g, qAlpha(p)));
        }
}
