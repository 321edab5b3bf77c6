// The player window from the keyboard and the mouse wheel: each key stands for one of the
// window's buttons and runs that button's command, under the button's rules (a key whose button
// is disabled or hidden does nothing, as a click on it would do nothing). The wheel over the
// picture steps the volume; a double click on the picture enters or leaves full screen.

#include "player/PlayerDlg.h"

#include "controls/TrackSlider.h"
#include "media/MediaPlayer.h"
#include "res/ControlIds.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <optional>

namespace td {

namespace {

// What a key does: run a button's command, or step the volume slider.
struct KeyAction {
    int button = 0;        // the button whose command the key runs (0: none)
    int volumeStep = 0;    // or the volume slider's step
    bool repeats = false;  // held down, the key keeps acting
};

// The window's keys. Space is Play or Pause, by the transport state, and Escape is handled apart.
std::optional<KeyAction> KeyTable(int key, int playState) {
    switch (key) {
    case Qt::Key_Space: return KeyAction{playState == PlayState::kPlaying ? IDC_PAUSE : IDC_PLAY, 0, false};
    case Qt::Key_Left: return KeyAction{IDC_PREV, 0, true};
    case Qt::Key_Right: return KeyAction{IDC_NEXT, 0, true};
    case Qt::Key_Home: return KeyAction{IDC_FR, 0, false};
    case Qt::Key_End: return KeyAction{IDC_FF, 0, false};
    case Qt::Key_Up: return KeyAction{0, +1, true};
    case Qt::Key_Down: return KeyAction{0, -1, true};
    case Qt::Key_1: return KeyAction{IDC_SIZE1, 0, false};
    case Qt::Key_2: return KeyAction{IDC_SIZE2, 0, false};
    case Qt::Key_F: return KeyAction{IDC_FULL, 0, false};
    case Qt::Key_O: return KeyAction{IDC_OPEN, 0, false};
    default: return std::nullopt;
    }
}

// Only the plain keys belong to the window (the keypad's digits and arrows count as plain);
// with Ctrl, Alt or Shift they keep their usual meaning.
bool IsPlain(const QKeyEvent* event) {
    return (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

bool IsWindowKey(const QKeyEvent* event) {
    return IsPlain(event) && (event->key() == Qt::Key_Escape || KeyTable(event->key(), 1).has_value());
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
        if (IsWindowKey(key)) {
            keyPressEvent(key);
            return key->isAccepted();
        }
    } else if (watched == m_player && event->type() == QEvent::Wheel) {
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

void CPlayerDlg::keyPressEvent(QKeyEvent* event) {
    if (!IsPlain(event)) {
        CLayoutDlg::keyPressEvent(event);
        return;
    }
    if (event->key() == Qt::Key_Escape) {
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
    const auto action = KeyTable(event->key(), m_nPlayState);
    if (!action) {
        CLayoutDlg::keyPressEvent(event);
        return;
    }
    event->accept();
    if (event->isAutoRepeat() && !action->repeats) return;
    if (action->volumeStep != 0) {
        StepVolume(*this, action->volumeStep);
        return;
    }
    QWidget* button = GetDlgItem(action->button);
    if (button && button->isEnabled() && !button->isHidden()) OnCommand(action->button);
}

}  // namespace td
