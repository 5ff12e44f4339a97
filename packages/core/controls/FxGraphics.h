#pragma once
// Picture helpers: the format of picture data by its first bytes, and a loader that fills a picture from a stream.
#include "Graphics.h"
#include "pkg_core_global.h"

#include <QIODevice>

enum : int { pfUnknown = 0, pfBitmap = 1, pfIcon = 2, pfJPEG = 5 };

// 1 bitmap, 2 icon, 5 JPEG, else 0 (or "Неизвестный графический формат" with raiseError).
PKG_CORE_EXPORT int PictureFormat(const char* buffer, int count, bool raiseError);
// The graphic class for the data: "TBitmap", "TIcon", "TJPEGImage"; empty when unknown and not raising.
PKG_CORE_EXPORT QString PictureGraphicClass(const char* buffer, int count, bool raiseError);

class PKG_CORE_EXPORT TfxPictureLoader {
public:
    explicit TfxPictureLoader(TPicture* picture) : picture_(picture) {}
    void LoadFromStream(QIODevice* stream);
    void SaveToStream(QIODevice* stream);

private:
    TPicture* picture_;
};

// Every pixel becomes the grey of the integer mean of its red, green and blue.
PKG_CORE_EXPORT void GrayScale(QImage& bitmap);
