// Draws the player's artwork: the button pictures (a 24-bit BMP at 1x and a PNG at 2x for
// high-density screens) and the program icon in the usual sizes, then writes a Qt resource file
// listing them and a contact sheet for looking at the whole set at once.
//
// Usage: td_artgen <output folder>
// Writes <out>/bitmaps/<n>.bmp, <out>/bitmaps/<n>@2x.png, <out>/icons/td-<size>.png,
// <out>/art.qrc and <out>/contact-sheet.png. Needs only Qt's GUI module; run it with
// QT_QPA_PLATFORM=offscreen where there is no display.
//
// Every picture is a round button on a white ground. Glyphs are drawn in a 20 x 20 design box
// whose straight edges sit on whole pixels, so they stay crisp at 1x; the 2x pictures come from
// the same drawing at twice the scale, not from enlarging the 1x ones.

#include <QColor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QRadialGradient>
#include <QTextStream>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

enum class Glyph {
    Open, Play, Pause, Stop, FastRewind, FastForward, StepBack, StepForward,
    LoopOn, LoopOff, SpeedHalf, Speed1, Speed2, Size1, Size2, Full, VideoCd,
    Minimize, Exit, About, Frames, Seconds, Speaker, Theme,
};

struct Picture {
    int number;
    int size;        // pixels at 1x (square)
    Glyph glyph;
    bool pressed;
    QColor hue;      // theme disks only
};

const QColor kRed(0xE0, 0x22, 0x22), kOrange(0xF2, 0x84, 0x1C), kYellow(0xF2, 0xD0, 0x1A),
    kGreen(0x2E, 0xA8, 0x38), kBlue(0x1E, 0x6C, 0xE8), kIndigo(0x3F, 0x2A, 0xA6),
    kViolet(0x9B, 0x32, 0xD2);

// Every picture the player's buttons load, with what it shows.
std::vector<Picture> AllPictures() {
    std::vector<Picture> list;
    auto pair = [&](int normal, int pressed, Glyph glyph, int size = 20, QColor hue = QColor()) {
        list.push_back({normal, size, glyph, false, hue});
        if (pressed) list.push_back({pressed, size, glyph, true, hue});
    };
    pair(230, 236, Glyph::Open);
    pair(272, 271, Glyph::Play);
    pair(256, 277, Glyph::Stop);
    pair(274, 273, Glyph::StepBack);
    pair(266, 265, Glyph::StepForward);
    pair(260, 259, Glyph::FastForward);
    pair(262, 261, Glyph::FastRewind);
    pair(237, 226, Glyph::Theme, 20, kRed);
    pair(225, 224, Glyph::Theme, 20, kOrange);
    pair(234, 233, Glyph::Theme, 20, kYellow);
    pair(223, 222, Glyph::Theme, 20, kGreen);
    pair(270, 269, Glyph::Pause);
    pair(258, 257, Glyph::Exit);
    pair(291, 290, Glyph::SpeedHalf);
    pair(287, 286, Glyph::Speed1);
    pair(289, 288, Glyph::Speed2);
    pair(281, 280, Glyph::Size1);
    pair(283, 282, Glyph::Size2);
    pair(285, 284, Glyph::Full);
    pair(294, 308, Glyph::VideoCd);
    pair(264, 263, Glyph::Minimize);
    pair(219, 218, Glyph::Theme, 20, kBlue);
    pair(221, 220, Glyph::Theme, 20, kIndigo);
    pair(232, 231, Glyph::Theme, 20, kViolet);
    pair(279, 293, Glyph::Frames, 15);
    pair(276, 275, Glyph::LoopOn);
    pair(295, 296, Glyph::About);
    pair(298, 0, Glyph::Speaker);
    pair(278, 292, Glyph::Seconds, 15);
    pair(299, 307, Glyph::LoopOff);
    return list;
}

// ---- a small stroke font for digits and the few letters the glyphs need ----
// Each character is a set of polylines on a grid 4 units wide and 6 high (y down).

using Stroke = std::vector<QPointF>;

