#include "player/PlayerMpris.h"

#include "controls/TrackSlider.h"
#include "media/MediaPlayer.h"
#include "platform/WaylandActivation.h"
#include "player/PlayerDlg.h"
#include "res/ControlIds.h"

#include <QFileInfo>
#include <QUrl>

#include <cmath>

namespace td {

PlayerMpris::PlayerMpris(CPlayerDlg& window) : m_window(window) {}
PlayerMpris::~PlayerMpris() = default;

namespace {
constexpr double kMicroseconds = 1e6;
constexpr int kVolumeSteps = 16;  // the volume slider's range is 0..16
}  // namespace

MprisSnapshot PlayerMpris::Snapshot() const {
    MprisSnapshot snapshot;
    CMediaPlayer& control = m_window.Player();
    snapshot.loaded = m_window.m_bOpened;
    // Fast forward plays its last stretch with the window counting as paused: the control says
    // the film plays then. The start-up logo plays with no file loaded, which is no media.
    const bool plays =
        m_window.m_nPlayState == PlayState::kPlaying || control.GetPlayState() == CMediaPlayer::kPlaying;
    snapshot.status = !snapshot.loaded ? QStringLiteral("Stopped")
                      : plays          ? QStringLiteral("Playing")
                                       : QStringLiteral("Paused");
    snapshot.loop = m_window.m_bLoop;
    snapshot.rate = control.GetRate();
    snapshot.volume = static_cast<double>(m_window.VolumeSlider().value()) / kVolumeSteps;
    if (!snapshot.loaded) return snapshot;
    if (control.GetFileName() != m_seenFile) {
        // Resolved once, when first seen: the file name is relative to the folder the Open
        // command made current, which a later Open may change.
        m_seenFile = control.GetFileName();
        m_seenPath = QFileInfo(m_seenFile).absoluteFilePath();
        ++m_track;
    }
    snapshot.path = m_seenPath;
    snapshot.track = m_track;
    if (const IMediaEngine* engine = control.Engine()) {
        snapshot.lengthUs = static_cast<qint64>(std::llround(engine->DurationSeconds() * kMicroseconds));
        snapshot.positionUs = static_cast<qint64>(std::llround(engine->PositionSeconds() * kMicroseconds));
    }
    return snapshot;
}

void PlayerMpris::Play() {
    if (m_window.m_bOpened && m_window.m_nPlayState != PlayState::kPlaying) m_window.OnPlay();
}

void PlayerMpris::Pause() {
    if (m_window.m_bOpened && m_window.m_nPlayState == PlayState::kPlaying) m_window.OnPause();
}

void PlayerMpris::Stop() {
    if (m_window.m_bOpened) m_window.OnStop();
}

void PlayerMpris::SetPosition(qint64 positionUs) {
    if (!m_window.m_bOpened) return;
    const IMediaEngine* engine = m_window.Player().Engine();
    if (!engine) return;
    // The slider counts in the counter's unit: frames or seconds.
    const double seconds = static_cast<double>(positionUs) / kMicroseconds;
    const bool frames = m_window.Player().GetDisplayMode() != 0;
    // The nearest picture, so that a position read back and written again lands on the same one.
    m_window.SeekToPosition(frames ? std::round(seconds * engine->FrameRate()) : seconds);
}

bool PlayerMpris::SetRate(double rate) {
    if (rate == 0.5) m_window.OnSlowSpeed();
    else if (rate == 1.0) m_window.OnNormalSpeed();
    else if (rate == 2.0) m_window.OnFastSpeed();
    else return false;
    return true;
}

void PlayerMpris::SetVolume(double volume) {
    m_window.VolumeSlider().setValue(static_cast<int>(std::lround(volume * kVolumeSteps)));
    m_window.OnSld(IDC_VOLUME_SLIDER, 0);
}

void PlayerMpris::SetLoop(bool loop) {
    if (loop == m_window.m_bLoop) return;  // the button of the mode in force is disabled
    if (loop) m_window.OnLoop();
    else m_window.OnNoLoop();
}

bool PlayerMpris::Open(const QString& localPath) {
    // While a file opens, the desktop's Open waits for it as the window's own do, then plays the
    // file as an Open that finds nothing opening does.
    if (m_window.WaitForOpen([this, localPath] {
            if (Open(localPath)) Play();
        }))
        return false;
    m_window.OnDropFiles({QUrl::fromLocalFile(localPath)});
    // A refused file leaves the window with the film it had, or with none.
    return m_window.m_bOpened && m_window.Player().GetFileName() == localPath;
}

void PlayerMpris::Raise() {
    if (m_window.isMinimized()) m_window.showNormal();
    m_window.raise();
    // On Wayland only the compositor may hand out focus, and Qt 6.4's activateWindow() asks it
    // only with the launcher's token or while a window of the program has the focus already: the
    // request is made here with a token of the program's own (see WaylandActivation).
    if (!m_activation) m_activation = WaylandActivation::ForWindow(m_window.windowHandle());
    if (m_activation && m_activation->Activate()) return;
    m_window.activateWindow();
}

void PlayerMpris::Quit() {
    m_window.OnExit();
}

}  // namespace td
