// The player window: the Video CD command, which opens a track of the disc in the first CD-ROM
// drive. It keeps its own copy of the Open command's loading sequence, with its own order: the
// path shown in the information line is taken only once the name has been accepted.

#include "player/PlayerDlg.h"

#include "media/MediaPlayer.h"
#include "media/VcdTrackReader.h"
#include "platform/ControlIds.h"
#include "player/OpenRules.h"

#include <QDir>
#include <QFileInfo>

namespace td {

namespace {

const char* const kVcdFilter = "VCD (*.dat)|*.dat|All files(*.*)|*.*|";

// The disc's track folder "MPEGAV", whatever letter case the mount shows it in; the mount point
// itself when the disc has none (a data CD).
QString TrackFolder(const QString& mountPoint)
{
    const QDir disc(mountPoint);
    for (const QString& name : disc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (name.compare(QLatin1String("mpegav"), Qt::CaseInsensitive) == 0)
            return disc.filePath(name);
    }
    return mountPoint;
}

// The file's length in bytes. A Video CD track on a mounted disc is measured on the disc, since
// the mounted file system counts its raw sectors as 2048-byte ones.
int64_t FileLength(const ICdromDrives* drives, const QFileInfo& file)
{
    if (drives) {
        if (const auto onCdrom = drives->Locate(file.absoluteFilePath())) {
            if (const auto length = VcdTrackReader::FileLength(onCdrom->device, onCdrom->pathOnDisc))
                return *length;
        }
    }
    return file.isFile() ? file.size() : 0;
}

}  // namespace

void CPlayerDlg::OnVcdOpen() {
    m_nMarqueePos = 1;

    // The mount point of the first mounted CD-ROM stands for the drive's name.
    QString initialDirectory;
    const QStringList drives = m_services.drives ? m_services.drives->MountPoints() : QStringList();
    if (!drives.isEmpty()) {
        m_strCounter = QStringLiteral("cd-rom %1").arg(drives.first());
        UpdateData(false);
        initialDirectory = TrackFolder(drives.first());
    }

    const FileDialogSpec settings{QStringLiteral("VCD"), QStringLiteral("*.dat"), QString::fromLatin1(kVcdFilter),
                              initialDirectory};
    const auto path = m_services.prompts ? m_services.prompts->OpenFileDialog(nullptr, settings) : std::nullopt;
    if (path) {
        const QFileInfo chosen(*path);
        m_strFileName = chosen.fileName();
        if (m_strFileName == QStringLiteral(" ")) return;
        if (!HasPlayableExtension(m_strFileName)) return;
        // The chosen file's folder becomes the current directory, so the bare name resolves.
        QDir::setCurrent(chosen.absolutePath());

        m_player->SetFileName(m_strFileName);
        if (m_player->LastLoad().ok) {
            m_bOpened = true;
            NcngSizeState = true;
            KillTimer(kAnimationTimer);
            UpdateThemeButtons(m_nTheme);
            m_nPlayState = PlayState::kJustOpened;
            m_strPathName = QDir::toNativeSeparators(chosen.absoluteFilePath());
            m_nVideoWidth = m_player->GetImageSourceWidth();
            m_nVideoHeight = m_player->GetImageSourceHeight();
            const int64_t length = FileLength(m_services.drives, chosen);
            RefreshCounter();
            ShowPosition(0);
            m_strInfo = BuildInfoLine(m_strFileName, m_nVideoWidth, m_nVideoHeight, length, m_strPathName);
            m_nInfoLen = m_strInfo.size();
            SetTimer(kMarqueeTimer, 1000);
            if (m_nSizeMode != SizeMode::kFullScreen) ApplyVideoSize();
            UpdateData(false);
        } else {
            ClearLoadedFile();
            if (m_services.prompts)
                m_services.prompts->MessageBox(
                    this,
                    QStringLiteral("File Open error\n%1: %2").arg(m_strFileName, m_player->LastLoad().reason));
        }
    }
    UpdateTransportButtons(TransportCode::kOpen);
    EnableDlgItem(IDC_PAUSE, false);
}

}  // namespace td
