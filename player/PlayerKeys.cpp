// The player window from the keyboard and the mouse wheel: each key stands for one of the
// window's buttons and runs that button's command, under the button's rules (a key whose button
// is disabled or hidden does nothing, as a click on it would do nothing). The wheel over the
// picture steps the volume; a double click on the picture enters or leaves full screen.
//
// The buttons and sliders take the keyboard focus. The window's keys are taken from them first,
// with three exceptions that a keyboard user relies on: Return presses the focused button, Space
// presses a button reached with Tab (anywhere else Space is Play or Pause), and Page Up and Page
// Down on a focused slider move the film or the volume as a click beside its thumb does.

#include "player/PlayerKeys.h"

#include "player/PlayerDlg.h"

#include "controls/BitmapButton.h"
#include "controls/TrackSlider.h"
#include "media/MediaPlayer.h"
#include "res/ControlIds.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>

namespace td {

namespace {

using Does = WindowKey::Does;

WindowKey Key(const char* label, const char* what, std::vector<QKeyCombination> keys, Does does,
              int command = 0, int other = 0) {
    WindowKey row;
    row.label = QString::fromUtf8(label);
    row.what = QString::fromUtf8(what);
    row.keys = std::move(keys);
    row.does = does;
    row.command = command;
    row.other = other;
    return row;
}

WindowKey Repeating(WindowKey row, int step = 0) {
    row.repeats = true;
    row.step = step;
    return row;
}

}  // namespace

const std::vector<WindowKey>& WindowKeys() {
    static const std::vector<WindowKey> table{
        Key("Space", "play or pause (on a button reached with Tab, press that button)",
            {Qt::Key_Space}, Does::PlayOrPause),
        Key("Return", "press the button that has the keyboard focus",
            {Qt::Key_Return, Qt::Key_Enter}, Does::PressFocused),
        Key("S", "stop", {Qt::Key_S}, Does::Command, IDC_STOP),
        Repeating(Key("Left", "step back", {Qt::Key_Left}, Does::Command, IDC_PREV)),
        Repeating(Key("Right", "step forward", {Qt::Key_Right}, Does::Command, IDC_NEXT)),
        Key("Home", "fast rewind", {Qt::Key_Home}, Does::Command, IDC_FR),
        Key("End", "fast forward", {Qt::Key_End}, Does::Command, IDC_FF),
        Repeating(Key("Up", "volume up", {Qt::Key_Up}, Does::Volume), +1),
        Repeating(Key("Down", "volume down", {Qt::Key_Down}, Does::Volume), -1),
        Key("Page Up and Page Down", "on the focused position or volume slider, move the film or the volume",
            {}, Does::SliderPage),
        Key("Z", "speed 0.5", {Qt::Key_Z}, Does::Command, IDC_SPEED_HALF),
        Key("X", "speed 1", {Qt::Key_X}, Does::Command, IDC_SPEED1),
        Key("C", "speed 2", {Qt::Key_C}, Does::Command, IDC_SPEED2),
        Key("L", "loop on or off", {Qt::Key_L}, Does::EitherOf, IDC_LOOP, IDC_LOOP_OFF),
        Key("U", "counter in frames or in seconds", {Qt::Key_U}, Does::EitherOf, IDC_SECONDS, IDC_FRAMES),
        Key("D", "deinterlacing on or off", {Qt::Key_D}, Does::Deinterlace),
        // Shift gives # on many keyboards, none on others.
        Key("#", "next sound track", {Qt::Key_NumberSign, QKeyCombination(Qt::ShiftModifier, Qt::Key_NumberSign)},
            Does::SoundTrack),
        Key("1", "display size x 1", {Qt::Key_1}, Does::Command, IDC_SIZE1),
        Key("2", "display size x 2", {Qt::Key_2}, Does::Command, IDC_SIZE2),
        Key("F", "full screen", {Qt::Key_F}, Does::Command, IDC_FULL),
        Key("Escape", "leave full screen (elsewhere end the program)", {Qt::Key_Escape}, Does::Escape),
        Key("3", "red theme", {Qt::Key_3}, Does::Command, IDC_THEME1),
        Key("4", "orange theme", {Qt::Key_4}, Does::Command, IDC_THEME2),
        Key("5", "yellow theme", {Qt::Key_5}, Does::Command, IDC_THEME3),
        Key("6", "green theme", {Qt::Key_6}, Does::Command, IDC_THEME4),
        Key("7", "blue theme", {Qt::Key_7}, Does::Command, IDC_THEME5),
        Key("8", "indigo theme", {Qt::Key_8}, Does::Command, IDC_THEME6),
        Key("9", "violet theme", {Qt::Key_9}, Does::Command, IDC_THEME7),
        Key("O", "open a file", {Qt::Key_O}, Does::Command, IDC_OPEN),
        Key("V", "open a Video CD track", {Qt::Key_V}, Does::Command, IDC_VCD),
        Key("Menu or Shift+F10", "the picture's menu",
            {Qt::Key_Menu, QKeyCombination(Qt::ShiftModifier, Qt::Key_F10)}, Does::PictureMenu),
        Key("F1", "help", {Qt::Key_F1}, Does::Command, IDC_ABOUT),
        Key("M", "minimise", {Qt::Key_M}, Does::Command, IDC_MINIMIZE),
        Key("Q", "exit", {Qt::Key_Q}, Does::Command, IDC_EXIT),
    };
    return table;
}

namespace {

// The row a key press belongs to. The keypad's keys count as the main keyboard's; any other
// modifier must be the row's own (Shift+F10), so that keys with Ctrl or Alt keep their usual meaning.
const WindowKey* RowOf(const QKeyEvent* event) {
    const QKeyCombination pressed(event->modifiers() & ~Qt::KeypadModifier, Qt::Key(event->key()));
    for (const WindowKey& row : WindowKeys()) {
        if (std::find(row.keys.begin(), row.keys.end(), pressed) != row.keys.end()) return &row;
    }
    return nullptr;
}

// Moves the volume slider by one position and applies it as the slider's own report would.
void StepVolume(CPlayerDlg& window, int step) {
    CTrackSlider& slider = window.VolumeSlider();
    if (!slider.isEnabled()) return;
    const int level = std::clamp(slider.value() + step, slider.minimum(), slider.maximum());
    if (level == slider.value()) return;
    slider.setValue(level);
    window.OnSld(IDC_VOLUME_SLIDER, 0);
}

bool Usable(const QWidget* control) {
    return control && control->isEnabled() && !control->isHidden();
}

}  // namespace

void CPlayerDlg::InstallDesktopInput() {
    // The buttons and sliders take the keyboard focus and would use Space and the arrows
    // themselves; the window's keys are taken from them first. The picture gives its wheel
    // turns and double clicks.
    for (QWidget* control : Client()->findChildren<QWidget*>()) control->installEventFilter(this);
}

bool CPlayerDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && watched != this) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Tab and Shift+Tab move the focus; the button they bring it to is the one Space presses.
        m_bTabMovesFocus = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        if (HandleSliderPageKey(watched, key)) return true;
        const WindowKey* row = RowOf(key);
        if (!row || row->does == Does::SliderPage) return CLayoutDlg::eventFilter(watched, event);
        if (row->does == Does::PlayOrPause && watched == m_tabFocus.data() && qobject_cast<CBitmapButton*>(watched))
            return CLayoutDlg::eventFilter(watched, event);  // the button presses itself
        keyPressEvent(key);
        return key->isAccepted();
    } else if (event->type() == QEvent::FocusIn && watched != this) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        const bool byTab = m_bTabMovesFocus && (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason);
        m_tabFocus = byTab ? qobject_cast<QWidget*>(watched) : nullptr;
        m_bTabMovesFocus = false;
    } else if (event->type() == QEvent::MouseButtonPress) {
        m_bTabMovesFocus = false;
    }
    if (watched == m_player && event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        // One step per notch (120 units); fine-grained wheels and touchpads add up to a notch.
        const int delta = wheel->angleDelta().y();
        if ((delta > 0) != (m_nWheelAngle > 0)) m_nWheelAngle = 0;
        m_nWheelAngle += delta;
        for (; m_nWheelAngle >= 120; m_nWheelAngle -= 120) StepVolume(*this, +1);
        for (; m_nWheelAngle <= -120; m_nWheelAngle += 120) StepVolume(*this, -1);
        return true;
    } else if (watched == m_player && event->type() == QEvent::MouseButtonDblClick) {
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            if (m_nSizeMode == SizeMode::kFullScreen) {
                if (m_nSizeModeBeforeFull == SizeMode::kDoubleSize) OnDoubleSize();
                else OnNormalSize();
            } else if (IsDlgItemEnabled(IDC_FULL) && !GetDlgItem(IDC_FULL)->isHidden()) {
                OnCommand(IDC_FULL);
            }
            return true;
        }
    }
    return CLayoutDlg::eventFilter(watched, event);
}