std::vector<Stroke> CharStrokes(char c) {
    switch (c) {
    case '0': return {{{0, 1}, {1, 0}, {3, 0}, {4, 1}, {4, 5}, {3, 6}, {1, 6}, {0, 5}, {0, 1}}};
    case '1': return {{{0.5, 1.5}, {2, 0}, {2, 6}}, {{0, 6}, {4, 6}}};
    case '2': return {{{0, 1.2}, {1, 0}, {3, 0}, {4, 1}, {4, 2.2}, {0, 6}, {4, 6}}};
    case '3': return {{{0, 0}, {4, 0}, {2, 2.6}, {3, 2.6}, {4, 3.6}, {4, 5}, {3, 6}, {1, 6}, {0, 5}}};
    case '4': return {{{3, 6}, {3, 0}, {0, 4}, {4, 4}}};
    case '5': return {{{4, 0}, {0.5, 0}, {0, 2.6}, {3, 2.6}, {4, 3.6}, {4, 5}, {3, 6}, {0, 6}}};
    case '6': return {{{3.5, 0}, {1, 0}, {0, 1.2}, {0, 5}, {1, 6}, {3, 6}, {4, 5}, {4, 3.6}, {3, 2.6}, {0, 2.6}}};
    case '7': return {{{0, 0}, {4, 0}, {1.5, 6}}};
    case '8': return {{{1, 2.8}, {0, 1.8}, {0, 1}, {1, 0}, {3, 0}, {4, 1}, {4, 1.8}, {3, 2.8}, {1, 2.8},
                       {0, 3.8}, {0, 5}, {1, 6}, {3, 6}, {4, 5}, {4, 3.8}, {3, 2.8}}};
    case '9': return {{{4, 3.4}, {1, 3.4}, {0, 2.4}, {0, 1}, {1, 0}, {3, 0}, {4, 1}, {4, 4.8}, {3, 6}, {0.5, 6}}};
    case 'F': return {{{4, 0}, {0, 0}, {0, 6}}, {{0, 3}, {3, 3}}};
    case 'x': return {{{0.5, 2}, {3.5, 6}}, {{3.5, 2}, {0.5, 6}}};
    case '?': return {{{0, 1.3}, {1, 0}, {3, 0}, {4, 1}, {4, 2}, {2, 3.3}, {2, 4.2}}};
    default: return {};
    }
}

// Draws text with the stroke font: top-left at origin, each unit `unit` pixels (design units).
void DrawStrokeText(QPainter& painter, const QPointF& origin, const char* text, qreal unit,
                    qreal penWidth, const QColor& colour, qreal advance = 5.5) {
    QPen pen(colour, penWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    qreal x = origin.x();
    for (const char* p = text; *p; ++p) {
        if (*p == '.') {
            painter.setPen(Qt::NoPen);
            painter.setBrush(colour);
            const qreal d = penWidth * 1.25;
            painter.drawEllipse(QRectF(x + 0.2 * unit, origin.y() + 6 * unit - d / 2, d, d));
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            x += 2.0 * unit;
            continue;
        }
        for (const Stroke& stroke : CharStrokes(*p)) {
            QPainterPath path;
            for (size_t i = 0; i < stroke.size(); ++i) {
                const QPointF point(x + stroke[i].x() * unit, origin.y() + stroke[i].y() * unit);
                if (i == 0) path.moveTo(point); else path.lineTo(point);
            }
            painter.drawPath(path);
        }
        if (*p == '?') {  // the dot of the question mark
            painter.setPen(Qt::NoPen);
            painter.setBrush(colour);
            const qreal d = penWidth * 1.25;
            painter.drawEllipse(QRectF(x + 2 * unit - d / 2, origin.y() + 6 * unit - d / 2, d, d));
            painter.setPen(pen);
        }
        x += advance * unit;
    }
}

qreal StrokeTextWidth(const char* text, qreal unit, qreal advance = 5.5) {
    qreal width = 0;
    for (const char* p = text; *p; ++p) width += (*p == '.') ? 2.0 * unit : advance * unit;
    // the last character has no trailing gap
    if (*text && text[std::strlen(text) - 1] != '.') width -= (advance - 4) * unit;
    return width;
}

// ---- the button body ----

QColor Mix(const QColor& a, const QColor& b, qreal t) {
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t);
}

// Face colours of the ordinary (non-theme) buttons.
const QColor kFaceTop(0x6E, 0x9C, 0xD8), kFaceBottom(0x1F, 0x47, 0x86), kRim(0x16, 0x2E, 0x58);
const QColor kPressedTop(0x12, 0x2A, 0x52), kPressedBottom(0x2E, 0x5C, 0x9E), kPressedRim(0x0C, 0x1E, 0x3E);
const QColor kGlyph(0xFF, 0xFF, 0xFF), kPressedGlyph(0xFF, 0xD4, 0x4A);

