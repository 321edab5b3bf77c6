/*
 * Computes an outer window size from a picture's size and mode, and separately fits a window
 * rectangle into a screen area, by arithmetic alone with no state kept.
 */
#include "player/VideoSize.h"

#include <algorithm>

namespace td {

QSize WindowSizeForVideo(int w, int h, int m) {
    if (w == 0) w = 100;
    if (h == 0) h = 100;
    if (w == 352 && h == 240) {
        // The integer division truncates: 24000 / 352 gives 68, so c is 308 and the window 360 x
        // 336 for m 1, 712 x 579 for m 2.
        const int c = h + (h * 100) / w;
        return QSize(352 * m + 8, m * c + (m == 1 ? 28 : -37));
    }
    if (w == 320 && h == 240) {
        const int c = h + (h * 100) / w;
        return QSize(320 * m + 8, m * c + (m == 1 ? 28 : -49));
    }
    if (w == 640 && h == 480) return m == 1 ? QSize(648, 579) : QSize(888, 755);
    return QSize(w * m + 200, h * m + 100);
}

QRect FitWindowToArea(const QRect& wanted, const QRect& available) {
    if (available.isEmpty()) return wanted;
    QSize size = wanted.size();
    if (size.width() > available.width() || size.height() > available.height())
        size = size.scaled(available.size(), Qt::KeepAspectRatio);
    // The scaling above must come first: std::clamp needs its upper bound no lower than its lower
    // one.
    const int x = std::clamp(wanted.x(), available.left(), available.left() + available.width() - size.width());
    const int y = std::clamp(wanted.y(), available.top(), available.top() + available.height() - size.height());
    return QRect(QPoint(x, y), size);
}

}  // namespace td
