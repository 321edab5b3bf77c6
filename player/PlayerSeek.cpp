// The player window: frame steps, fast wind and the position slider.

#include "player/PlayerDlg.h"

#include "controls/TrackSlider.h"
#include "media/MediaPlayer.h"
#include "player/PlayerStates.h"
#include "res/ControlIds.h"

namespace td {

bool CPlayerDlg::FilmPlays() const {
    // Fast forward plays the last unit with the window counting as paused: what stops the film
    // asks the control as well as the window.
    return m_nPlayState == PlayState::kPlaying || m_player->GetPlayState() == CMediaPlayer::kPlaying;
}

void CPlayerDlg::StepBy(StepKind kind) {
    if (!m_bOpened) return;
    const bool forward = kind == StepKind::Forward;
    if (FilmPlays()) {
        m_nPlayState = PlayState::kPaused;
        m_player->Pause();
    }
    UpdateTransportButtons(forward ? TransportCode::kStepForward : TransportCode::kStepBack);
    EnableDlgItem(IDC_PAUSE, false);
    m_dPosition = m_player->GetCurrentPosition();
    // The unit is read from the control each time: 5 frames, or 1 second.
    const double step = m_player->GetDisplayMode() != 0 ? 5.0 : 1.0;
    double target = forward ? m_dPosition + step : m_dPosition - step;
    if (!forward && target < 0.0) return;  // a step back never clamps to the start
    if (forward && target > m_dDuration) target = m_dDuration;
    m_player->SetCurrentPosition(target);
    ShowPosition(static_cast<int>(target));
}

void CPlayerDlg::OnPreviousFrame() {
    StepBy(StepKind::Back);
}

void CPlayerDlg::OnNextFrame() {
    StepBy(StepKind::Forward);
}

void CPlayerDlg::OnFastRewind() {
    if (!m_bOpened) return;
    if (FilmPlays()) {
        m_player->Pause();
        m_nPlayState = PlayState::kPaused;
    }
    UpdateTransportButtons(TransportCode::kFastRewind);
    m_player->SetCurrentPosition(0.0);
    ShowPosition(0);
    EnableDlgItem(IDC_STOP, false);
    EnableDlgItem(IDC_PAUSE, false);
}

void CPlayerDlg::OnFastForward() {
    if (!m_bOpened) return;
    if (m_nPlayState == PlayState::kPlaying) m_player->Pause();
    m_nPlayState = PlayState::kPaused;
    UpdateTransportButtons(TransportCode::kFastForward);
    // The control clamps a negative position (media shorter than one unit) to the start.
    m_player->SetCurrentPosition(m_dDuration - 1.0);
    m_player->Play();
    m_player->SetPlayCount(1);
    PlayLoop();
    if (m_bLoop) m_player->SetPlayCount(0);
    if (!m_bOpened) return;  // an open that failed while the last unit played left nothing open
    // The end reached: the counter reads the length. A rewind, step or stop given while the last
    // unit played has stopped the film elsewhere, and the play loop has shown that place.
    if (m_player->GetPlayState() == CMediaPlayer::kStopped && m_player->GetCurrentPosition() >= m_dDuration - 1.0)
        ShowPosition(m_nLength);
    EnableDlgItem(IDC_STOP, false);
    EnableDlgItem(IDC_PAUSE, false);
}

void CPlayerDlg::SeekToSliderPos(int x) {
    const int width = m_sliderPosition->width();
    if (width <= 0) {  // a slider with no width maps nothing
        KeepThumbOnFilm();
        return;
    }
    m_sliderPosition->setRange(0, width);
    if (x < 0) x = 0;
    else if (x > width) x = width;
    else m_sliderPosition->setValue(x);
    m_sliderPosition->setRange(0, static_cast<int>(m_dDuration));
    SeekTo((m_dDuration / width) * x, m_sliderPosition->m_bReleased);
}

void CPlayerDlg::SeekToPosition(double position) {
    if (!m_bOpened) {
        KeepThumbOnFilm();
        return;
    }
    if (!(position > 0.0)) position = 0.0;
    if (position > m_dDuration) position = m_dDuration;
    SeekTo(position, true);
}

void CPlayerDlg::SeekTo(double position, bool released) {
    m_dPosition = position;
    if (m_nPlayState == PlayState::kPlaying) {
        m_player->Pause();
        UpdateTransportButtons(TransportCode::kPause);
        m_player->SetCurrentPosition(m_dPosition);
        ShowPosition(static_cast<int>(m_dPosition));
        if (released && m_nPlayState == PlayState::kPlaying) {
            m_player->Pause();
            m_nPlayState = PlayState::kPaused;
            OnPlay();
        }
    } else if (m_nPlayState == PlayState::kStopped || m_nPlayState == PlayState::kPaused) {
        m_player->SetCurrentPosition(m_dPosition);
        ShowPosition(static_cast<int>(m_dPosition));
    } else {
        // Just opened: the film stays where it is, and so does the counter; the thumb, which
        // the press or the drag has moved, goes back to them.
        KeepThumbOnFilm();
    }
}

void CPlayerDlg::KeepThumbOnFilm() {
    m_sliderPosition->setValue(m_bOpened ? m_nPosition : 0);
}

long CPlayerDlg::OnSld(int wParam, long lParam) {
    if (wParam == IDC_POSITION_SLIDER) {
        if (m_bOpened) SeekToSliderPos(static_cast<int>(lParam));
        else KeepThumbOnFilm();
    } else if (wParam == IDC_VOLUME_SLIDER) {
        const uint32_t level = static_cast<uint32_t>(m_sliderVolume->value());
        if (m_services.volume) m_services.volume->SetVolume(level * 0x0FFF0FFFu);
        UpdateData(false);
    }
    return 1;
}

}  // namespace td
