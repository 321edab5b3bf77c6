// The player window: moving it, its own minimise button and the restore, the picture's context
// menu and dropped files. The window has no title bar, so these stand in for one.

#include "player/PlayerDlg.h"

#include "media/MediaPlayer.h"
#include "platform/WindowPlacement.h"
#include "player/VideoSize.h"
#include "res/ControlIds.h"
#include "res/Templates.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>

namespace td {

void CPlayerDlg::OnLButtonDown(Qt::KeyboardModifiers modifiers, const QPoint& clientPoint) {
    CLayoutDlg::OnLButtonDown(modifiers, clientPoint);
    // A press on the background moves the window, as its caption would.
    BeginCaptionDrag(clientPoint);
}

void CPlayerDlg::OnMinimize() {
    m_rcRestore = GetWindowRect();
    m_bMinimized = true;
    NcngSizeState = true;
    showMinimized();
    setWindowTitle(QStringLiteral("Tessaly Decoder"));
}

void CPlayerDlg::OnRestoredFromMinimized() {
    // Only a minimise with the window's own button is undone here; one by the window manager
    // leaves m_bMinimized clear and needs nothing. The hook runs from whatever loop is running,
    // the play loop included.
    if (m_bMinimized) RestoreFromMinimize();
}

void CPlayerDlg::RestoreFromMinimize() {
    // Where the compositor decides, nothing says when the window comes back, so this runs right
    // after the minimise, and the compositor keeps the window's size and full screen meanwhile:
    // putting the window back here would only bring it back at once (or re-enter full screen).
    const bool putBack = !CompositorOwnsWindowState();
    if (m_nSizeMode == SizeMode::kFullScreen) {
        if (putBack) OnFullSize();
    } else {
        if (putBack) {
            SetWindowRect(m_rcRestore);
            raise();
        }
        // The size buttons as they were before the minimise.
        if (MouseSize) {
            EnableDlgItem(IDC_SIZE1, true);
            EnableDlgItem(IDC_SIZE2, true);
        } else if (m_nSizeMode == SizeMode::kVideoSize) {
            EnableDlgItem(IDC_SIZE1, false);
        } else if (m_nSizeMode == SizeMode::kDoubleSize) {
            EnableDlgItem(IDC_SIZE2, false);
        }
    }
    m_bMinimized = false;
}

void CPlayerDlg::FollowScreenChanges() {
    WatchScreenGeometry(this, [this] { OnScreenGeometryChanged(); });
}

void CPlayerDlg::OnScreenGeometryChanged() {
    if (!isVisible() || isMinimized() || m_bMinimized) return;
    if (m_nSizeMode == SizeMode::kFullScreen) {
        // Where the program sizes the window, it covers the new screen now; a compositor resizes
        // a full-screen window itself. Either way the size message that follows lays the controls
        // out for the new size.
        CoverScreen();
        return;
    }
    // Outside full screen the window's size rule is applied again for the new screen: a window of
    // the video's size gets that size as far as the screen allows, one the user sized keeps its
    // size as far as it fits. Neither is the user's resize: the size buttons and the marks of
    // what sized the window stay as they were.
    const bool userSized = MouseSize;
    const bool sizeStateMark = NcngSizeState;
    m_bOwnResize = true;
    if (userSized) SetWindowRect(FitWindowToArea(GetWindowRect(), AvailableScreenRect(this)));
    else ApplyVideoSize();
    m_bOwnResize = false;
    MouseSize = userSized;
    NcngSizeState = sizeStateMark;
}

void CPlayerDlg::OnClickPlayer(short button, short shift, long x, long y) {
    Q_UNUSED(shift);
    if (button != 2 || !m_services.prompts) return;
    // The click's coordinates are the picture's own; the menu opens where the pointer is.
    const QPoint at = m_player->mapToGlobal(QPoint(static_cast<int>(x), static_cast<int>(y)));
    const int command = m_services.prompts->TrackPopupMenu(this, ContextMenuItems(), at);
    // The chosen command goes through the command table like a button's, but does not depend on
    // the button: "Play" from the menu runs even while the Play button is disabled.
    if (command != 0) OnCommand(command);
}

void CPlayerDlg::dragEnterEvent(QDragEnterEvent* event) {
    // Any list of files is taken, so that a drop of several gets its explanation.
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
    else CLayoutDlg::dragEnterEvent(event);
}

void CPlayerDlg::dropEvent(QDropEvent* event) {
    if (!event->mimeData()->hasUrls()) {
        CLayoutDlg::dropEvent(event);
        return;
    }
    event->acceptProposedAction();
    OnDropFiles(event->mimeData()->urls());
}

void CPlayerDlg::OnDropFiles(const QList<QUrl>& urls) {
    if (WaitForOpen([this, urls] { OnDropFiles(urls); })) return;
    if (urls.size() != 1 || !urls.front().isLocalFile()) {
        if (m_services.prompts) m_services.prompts->MessageBox(this, QStringLiteral("One file at a time, please."));
        return;
    }
    m_bDropped = true;
    // The path is taken whole and as it is spelt: file names here are case-sensitive and may be
    // long, so a shortened or lower-cased path would name another file or none.
    m_strFileName = urls.front().toLocalFile();
    m_strPathName = QStringLiteral(" ");
    OnOpen();
}

}  // namespace td
