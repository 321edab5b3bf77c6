// The CD-ROM drive scan and the mapping of a file back to its disc, on mount tables and device
// types written by the tests.

#include "platform/CdromDrives.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace td::test {
namespace {

// A mount table line for a block device major:minor mounted at mountPoint.
QByteArray Line(int id, const QString& device, const QString& mountPoint, const char* source,
                const char* root = "/", const char* type = "iso9660")
{
    // The id fills both %1 places, the mount id and the shared group, and the second arg call
    // fills %2 to %6 in one pass. Line(30, "11:0", "/media/cdrom", "/dev/sr0") gives "30 1 11:0 /
    // /media/cdrom ro,relatime shared:30 - iso9660 /dev/sr0 ro".
    return QStringLiteral("%1 1 %2 %3 %4 ro,relatime shared:%1 - %5 %6 ro\n")
        .arg(id)
        .arg(device, QString::fromLatin1(root), mountPoint, QString::fromLatin1(type), QString::fromLatin1(source))
        .toUtf8();
}

// Keeps the written mount table and the files to be located in one scratch folder, new for each
// test, so mount points in a table can name real folders.
class Drives : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    // The drives as a CdromDrives sees them with this mount table and these device types
    // ("major:minor" -> type; devices not listed have no type).
    CdromDrives Make(const QByteArray& table, QMap<QString, int> types)
    {
        // Each call overwrites the same file, so within one test the table on disk is that of the
        // latest Make.
        const QString path = folder.filePath(QStringLiteral("mountinfo"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(table);
        // Closing flushes the buffered text, so the table is complete on disk before CdromDrives
        // is given its path.
        file.close();
        // The map is captured by value because the callback outlives this call's parameters.
        return CdromDrives(path, [types](unsigned major, unsigned minor) -> std::optional<int> {
            const auto found = types.find(QStringLiteral("%1:%2").arg(major).arg(minor));
            return found == types.end() ? std::nullopt : std::optional<int>(*found);
        });
    }

    // Creates an empty file with its parent folders. The canonical path is taken after the file is
    // opened, since Qt returns an empty string for a file that does not exist.
    QString MakeFile(const QString& relative)
    {
        const QString path = folder.filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        return QFileInfo(path).canonicalFilePath();
    }

    QTemporaryDir folder;
};

TEST_F(Drives, MountPointsAreTheCdromMountsInMountOrderAtMostTen)
{
    const QByteArray system = Line(20, "8:1", "/", "/dev/sda1", "/", "ext4") +
                              "21 20 0:20 / /proc rw - proc proc rw\n";
    // Eleven drives, /media/cd0 to /media/cd10, are all of type 5, so the limit of ten alone must
    // drop /media/cd10.
    QByteArray eleven = system;
    QStringList firstTen;
    QMap<QString, int> elevenTypes{{"8:1", 0}};
    for (int i = 0; i < 11; ++i) {
        const QString point = QStringLiteral("/media/cd%1").arg(i);
        eleven += Line(30 + i, QStringLiteral("11:%1").arg(i), point, "/dev/srX");
        elevenTypes.insert(QStringLiteral("11:%1").arg(i), 5);
        if (i < 10) firstTen << point;
    }
    // Type 5 marks the devices expected in the list. Type 0 and a device missing from the map,
    // such as 7:0, must both be left out. In the escaped case \040 is octal for 32, a blank.
    const struct {
        const char* name;
        QByteArray table;
        QMap<QString, int> types;
        QStringList expected;
    } cases[] = {
        {"none", system, {{"8:1", 0}}, {}},
        {"one", system + Line(30, "11:0", "/media/cdrom", "/dev/sr0"), {{"8:1", 0}, {"11:0", 5}}, {"/media/cdrom"}},
        {"several in mount order, disks and unknown types left out",
         system + Line(30, "11:1", "/mnt/second", "/dev/sr1") + Line(31, "8:16", "/mnt/usb", "/dev/sdb") +
             Line(32, "11:0", "/mnt/first", "/dev/sr0") + Line(33, "7:0", "/mnt/loop", "/dev/loop0"),
         {{"8:1", 0}, {"11:0", 5}, {"11:1", 5}, {"8:16", 0}},
         {"/mnt/second", "/mnt/first"}},
        {"more than ten", eleven, elevenTypes, firstTen},
        {"escaped blank in the mount point", Line(30, "11:0", "/media/my\\040disc", "/dev/sr0"), {{"11:0", 5}},
         {"/media/my disc"}},
        {"garbage lines", "nonsense\n\n1 2 x:y / /a rw - iso9660 /dev/sr0 ro\n" + Line(30, "11:0", "/cd", "/dev/sr0"),
         {{"11:0", 5}}, {"/cd"}},
    };
    for (const auto& c : cases) {
        const CdromDrives drives = Make(c.table, c.types);
        EXPECT_EQ(drives.MountPoints(), c.expected) << c.name;
    }
}

TEST_F(Drives, UnreadableMountTableMeansNoDrives)
{
    // The callback answers 5 for any device, so an empty result can come only from the missing
    // table.
    const CdromDrives drives(folder.filePath(QStringLiteral("missing")), [](unsigned, unsigned) { return 5; });
    EXPECT_TRUE(drives.MountPoints().isEmpty());
    EXPECT_FALSE(drives.Locate(MakeFile(QStringLiteral("a.dat"))));
}

TEST_F(Drives, FileIsTracedToTheDeviceOfTheInnermostMount)
{
    const QString track = MakeFile(QStringLiteral("cd/MPEGAV/AVSEQ01.DAT"));
    const QString onDisk = MakeFile(QStringLiteral("disk/clip.mpg"));
    const QString onBind = MakeFile(QStringLiteral("bind/SEGMENT/ITEM0001.MPG"));
    // Mount points are built on the canonical folder so that they share a prefix with MakeFile's
    // paths even if the temporary folder is reached through a symbolic link.
    const QString base = QFileInfo(folder.path()).canonicalFilePath();
    const QByteArray table = Line(20, "8:1", "/", "/dev/sda1", "/", "ext4") +
                             Line(30, "11:0", base + "/cd", "/dev/sr0") +
                             // a folder of a second disc mounted on its own (bind mount)
                             Line(31, "11:1", base + "/bind", "/dev/sr1", "/VCD") +
                             // a disc first mounted at disk, then hidden by a hard disk mounted over it
                             Line(32, "11:2", base + "/disk", "/dev/sr2") + Line(33, "8:2", base + "/disk", "/dev/sda2");
    // Device 11:2 has type 5 as well, so the file under disk is refused because of the mount order
    // and not for want of a type.
    const CdromDrives drives = Make(table, {{"8:1", 0}, {"8:2", 0}, {"11:0", 5}, {"11:1", 5}, {"11:2", 5}});

    // Both "/" and the cd folder contain the track; the deeper mount must win, and its mount point
    // is cut from the path.
    const auto onCd = drives.Locate(track);
    ASSERT_TRUE(onCd);
    EXPECT_EQ(onCd->device, QStringLiteral("/dev/sr0"));
    EXPECT_EQ(onCd->pathOnDisc, QStringLiteral("/MPEGAV/AVSEQ01.DAT"));

    // The mount's root goes in front of the rest of the path: /VCD plus /SEGMENT/ITEM0001.MPG.
    const auto bound = drives.Locate(onBind);
    ASSERT_TRUE(bound);
    EXPECT_EQ(bound->device, QStringLiteral("/dev/sr1"));
    EXPECT_EQ(bound->pathOnDisc, QStringLiteral("/VCD/SEGMENT/ITEM0001.MPG"));

    EXPECT_FALSE(drives.Locate(onDisk)) << "the later mount hides the disc below it";
    EXPECT_FALSE(drives.Locate(folder.filePath(QStringLiteral("cd/MPEGAV/AVSEQ02.DAT")))) << "no such file";
    // A folder whose name only starts like the mount point is not on the disc.
    EXPECT_FALSE(drives.Locate(MakeFile(QStringLiteral("cdx/a.dat"))));
}

// The first line has two optional fields before the lone dash and the second has none, so the
// source has to be found from the dash and not by a fixed column.
TEST(MountInfo, ParsesFieldsAndSkipsOptionalOnes)
{
    const auto mounts = ParseMountInfo(
        "36 35 98:0 /mnt1 /mnt/parent rw,noatime master:1 shared:2 - ext3 /dev/root rw,errors=continue\n"
        "40 35 11:0 / /media/a\\134b ro - iso9660 /dev/sr0 ro\n");
    // Stops here on a wrong count, because the checks below index both entries.
    ASSERT_EQ(mounts.size(), 2u);
    EXPECT_EQ(mounts[0].major, 98u);
    EXPECT_EQ(mounts[0].minor, 0u);
    EXPECT_EQ(mounts[0].root, QStringLiteral("/mnt1"));
    EXPECT_EQ(mounts[0].mountPoint, QStringLiteral("/mnt/parent"));
    EXPECT_EQ(mounts[0].source, QStringLiteral("/dev/root"));
    // \134 is octal for 92, the backslash, so a\134b is read as a\b.
    EXPECT_EQ(mounts[1].mountPoint, QStringLiteral("/media/a\\b"));
    EXPECT_EQ(mounts[1].source, QStringLiteral("/dev/sr0"));
}

}  // namespace
}  // namespace td::test