void DrawDisk(QPainter& painter, const QRectF& box, const QColor& top, const QColor& bottom,
              const QColor& rim, bool pressed) {
    const QRectF disk = box.adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient fill(disk.topLeft(), disk.bottomLeft());
    fill.setColorAt(0, top);
    fill.setColorAt(1, bottom);
    painter.setPen(QPen(rim, 1.0));
    painter.setBrush(fill);
    painter.drawEllipse(disk);
    if (!pressed) {
        // a soft highlight on the upper half, as light from above on a raised button
        QRectF shine(disk.left() + disk.width() * 0.2, disk.top() + 1.0, disk.width() * 0.6, disk.height() * 0.42);
        QLinearGradient gloss(shine.topLeft(), shine.bottomLeft());
        gloss.setColorAt(0, QColor(255, 255, 255, 120));
        gloss.setColorAt(1, QColor(255, 255, 255, 0));
        painter.setPen(Qt::NoPen);
        painter.setBrush(gloss);
        painter.drawEllipse(shine);
    } else {
        // a shadow inside the upper rim: the face sits lower than its edge
        QRadialGradient shade(disk.center() + QPointF(0, disk.height() * 0.12), disk.width() * 0.5);
        shade.setColorAt(0.75, QColor(0, 0, 0, 0));
        shade.setColorAt(1.0, QColor(0, 0, 0, 110));
        painter.setPen(Qt::NoPen);
        painter.setBrush(shade);
        painter.drawEllipse(disk.adjusted(0.5, 0.5, -0.5, -0.5));
    }
}

// ---- glyphs, in the 20 x 20 design box ----

void Polygon(QPainter& painter, std::initializer_list<QPointF> points, const QColor& colour) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawPolygon(QPolygonF(QList<QPointF>(points)));
}

void Rect(QPainter& painter, const QRectF& rect, const QColor& colour) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawRect(rect);
}

// An arc of radius r around c from angle a0 to a1 (degrees, counter-clockwise, 0 = east),
// with an arrowhead at its end when asked.
void Arc(QPainter& painter, QPointF c, qreal r, qreal a0, qreal a1, qreal width, const QColor& colour,
         bool arrow) {
    painter.setPen(QPen(colour, width, Qt::SolidLine, Qt::FlatCap));
    painter.setBrush(Qt::NoBrush);
    const QRectF box(c.x() - r, c.y() - r, 2 * r, 2 * r);
    QPainterPath path;
    path.arcMoveTo(box, a0);
    path.arcTo(box, a0, a1 - a0);
    painter.drawPath(path);
    if (!arrow) return;
    const qreal rad = a1 * M_PI / 180.0;
    const QPointF end(c.x() + r * std::cos(rad), c.y() - r * std::sin(rad));
    // direction of travel (counter-clockwise tangent in screen coordinates)
    const QPointF dir(-std::sin(rad), -std::cos(rad));
    const QPointF normal(dir.y(), -dir.x());
    const qreal head = 3.2;
    Polygon(painter, {end + dir * head * 0.9, end + normal * head, end - normal * head}, colour);
}

