// The player window: Play, Pause, Stop, Exit and the play loop.

#include "player/PlayerDlg.h"

#include "controls/BitmapButton.h"
#include "controls/TrackSlider.h"
#include "media/MediaPlayer.h"
#include "platform/MessagePump.h"
#include "player/PlayerStates.h"
#include "res/ControlIds.h"

namespace td {

void CPlayerDlg::UpdateTransportButtons(int code) {
    for (int id : {IDC_PLAY, IDC_STOP, IDC_PAUSE, IDC_FF, IDC_FR, IDC_NEXT, IDC_PREV})
        EnableDlgItem(id, true);
    switch (code) {
    case TransportCode::kPlay: EnableDlgItem(IDC_PLAY, false); break;
    case TransportCode::kPause: EnableDlgItem(IDC_PAUSE, false); break;
    case TransportCode::kOpen: EnableDlgItem(IDC_STOP, false); break;
    case TransportCode::kFastRewind: EnableDlgItem(IDC_FR, false); break;
    case TransportCode::kFastForward: EnableDlgItem(IDC_FF, false); break;
    default: break;
    }
}

void CPlayerDlg::ShowPosition(int position) {
    m_nPosition = position;
    m_sliderPosition->setValue(position);
    m_strCounter = QStringLiteral("%1/%2 %3").arg(m_nPosition).arg(m_nLength).arg(m_strUnit);
    UpdateData(false);
}

void CPlayerDlg::OnPlay() {
    m_btnPlay->setFocus();
    if (!m_bOpened) return;
    UpdateTransportButtons(TransportCode::kPlay);
    m_dPosition = m_player->GetCurrentPosition();
    if (m_nPlayState == PlayState::kStopped || m_nPlayState == PlayState::kJustOpened ||
        m_nPlayState == PlayState::kPaused) {
        if (m_nSizeMode != m_nAppliedSizeMode && m_nSizeMode != SizeMode::kFullScreen) ApplyVideoSize();
        m_nPlayState = PlayState::kPlaying;
        m_nMarqueePos = 1;
        SetTimer(kMarqueeTimer, 1000);
        m_player->Play();
        KeepScreenOn(true);
        PlayLoop();
    }
}

void CPlayerDlg::PlayLoop() {
    // A nested loop inside the command that started playback: it follows the position on the
    // slider and the counter and lets every other event of the program run in between. It waits
    // for the next event or one refresh interval, so a playing film costs no busy core. It also
    // ends when the window has been closed, so that the modal run can return.
    while (m_player->GetPlayState() == CMediaPlayer::kPlaying && isVisible()) {
        m_dPosition = m_player->GetCurrentPosition();
        ShowPosition(static_cast<int>(m_dPosition));
        WaitForNextEvent(kPlayLoopRefreshMs);
    }
    // Paused, stopped, at the end or closed: the screen may blank again.
    KeepScreenOn(false);
    // Playback has stopped, at the end or by a pause: the counter and the slider show the picture
    // left on screen, which may be a picture or two past the last one the loop saw. A command that
    // stopped it has shown its own position already (Stop: 0) and set the state to stopped.
    const bool stopped = m_player->GetPlayState() == CMediaPlayer::kStopped;
    if (m_player->GetPlayState() != CMediaPlayer::kPlaying && m_nPlayState != PlayState::kStopped && isVisible()) {
        m_dPosition = m_player->GetCurrentPosition();
        ShowPosition(static_cast<int>(m_dPosition));
    }
    // A film closed under the loop (an open that failed) has left the buttons as nothing open has them.
    if (stopped && m_bOpened) {
        m_dPosition = m_player->GetCurrentPosition();
        UpdateData(false);
        m_nPlayState = PlayState::kStopped;
        EnableDlgItem(IDC_PLAY, true);
        EnableDlgItem(IDC_PAUSE, false);
        EnableDlgItem(IDC_STOP, false);
    }
}

void CPlayerDlg::OnPause() {
    if (!m_bOpened || m_nPlayState == PlayState::kStopped) return;
    UpdateTransportButtons(TransportCode::kPause);
    m_dPosition = m_player->GetCurrentPosition();
    m_player->Pause();
    m_nPlayState = PlayState::kPaused;
}

void CPlayerDlg::OnStop() {
    if (m_bOpened) {
        m_player->Stop();
        m_nPlayState = PlayState::kStopped;
        m_player->SetCurrentPosition(0.0);
        ShowPosition(0);
    }
    EnableDlgItem(IDC_STOP, false);
    EnableDlgItem(IDC_PAUSE, false);
}

void CPlayerDlg::OnExit() {
    m_player->Stop();
    KeepScreenOn(false);
    KillTimer(kMarqueeTimer);
    EndDialog(IDOK);
}

void CPlayerDlg::done(int result) {
    m_player->CancelOpen();
    CLayoutDlg::done(result);
}

}  // namespace td
