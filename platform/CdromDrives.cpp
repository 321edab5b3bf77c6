#include "platform/CdromDrives.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace td {

namespace {

constexpr int kCdromDeviceType = 5;

// Undoes the kernel's octal escapes of blanks, tabs, newlines and backslashes ("\040").
QString Unescape(const QByteArray& field)
{
    QByteArray out;
    out.reserve(field.size());
    for (int i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3' &&
            field[i + 2] >= '0' && field[i + 2] <= '7' && field[i + 3] >= '0' && field[i + 3] <= '7') {
            out.append(static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0')));
            i += 3;
        } else {
            out.append(field[i]);
        }
    }
    return QFile::decodeName(out);
}

// True when path is the folder itself or lies below it.
bool IsWithin(const QString& path, const QString& folder)
{
    if (folder == QLatin1String("/"))
        return path.startsWith(QLatin1Char('/'));
    return path == folder || (path.startsWith(folder) && path.at(folder.size()) == QLatin1Char('/'));
}

}  // namespace

std::vector<MountEntry> ParseMountInfo(const QByteArray& text)
{
    // "36 35 98:0 /mnt1 /mnt/parent rw,noatime master:1 - ext3 /dev/root rw,errors=continue":
    // id, parent, major:minor, root, mount point, options, optional fields up to "-", then the
    // file system type, the source and its options.
    std::vector<MountEntry> mounts;
    for (const QByteArray& line : text.split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 10)
            continue;
        const int separator = fields.indexOf(QByteArray("-"), 6);
        if (separator < 0 || separator + 2 >= fields.size())
            continue;
        const QList<QByteArray> device = fields[2].split(':');
        bool majorOk = false;
        bool minorOk = false;
        MountEntry entry;
        if (device.size() == 2) {
            entry.major = device[0].toUInt(&majorOk);
            entry.minor = device[1].toUInt(&minorOk);
        }
        if (!majorOk || !minorOk || !fields[3].startsWith('/') || !fields[4].startsWith('/'))
            continue;
        entry.root = Unescape(fields[3]);
        entry.mountPoint = Unescape(fields[4]);
        entry.source = Unescape(fields[separator + 2]);
        mounts.push_back(entry);
    }
    return mounts;
}

std::optional<int> CdromDrives::SysDeviceType(unsigned major, unsigned minor)
{
    QFile file(QStringLiteral("/sys/dev/block/%1:%2/device/type").arg(major).arg(minor));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    bool ok = false;
    const int type = file.read(16).trimmed().toInt(&ok);
    return ok ? std::optional<int>(type) : std::nullopt;
}

CdromDrives::CdromDrives(QString mountInfoPath, DeviceTypeReader deviceType)
    : m_mountInfoPath(std::move(mountInfoPath)), m_deviceType(std::move(deviceType))
{
}

std::vector<MountEntry> CdromDrives::ReadMounts() const
{
    QFile file(m_mountInfoPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The proc file reports no size: read until the end.
    return ParseMountInfo(file.readAll());
}

bool CdromDrives::IsCdrom(const MountEntry& mount) const
{
    // Only block devices have a major number other than 0; skip the rest without asking.
    if (mount.major == 0 || !m_deviceType)
        return false;
    return m_deviceType(mount.major, mount.minor) == kCdromDeviceType;
}

QStringList CdromDrives::MountPoints() const
{
    QStringList drives;
    for (const MountEntry& mount : ReadMounts()) {
        if (drives.size() == kMaxDrives)
            break;
        if (IsCdrom(mount))
            drives << mount.mountPoint;
    }
    return drives;
}

std::optional<CdromFile> CdromDrives::Locate(const QString& filePath) const
{
    const QString real = QFileInfo(filePath).canonicalFilePath();
    if (real.isEmpty())
        return std::nullopt;
    // The file belongs to the mount with the longest mount point above it; of equal ones the
    // later mount hides the earlier.
    const std::vector<MountEntry> mounts = ReadMounts();
    const MountEntry* owner = nullptr;
    for (const MountEntry& mount : mounts) {
        if (IsWithin(real, mount.mountPoint) && (!owner || mount.mountPoint.size() >= owner->mountPoint.size()))
            owner = &mount;
    }
    if (!owner || !IsCdrom(*owner))
        return std::nullopt;
    const QString inside = owner->mountPoint == QLatin1String("/") ? real : real.mid(owner->mountPoint.size());
    return CdromFile{owner->source, QDir::cleanPath(owner->root + QLatin1Char('/') + inside)};
}

}  // namespace td
