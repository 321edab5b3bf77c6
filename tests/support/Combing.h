#pragma once
// How much a picture combs, for the tests of interlaced clips: the difference between neighbouring
// rows, which belong to different fields, against the difference between rows two apart, which
// belong to the same field. About 1 or below for a picture of one moment; well above 1 where two
// moments are woven together and edges move between them. Measured on brightness, below the
// frame-number strip of the test clips (FrameStrip.h), within `picture` (the whole image by
// default). Header only; needs QtGui.

#include <QImage>
#include <QRect>

#include <cstdlib>

namespace td::test {

inline double Combing(const QImage& source, QRect picture = {})
{
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    if (picture.isNull())
        picture = image.rect();
    picture &= image.rect();
    double across = 0;
    double within = 0;
    for (int y = picture.top() + picture.height() / 15 + 2; y + 2 <= picture.bottom(); y += 2) {
        const auto* row0 = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        const auto* row1 = reinterpret_cast<const QRgb*>(image.constScanLine(y + 1));
        const auto* row2 = reinterpret_cast<const QRgb*>(image.constScanLine(y + 2));
        for (int x = picture.left(); x <= picture.right(); ++x) {
            across += std::abs(qGray(row0[x]) - qGray(row1[x]));
            within += std::abs(qGray(row0[x]) - qGray(row2[x]));
        }
    }
    return within > 0 ? across / within : 0;
}

}  // namespace td::test
