// The player window: the Open command, the start-up logo clip and help.

#include "player/PlayerDlg.h"

#include "controls/TrackSlider.h"
#include "media/MediaPlayer.h"
#include "player/OpenRules.h"
#include "res/ControlIds.h"

#include <QDir>
#include <QFileInfo>

#include <cstdlib>

namespace td {

namespace {
// Each kind offers every name its files go by (the dialog matches them in any letter case).
const char* const kOpenFilter =
    "Moive (*.MPG)|*.MPG;*.mpeg;*.mpe;*.vob;*.mp2;*.vdr|Mpeg1 (*.m1v) |*.m1v|Mpeg2 (*.m2v)|*.m2v|VCD (*.dat)|*.dat|"
    "Avi (*.avi)|*.avi;*.divx;*.avf|All files(*.*)|*.*|";
}  // namespace

void CPlayerDlg::OnOpen() {
    if (WaitForOpen([this] { OnOpen(); })) return;
    m_nMarqueePos = 1;
    bool chosen = true;
    if (!m_bDropped) {
        const FileDialogSpec settings{QStringLiteral("MPG"), QStringLiteral("*.mpg"), QString::fromLatin1(kOpenFilter),
                                  QString()};
        const auto path = m_services.prompts ? m_services.prompts->OpenFileDialog(nullptr, settings) : std::nullopt;
        if (path) {
            const QFileInfo info(*path);
            m_strFileName = info.fileName();
            m_strPathName = QDir::toNativeSeparators(info.absoluteFilePath());
            // The chosen file's folder becomes the current directory, so the bare name resolves.
            QDir::setCurrent(info.absolutePath());
        } else {
            chosen = false;
        }
    }
    if (chosen) {
        // A rejected dropped name is not retried by the next Open: that one shows the dialog.
        if (m_strFileName == QStringLiteral(" ") || !HasPlayableExtension(m_strFileName)) m_bDropped = false;
        if (m_strFileName == QStringLiteral(" ")) {
            m_services.prompts->MessageBox(this, QStringLiteral("File Open error"));
            return;
        }
        if (!HasPlayableExtension(m_strFileName)) {
            m_services.prompts->MessageBox(
                this, QStringLiteral("File Open error\n%1: not a playable file (.%2)")
                          .arg(m_strFileName, PlayableExtensions().join(QStringLiteral(", ."))));
            return;
        }
        if (!OpenChosenFile(m_strPathName, FileLengthFrom::FileSystem)) {
            // A refusal ends the command as the name checks do: the buttons are those of the
            // film kept, or those of a window with nothing open.
            m_bDropped = false;
            return;
        }
    }
    m_bDropped = false;
    UpdateTransportButtons(TransportCode::kOpen);
    EnableDlgItem(IDC_PAUSE, false);
}

bool CPlayerDlg::OpenChosenFile(const QString& pathName, FileLengthFrom lengthFrom) {
    const bool loaded = LoadChosenFile(pathName, lengthFrom);
    if (!loaded) {
        // Refused before the film before it was closed (missing, not a film): that film stays,
        // playing or not, with its counter, information line and buttons. Refused once it was
        // closed (no picture, a file libmpv cannot open): nothing is open any more, and the window
        // says so. A window closed while the file opened says nothing more: the program is ending.
        const LoadResult failure = m_player->LastLoad();
        if (!failure.keptPrevious) ClearLoadedFile();
        if (isVisible() && m_services.prompts)
            m_services.prompts->MessageBox(this, QStringLiteral("File Open error\n%1: %2").arg(m_strFileName, failure.reason));
    }
    if (!m_waitingOpens.empty()) QMetaObject::invokeMethod(this, [this] { RunWaitingOpens(); }, Qt::QueuedConnection);
    return loaded;
}

bool CPlayerDlg::WaitForOpen(std::function<void()> command) {
    if (!m_player->IsOpening()) return false;
    m_waitingOpens.push_back(std::move(command));
    return true;
}

void CPlayerDlg::RunWaitingOpens() {
    // Each runs to its end, its own open included, before the next; one that comes meanwhile
    // joins the end of the line. Run from inside another open (this call came late), they go on
    // waiting: that open's end runs them.
    while (!m_waitingOpens.empty() && isVisible() && !m_player->IsOpening()) {
        const std::function<void()> command = std::move(m_waitingOpens.front());
        m_waitingOpens.erase(m_waitingOpens.begin());
        command();
    }
    if (!isVisible()) m_waitingOpens.clear();
}

bool CPlayerDlg::LoadChosenFile(const QString& pathName, FileLengthFrom lengthFrom) {
    // Nothing is open while the file opens: the open lets other handlers run, and the transport
    // commands among them must find no file. A refusal that kept the film before gives it back.
    const bool opened = m_bOpened;
    m_bOpened = false;
    m_player->SetFileName(m_strFileName);
    if (!m_player->LastLoad().ok) {
        if (m_player->LastLoad().keptPrevious) m_bOpened = opened;
        return false;
    }
    m_bOpened = true;
    NcngSizeState = true;
    KillTimer(kAnimationTimer);
    UpdateThemeButtons(m_nTheme);
    m_nPlayState = PlayState::kJustOpened;
    m_strPathName = pathName;
    m_nVideoWidth = m_player->GetImageSourceWidth();
    m_nVideoHeight = m_player->GetImageSourceHeight();
    const QFileInfo file(m_strFileName);
    const int64_t length = lengthFrom == FileLengthFrom::Engine ? m_player->LastLoad().bytes
                           : file.isFile()                      ? file.size()
                                                                : 0;
    RefreshCounter();
    ShowPosition(0);
    m_strInfo = BuildInfoLine(m_strFileName, m_nVideoWidth, m_nVideoHeight, length, m_strPathName);
    m_nInfoLen = m_strInfo.size();
    SetTimer(kMarqueeTimer, 1000);
    if (m_nSizeMode != SizeMode::kFullScreen) ApplyVideoSize();
    UpdateData(false);
    return true;
}

void CPlayerDlg::ClearLoadedFile() {
    // After a failed load nothing is open, as at start: no counter, no information line and no
    // marquee, the transport buttons enabled as the window starts with them, doing nothing.
    m_bOpened = false;
    m_nPlayState = PlayState::kStopped;
    m_dDuration = 0.0;
    m_nLength = m_nPosition = 0;
    m_sliderPosition->setRange(0, 0);
    m_strCounter.clear();
    m_strInfo.clear();
    m_strMarquee.clear();
    m_nInfoLen = 0;
    m_nMarqueePos = 1;
    KillTimer(kMarqueeTimer);
    for (int id : {IDC_PLAY, IDC_STOP, IDC_PAUSE, IDC_FF, IDC_FR, IDC_NEXT, IDC_PREV}) EnableDlgItem(id, true);
    UpdateData(false);
}

void CPlayerDlg::PlayStartupLogo() {
    m_strFileName = QStringLiteral("example/Logo256.avi");
    m_player->SetFileName(m_strFileName);
    m_nVideoWidth = m_player->GetImageSourceWidth();
    m_nVideoHeight = m_player->GetImageSourceHeight();
    if (m_nVideoWidth == 0) {
        if (m_services.prompts)
            m_services.prompts->Notice(this, QStringLiteral("%1\n%2").arg(QStringLiteral("\tCan't find Logo256.avi"),
                                                                          QStringLiteral("\tFinish this program")));
        if (m_services.exitProcess) m_services.exitProcess(0);
        return;
    }
    NcngSizeState = true;
    if (m_nSizeMode != SizeMode::kFullScreen) ApplyVideoSize();
}

void CPlayerDlg::OnAbout() {
    if (m_services.showHelp) m_services.showHelp(this);
}

}  // namespace td
