#include "platform/Prompts.h"

namespace td {

QStringList FilterToNameFilters(const QString& filter) {
    QStringList result;
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString name = parts[i].trimmed();
        const QString patterns = QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')).trimmed();
        if (name.isEmpty() || patterns.isEmpty()) continue;
        // Qt reads the patterns from the parentheses of the name; give it the real ones.
        QString shown = name;
        const int open = shown.indexOf(QLatin1Char('('));
        if (open >= 0) shown = shown.left(open).trimmed();
        result << QStringLiteral("%1 (%2)").arg(shown.isEmpty() ? name : shown, patterns);
    }
    return result;
}

}  // namespace td