void DrawGlyph(QPainter& painter, Glyph glyph, const QColor& ink, const QColor& face) {
    painter.setRenderHint(QPainter::Antialiasing, true);
    switch (glyph) {
    case Glyph::Play:
        Polygon(painter, {{7.5, 5}, {7.5, 15}, {15, 10}}, ink);
        break;
    case Glyph::Pause:
        Rect(painter, {6, 6, 3, 8}, ink);
        Rect(painter, {11, 6, 3, 8}, ink);
        break;
    case Glyph::Stop:
        Rect(painter, {6, 6, 8, 8}, ink);
        break;
    case Glyph::FastForward:
        Polygon(painter, {{4.5, 6}, {4.5, 14}, {10, 10}}, ink);
        Polygon(painter, {{10, 6}, {10, 14}, {15.5, 10}}, ink);
        break;
    case Glyph::FastRewind:
        Polygon(painter, {{15.5, 6}, {15.5, 14}, {10, 10}}, ink);
        Polygon(painter, {{10, 6}, {10, 14}, {4.5, 10}}, ink);
        break;
    case Glyph::StepForward:
        Polygon(painter, {{6, 6}, {6, 14}, {12, 10}}, ink);
        Rect(painter, {12, 6, 2, 8}, ink);
        break;
    case Glyph::StepBack:
        Rect(painter, {6, 6, 2, 8}, ink);
        Polygon(painter, {{14, 6}, {14, 14}, {8, 10}}, ink);
        break;
    case Glyph::Open: {
        // a folder: tab, back and a front flap opening towards the viewer
        QPainterPath back;
        back.moveTo(4.5, 6);
        back.lineTo(8.5, 6);
        back.lineTo(9.5, 7.5);
        back.lineTo(15.5, 7.5);
        back.lineTo(15.5, 14.5);
        back.lineTo(4.5, 14.5);
        back.closeSubpath();
        painter.setPen(Qt::NoPen);
        painter.setBrush(ink);
        painter.drawPath(back);
        // the front flap, set off from the back by a line of face colour
        painter.setPen(QPen(face, 1.0));
        painter.drawLine(QPointF(4.5, 9.5), QPointF(15.5, 9.5));
        break;
    }
    case Glyph::LoopOn:
        Arc(painter, {10, 10.5}, 4.4, 100, 400, 1.8, ink, true);
        break;
    case Glyph::LoopOff:
        Arc(painter, {10, 10.5}, 4.4, 100, 400, 1.8, ink, true);
        // struck through, with a rim of face colour so the stroke reads as lying over the arrow
        painter.setPen(QPen(face, 3.4, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(5, 15), QPointF(15, 5));
        painter.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(5, 15), QPointF(15, 5));
        break;
    case Glyph::SpeedHalf: {
        const qreal unit = 1.25, width = StrokeTextWidth("0.5", unit, 5.2);
        DrawStrokeText(painter, {10 - width / 2, 6.25}, "0.5", unit, 1.3, ink, 5.2);
        break;
    }
    case Glyph::Speed1: {
        DrawStrokeText(painter, {7.5, 5.5}, "1", 1.5, 1.7, ink);
        break;
    }
    case Glyph::Speed2:
        DrawStrokeText(painter, {7, 5.5}, "2", 1.5, 1.7, ink);
        break;
    case Glyph::Size1:
    case Glyph::Size2: {
        // a screen frame with the size factor in it
        painter.setPen(QPen(ink, 1.0));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(4.5, 4.5, 11, 10));
        // strokes on pixel centres, so the digit stays sharp at 1x
        DrawStrokeText(painter, {7.5, 6.5}, glyph == Glyph::Size1 ? "1" : "2", 1.0, 1.1, ink);
        break;
    }
    case Glyph::Full: {
        // four corners pointing outwards
        QPen pen(ink, 1.6, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        const qreal a = 5.5, b = 14.5, l = 3;
        painter.drawPolyline(QPolygonF({QPointF(a, a + l), QPointF(a, a), QPointF(a + l, a)}));
        painter.drawPolyline(QPolygonF({QPointF(b - l, a), QPointF(b, a), QPointF(b, a + l)}));
        painter.drawPolyline(QPolygonF({QPointF(b, b - l), QPointF(b, b), QPointF(b - l, b)}));
        painter.drawPolyline(QPolygonF({QPointF(a + l, b), QPointF(a, b), QPointF(a, b - l)}));
        break;
    }
    case Glyph::VideoCd: {
        // a disc with its centre hole and a glint
        QPainterPath disc;
        disc.addEllipse(QPointF(10, 10), 5.6, 5.6);
        disc.addEllipse(QPointF(10, 10), 1.6, 1.6);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ink);
        painter.drawPath(disc);
        painter.setPen(QPen(face, 0.9, Qt::SolidLine, Qt::FlatCap));
        painter.setBrush(Qt::NoBrush);
        const QRectF glint(10 - 3.6, 10 - 3.6, 7.2, 7.2);
        painter.drawArc(glint, 100 * 16, 60 * 16);
        painter.drawArc(glint, 280 * 16, 60 * 16);
        break;
    }
    case Glyph::Minimize:
        Rect(painter, {5.5, 12, 9, 2.5}, ink);
        break;
    case Glyph::Exit:
        // the power symbol
        Arc(painter, {10, 10.6}, 4.6, 120, 420, 1.8, ink, false);
        painter.setPen(QPen(ink, 1.8, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(10, 4.6), QPointF(10, 10));
        break;
    case Glyph::About:
        DrawStrokeText(painter, {7, 5}, "?", 1.5, 1.8, ink);
        break;
    case Glyph::Frames: {
        // a piece of film: a dark strip with a row of sprocket holes down each side; designed on
        // the 15-pixel grid of its picture, so each hole is one whole pixel at 1x
        painter.save();
        painter.scale(20.0 / 15.0, 20.0 / 15.0);
        painter.setRenderHint(QPainter::Antialiasing, false);
        Rect(painter, {4, 3, 7, 9}, ink);
        painter.setPen(Qt::NoPen);
        painter.setBrush(face);
        for (int y : {4, 6, 8, 10}) {
            painter.drawRect(QRectF(5, y, 1, 1));
            painter.drawRect(QRectF(9, y, 1, 1));
        }
        painter.restore();
        break;
    }
    case Glyph::Seconds: {
        // a clock face
        painter.setPen(QPen(ink, 1.8));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QPointF(10, 10), 5.6, 5.6);
        painter.setPen(QPen(ink, 1.8, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(10, 10), QPointF(10, 6.2));
        painter.drawLine(QPointF(10, 10), QPointF(13, 11.8));
        break;
    }
    case Glyph::Speaker: {
        Polygon(painter, {{4, 8}, {6.5, 8}, {10, 5}, {10, 15}, {6.5, 12}, {4, 12}}, ink);
        painter.setPen(QPen(ink, 1.2, Qt::SolidLine, Qt::RoundCap));
        painter.setBrush(Qt::NoBrush);
        painter.drawArc(QRectF(8.5 - 3, 10 - 3, 6, 6), -50 * 16, 100 * 16);
        painter.drawArc(QRectF(8.5 - 5.5, 10 - 5.5, 11, 11), -50 * 16, 100 * 16);
        break;
    }
    case Glyph::Theme:
        break;
    }
}

