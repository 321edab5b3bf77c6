#include "media/SoftwareVideoSurface.h"

#include "media/MediaEngine.h"

#include <QPaintEngine>
#include <QPainter>
#include <QWidget>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace td {

namespace {

constexpr quint32 kOpaque = 0xff000000u;

// Sets the alpha byte of every pixel of a Format_RGB32 picture to 255: four pixels a step where
// the processor has SSE2 (every x86-64 does). Pixel by pixel this was, measured, a quarter of the
// GUI thread's time at 1280 x 960.
void MakeOpaque(QImage& picture)
{
    const int width = picture.width();
    for (int y = 0; y < picture.height(); ++y) {
        auto* pixel = reinterpret_cast<quint32*>(picture.scanLine(y));
        int x = 0;
#if defined(__SSE2__)
        const __m128i alpha = _mm_set1_epi32(static_cast<int>(kOpaque));
        for (; x + 4 <= width; x += 4) {
            auto* four = reinterpret_cast<__m128i*>(pixel + x);
            _mm_storeu_si128(four, _mm_or_si128(_mm_loadu_si128(four), alpha));
        }
#endif
        for (; x < width; ++x)
            pixel[x] |= kOpaque;
    }
}

}  // namespace

SoftwareVideoSurface::SoftwareVideoSurface(QWidget& control) : m_control(control) {}

SoftwareVideoSurface::~SoftwareVideoSurface()
{
    SetEngine(nullptr);
}

void SoftwareVideoSurface::SetEngine(IMediaEngine* engine)
{
    if (m_engine)
        m_engine->SetFrameReadyCallback({});
    m_engine = engine;
    if (m_engine)
        m_engine->SetFrameReadyCallback([this] { m_control.update(); });
}

bool SoftwareVideoSurface::RenderOpaque(IMediaEngine& engine, QImage& target)
{
    if (!engine.RenderFrame(target))
        return false;
    MakeOpaque(target);
    return true;
}

bool SoftwareVideoSurface::Render(QImage& target)
{
    return RenderOpaque(*m_engine, target);
}

bool SoftwareVideoSurface::PaintInPlace(QPainter& painter)
{
    QPaintEngine* engine = painter.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster)
        return false;
    QPaintDevice* device = engine->paintDevice();
    if (!device || device->devType() != QInternal::Image)
        return false;
    // The painter's own device: an image whose memory the painter draws into.
    auto* buffer = static_cast<QImage*>(device);
    // An opaque window's buffer on X11 is 32-bit with an alpha byte that must say opaque; the
    // picture's own alpha (set to 255) lands there. A translucent window takes the other way.
    const bool opaque = buffer->format() == QImage::Format_RGB32 ||
                        (buffer->format() == QImage::Format_ARGB32_Premultiplied &&
                         !m_control.window()->testAttribute(Qt::WA_TranslucentBackground));
    // Writing into memory another image shares would change that image too (or, detaching, leave
    // the painter drawing into the old memory): such a buffer takes the other way.
    if (!opaque || buffer->devicePixelRatio() != 1.0 || !buffer->isDetached())
        return false;
    const QTransform toDevice = painter.deviceTransform();
    if (toDevice.type() > QTransform::TxTranslate)
        return false;
    const QRect area(toDevice.map(QPoint(0, 0)), m_control.size());
    const QRegion allowed = engine->systemClip();
    if (!buffer->rect().contains(area) || (!allowed.isEmpty() && allowed != QRegion(area)))
        return false;
    // The buffer owns its memory alone (checked above), so bits() copies nothing.
    uchar* first = buffer->bits() + area.y() * buffer->bytesPerLine() + area.x() * 4;
    QImage view(first, area.width(), area.height(), buffer->bytesPerLine(), QImage::Format_RGB32);
    return Render(view);
}

void SoftwareVideoSurface::Paint(QPainter& painter)
{
    if (m_engine && !m_control.size().isEmpty() && PaintInPlace(painter))
        return;
    const qreal ratio = m_control.devicePixelRatioF();
    const QSize pixels = (QSizeF(m_control.size()) * ratio).toSize();
    if (m_engine && !pixels.isEmpty()) {
        if (m_frame.size() != pixels)
            m_frame = QImage(pixels, QImage::Format_RGB32);
        if (Render(m_frame)) {
            m_frame.setDevicePixelRatio(ratio);
            painter.drawImage(QPoint(0, 0), m_frame);
            return;
        }
    }
    painter.fillRect(m_control.rect(), Qt::black);
}

}  // namespace td
