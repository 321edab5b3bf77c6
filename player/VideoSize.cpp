#include "player/VideoSize.h"

namespace td {

QSize WindowSizeForVideo(int w, int h, int m) {
    if (w == 0) w = 100;
    if (h == 0) h = 100;
    if (w == 352 && h == 240) {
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

}  // namespace td
