#pragma once
// A dialog template held as data: the window's size and font in dialog units, and its controls
// with their numbers, kinds, captions, rectangles and visibility. Dialog units become pixels with
// base units taken from the template font's metrics, so texts fit their controls.

#include <QFont>
#include <QRect>
#include <QString>

#include <vector>

namespace td {

enum class ControlKind { Button, Trackbar, StaticText, MediaPlayer, Icon };

enum ControlStyle : unsigned {
    StyleVisible = 0x1,
    StyleTabStop = 0x2,
    StyleGroup = 0x4,
    StyleOwnerDraw = 0x8,      // a button whose whole face is drawn from pictures
    StyleDefaultButton = 0x10,
    StyleWordWrap = 0x20,      // a text that wraps words and expands tabs
    StyleNoTicks = 0x40,       // a trackbar without tick marks
};

struct ControlTemplate {
    int id;                 // control number; 0 for an unnumbered control (the notice icon)
    ControlKind kind;
    QString caption;        // the window text
    QRect rect;             // x, y, width, height in dialog units
    unsigned styles;
};

struct DialogTemplate {
    int id;
    QString caption;
    QSize size;             // dialog units
    QString fontFamily;
    int fontPointSize;
    std::vector<ControlTemplate> controls;
    // Pixels per 4 horizontal and per 8 vertical dialog units, as the template font measured where
    // the dialog was drawn. The fonts that stand in for it here are wider, and the window sizes the
    // program computes assume the original units, so they are kept with the template.
    QSize baseUnits;

    const ControlTemplate* Find(int controlId) const;
};

// Base units of a font, in pixels: the average width of the Latin letters and the line height.
struct DialogBaseUnits {
    int x;
    int y;
    static DialogBaseUnits ForFont(const QFont& font);
    QRect ToPixels(const QRect& dialogUnits) const;
    QSize ToPixels(const QSize& dialogUnits) const;
};

// The template font, or the closest family the system has, at a pixel size that fits the base units.
QFont TemplateFont(const DialogTemplate& dialogTemplate);
// The base units of a template: its own when it has them, else measured from its font.
DialogBaseUnits BaseUnitsOf(const DialogTemplate& dialogTemplate);

}  // namespace td
