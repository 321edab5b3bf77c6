#pragma once
// A real Video CD for tests: vcdimager masters clip352.mpg of the test media (150 pictures, each
// carrying its frame number) into a .bin/.cue image, which libcdio reads as if it were the disc
// in a drive. A folder stands in for the disc's mount point, with a placeholder file for the
// track, and FakeDrives traces that folder back to the image, as the mount table would for a
// mounted disc.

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

    // Masters the image into a new folder; IsValid() tells whether it worked, Error() why not.
    VcdImage()
    {
        if (!m_folder.isValid()) {
            m_error = QStringLiteral("no scratch folder");
            return;
        }
        const QString clip = TestMedia("clip352.mpg");
        if (!QFileInfo::exists(clip)) {
            m_error = QStringLiteral("missing test clip %1 (TD_TEST_MEDIA)").arg(clip);
            return;
        }
        QProcess vcdimager;
        vcdimager.setWorkingDirectory(m_folder.path());
        vcdimager.start(QStringLiteral("vcdimager"),
                        {QStringLiteral("-t"), QStringLiteral("vcd2"), QStringLiteral("-l"), QString::fromLatin1(kLabel),
                         QStringLiteral("-c"), QStringLiteral("videocd.cue"), QStringLiteral("-b"),
                         QStringLiteral("videocd.bin"), clip});
        if (!vcdimager.waitForFinished(60000) || vcdimager.exitCode() != 0 || !QFileInfo::exists(Cue())) {
            m_error = QStringLiteral("vcdimager failed: %1").arg(QString::fromLocal8Bit(vcdimager.readAllStandardError()));
            return;
        }
        // The disc as a mount shows it (Linux lists ISO 9660 names in lower case).
        QDir(m_folder.path()).mkpath(QStringLiteral("mnt/mpegav"));
        QFile placeholder(TrackOnMount());
        placeholder.open(QIODevice::WriteOnly);
    }

    bool IsValid() const { return m_error.isEmpty(); }
    QString Error() const { return m_error; }
    QString Cue() const { return QDir(m_folder.path()).filePath(QStringLiteral("videocd.cue")); }
    QString MountPoint() const { return QDir(m_folder.path()).filePath(QStringLiteral("mnt")); }
    QString TrackOnMount() const { return QDir(MountPoint()).filePath(QStringLiteral("mpegav/avseq01.dat")); }
    QString Scratch() const { return m_folder.path(); }

private:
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