bool CPlayerDlg::HandleSliderPageKey(QObject* watched, QKeyEvent* event) {
    // Page Up and Page Down on a focused slider: the thumb moves by a page, as a click beside it
    // does, and the move is applied as that click's report would apply it: the film goes there
    // (and plays on if it was playing), or the volume follows.
    if (watched != m_sliderPosition && watched != m_sliderVolume) return false;
    if ((event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    if (event->key() != Qt::Key_PageUp && event->key() != Qt::Key_PageDown) return false;
    auto* slider = static_cast<CTrackSlider*>(watched);
    event->accept();
    if (!slider->isEnabled()) return true;
    const bool up = (event->key() == Qt::Key_PageUp) != slider->invertedControls();
    const int before = slider->value();
    slider->triggerAction(up ? QAbstractSlider::SliderPageStepAdd : QAbstractSlider::SliderPageStepSub);
    if (slider->value() == before) return true;
    if (slider == m_sliderPosition) SeekToPosition(slider->value());
    else OnSld(IDC_VOLUME_SLIDER, 0);
    return true;
}

void CPlayerDlg::keyPressEvent(QKeyEvent* event) {
    const WindowKey* row = RowOf(event);
    if (!row || row->does == Does::SliderPage) {
        CLayoutDlg::keyPressEvent(event);
        return;
    }
    if (row->does == Does::Escape) {
        // In full screen Escape goes back to the size in force before it; elsewhere it ends the
        // program, as it always has.
        if (m_nSizeMode != SizeMode::kFullScreen) {
            CLayoutDlg::keyPressEvent(event);
            return;
        }
        event->accept();
        if (m_nSizeModeBeforeFull == SizeMode::kDoubleSize) OnDoubleSize();
        else OnNormalSize();
        return;
    }
    event->accept();
    if (event->isAutoRepeat() && !row->repeats) return;
    switch (row->does) {
    case Does::Volume: StepVolume(*this, row->step); return;
    case Does::PictureMenu: {
        // Over the middle of the picture, as a right click there would open it.
        const QPoint middle = m_player->rect().center();
        OnClickPlayer(2, 0, middle.x(), middle.y());
        return;
    }
    case Does::PressFocused: {
        auto* button = qobject_cast<CBitmapButton*>(focusWidget());
        if (Usable(button)) button->click();
        return;
    }
    case Does::PlayOrPause: {
        const int id = m_nPlayState == PlayState::kPlaying ? IDC_PAUSE : IDC_PLAY;
        if (Usable(GetDlgItem(id))) OnCommand(id);
        return;
    }
    case Does::EitherOf:
        for (int id : {row->command, row->other}) {
            if (Usable(GetDlgItem(id))) {
                OnCommand(id);
                return;
            }
        }
        return;
    case Does::Command:
        if (Usable(GetDlgItem(row->command))) OnCommand(row->command);
        return;
    case Does::Deinterlace: OnDeinterlace(); return;
    case Does::SoundTrack: OnNextSoundTrack(); return;
    case Does::Escape:
    case Does::SliderPage: return;
    }
}

}  // namespace td
