// The player window: playback speed, loop mode and the counter's unit.
//
// Each of the three groups acts like a set of radio buttons made of enable states: the button of
// the choice in force is disabled, the others of its group are enabled.

#include "player/PlayerDlg.h"

#include "media/MediaPlayer.h"
#include "res/ControlIds.h"

namespace td {

// The rate goes to the control whether or not a file is loaded, and also while it plays: the
// engine keeps it for the next file and a playing file changes speed without stopping.

void CPlayerDlg::OnSlowSpeed() {
    UpdateData(false);
    m_player->SetRate(0.5);
    EnableDlgItem(IDC_SPEED_HALF, false);
    EnableDlgItem(IDC_SPEED2, true);
    EnableDlgItem(IDC_SPEED1, true);
}

void CPlayerDlg::OnNormalSpeed() {
    UpdateData(false);
    m_player->SetRate(1.0);
    EnableDlgItem(IDC_SPEED1, false);
    EnableDlgItem(IDC_SPEED2, true);
    EnableDlgItem(IDC_SPEED_HALF, true);
}

void CPlayerDlg::OnFastSpeed() {
    UpdateData(false);
    m_player->SetRate(2.0);
    EnableDlgItem(IDC_SPEED2, false);
    EnableDlgItem(IDC_SPEED1, true);
    EnableDlgItem(IDC_SPEED_HALF, true);
}

void CPlayerDlg::OnLoop() {
    // A play count of 0 repeats the file without end.
    m_player->SetPlayCount(0);
    SetDlgItemText(IDC_LOOP, QStringLiteral("Loop"));
    m_bLoop = true;
    EnableDlgItem(IDC_LOOP, false);
    EnableDlgItem(IDC_LOOP_OFF, true);
    UpdateData(false);
}

void CPlayerDlg::OnNoLoop() {
    m_player->SetPlayCount(1);
    m_bLoop = false;
    EnableDlgItem(IDC_LOOP_OFF, false);
    EnableDlgItem(IDC_LOOP, true);
}

void CPlayerDlg::OnViewFrame() {
    SetDlgItemText(IDC_FRAMES, QStringLiteral("Frame"));
    m_nCounterMode = 1;
    EnableDlgItem(IDC_FRAMES, false);
    EnableDlgItem(IDC_SECONDS, true);
    // Without a file the new unit waits for the next counter refresh, which opening a file runs.
    if (m_bOpened) RefreshCounter();
    UpdateData(false);
}

void CPlayerDlg::OnViewTime() {
    m_nCounterMode = 0;
    EnableDlgItem(IDC_FRAMES, true);
    EnableDlgItem(IDC_SECONDS, false);
    if (m_bOpened) RefreshCounter();
}

}  // namespace td
