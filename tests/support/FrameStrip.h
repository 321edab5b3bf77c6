#pragma once
// Reads the frame number that scripts/make-test-media stamps on every picture of the test clips.
//
// The stamp is a strip across the top 1/15 of the picture, split into 16 equal cells across the
// full width: cell 0 white and cells 14, 15 black (reference levels), cells 1..12 the frame number's
// 12 bits, most significant first (white = 1), cell 13 white when the number of 1 bits is odd.
//
// Give the rectangle the picture occupies in the image (the whole image by default; with black
// bars around a letterboxed picture, use FitPicture). Header only; needs QtGui.

#include <QImage>
#include <QRect>
#include <QSize>

#include <algorithm>
#include <cmath>

namespace td::test {

// Where a picture of the given size lands in a target when scaled to fit with its aspect kept and
// centred, the way the engine letterboxes it.
inline QRect FitPicture(QSize picture, QSize target)
{
    if (picture.isEmpty() || target.isEmpty())
        return {};
    const QSize fitted = picture.scaled(target, Qt::KeepAspectRatio);
    return QRect(QPoint((target.width() - fitted.width()) / 2,
                        (target.height() - fitted.height()) / 2),
                 fitted);
}

// Mean brightness (0..255) of the middle half of a strip cell.
inline double StripCellLevel(const QImage& image, const QRect& picture, int cell)
{
    const double cellWidth = picture.width() / 16.0;
    const double stripHeight = picture.height() / 15.0;
    const int x0 = picture.x() + static_cast<int>(std::lround((cell + 0.25) * cellWidth));
    const int x1 = picture.x() + static_cast<int>(std::lround((cell + 0.75) * cellWidth));
    const int y0 = picture.y() + static_cast<int>(std::lround(0.25 * stripHeight));
    const int y1 = picture.y() + static_cast<int>(std::lround(0.75 * stripHeight));
    double sum = 0;
    int count = 0;
    for (int y = std::max(y0, 0); y <= std::min(y1, image.height() - 1); ++y)
        for (int x = std::max(x0, 0); x <= std::min(x1, image.width() - 1); ++x) {
            sum += qGray(image.pixel(x, y));
            ++count;
        }
    return count ? sum / count : 0;
}

// The frame number shown, or -1 when the strip cannot be read (no picture, a blend of two
// pictures, a failed parity check).
inline int ReadFrameNumber(const QImage& image, QRect picture = {})
{
    if (picture.isNull())
        picture = image.rect();
    if (image.isNull() || picture.width() < 16 || picture.height() < 15)
        return -1;
    const double white = StripCellLevel(image, picture, 0);
    const double black = std::max(StripCellLevel(image, picture, 14), StripCellLevel(image, picture, 15));
    if (white - black < 100)
        return -1;
    const double threshold = (white + black) / 2;
    const double margin = (white - black) / 4;
    int value = 0;
    int ones = 0;
    for (int cell = 1; cell <= 13; ++cell) {
        const double level = StripCellLevel(image, picture, cell);
        if (std::abs(level - threshold) < margin)
            return -1;  // neither clearly white nor clearly black
        const bool bit = level > threshold;
        if (cell <= 12) {
            value = value * 2 + (bit ? 1 : 0);
            ones += bit ? 1 : 0;
        } else if (bit != (ones % 2 == 1)) {
            return -1;
        }
    }
    return value;
}

}  // namespace td::test
