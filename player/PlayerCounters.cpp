// The player window: the counter, the scrolling information line and the two timers.

#include "player/PlayerDlg.h"

#include "controls/TrackSlider.h"
#include "media/MediaPlayer.h"

namespace td {

void CPlayerDlg::RefreshCounter() {
    m_player->SetDisplayMode(m_nCounterMode == 1 ? 1 : m_nCounterMode);
    m_dDuration = m_player->GetDuration();
    m_nLength = static_cast<int>(m_dDuration);
    m_strUnit = m_nCounterMode == 1 ? QStringLiteral("Frame") : QStringLiteral("Sec");
    // A stopped player shows its length as its position. Otherwise the position is read again in
    // the unit just set: the number kept from before counts in the other unit.
    const bool readAgain = m_nPlayState != PlayState::kStopped && m_bOpened;
    if (m_nPlayState == PlayState::kStopped) m_nPosition = m_nLength;
    else if (readAgain) m_nPosition = static_cast<int>(m_dPosition = m_player->GetCurrentPosition());
    m_sliderPosition->setRange(0, m_nLength);
    if (readAgain) m_sliderPosition->setValue(m_nPosition);
    m_strCounter = QStringLiteral("%1/%2 %3").arg(m_nPosition).arg(m_nLength).arg(m_strUnit);
    UpdateData(false);
}

void CPlayerDlg::OnTimer(int id) {
    if (id == kMarqueeTimer && m_nMessageTicks > 0) --m_nMessageTicks;  // the message stays
    else if (id == kMarqueeTimer) MarqueeStep();
    else if (id == kAnimationTimer) AnimateColourButtons();
}

void CPlayerDlg::ShowMessage(const QString& text) {
    // A message needs the marquee's ticks to go away again: they run from the first open on.
    if (!m_bOpened) return;
    m_strMarquee = text;
    m_nMessageTicks = kMessageTicks;
    UpdateData(false);
}

void CPlayerDlg::MarqueeStep() {
    // The line moves one character to the left each tick; the cut-off front re-enters at the end.
    const int k = m_nMarqueePos;
    const int length = m_nInfoLen;
    m_strMarquee = (k <= length ? m_strInfo.mid(k - 1) : QString()) + m_strInfo.left(k - 1);
    UpdateData(false);
    m_nMarqueePos = k + 1;
    if (m_nMarqueePos >= length + 1) m_nMarqueePos = 1;
}

}  // namespace td