QImage DrawPicture(const Picture& picture, int scale) {
    const int pixels = picture.size * scale;
    QImage image(pixels, pixels, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.scale(scale, scale);
    const QRectF box(0, 0, picture.size, picture.size);
    if (picture.glyph == Glyph::Theme) {
        const QColor hue = picture.pressed ? Mix(picture.hue, Qt::white, 0.55) : picture.hue;
        const QColor top = picture.pressed ? hue.darker(112) : hue.lighter(135);
        const QColor bottom = picture.pressed ? hue.lighter(108) : hue.darker(125);
        const QColor rim = picture.pressed ? hue.darker(150) : hue.darker(190);
        DrawDisk(painter, box, top, bottom, rim, picture.pressed);
    } else {
        if (picture.pressed) DrawDisk(painter, box, kPressedTop, kPressedBottom, kPressedRim, true);
        else DrawDisk(painter, box, kFaceTop, kFaceBottom, kRim, false);
        // glyphs are designed for 20 x 20; smaller pictures shrink the design around its centre
        if (picture.size != 20) painter.scale(picture.size / 20.0, picture.size / 20.0);
        const QColor face = picture.pressed ? Mix(kPressedTop, kPressedBottom, 0.5) : Mix(kFaceTop, kFaceBottom, 0.5);
        DrawGlyph(painter, picture.glyph, picture.pressed ? kPressedGlyph : kGlyph, face);
    }
    painter.end();
    return image;
}

// The program icon: a large button face with the play sign, framed by a film ring.
QImage DrawIcon(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.scale(size / 64.0, size / 64.0);
    const QRectF disk(2, 2, 60, 60);
    QLinearGradient fill(disk.topLeft(), disk.bottomLeft());
    fill.setColorAt(0, kFaceTop);
    fill.setColorAt(1, kFaceBottom);
    painter.setPen(QPen(kRim, 2.0));
    painter.setBrush(fill);
    painter.drawEllipse(disk);
    // sprocket marks around the rim, as on a reel
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 170));
    if (size >= 32) {
        for (int i = 0; i < 12; ++i) {
            const qreal a = i * 30 * M_PI / 180.0;
            painter.drawEllipse(QPointF(32 + 24.5 * std::cos(a), 32 + 24.5 * std::sin(a)), 2.2, 2.2);
        }
    }
    QRectF shine(14, 5, 36, 24);
    QLinearGradient gloss(shine.topLeft(), shine.bottomLeft());
    gloss.setColorAt(0, QColor(255, 255, 255, 110));
    gloss.setColorAt(1, QColor(255, 255, 255, 0));
    painter.setBrush(gloss);
    painter.drawEllipse(shine);
    painter.setBrush(kPressedGlyph);
    painter.setPen(QPen(QColor(0x80, 0x50, 0x00), 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPolygon(QPolygonF({QPointF(24, 17), QPointF(24, 47), QPointF(49, 32)}));
    painter.end();
    return image;
}

// A sheet with every button's pictures: normal and pressed, at 1x enlarged 4 times without
// smoothing and at 2x enlarged twice, then all pictures at their true size, then the icons.
QImage ContactSheet(const std::vector<Picture>& pictures, const std::vector<int>& iconSizes) {
    const int cell = 96, labelHeight = 16, columns = 8;
    const int rows = (int(pictures.size()) + columns - 1) / columns;
    const int width = columns * cell * 2 + 16;
    const int iconRowHeight = 256 + 40;
    const int height = rows * (cell + labelHeight + 8) + 70 + iconRowHeight;
    QImage sheet(width, height, QImage::Format_RGB32);
    sheet.fill(QColor(0xC8, 0xC8, 0xC8));
    QPainter painter(&sheet);
    for (size_t i = 0; i < pictures.size(); ++i) {
        const Picture& picture = pictures[i];
        const int col = int(i) % columns, row = int(i) / columns;
        const int x = 8 + col * cell * 2, y = 8 + row * (cell + labelHeight + 8);
        const QImage one = DrawPicture(picture, 1), two = DrawPicture(picture, 2);
        const int big = picture.size * 4;
        painter.drawImage(QRect(x, y, big, big), one);
        painter.drawImage(QRect(x + cell, y, big, big), two);
        painter.setRenderHint(QPainter::Antialiasing, true);
        DrawStrokeText(painter, QPointF(x, y + cell + 2), QByteArray::number(picture.number).constData(), 2.0, 1.4,
                       Qt::black);
        painter.setRenderHint(QPainter::Antialiasing, false);
    }
    // true size, on white and on a dark ground
    int y = 8 + rows * (cell + labelHeight + 8);
    painter.fillRect(QRect(0, y, width, 30), Qt::white);
    painter.fillRect(QRect(0, y + 30, width, 30), QColor(0x40, 0x40, 0x40));
    int x = 8;
    for (const Picture& picture : pictures) {
        const QImage one = DrawPicture(picture, 1);
        painter.drawImage(QPoint(x, y + 5), one);
        painter.drawImage(QPoint(x, y + 35), one);
        x += 24;
    }
    y += 70;
    x = 8;
    for (int size : iconSizes) {
        painter.drawImage(QPoint(x, y), DrawIcon(size));
        x += size + 16;
    }
    painter.end();
    return sheet;
}

bool SaveOrComplain(const QImage& image, const QString& path, const char* format) {
    if (image.save(path, format)) return true;
    std::fprintf(stderr, "td_artgen: cannot write %s\n", qPrintable(path));
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: td_artgen <output folder>\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!out.mkpath(QStringLiteral("bitmaps")) || !out.mkpath(QStringLiteral("icons"))) {
        std::fprintf(stderr, "td_artgen: cannot create folders in %s\n", argv[1]);
        return 1;
    }
    const std::vector<Picture> pictures = AllPictures();
    const std::vector<int> iconSizes = {16, 24, 32, 48, 64, 128, 256};

    QString qrc;
    QTextStream stream(&qrc);
    stream << "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n<qresource prefix=\"/\">\n";
    for (const Picture& picture : pictures) {
        const QString one = QStringLiteral("bitmaps/%1.bmp").arg(picture.number);
        const QString two = QStringLiteral("bitmaps/%1@2x.png").arg(picture.number);
        // BMP from an RGB888 image is written with 24 bits per pixel.
        if (!SaveOrComplain(DrawPicture(picture, 1).convertToFormat(QImage::Format_RGB888), out.filePath(one), "BMP"))
            return 1;
        if (!SaveOrComplain(DrawPicture(picture, 2).convertToFormat(QImage::Format_RGB888), out.filePath(two), "PNG"))
            return 1;
        stream << "  <file>" << one << "</file>\n  <file>" << two << "</file>\n";
    }
    for (int size : iconSizes) {
        const QString name = QStringLiteral("icons/td-%1.png").arg(size);
        if (!SaveOrComplain(DrawIcon(size), out.filePath(name), "PNG")) return 1;
        stream << "  <file>" << name << "</file>\n";
    }
    stream << "</qresource>\n</RCC>\n";
    stream.flush();

    QFile qrcFile(out.filePath(QStringLiteral("art.qrc")));
    const QByteArray bytes = qrc.toUtf8();
    if (!qrcFile.open(QIODevice::WriteOnly | QIODevice::Truncate) || qrcFile.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "td_artgen: cannot write art.qrc\n");
        return 1;
    }
    qrcFile.close();
    if (!SaveOrComplain(ContactSheet(pictures, iconSizes), out.filePath(QStringLiteral("contact-sheet.png")), "PNG"))
        return 1;
    return 0;
}
