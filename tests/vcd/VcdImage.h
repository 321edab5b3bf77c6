#pragma once
// A real Video CD for tests: vcdimager masters clip352.mpg of the test media (150 pictures, each
// carrying its frame number) into a .bin/.cue image, which libcdio reads as if it were the disc
// in a drive; or a Super Video CD of svcd.mpg (MPEG-2, 75 pictures), whose track is
// MPEG2/AVSEQ01.MPG in place of MPEGAV/AVSEQ01.DAT. A folder stands in for the disc's mount point,
// with a placeholder file for the track, and FakeDrives traces that folder back to the image, as
// the mount table would for a mounted disc.

#include "platform/CdromDrives.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <optional>

namespace td::test {

inline QString TestMedia(const char* name)
{
    return QDir(qEnvironmentVariable("TD_TEST_MEDIA")).filePath(QString::fromLatin1(name));
}

class VcdImage {
public:
    static constexpr const char* kLabel = "TDTEST";

    enum class Kind { VideoCd, SuperVideoCd };

    // Masters the image into a new folder; IsValid() tells whether it worked, Error() why not.
    explicit VcdImage(Kind kind = Kind::VideoCd) : m_kind(kind)
    {
        if (!m_folder.isValid()) {
            m_error = QStringLiteral("no scratch folder");
            return;
        }
        const QString clip = TestMedia(Clip());
        if (!QFileInfo::exists(clip)) {
            m_error = QStringLiteral("missing test clip %1 (TD_TEST_MEDIA)").arg(clip);
            return;
        }
        QProcess vcdimager;
        vcdimager.setWorkingDirectory(m_folder.path());
        vcdimager.start(QStringLiteral("vcdimager"),
                        {QStringLiteral("-t"), m_kind == Kind::VideoCd ? QStringLiteral("vcd2") : QStringLiteral("svcd"),
                         QStringLiteral("-l"), QString::fromLatin1(kLabel),
                         QStringLiteral("-c"), QStringLiteral("videocd.cue"), QStringLiteral("-b"),
                         QStringLiteral("videocd.bin"), clip});
        if (!vcdimager.waitForFinished(60000) || vcdimager.exitCode() != 0 || !QFileInfo::exists(Cue())) {
            m_error = QStringLiteral("vcdimager failed: %1").arg(QString::fromLocal8Bit(vcdimager.readAllStandardError()));
            return;
        }
        // The disc as a mount shows it (Linux lists ISO 9660 names in lower case).
        QDir(m_folder.path()).mkpath(QStringLiteral("mnt/") + TrackFolder());
        QFile placeholder(TrackOnMount());
        placeholder.open(QIODevice::WriteOnly);
    }

    bool IsValid() const { return m_error.isEmpty(); }
    QString Error() const { return m_error; }
    QString Cue() const { return QDir(m_folder.path()).filePath(QStringLiteral("videocd.cue")); }
    QString MountPoint() const { return QDir(m_folder.path()).filePath(QStringLiteral("mnt")); }
    // The test clip the disc is made of.
    const char* Clip() const { return m_kind == Kind::VideoCd ? "clip352.mpg" : "svcd.mpg"; }
    // The track folder and the first track as the mount shows them, and the track's name on the disc.
    QString TrackFolder() const { return m_kind == Kind::VideoCd ? QStringLiteral("mpegav") : QStringLiteral("mpeg2"); }
    QString TrackOnMount() const
    {
        return QDir(MountPoint()).filePath(TrackFolder() +
                                           (m_kind == Kind::VideoCd ? QStringLiteral("/avseq01.dat") : QStringLiteral("/avseq01.mpg")));
    }
    QString TrackOnDisc() const
    {
        return m_kind == Kind::VideoCd ? QStringLiteral("/MPEGAV/AVSEQ01.DAT;1") : QStringLiteral("/MPEG2/AVSEQ01.MPG;1");
    }
    QString Scratch() const { return m_folder.path(); }

private:
    Kind m_kind;
    QTemporaryDir m_folder;
    QString m_error;
};

// Drives described by the test: the mount points offered, and files traced to a device.
class FakeDrives : public ICdromDrives {
public:
    QStringList mountPoints;
    QString mountPoint;  // files below this folder lie on device
    QString device;
    mutable QStringList located;  // every path asked about

    QStringList MountPoints() const override { return mountPoints; }
    std::optional<CdromFile> Locate(const QString& filePath) const override
    {
        located << filePath;
        const QString path = QFileInfo(filePath).absoluteFilePath();
        if (mountPoint.isEmpty() || !path.startsWith(mountPoint + QLatin1Char('/')))
            return std::nullopt;
        return CdromFile{device, path.mid(mountPoint.size())};
    }
};

}  // namespace td::test
