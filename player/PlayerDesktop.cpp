// The player window on the desktop: the file named on the command line and keeping the screen on
// while the film plays.

#include "player/PlayerDlg.h"

#include "platform/ScreenSaverInhibitor.h"

#include <QFileInfo>

namespace td {

void CPlayerDlg::OpenFromCommandLine(const QStringList& paths) {
    if (paths.isEmpty()) return;
    // Taken exactly as a drop of the same files: one is opened, several are refused.
    QList<QUrl> urls;
    for (const QString& path : paths) urls << QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    OnDropFiles(urls);
}

void CPlayerDlg::KeepScreenOn(bool playing) {
    if (!m_services.screenSaver) return;
    if (playing) {
        // The picture is drawn into the window's own surface: the one a compositor keeps on.
        m_services.screenSaver->SetWindow(windowHandle());
        m_services.screenSaver->Inhibit();
    } else {
        m_services.screenSaver->Release();
    }
}

}  // namespace td
