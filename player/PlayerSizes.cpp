// The player window: display sizes ("x 1", "x 2", full screen) and the size handler.

#include "player/PlayerDlg.h"

#include "media/MediaPlayer.h"
#include "platform/WindowPlacement.h"
#include "player/PlayerStates.h"
#include "player/VideoSize.h"
#include "res/ControlIds.h"

#include <utility>

namespace td {

namespace {
// The controls full screen does without: the colour buttons, "full", the two spacer rows and the
// information line.
constexpr int kExtraControls[] = {IDC_THEME1, IDC_THEME2, IDC_THEME3, IDC_THEME4, IDC_THEME5, IDC_THEME6,
                                  IDC_THEME7, IDC_FULL,   IDC_GAP1,   IDC_GAP2,   IDC_INFO};

// The full-screen row starts with these square buttons, 20 pixels apart from the left edge.
constexpr int kFullScreenButtons[] = {IDC_VCD,  IDC_OPEN, IDC_LOOP, IDC_LOOP_OFF, IDC_PLAY,     IDC_PAUSE, IDC_STOP,
                                      IDC_FR,   IDC_PREV, IDC_NEXT, IDC_FF,       IDC_MINIMIZE, IDC_EXIT,  IDC_ABOUT};

constexpr int kButtonSide = 20;
}  // namespace

void CPlayerDlg::ApplyVideoSize() {
    const QRect window = GetWindowRect();
    const int mode = m_nSizeMode;
    // A film larger than the screen gets a window that fits the screen, transport row included.
    // Under Wayland the position is the compositor's choice, but the size asked stays within it.
    const QSize wanted = WindowSizeForVideo(m_nVideoWidth, m_nVideoHeight, mode);
    const QRect outer = FitWindowToArea(QRect(window.topLeft(), wanted), AvailableScreenRect(this));
    // Sizes 1 and 2 are ordinary windows: hand the window manager's full-screen state back first,
    // or it would keep the window stretched over the screen.
    const bool leavingFullScreen = windowState() & Qt::WindowFullScreen;
    if (leavingFullScreen) setWindowState(windowState() & ~Qt::WindowFullScreen);
    m_nAppliedSizeMode = mode;
    SendSizeMessage(SIZE_RESTORED);
    // Where the compositor ends full screen in its own time, its answer brings back the size the
    // window had before full screen, after the resize below: the size is set again when it comes.
    // The size message above is the window's own and no answer.
    m_sizeAfterCompositor = leavingFullScreen && CompositorOwnsWindowState() ? outer.size() : QSize();
    m_sizeAfterCompositorUntil.setRemainingTime(kCompositorAnswerMs);
    // This resize is the program's own: it must not look like the user's to the size buttons.
    m_bOwnResize = true;
    SetWindowRect(outer);
    m_bOwnResize = false;
}

bool CPlayerDlg::KeepSizeAfterCompositor() {
    if (!m_sizeAfterCompositor.isValid()) return false;
    if (m_sizeAfterCompositorUntil.hasExpired() || m_nSizeMode == SizeMode::kFullScreen) {
        m_sizeAfterCompositor = QSize();
        return false;
    }
    if (GetWindowRect().size() != m_sizeAfterCompositor) {
        // Set again once the compositor's own resize has been handled, not from inside it, and
        // only once: a later change of size is the user's.
        QMetaObject::invokeMethod(
            this,
            [this] {
                const QSize size = std::exchange(m_sizeAfterCompositor, QSize());
                if (!size.isValid() || m_nSizeMode == SizeMode::kFullScreen) return;
                m_bOwnResize = true;
                SetWindowRect(QRect(GetWindowRect().topLeft(), size));
                m_bOwnResize = false;
            },
            Qt::QueuedConnection);
    }
    return true;
}

void CPlayerDlg::OnNormalSize() {
    m_nSizeMode = SizeMode::kVideoSize;
    if (m_nAppliedSizeMode != SizeMode::kVideoSize || MouseSize) {
        ShowExtraControls(true);
        UpdateData(false);
        ApplyVideoSize();
        MouseSize = false;
        EnableDlgItem(IDC_SIZE2, true);
        EnableDlgItem(IDC_SIZE1, false);
        EnableDlgItem(IDC_FULL, true);
    }
    // Coming back from full screen: the theme's colours replace the black of full screen.
    if (m_crTheme == 0) OnThemeCommand(m_nTheme);
}

void CPlayerDlg::OnDoubleSize() {
    m_nSizeMode = SizeMode::kDoubleSize;
    if (m_nAppliedSizeMode != SizeMode::kDoubleSize || MouseSize) {
        ShowExtraControls(true);
        UpdateData(false);
        ApplyVideoSize();
        MouseSize = false;
        EnableDlgItem(IDC_SIZE1, true);
        EnableDlgItem(IDC_SIZE2, false);
        EnableDlgItem(IDC_FULL, true);
    }
    if (m_crTheme == 0) OnThemeCommand(m_nTheme);
}

void CPlayerDlg::CoverScreen() {
    // The window manager's full-screen state puts the window above the desktop's panels; the
    // geometry is set as well so that the window has the screen's size at once, not only when the
    // window manager has answered.
    // Qt forgets the full-screen state when a window is resized, so the state comes second.
    // Where the compositor decides, asking is all: it gives the window the screen's size itself,
    // and a size set first would be taken for the window's normal size and come back after full
    // screen.
    if (!CompositorOwnsWindowState()) SetWindowRect(ScreenRect(this));
    if (!(windowState() & Qt::WindowFullScreen)) setWindowState(windowState() | Qt::WindowFullScreen);
}

void CPlayerDlg::OnFullSize() {
    const QSize screen = ScreenSize(this);
    // The size mode is still the old one here, so this resize lays all controls out for the
    // whole screen before the row below is placed over them.
    CoverScreen();
    NcngSizeState = true;
    // Escape leaves full screen for the size that was in force before it.
    if (m_nSizeMode == SizeMode::kVideoSize || m_nSizeMode == SizeMode::kDoubleSize)
        m_nSizeModeBeforeFull = m_nSizeMode;
    m_nSizeMode = m_nAppliedSizeMode = SizeMode::kFullScreen;
    m_nFullSizeEvents = m_nFullResizeCount = 0;
    EnableDlgItem(IDC_SIZE1, true);
    EnableDlgItem(IDC_SIZE2, true);
    m_crTheme = 0;
    if (m_services.setColorScheme) m_services.setColorScheme(8);
    m_fullScreenLayoutSize = GetClientRect().size();  // this size message is no arrival of a size
    SendSizeMessage(SIZE_RESTORED);  // counted by the full-screen path, never refused
    CoverScreen();
    PlaceFullScreenRow(screen.width(), screen.height());
    // Where the compositor gives the window the screen's size only later, the controls were laid
    // out for the old size: the size message of that answer lays them out again (see OnSize).
    m_fullScreenLayoutSize = GetClientRect().size() == screen ? screen : QSize();
    RefreshSliders();
    ShowExtraControls(false);
}

void CPlayerDlg::LayOutFullScreen() {
    // As on entering full screen: every control laid out for the whole client area, then the row
    // placed over that layout along the bottom of the size the window really has.
    UpdateLayout();
    const QSize client = GetClientRect().size();
    PlaceFullScreenRow(client.width(), client.height());
    m_fullScreenLayoutSize = client;
    RefreshSliders();
    ShowExtraControls(false);
}

bool CPlayerDlg::IsFullScreenSizeArrival(const QSize& client) const {
    if (client.isEmpty() || client == m_fullScreenLayoutSize) return false;
    if (client == ScreenSize(this)) return true;
    // A compositor sizes a full-screen window itself and lets no one else resize it: the size it
    // gives while the window is in the full-screen state is the full screen's.
    return CompositorOwnsWindowState() && (windowState() & Qt::WindowFullScreen);
}

void CPlayerDlg::PlaceFullScreenRow(int screenWidth, int screenHeight) {
    const int y = screenHeight - 30;
    auto place = [this](int id, int x, int top, int width, int height) {
        MoveAndRaise(GetDlgItem(id), QRect(x, top, width, height), Visibility::Show);
    };
    auto rightEdge = [this](int id) { return GetItemRect(id).right() + 1; };

    int x = 0;
    for (int id : kFullScreenButtons) {
        place(id, x, y, kButtonSide, kButtonSide);
        x += kButtonSide;
    }
    // The three speed buttons share the size of "2" as it is now.
    const QSize speed = GetItemRect(IDC_SPEED2).size();
    const int about = rightEdge(IDC_ABOUT);
    place(IDC_SPEED_HALF, about, y, speed.width(), speed.height());
    place(IDC_SPEED1, about + speed.width(), y, speed.width(), speed.height());
    place(IDC_SPEED2, about + 2 * speed.width(), y, speed.width(), speed.height());

    const QSize size1 = GetItemRect(IDC_SIZE1).size();
    const int afterSpeed = rightEdge(IDC_SPEED2) + 3;
    place(IDC_SIZE1, afterSpeed, y, size1.width(), size1.height());
    place(IDC_SIZE2, afterSpeed + size1.width(), y, GetItemRect(IDC_SIZE2).width(), size1.height());

    const int afterSize = rightEdge(IDC_SIZE2);
    place(IDC_FRAMES, afterSize + 3, y, kButtonSide, kButtonSide);
    place(IDC_SECONDS, afterSize + 23, y, kButtonSide, kButtonSide);
    const QSize counter = GetItemRect(IDC_COUNTER).size();
    place(IDC_COUNTER, afterSize + 48, y, counter.width(), counter.height());

    const QSize volume = GetItemRect(IDC_VOLUME_SLIDER).size();
    const int volumeIcon = screenWidth - volume.width() - kButtonSide;
    place(IDC_VOLUME_ICON, volumeIcon, y, kButtonSide, kButtonSide);
    place(IDC_VOLUME_SLIDER, screenWidth - volume.width(), y, volume.width(), volume.height());

    const int afterCounter = rightEdge(IDC_COUNTER);
    place(IDC_POSITION_SLIDER, afterCounter + 5, y, volumeIcon - afterCounter - 15,
          GetItemRect(IDC_POSITION_SLIDER).height());

    // The picture fills the rest, down to just above the row.
    place(IDC_PLAYER, 2, 2, GetItemRect(IDC_PLAYER).width(), GetItemRect(IDC_POSITION_SLIDER).top() - 7);
}

void CPlayerDlg::OnSize(int type, int cx, int cy) {
    if (m_nSizeMode == SizeMode::kFullScreen) {
        // The full-screen size arriving after the row was placed (the compositor's late answer,
        // or a screen that changed its size) is no attempt to resize: the layout follows it.
        if (type != SIZE_MINIMIZED && IsFullScreenSizeArrival(QSize(cx, cy))) {
            LayOutFullScreen();
            return;
        }
        // Full screen refuses any other size: the window goes straight back over the screen, and
        // the user is told how to leave full screen. A real attempt arrives twice (the change and
        // the move back), so the message comes on every second counted size change.
        if (!isMinimized()) CoverScreen();
        if (m_nFullSizeEvents >= 1 && !m_bMinimized) {
            ++m_nFullResizeCount;
            if (m_nFullResizeCount % 2 == 0) {
                m_player->Pause();
                if (m_services.prompts)
                    m_services.prompts->MessageBox(this, QStringLiteral("Can't resize,Press Size1 or 2"));
                if (m_nPlayState == PlayState::kPlaying) m_player->Play();
            }
        }
        ++m_nFullSizeEvents;
        return;
    }
    // The compositor's answer to leaving full screen is no resize of the user's.
    const bool compositorResize = !m_bOwnResize && KeepSizeAfterCompositor();
    if (NcngSizeState) NcngSizeState = false;
    else if (!m_bOwnResize && !compositorResize) {
        EnableDlgItem(IDC_SIZE1, true);
        EnableDlgItem(IDC_SIZE2, true);
    }
    CLayoutDlg::OnSize(type, cx, cy);
    if (!m_bMinimized && !compositorResize) MouseSize = true;
}

void CPlayerDlg::ShowExtraControls(bool show) {
    for (int id : kExtraControls)
        MoveAndRaise(GetDlgItem(id), GetItemRect(id), show ? Visibility::Show : Visibility::Hide);
}

}  // namespace td
