// The player window: the colour buttons, their animation before the first file, and the themes.

#include "player/PlayerDlg.h"

#include "controls/TrackSlider.h"
#include "platform/WindowPlacement.h"
#include "res/ControlIds.h"

namespace td {

namespace {
// The seven colour buttons in animation order.
constexpr int kColourButtons[7] = {IDC_THEME1, IDC_THEME2, IDC_THEME3, IDC_THEME4,
                                   IDC_THEME5, IDC_THEME6, IDC_THEME7};

// The colour of each theme, 0x00BBGGRR, by theme number 1..7. Only its being 0 matters elsewhere:
// that marks full screen, whose scheme replaced the theme's.
constexpr unsigned kThemeColours[7] = {
    0x000099,  // red 153, 0, 0
    0x0066FF,  // orange 255, 102, 0
    0x33FFFF,  // yellow 255, 255, 51
    0x00FF00,  // green 0, 255, 0
    0xFF6600,  // blue 0, 102, 255
    0x660000,  // indigo 0, 0, 102
    0x006600,  // violet 0, 102, 0 (a dark green)
};
constexpr int kBlueTheme = 5;
}  // namespace

void CPlayerDlg::UpdateThemeButtons(int theme) {
    for (int id : kColourButtons) EnableDlgItem(id, true);
    if (theme >= 1 && theme <= 7) EnableDlgItem(kColourButtons[theme - 1], false);
}

void CPlayerDlg::AnimateColourButtons() {
    // A pressed-looking mark moves one button to the right each tick and jumps back from the last.
    const int step = m_nAnimStep;
    m_nAnimStep = step + 1;
    if (step >= 0 && step <= 5) {
        EnableDlgItem(kColourButtons[step], true);
        EnableDlgItem(kColourButtons[step + 1], false);
    } else {
        EnableDlgItem(kColourButtons[6], true);
        EnableDlgItem(kColourButtons[0], false);
        m_nAnimStep = 0;
    }
}

void CPlayerDlg::OnThemeCommand(int theme) {
    if (theme < 1 || theme > 7) return;
    m_crTheme = kThemeColours[theme - 1];
    m_nTheme = theme;
    // The re-layout below is the program's own: it must not re-enable the size buttons.
    NcngSizeState = true;
    if (m_services.setColorScheme) m_services.setColorScheme(theme);
    UpdateThemeButtons(theme);
    if (theme != kBlueTheme) {
        SendSizeMessage(SIZE_RESTORED);
        update();
    } else {
        // Blue only repaints: no size message, so NcngSizeState waits for the next size change.
        update();
        Client()->update();
    }
    RefreshSliders();
}

void CPlayerDlg::OnThemeRed() { OnThemeCommand(1); }
void CPlayerDlg::OnThemeOrange() { OnThemeCommand(2); }
void CPlayerDlg::OnThemeYellow() { OnThemeCommand(3); }
void CPlayerDlg::OnThemeGreen() { OnThemeCommand(4); }
void CPlayerDlg::OnThemeBlue() { OnThemeCommand(5); }
void CPlayerDlg::OnThemeIndigo() { OnThemeCommand(6); }
void CPlayerDlg::OnThemeViolet() { OnThemeCommand(7); }

void CPlayerDlg::RefreshSliders() {
    // A slider draws its channel and thumb against the dialog colours; shrinking it by one pixel
    // and giving the height back makes each one redraw in the colours now in force.
    for (CTrackSlider* slider : {m_sliderVolume, m_sliderPosition}) {
        if (!slider) continue;
        const QRect rect = slider->geometry();
        MoveAndRaise(slider, rect.adjusted(0, 0, 0, -1), Visibility::Show);
        MoveAndRaise(slider, rect, Visibility::Show);
        slider->update();
    }
}

}  // namespace td
