/*
 * Keeps one table that ties each control number to its pictures, and applies it to a dialog's
 * buttons in a single pass. The loader looks up each row's control, hands the picture numbers to
 * the button and then, where the row asks for it, fits the button to its normal picture. The
 * dialog's controls must exist before the pass, since a row whose control is not found is skipped
 * and not tried again.
 */
#include "controls/ButtonPictures.h"

#include "controls/BitmapButton.h"
#include "platform/Dialog.h"
#include "res/ControlIds.h"

namespace td {

// Apart from the volume icon, each row gives the same number for selected and disabled, which
// makes a disabled button look pressed. Play, for example, shows 272 when enabled and 271 both
// while held and when disabled.
const std::array<ButtonPicture, 30>& ButtonPictureTable() {
    static const std::array<ButtonPicture, 30> table = {{
        {IDC_OPEN, "m_btnOpen", "open a file", 230, 236, 236, true},
        {IDC_PLAY, "m_btnPlay", "play", 272, 271, 271, true},
        {IDC_STOP, "m_btnStop", "stop", 256, 277, 277, true},
        {IDC_PREV, "m_btnPrev", "step back", 274, 273, 273, true},
        {IDC_NEXT, "m_btnNext", "step forward", 266, 265, 265, true},
        {IDC_FF, "m_btnFF", "fast forward", 260, 259, 259, true},
        {IDC_FR, "m_btnFR", "fast rewind", 262, 261, 261, true},
        {IDC_THEME1, "m_btnTheme1", "theme 1, red", 237, 226, 226, true},
        {IDC_THEME2, "m_btnTheme2", "theme 2, orange", 225, 224, 224, true},
        {IDC_THEME3, "m_btnTheme3", "theme 3, yellow", 234, 233, 233, true},
        {IDC_THEME4, "m_btnTheme4", "theme 4, green", 223, 222, 222, true},
        {IDC_PAUSE, "m_btnPause", "pause", 270, 269, 269, true},
        {IDC_EXIT, "m_btnExit", "exit", 258, 257, 257, true},
        {IDC_SPEED_HALF, "m_btnSpeedHalf", "half speed", 291, 290, 290, true},
        {IDC_SPEED1, "m_btnSpeed1", "normal speed", 287, 286, 286, true},
        {IDC_SPEED2, "m_btnSpeed2", "double speed", 289, 288, 288, true},
        {IDC_SIZE1, "m_btnSize1", "video size", 281, 280, 280, true},
        {IDC_SIZE2, "m_btnSize2", "double size", 283, 282, 282, true},
        {IDC_FULL, "m_btnFull", "full screen", 285, 284, 284, true},
        {IDC_VCD, "m_btnVcd", "open a Video CD track", 294, 308, 308, true},
        {IDC_MINIMIZE, "m_btnMinimize", "minimise", 264, 263, 263, true},
        {IDC_THEME5, "m_btnTheme5", "theme 5, blue", 219, 218, 218, true},
        {IDC_THEME6, "m_btnTheme6", "theme 6, indigo", 221, 220, 220, true},
        {IDC_THEME7, "m_btnTheme7", "theme 7, violet", 232, 231, 231, true},
        {IDC_FRAMES, "m_btnFrames", "counter in frames", 279, 293, 293, false},
        {IDC_LOOP, "m_btnLoop", "loop on", 276, 275, 275, true},
        {IDC_ABOUT, "m_btnAbout", "open the help file", 295, 296, 296, true},
        // The volume icon is never clickable: it has no selected picture and, kept disabled,
        // shows its normal picture.
        {IDC_VOLUME_ICON, "m_btnVolumeIcon", "volume icon", 298, 0, 298, true},
        {IDC_SECONDS, "m_btnSeconds", "counter in seconds", 278, 292, 292, false},
        {IDC_LOOP_OFF, "m_btnLoopOff", "loop off", 299, 307, 307, true},
    }};
    return table;
}

void LoadButtonPictures(CDialog* dialog) {
    if (!dialog) return;
    for (const ButtonPicture& row : ButtonPictureTable()) {
        auto* button = qobject_cast<CBitmapButton*>(dialog->GetDlgItem(row.control));
        // A control that was not found gives null here too, because qobject_cast passes null
        // through.
        if (!button) continue;
        // With 0 for focus, a focused button that is not held falls through to its disabled or
        // normal picture.
        button->LoadBitmaps(row.normal, row.selected, 0, row.disabled);
        // Must follow the load, as the size comes from the normal picture; if that failed to load,
        // the button keeps its size. The frames and seconds buttons are not sized here.
        if (row.sized) button->SizeToContent();
    }
}

}  // namespace td
