// The player window: the Video CD command, which opens a track of the disc in the first CD-ROM
// drive (a Video CD or a Super Video CD) through the Open command's sequence, with its own
// parameters: the dialog starts in the disc's track folder, a blank or refused name ends the command silently, the path shown in the
// information line is taken only once the file has loaded, and the length shown is the track's
// as the engine reads it from the disc.

#include "player/PlayerDlg.h"

#include "media/MediaPlayer.h"
#include "player/OpenRules.h"
#include "res/ControlIds.h"

#include <QDir>
#include <QFileInfo>

namespace td {

namespace {

const char* const kVcdFilter = "VCD (*.dat)|*.dat|All files(*.*)|*.*|";

// The disc's track folder, whatever letter case the mount shows it in: a Video CD's "MPEGAV" or,
// on a disc without one, a Super Video CD's "MPEG2"; the mount point itself when the disc has
// neither (a data CD).
QString TrackFolder(const QString& mountPoint)
{
    const QDir disc(mountPoint);
    const QStringList folders = disc.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const char* trackFolder : {"mpegav", "mpeg2"}) {
        for (const QString& name : folders) {
            if (name.compare(QLatin1String(trackFolder), Qt::CaseInsensitive) == 0)
                return disc.filePath(name);
        }
    }
    return mountPoint;
}

}  // namespace

void CPlayerDlg::OnVcdOpen() {
    if (WaitForOpen([this] { OnVcdOpen(); })) return;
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

        if (!OpenChosenFile(QDir::toNativeSeparators(chosen.absoluteFilePath()), FileLengthFrom::Engine)) return;
    }
    UpdateTransportButtons(TransportCode::kOpen);
    EnableDlgItem(IDC_PAUSE, false);
}

}  // namespace td
