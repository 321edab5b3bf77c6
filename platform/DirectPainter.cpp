#include "platform/DirectPainter.h"

#include "platform/X11Pixels.h"

#include <QWidget>

#include <cmath>

namespace td {

DirectPainter::DirectPainter(QWidget& widget) : m_widget(widget) {}

DirectPainter::~DirectPainter() = default;

void DirectPainter::Start() {
    if (m_on || !CanPutPixelsDirectly()) return;
    MakeDirectlyPainted(m_widget);
    m_on = true;
}

QPainter* DirectPainter::Begin() {
    const qreal ratio = m_widget.devicePixelRatioF();
    // Whole device pixels: at a fractional scale factor the window may be a pixel wider than the
    // size times the factor rounds to, and no strip of it may go unpainted.
    const QSize size(int(std::ceil(m_widget.width() * ratio)), int(std::ceil(m_widget.height() * ratio)));
    if (m_image.size() != size || m_image.devicePixelRatio() != ratio) {
        m_painter.reset();
        m_image = QImage(size, QImage::Format_RGB32);
        if (m_image.isNull()) {
            Stop();
            return nullptr;
        }
        m_image.setDevicePixelRatio(ratio);
    }
    if (!m_painter) m_painter = std::make_unique<QPainter>(&m_image);
    if (m_painter->font() != m_widget.font()) m_painter->setFont(m_widget.font());
    m_painter->save();
    return m_painter.get();
}

bool DirectPainter::Put() {
    if (!m_painter) return false;
    m_painter->restore();
    if (!m_pixels) m_pixels = std::make_unique<X11Pixels>(m_widget);
    if (m_pixels->Put(m_image)) return true;
    Stop();
    return false;
}

void DirectPainter::Stop() {
    // Back to Qt's painting; the window stays native.
    m_painter.reset();
    m_pixels.reset();
    m_image = QImage();
    m_on = false;
    m_widget.setAttribute(Qt::WA_PaintOnScreen, false);
    m_widget.setAttribute(Qt::WA_NoSystemBackground, false);
    m_widget.setAttribute(Qt::WA_OpaquePaintEvent, false);
    m_widget.update();
}

}  // namespace td
