#include "media/MediaPlayer.h"

#include <QFileInfo>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>

#include <cmath>

namespace td {

CMediaPlayer::CMediaPlayer(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CMediaPlayer::~CMediaPlayer() {
    if (m_engine) m_engine->SetFrameReadyCallback({});
}

void CMediaPlayer::SetEngine(IMediaEngine* engine) {
    if (m_engine) m_engine->SetFrameReadyCallback({});
    m_engine = engine;
    if (m_engine) m_engine->SetFrameReadyCallback([this] { update(); });
    update();
}

void CMediaPlayer::SetFileName(const QString& name) {
    m_fileName = name;
    // The engine always gets an absolute path, so that no name ("-x.mpg", "http:x.mpg") can be
    // read as an option or an address: the control plays files, nothing else.
    const QString path = QFileInfo(name).absoluteFilePath();
    m_lastLoad = m_engine ? m_engine->Load(path) : LoadResult{false, QStringLiteral("no playback engine")};
    update();
}

long CMediaPlayer::GetImageSourceWidth() const {
    return m_engine ? m_engine->VideoWidth() : 0;
}

long CMediaPlayer::GetImageSourceHeight() const {
    return m_engine ? m_engine->VideoHeight() : 0;
}

double CMediaPlayer::GetDuration() const {
    if (!m_engine) return 0.0;
    return m_displayMode ? static_cast<double>(m_engine->FrameCount()) : m_engine->DurationSeconds();
}

double CMediaPlayer::GetCurrentPosition() const {
    if (!m_engine) return 0.0;
    return m_displayMode ? static_cast<double>(m_engine->PositionFrame()) : m_engine->PositionSeconds();
}

void CMediaPlayer::SetCurrentPosition(double position) {
    if (!m_engine) return;
    if (!std::isfinite(position) || position < 0.0) position = 0.0;
    if (m_displayMode) m_engine->SeekFrame(static_cast<int64_t>(std::floor(position)));
    else m_engine->SeekSeconds(position);
}

void CMediaPlayer::SetRate(double rate) {
    m_rate = rate;
    if (m_engine) m_engine->SetRate(rate);
}

void CMediaPlayer::SetPlayCount(long count) {
    m_playCount = count;
    if (m_engine) m_engine->SetLoop(count == 0);
}

long CMediaPlayer::GetPlayState() const {
    if (!m_engine) return kStopped;
    switch (m_engine->State()) {
    case EngineState::Playing: return kPlaying;
    case EngineState::Paused: return kPaused;
    case EngineState::Stopped: return kStopped;
    }
    return kStopped;
}

void CMediaPlayer::Play() {
    if (m_engine) m_engine->Play();
}

void CMediaPlayer::Pause() {
    if (m_engine) m_engine->Pause();
}

void CMediaPlayer::Stop() {
    if (m_engine) m_engine->Stop();
}

void CMediaPlayer::SetVolume(double percent) {
    if (m_engine) m_engine->SetVolume(percent);
}

bool CMediaPlayer::PaintInPlace(QPainter& painter) {
    // The picture goes straight into the window's own buffer when that is a plain 32-bit image
    // and the whole control is to be painted, sparing a copy of every picture (5 MB a picture at
    // 1280 x 960). Anything else (a grab into a pixmap, a partial or covered repaint, scaling)
    // takes the ordinary way through a picture of the control's own.
    QPaintEngine* engine = painter.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster) return false;
    QPaintDevice* device = engine->paintDevice();
    if (!device || device->devType() != QInternal::Image) return false;
    const auto* buffer = static_cast<const QImage*>(device);
    // An opaque window's buffer on X11 is 32-bit with an alpha byte nobody shows; the picture's
    // fourth byte lands there. A translucent window would show it, so it takes the other way.
    const bool opaque = buffer->format() == QImage::Format_RGB32 ||
                        (buffer->format() == QImage::Format_ARGB32_Premultiplied &&
                         !window()->testAttribute(Qt::WA_TranslucentBackground));
    if (!opaque || buffer->devicePixelRatio() != 1.0) return false;
    const QTransform toDevice = painter.deviceTransform();
    if (toDevice.type() > QTransform::TxTranslate) return false;
    const QRect area(toDevice.map(QPoint(0, 0)), size());
    const QRegion allowed = engine->systemClip();
    if (!buffer->rect().contains(area) || (!allowed.isEmpty() && allowed != QRegion(area))) return false;
    // The painter draws into this memory itself; writing to it here is what its own drawing does.
    uchar* first = const_cast<uchar*>(buffer->constBits()) + area.y() * buffer->bytesPerLine() + area.x() * 4;
    QImage view(first, area.width(), area.height(), buffer->bytesPerLine(), QImage::Format_RGB32);
    return m_engine->RenderFrame(view);
}

void CMediaPlayer::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (m_engine && !size().isEmpty() && PaintInPlace(painter)) return;
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (m_engine && !pixels.isEmpty()) {
        if (m_frame.size() != pixels) m_frame = QImage(pixels, QImage::Format_RGB32);
        if (m_engine->RenderFrame(m_frame)) {
            m_frame.setDevicePixelRatio(ratio);
            painter.drawImage(QPoint(0, 0), m_frame);
            return;
        }
    }
    painter.fillRect(rect(), Qt::black);
}

void CMediaPlayer::mousePressEvent(QMouseEvent* event) {
    // The picture takes its own clicks: a press on it never drags the window.
    event->accept();
}

void CMediaPlayer::mouseReleaseEvent(QMouseEvent* event) {
    short button = 0;
    switch (event->button()) {
    case Qt::LeftButton: button = 1; break;
    case Qt::RightButton: button = 2; break;
    case Qt::MiddleButton: button = 4; break;
    default: break;
    }
    short shift = 0;
    if (event->modifiers() & Qt::ShiftModifier) shift |= 1;
    if (event->modifiers() & Qt::ControlModifier) shift |= 2;
    if (event->modifiers() & Qt::AltModifier) shift |= 4;
    const QPoint at = event->position().toPoint();
    if (button) emit Click(button, shift, at.x(), at.y());
    QWidget::mouseReleaseEvent(event);
}

}  // namespace td
