// A Video CD track read from the disc's device: the track reader on a real Video CD image, and the
// libmpv engine playing the track of a "mounted" disc from it, checked against the frame number
// drawn in every picture. (The suite's main is here; it needs widgets for the window case.)

#include "media/MpvEngine.h"
#include "media/VcdTrackReader.h"
#include "tests/support/FrameStrip.h"
#include "tests/vcd/VcdImage.h"

#include <QApplication>
#include <QFileInfo>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace td::test {
namespace {

class VcdDisc : public testing::Test {
protected:
    static void SetUpTestSuite() { image = std::make_unique<VcdImage>(); }
    static void TearDownTestSuite() { image.reset(); }
    void SetUp() override { ASSERT_TRUE(image->IsValid()) << image->Error().toStdString(); }

    static QByteArray Clip()
    {
        QFile file(TestMedia("clip352.mpg"));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    static std::unique_ptr<VcdImage> image;
};
std::unique_ptr<VcdImage> VcdDisc::image;

TEST_F(VcdDisc, TrackIsFoundUnderTheNamesAMountAndTheDiscGiveIt)
{
    const auto disc = VcdTrackReader::Find(image->Cue(), QStringLiteral("/MPEGAV/AVSEQ01.DAT;1"));
    ASSERT_TRUE(disc);
    EXPECT_GT(disc->sectors, 0);
    for (const char* name : {"/mpegav/avseq01.dat", "/MPEGAV/AVSEQ01.DAT", "/MPEGAV/avseq01.dat"}) {
        const auto found = VcdTrackReader::Find(image->Cue(), QString::fromLatin1(name));
        ASSERT_TRUE(found) << name;
        EXPECT_EQ(found->firstSector, disc->firstSector) << name;
        EXPECT_EQ(found->sectors, disc->sectors) << name;
    }
    // The file's length is that of a copy taken from the disc: the RIFF header and raw sectors.
    EXPECT_EQ(VcdTrackReader::FileLength(image->Cue(), QStringLiteral("/mpegav/avseq01.dat")),
              VcdTrackReader::kRiffHeaderSize + disc->sectors * VcdTrackReader::kRawSectorSize);
}

TEST_F(VcdDisc, WhatIsNoFormTwoFileOrNoDiscIsRefused)
{
    const struct { QString device; const char* path; } cases[] = {
        {image->Cue(), "/MPEGAV/AVSEQ02.DAT"},   // no such track
        {image->Cue(), "/VCD/INFO.VCD"},         // a form-1 file
        {image->Cue(), "/MPEGAV"},               // a folder
        {image->Cue(), ""},
        {image->Scratch() + "/missing.cue", "/MPEGAV/AVSEQ01.DAT"},
        {QString(), "/MPEGAV/AVSEQ01.DAT"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(VcdTrackReader::Find(c.device, QString::fromLatin1(c.path))) << c.path;
        VcdTrackReader reader;
        EXPECT_FALSE(reader.Open(c.device, QString::fromLatin1(c.path))) << c.path;
        char byte;
        EXPECT_EQ(reader.Read(&byte, 1), -1);
    }
}

TEST_F(VcdDisc, ReaderGivesTheMpegStreamTheDiscWasMadeFrom)
{
    const QByteArray clip = Clip();
    VcdTrackReader reader;
    ASSERT_TRUE(reader.Open(image->Cue(), QStringLiteral("/mpegav/avseq01.dat")));
    ASSERT_EQ(reader.Size(), clip.size());

    // Read in pieces that do not line up with sectors.
    QByteArray all(clip.size(), '\0');
    int64_t done = 0;
    while (done < all.size()) {
        const int64_t got = reader.Read(all.data() + done, std::min<int64_t>(5000, all.size() - done));
        ASSERT_GT(got, 0);
        done += got;
    }
    EXPECT_TRUE(all == clip);
    char byte;
    EXPECT_EQ(reader.Read(&byte, 1), 0) << "at the end";

    // Seeks land anywhere, across sector and block boundaries, and not outside the track.
    for (int64_t pos : {int64_t{0}, VcdTrackReader::kDataSize - 3, int64_t{16} * VcdTrackReader::kDataSize + 7,
                        reader.Size() - 10}) {
        ASSERT_TRUE(reader.Seek(pos));
        QByteArray piece(10, '\0');
        EXPECT_EQ(reader.Read(piece.data(), 10), 10);
        EXPECT_TRUE(piece == clip.mid(pos, 10)) << pos;
    }
    EXPECT_FALSE(reader.Seek(-1));
    EXPECT_FALSE(reader.Seek(reader.Size() + 1));
    EXPECT_EQ(reader.Position(), reader.Size());
}

class VcdEngine : public VcdDisc {
protected:
    void SetUp() override
    {
        VcdDisc::SetUp();
        drives.mountPoint = image->MountPoint();
        drives.device = image->Cue();
        engine = std::make_unique<MpvEngine>();
        ASSERT_TRUE(engine->IsValid());
        engine->SetCdromDrives(&drives);
        engine->SetFrameReadyCallback([this] {
            QImage picture(16, 16, QImage::Format_RGB32);
            engine->RenderFrame(picture);
        });
    }

    // The frame number in the picture drawn now.
    int Shown()
    {
        QImage picture(engine->VideoWidth(), engine->VideoHeight(), QImage::Format_RGB32);
        picture.fill(Qt::gray);
        return engine->RenderFrame(picture) ? ReadFrameNumber(picture) : -1;
    }

    // Waits until the picture and the reported position both show the frame; the last seen otherwise.
    int SettleOn(int frame)
    {
        int shown = -1;
        const bool reached =
            QTest::qWaitFor([&] { return (shown = Shown()) == frame && engine->PositionFrame() == frame; }, 5000);
        return reached ? shown : (shown == frame ? -2 : shown);
    }

    FakeDrives drives;
    std::unique_ptr<MpvEngine> engine;
};

// The discs of both kinds: a Video CD's track MPEGAV/AVSEQ01.DAT (MPEG-1), a Super Video CD's
// MPEG2/AVSEQ01.MPG (MPEG-2), both in form-2 sectors that the mounted file system cannot read.
struct Disc {
    VcdImage::Kind kind;
    const char* name;
    int width;
    int height;
    double fps;
    int frames;
};

const Disc kDiscs[] = {
    {VcdImage::Kind::VideoCd, "VideoCd", 352, 240, 30000.0 / 1001, 150},
    {VcdImage::Kind::SuperVideoCd, "SuperVideoCd", 480, 576, 25, 75},
};

class DiscTrack : public VcdEngine, public testing::WithParamInterface<Disc> {
protected:
    static void SetUpTestSuite()
    {
        VcdDisc::SetUpTestSuite();
        superImage = std::make_unique<VcdImage>(VcdImage::Kind::SuperVideoCd);
    }
    static void TearDownTestSuite()
    {
        superImage.reset();
        VcdDisc::TearDownTestSuite();
    }
    void SetUp() override
    {
        VcdEngine::SetUp();
        disc = GetParam().kind == VcdImage::Kind::VideoCd ? image.get() : superImage.get();
        ASSERT_TRUE(disc->IsValid()) << disc->Error().toStdString();
        drives.mountPoint = disc->MountPoint();
        drives.device = disc->Cue();
    }

    static std::unique_ptr<VcdImage> superImage;
    VcdImage* disc = nullptr;
};
std::unique_ptr<VcdImage> DiscTrack::superImage;

TEST_P(DiscTrack, TrackOfAMountedDiscPlaysFromTheDevice)
{
    const Disc& kind = GetParam();
    // The disc holds the clip's stream, so it must last exactly as long.
    ASSERT_TRUE(engine->Load(TestMedia(disc->Clip())).ok);
    const double clipSeconds = engine->DurationSeconds();
    drives.located.clear();

    const LoadResult result = engine->Load(disc->TrackOnMount());
    ASSERT_TRUE(result.ok) << result.reason.toStdString();
    EXPECT_EQ(drives.located, QStringList{disc->TrackOnMount()});
    // The length a copy from the disc has (RIFF header and raw sectors), not the mount's.
    const auto extent = VcdTrackReader::Find(disc->Cue(), disc->TrackOnDisc());
    ASSERT_TRUE(extent);
    EXPECT_EQ(result.bytes, 44 + extent->sectors * 2352);
    // Found under the name the mount shows as well.
    const auto asMounted = VcdTrackReader::Find(disc->Cue(), disc->TrackOnMount().mid(disc->MountPoint().size()));
    ASSERT_TRUE(asMounted);
    EXPECT_EQ(asMounted->firstSector, extent->firstSector);
    EXPECT_EQ(engine->Load(TestMedia(disc->Clip())).bytes, QFileInfo(TestMedia(disc->Clip())).size());
    ASSERT_TRUE(engine->Load(disc->TrackOnMount()).ok);
    EXPECT_EQ(engine->VideoWidth(), kind.width);
    EXPECT_EQ(engine->VideoHeight(), kind.height);
    EXPECT_NEAR(engine->FrameRate(), kind.fps, 1e-3);
    EXPECT_EQ(engine->FrameCount(), kind.frames);
    EXPECT_NEAR(engine->DurationSeconds(), clipSeconds, 1e-6);
    EXPECT_NEAR(engine->DurationSeconds(), kind.frames / kind.fps, 0.1);
    EXPECT_EQ(SettleOn(0), 0);

    const int last = kind.frames - 1;
    for (int frame : {last / 2, 3, last, 0, last * 2 / 3}) {
        engine->SeekFrame(frame);
        EXPECT_EQ(SettleOn(frame), frame) << "seek to " << frame;
    }

    engine->SeekFrame(last - 10);
    ASSERT_EQ(SettleOn(last - 10), last - 10);
    engine->Play();
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine->State() == EngineState::Stopped; }, 8000));
    EXPECT_EQ(SettleOn(last), last) << "playing ends on the last picture";
}

INSTANTIATE_TEST_SUITE_P(Discs, DiscTrack, testing::ValuesIn(kDiscs),
                         [](const testing::TestParamInfo<Disc>& info) { return std::string(info.param.name); });

TEST_F(VcdEngine, FileOnADiscThatHoldsNoSuchTrackIsReadAsAPlainFile)
{
    // A plain MPEG file on a data disc is read through the file system as any other.
    const QString plain = image->MountPoint() + QStringLiteral("/clip.mpg");
    ASSERT_TRUE(QFile::copy(TestMedia("clip352.mpg"), plain));
    const LoadResult result = engine->Load(plain);
    ASSERT_TRUE(result.ok) << result.reason.toStdString();
    EXPECT_EQ(engine->FrameCount(), 150);
    EXPECT_EQ(SettleOn(0), 0);
    QFile::remove(plain);
}

TEST_F(VcdEngine, UnreadableDiscFailsTheLoadWithAReason)
{
    drives.device = image->Scratch() + QStringLiteral("/gone.cue");
    const LoadResult result = engine->Load(image->TrackOnMount());
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.reason.isEmpty());
    EXPECT_EQ(engine->VideoWidth(), 0);
}

}  // namespace
}  // namespace td::test

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
