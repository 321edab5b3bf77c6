#pragma once
// The drawing side of a widget whose pixels are put straight on its X11 window (see X11Pixels.h):
// an image of the widget's size in device pixels and a painter on it, both kept from one put to
// the next, and the put. A part of the window that changes with the pictures of a playing film
// (the frame counter, the position slider's thumb) would otherwise bring a new image and paint
// engine with every change.
//
// Threading: GUI thread only.

#include <QImage>
#include <QPainter>

#include <memory>

class QWidget;

namespace td {

class X11Pixels;

class DirectPainter {
public:
    // widget: made directly painted (MakeDirectlyPainted) and shown; it outlives this.
    explicit DirectPainter(QWidget& widget);
    ~DirectPainter();
    DirectPainter(const DirectPainter&) = delete;
    DirectPainter& operator=(const DirectPainter&) = delete;

    // A painter on the kept image, in the widget's own coordinates and with its font, in a state
    // of its own until Put. Null when no image of the widget's size can be made.
    QPainter* Begin();
    // The whole image in the widget's coordinates: at a fractional scale factor a strip of it may
    // lie beyond the widget's rect(), and it is put too.
    QRectF Area() const { return QRectF(QPointF(0, 0), m_image.deviceIndependentSize()); }
    // Puts what was drawn since Begin. False when this window cannot take pixels directly after
    // all: the widget must then go back to Qt's painting (StopPaintingDirectly).
    bool Put();

private:
    QWidget& m_widget;
    std::unique_ptr<X11Pixels> m_pixels;
    QImage m_image;
    std::unique_ptr<QPainter> m_painter;
};

// Hands a directly painted widget back to Qt's painting (its window stays native) and asks for a
// repaint. The widget's paintEngine() must return Qt's engine again from now on.
void StopPaintingDirectly(QWidget& widget);

}  // namespace td
