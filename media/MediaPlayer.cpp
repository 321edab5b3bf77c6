/*
 * Relays a window's playback requests to an engine that may be absent, and its paint events to a
 * video surface. Without an engine the commands do nothing and the queries give neutral values
 * such as 0, stopped or track -1. Position, duration, state and tracks are read from the engine at
 * each call, while rate, play count, display mode and file name are kept here. SetEngine passes
 * the same pointer to the surface, so both work on one engine.
 */
#include "media/MediaPlayer.h"

#include "media/VideoSurface.h"

#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace td {

CMediaPlayer::CMediaPlayer(QWidget* parent)
    : QWidget(parent), m_surface(CreateVideoSurface(*this)) {
    // Qt no longer clears the background before paintEvent, so the surface's Paint has to cover
    // the whole widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Defined here because the header only forward-declares IVideoSurface, and unique_ptr needs the
// complete type to delete it.
CMediaPlayer::~CMediaPlayer() = default;

void CMediaPlayer::SetEngine(IMediaEngine* engine) {
    m_engine = engine;
    m_surface->SetEngine(engine);
    update();
}

bool CMediaPlayer::PresentsDirectly() const {
    return m_surface->PresentsDirectly();
}

void CMediaPlayer::SetFileName(const QString& name) {
    if (m_opening) return;
    // The engine always gets an absolute path, so that no name ("-x.mpg", "http:x.mpg") can be
    // read as an option or an address: the control plays files, nothing else.
    const QString path = QFileInfo(name).absoluteFilePath();
    m_opening = true;
    LoadResult result = m_engine ? m_engine->Load(path) : LoadResult{false, QStringLiteral("no playback engine")};
    m_opening = false;
    // Stored only after Load returns, so a handler running during the open still reads the
    // previous result from LastLoad.
    m_lastLoad = std::move(result);
    // A file refused before anything was closed leaves the film loaded before it, under its name.
    if (!m_lastLoad.keptPrevious) m_fileName = name;
    update();
}

void CMediaPlayer::CancelOpen() {
    if (m_opening && m_engine) m_engine->CancelLoad();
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
    // NaN and both infinities go to the start, not the end; this also keeps them out of the
    // integer cast below, where they would be undefined.
    if (!std::isfinite(position) || position < 0.0) position = 0.0;
    // A fractional frame rounds down: 12.9 seeks to frame 12.
    if (m_displayMode) m_engine->SeekFrame(static_cast<int64_t>(std::floor(position)));
    else m_engine->SeekSeconds(position);
}

void CMediaPlayer::SetRate(double rate) {
    m_rate = rate;
    if (m_engine) m_engine->SetRate(rate);
}

void CMediaPlayer::SetPlayCount(long count) {
    m_playCount = count;
    // Only 0 loops; 1 and 3 alike turn looping off.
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

void CMediaPlayer::SetDeinterlace(bool on) {
    if (m_engine) m_engine->SetDeinterlace(on);
}

std::vector<SoundTrack> CMediaPlayer::GetSoundTracks() const {
    return m_engine ? m_engine->SoundTracks() : std::vector<SoundTrack>{};
}

int CMediaPlayer::GetSoundTrack() const {
    return m_engine ? m_engine->CurrentSoundTrack() : -1;
}

void CMediaPlayer::SetSoundTrack(int index) {
    if (m_engine) m_engine->SelectSoundTrack(index);
}

void CMediaPlayer::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    m_surface->Paint(painter);
}

void CMediaPlayer::mousePressEvent(QMouseEvent* event) {
    // The picture takes its own clicks: a press on it never drags the window.
    event->accept();
}

// Clicks are reported on release. Modifier bits add up, so Shift with Alt gives 5, and other
// buttons leave 0 and emit nothing. Qt keeps sending the mouse here while a button is held, so x
// and y may lie outside the control.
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
    // The base handler ignores the event, which lets the release travel on to the parent widget
    // after Click was emitted.
    QWidget::mouseReleaseEvent(event);
}

}  // namespace td
