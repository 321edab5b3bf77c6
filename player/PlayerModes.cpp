// The player window: playback speed, loop mode and the counter's unit, and the two choices that
// have a key and no button: deinterlacing and the sound track.
//
// Each of the three groups acts like a set of radio buttons made of enable states: the button of
// the choice in force is disabled, the others of its group are enabled. The keyed choices say
// what they did in a short message on the information line.

#include "player/PlayerDlg.h"

#include "media/MediaPlayer.h"
#include "res/ControlIds.h"

#include <QLocale>
#include <QStringList>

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

namespace {

// "Sound 2/2 French ac3 stereo": the track's place among the file's tracks, then what the file
// tells of it (its name, its language, written out where it is a known code), then its coding.
QString SoundTrackText(const std::vector<SoundTrack>& tracks, int index) {
    if (tracks.empty()) return QStringLiteral("No sound");
    const SoundTrack& track = tracks[static_cast<size_t>(index)];
    QStringList words{QStringLiteral("Sound %1/%2").arg(index + 1).arg(tracks.size())};
    if (!track.title.isEmpty()) words << track.title;
    if (!track.language.isEmpty()) {
        const QLocale::Language language = QLocale::codeToLanguage(track.language);
        words << (language == QLocale::AnyLanguage ? track.language : QLocale::languageToString(language));
    }
    if (!track.codec.isEmpty()) words << track.codec;
    if (track.channels == 1) words << QStringLiteral("mono");
    else if (track.channels == 2) words << QStringLiteral("stereo");
    else if (track.channels > 2) words << QStringLiteral("%1 channels").arg(track.channels);
    return words.join(QLatin1Char(' '));
}

}  // namespace

void CPlayerDlg::OnDeinterlace() {
    if (!m_bOpened) return;
    m_bDeinterlace = !m_bDeinterlace;
    m_player->SetDeinterlace(m_bDeinterlace);
    ShowMessage(m_bDeinterlace ? QStringLiteral("Deinterlacing on") : QStringLiteral("Deinterlacing off"));
}

void CPlayerDlg::OnNextSoundTrack() {
    if (!m_bOpened) return;
    // After the last track comes the first again; a file of one track keeps it and says so.
    const std::vector<SoundTrack> tracks = m_player->GetSoundTracks();
    const int count = static_cast<int>(tracks.size());
    const int next = count > 0 ? (m_player->GetSoundTrack() + 1) % count : -1;
    if (next >= 0 && next != m_player->GetSoundTrack()) m_player->SetSoundTrack(next);
    ShowMessage(SoundTrackText(tracks, next));
}

void CPlayerDlg::OnViewTime() {
    m_nCounterMode = 0;
    EnableDlgItem(IDC_FRAMES, true);
    EnableDlgItem(IDC_SECONDS, false);
    if (m_bOpened) RefreshCounter();
}

}  // namespace td
