/*
 * Judges a file by its name alone, without touching the file, and builds a film's information line
 * from values the caller supplies; no state is kept.
 */
#include "player/OpenRules.h"

namespace td {

namespace {
// Found anywhere in the last four characters.
const char* const kTailExtensions[] = {"m1v", "dat", "mpg", "avi"};
// Found as the name's ending, after a dot.
const char* const kOtherExtensions[] = {"mpeg", "mpe", "m2v", "vob", "mp2", "vdr", "divx", "avf"};
}  // namespace

bool HasPlayableExtension(const QString& fileName) {
    if (fileName.size() < 4) return false;
    const QString tail = fileName.right(4);
    // No dot is needed here: "xavi" passes, while "a.mpeg" leaves the tail "mpeg", which holds
    // none of these, and falls to the second loop.
    for (const char* extension : kTailExtensions)
        if (tail.contains(QLatin1String(extension), Qt::CaseInsensitive)) return true;
    for (const char* extension : kOtherExtensions)
        if (fileName.endsWith(QLatin1Char('.') + QLatin1String(extension), Qt::CaseInsensitive)) return true;
    return false;
}

QStringList PlayableExtensions() {
    QStringList all;
    // Separate from the two tables above, so an extension added there must be added here too.
    for (const char* extension : {"mpg", "mpeg", "mpe", "m1v", "m2v", "vob", "dat", "avi", "mp2", "vdr", "divx", "avf"})
        all << QLatin1String(extension);
    return all;
}

QString BuildInfoLine(const QString& name, int width, int height, int64_t length, const QString& path) {
    // Plain joining keeps a percent sign in the name or path as it is.
    return name + QStringLiteral(" /") + QString::number(width) + QStringLiteral(" X ") + QString::number(height)
           + QStringLiteral("/ ") + QString::number(length) + QStringLiteral("byte / ") + path
           + QStringLiteral("***");
}

}  // namespace td
