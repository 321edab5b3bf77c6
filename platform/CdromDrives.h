#pragma once
// The CD-ROM drives as this system shows them: the mounted file systems whose block device is a
// CD-ROM. A mount point plays the part of a drive name ("/media/cdrom"), and a file on such a
// mount can be traced back to its device and its path on the disc, which is how a Video CD track
// that the mounted file system cannot read (its form-2 sectors) is read from the device instead.
//
// Sources (Linux): the mount table /proc/self/mountinfo, in mount order, and the SCSI device type
// of each block device, /sys/dev/block/MAJ:MIN/device/type, where 5 means a CD-ROM. Both are
// injectable, so tests describe any set of drives without mounting anything.
//
// Threading: CdromDrives keeps no state between calls and may be used from any thread; every
// call reads the tables afresh (a disc may be mounted or ejected at any time). Bad or missing
// tables give "no drives", never an error.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace td {

// One line of the mount table.
struct MountEntry {
    unsigned major = 0;    // device number of the mounted file system
    unsigned minor = 0;
    QString root;          // the folder of the file system that is mounted ("/" for all of it)
    QString mountPoint;    // where it is mounted
    QString source;        // the device or other source ("/dev/sr0")
};

// Lines of /proc/self/mountinfo, in order; lines that do not parse are skipped. Octal escapes
// ("\040" for a blank) are decoded.
std::vector<MountEntry> ParseMountInfo(const QByteArray& text);

// A file found on a mounted CD-ROM.
struct CdromFile {
    QString device;      // the device to read the disc from ("/dev/sr0")
    QString pathOnDisc;  // the file's path inside the disc's file system ("/MPEGAV/AVSEQ01.DAT")
};

class ICdromDrives {
public:
    // The original drive list had ten letters; no more drives are offered.
    static constexpr int kMaxDrives = 10;

    virtual ~ICdromDrives() = default;
    // Mount points of the mounted CD-ROMs, in mount order, at most kMaxDrives.
    virtual QStringList MountPoints() const = 0;
    // The device and path on the disc of a file on a mounted CD-ROM; nothing when the file lies
    // elsewhere (or does not exist).
    virtual std::optional<CdromFile> Locate(const QString& filePath) const = 0;
};

class CdromDrives final : public ICdromDrives {
public:
    // The SCSI device type of a block device (5: CD-ROM); nothing when unknown.
    using DeviceTypeReader = std::function<std::optional<int>(unsigned major, unsigned minor)>;

    // Reads /sys/dev/block/MAJ:MIN/device/type.
    static std::optional<int> SysDeviceType(unsigned major, unsigned minor);

    explicit CdromDrives(QString mountInfoPath = QStringLiteral("/proc/self/mountinfo"),
                         DeviceTypeReader deviceType = &CdromDrives::SysDeviceType);

    QStringList MountPoints() const override;
    std::optional<CdromFile> Locate(const QString& filePath) const override;

private:
    std::vector<MountEntry> ReadMounts() const;
    bool IsCdrom(const MountEntry& mount) const;

    QString m_mountInfoPath;
    DeviceTypeReader m_deviceType;
};

}  // namespace td
