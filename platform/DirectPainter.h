#pragma once
// A widget whose pixels are put straight on its X11 window (see X11Pixels.h) instead of through
// Qt's painting: whether it is drawn that way, an image of the widget's size in device pixels and
// a painter on it, both kept from one put to the next, and the put. A part of the window that
// changes with the pictures of a playing film (the frame counter, the position slider's thumb)
// would otherwise bring a new image and paint engine with every change.
//
// The widget's paintEngine() returns null while IsOn(), so that Qt leaves its window alone, and
// its paintEvent draws through Begin and Put (unless the painting is redirected, as a grab does).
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
    // widget: the widget drawn; it outlives this. Nothing changes until Start.
    explicit DirectPainter(QWidget& widget);
    ~DirectPainter();
    DirectPainter(const DirectPainter&) = delete;
    DirectPainter& operator=(const DirectPainter&) = delete;

    // From now on the widget is drawn directly (call before it is first shown). Does nothing where
    // the display cannot take pixels that way.
    void Start();
    bool IsOn() const { return m_on; }

    // A painter on the kept image, in the widget's own coordinates and with its font, in a state
    // of its own until Put. Null when no image of the widget's size can be made: the widget then
    // goes back to Qt's painting, as after a failed Put.
    QPainter* Begin();
    // The whole image in the widget's coordinates: at a fractional scale factor a strip of it may
    // lie beyond the widget's rect(), and it is put too.
    QRectF Area() const { return QRectF(QPointF(0, 0), m_image.deviceIndependentSize()); }
    // Puts what was drawn since Begin. False when this window cannot take pixels directly after
    // all: the widget then goes back to Qt's painting for good (IsOn() turns false) and is
    // repainted by Qt.
    bool Put();

private:
    void Stop();

    QWidget& m_widget;
    bool m_on = false;
    std::unique_ptr<X11Pixels> m_pixels;
    QImage m_image;
    std::unique_ptr<QPainter> m_painter;
};

}  // namespace td
