#include "media/X11VideoSurface.h"

#include "media/MediaEngine.h"
#include "platform/X11Pixels.h"

#include <QEvent>
#include <QMetaObject>
#include <QPainter>
#include <QWidget>
#include <QWindow>

#include <cmath>

namespace td {

// The native child window the pictures are put on. It takes no input: presses, releases, the
// wheel and drops are ignored here and so go on to the control below.
class X11VideoSurface::Canvas final : public QWidget {
public:
    Canvas(X11VideoSurface& owner, QWidget& control) : QWidget(&control), m_owner(owner) {
        MakeDirectlyPainted(*this);
        setGeometry(control.rect());
        control.installEventFilter(this);
    }

    QPaintEngine* paintEngine() const override { return nullptr; }

    std::unique_ptr<X11Pixels> pixels;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parent() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
        return false;
    }

    void paintEvent(QPaintEvent*) override {
        // A grab or render() redirects the widget's painting into its own device.
        if (redirected(nullptr)) {
            QPainter painter(this);
            m_owner.PaintCanvas(&painter);
        } else {
            m_owner.PaintCanvas(nullptr);
        }
    }

private:
    X11VideoSurface& m_owner;
};

X11VideoSurface::X11VideoSurface(QWidget& control)
    : m_control(control), m_canvas(new Canvas(*this, control)), m_software(control) {}

X11VideoSurface::~X11VideoSurface() {
    if (m_engine) m_engine->SetFrameReadyCallback({});
    delete m_canvas;
}

void X11VideoSurface::SetEngine(IMediaEngine* engine) {
    if (!m_canvas) {
        // Fallen back: the software surface draws (its hand-over may still be on its way).
        if (m_engine && m_engine != engine) m_engine->SetFrameReadyCallback({});
        m_software.SetEngine(engine);
        m_engine = engine;
        return;
    }
    if (m_engine) m_engine->SetFrameReadyCallback({});
    m_engine = engine;
    // Each new picture is put at once: the callback already runs on the GUI thread, posted by the
    // engine, so no paint event of Qt's needs to come in between. A window that is not on the
    // screen (minimised) takes none, as Qt paints none; the expose that shows it again does.
    if (m_engine)
        m_engine->SetFrameReadyCallback([this] {
            if (!m_canvas || !m_canvas->isVisible()) return;
            const QWindow* window = m_canvas->window()->windowHandle();
            if (window && window->isExposed()) PaintCanvas(nullptr);
        });
    m_canvas->update();
}

void X11VideoSurface::Paint(QPainter& painter) {
    // While the canvas covers the control, the control itself is never seen.
    if (m_canvas) painter.fillRect(m_control.rect(), Qt::black);
    else m_software.Paint(painter);
}

void X11VideoSurface::PaintCanvas(QPainter* painter) {
    if (painter) {
        const qreal ratio = painter->device()->devicePixelRatioF();
        const QSize pixels = (QSizeF(m_canvas->size()) * ratio).toSize();
        if (m_engine && !pixels.isEmpty()) {
            if (m_grab.size() != pixels) m_grab = QImage(pixels, QImage::Format_RGB32);
            if (SoftwareVideoSurface::RenderOpaque(*m_engine, m_grab)) {
                m_grab.setDevicePixelRatio(ratio);
                painter->drawImage(QPoint(0, 0), m_grab);
                return;
            }
        }
        painter->fillRect(m_canvas->rect(), Qt::black);
        return;
    }
    if (!m_canvas->pixels) m_canvas->pixels = std::make_unique<X11Pixels>(*m_canvas);
    X11Pixels& pixels = *m_canvas->pixels;
    // Whole device pixels: at a fractional scale factor the window may be a pixel wider than
    // the size times the factor rounds to, and no strip of it may go unpainted.
    const qreal ratio = m_canvas->devicePixelRatioF();
    const QSize size(int(std::ceil(m_canvas->width() * ratio)), int(std::ceil(m_canvas->height() * ratio)));
    if (size.isEmpty()) return;
    QImage back = pixels.Ok() ? pixels.Back(size) : QImage();
    if (back.isNull()) {
        FallBack();
        return;
    }
    if (!m_engine || !m_engine->RenderFrame(back)) back.fill(Qt::black);
    pixels.PutBack();
}

void X11VideoSurface::FallBack() {
    qInfo("tesaly-decoder: pictures cannot be put on this display directly; Qt paints them instead");
    Canvas* canvas = m_canvas;
    m_canvas = nullptr;
    canvas->hide();
    // Called from the canvas's paint event or from the engine's frame-ready callback: the canvas
    // goes, and the callback is handed to the software surface, once the caller has returned.
    // Until then the callback finds no canvas and does nothing.
    canvas->deleteLater();
    QMetaObject::invokeMethod(
        &m_control,
        [this] {
            m_software.SetEngine(m_engine);
            m_control.update();
        },
        Qt::QueuedConnection);
}

}  // namespace td
