/*
 * Looks up template controls and converts dialog units to pixels, 4 units across and 8 down to one
 * base unit, with base units stored in the template or measured from its font.
 */
#include "platform/DialogTemplate.h"

#include <QFontMetrics>

#include <cmath>

namespace td {

const ControlTemplate* DialogTemplate::Find(int controlId) const {
    for (const auto& control : controls)
        if (control.id == controlId) return &control;
    return nullptr;
}

DialogBaseUnits DialogBaseUnits::ForFont(const QFont& font) {
    const QFontMetrics metrics(font);
    // There are 52 letters, so dividing by 26 and halving with 1 added rounds the average: 338
    // pixels give 13, then 7.
    static const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // Average letter width, rounded the way dialog units have always been rounded.
    const int average = (metrics.horizontalAdvance(letters) / 26 + 1) / 2;
    return {std::max(1, average), std::max(1, metrics.height())};
}

// Halves round away from zero: 7 units at base 6 and divisor 4 are 10.5, so 11 pixels.
static int Scale(int units, int base, int divisor) {
    return static_cast<int>(std::lround(static_cast<double>(units) * base / divisor));
}

QRect DialogBaseUnits::ToPixels(const QRect& r) const {
    return QRect(Scale(r.x(), x, 4), Scale(r.y(), y, 8), Scale(r.width(), x, 4), Scale(r.height(), y, 8));
}

QSize DialogBaseUnits::ToPixels(const QSize& s) const {
    return QSize(Scale(s.width(), x, 4), Scale(s.height(), y, 8));
}

QFont TemplateFont(const DialogTemplate& dialogTemplate) {
    QFont font(dialogTemplate.fontFamily);
    // Stored units 13 high give an 11 pixel font; the size never drops below 8.
    if (dialogTemplate.baseUnits.isValid()) font.setPixelSize(std::max(8, dialogTemplate.baseUnits.height() - 2));
    else font.setPointSize(dialogTemplate.fontPointSize);
    // Families the system lacks fall back to a plain sans serif of the same size.
    font.setStyleHint(QFont::SansSerif);
    return font;
}

}  // namespace td

namespace td {

DialogBaseUnits BaseUnitsOf(const DialogTemplate& dialogTemplate) {
    // A default QSize is invalid, so a template that leaves baseUnits unset is measured.
    if (dialogTemplate.baseUnits.isValid())
        return {dialogTemplate.baseUnits.width(), dialogTemplate.baseUnits.height()};
    return DialogBaseUnits::ForFont(TemplateFont(dialogTemplate));
}

}  // namespace td
