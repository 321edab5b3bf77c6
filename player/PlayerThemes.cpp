// The player window: the colour buttons, their animation before the first file, and the themes.

#include "player/PlayerDlg.h"

#include "platform/ControlIds.h"

namespace td {

namespace {
// The seven colour buttons in animation order.
constexpr int kColourButtons[7] = {IDC_THEME1, IDC_THEME2, IDC_THEME3, IDC_THEME4,
                                   IDC_THEME5, IDC_THEME6, IDC_THEME7};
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

}  // namespace td
