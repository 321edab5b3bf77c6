// The player window: display sizes and the size handler.

#include "player/PlayerDlg.h"

#include "platform/ControlIds.h"
#include "player/VideoSize.h"

namespace td {

void CPlayerDlg::ApplyVideoSize() {
    const QRect window = GetWindowRect();
    const int mode = m_nSizeMode;
    const QSize outer = WindowSizeForVideo(m_nVideoWidth, m_nVideoHeight, mode);
    m_nAppliedSizeMode = mode;
    SendSizeMessage(SIZE_RESTORED);
    // This resize is the program's own: it must not look like the user's to the size buttons.
    m_bOwnResize = true;
    SetWindowRect(QRect(window.topLeft(), outer));
    m_bOwnResize = false;
}

void CPlayerDlg::OnSize(int type, int cx, int cy) {
    if (NcngSizeState) NcngSizeState = false;
    else if (!m_bOwnResize) {
        EnableDlgItem(IDC_SIZE1, true);
        EnableDlgItem(IDC_SIZE2, true);
    }
    CLayoutDlg::OnSize(type, cx, cy);
    if (!m_bMinimized) MouseSize = true;
}

}  // namespace td
