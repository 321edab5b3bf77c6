#include "player/OpenRules.h"

namespace td {

bool HasPlayableExtension(const QString& fileName) {
    if (fileName.size() < 4) return false;
    const QString tail = fileName.right(4);
    for (const char* extension : {"m1v", "dat", "mpg", "avi"})
        if (tail.contains(QLatin1String(extension), Qt::CaseInsensitive)) return true;
    return false;
}

QString BuildInfoLine(const QString& name, int width, int height, int64_t length, const QString& path) {
    return name + QStringLiteral(" /") + QString::number(width) + QStringLiteral(" X ") + QString::number(height)
           + QStringLiteral("/ ") + QString::number(length) + QStringLiteral("byte / ") + path
           + QStringLiteral("***");
}

}  // namespace td
