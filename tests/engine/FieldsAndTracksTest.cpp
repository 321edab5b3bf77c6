// The libmpv engine on DVD material: interlaced pictures deinterlaced as they are drawn (and
// progressive ones left as they are), and a file's sound tracks chosen one after the other. The
// clips come from scripts/make-test-media; each picture carries its frame number in a strip along
// the top, so every check is made against the picture drawn.

#include "media/InterlaceHint.h"
#include "media/MpvEngine.h"
#include "support/Combing.h"
#include "support/FrameStrip.h"
#include "support/Settle.h"

#include <QDir>
#include <QGuiApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

using td::EngineState;
using td::MpvEngine;

namespace {

QString Media(const char* name)
{
    return QDir(qEnvironmentVariable("TD_TEST_MEDIA")).filePath(QString::fromLatin1(name));
}

using td::test::Combing;

class FieldsAndTracksTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(qEnvironmentVariable("TD_TEST_MEDIA").isEmpty()) << "TD_TEST_MEDIA is not set";
        engine = std::make_unique<MpvEngine>();
        ASSERT_TRUE(engine->IsValid());
        // Take every picture as the video surface would, so playback keeps time.
        engine->SetFrameReadyCallback([this] {
            QImage image(std::max(16, engine->VideoWidth()), std::max(16, engine->VideoHeight()),
                         QImage::Format_RGB32);
            engine->RenderFrame(image);
            ++picturesReady;
        });
    }

    void LoadOk(const char* name)
    {
        const td::LoadResult result = engine->Load(Media(name));
        ASSERT_TRUE(result.ok) << name << ": " << result.reason.toStdString();
    }

    // The picture the engine draws now, at the clip's own size or at the size its shape asks.
    QImage Grab()
    {
        const QSize size = shape.isEmpty() ? QSize(engine->VideoWidth(), engine->VideoHeight()) : shape;
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::gray);
        if (!engine->RenderFrame(image))
            return {};
        return image;
    }

    int Shown() { return td::test::ReadFrameNumber(Grab()); }

    // The picture drawn and the reported frame both `frame`, and staying so (Settle.h).
    int SettleOn(int64_t frame) { return td::test::SettleOn(*engine, frame, [this] { return Shown(); }); }

    // Waits until a new picture has been drawn after `before` pictures, then until it is `frame`.
    int SettleOnRedrawn(int before, int64_t frame)
    {
        if (!QTest::qWaitFor([&] { return picturesReady > before; }, 5000))
            return -4;
        return SettleOn(frame);
    }

    std::unique_ptr<MpvEngine> engine;
    int picturesReady = 0;
    QSize shape;  // the size pictures are drawn at; empty: the stored picture's size
};

struct InterlacedClip {
    const char* name;
    const char* writer;
    QSize shape;  // the picture as shown: its stored size, or 4:3 where the file says so
};

// Interlaced clips of two writers: ffmpeg's MPEG-2 encoder and muxer (square pixels), and
// mjpegtools' mpeg2enc and mplex (a DVD's 4:3 picture).
const InterlacedClip kInterlacedClips[] = {
    {"interlaced.mpg", "ffmpeg", {720, 480}},
    {"interlaced-mjpeg.mpg", "mjpegtools", {640, 480}},
    {"interlaced.avi", "ffmpeg_avi", {720, 480}},
};

class InterlacedClipTest : public FieldsAndTracksTest, public testing::WithParamInterface<InterlacedClip> {
protected:
    void SetUp() override
    {
        FieldsAndTracksTest::SetUp();
        shape = GetParam().shape;
    }
    const char* Name() const { return GetParam().name; }
};

TEST_P(InterlacedClipTest, MovingPicturesCombLessDeinterlacedAndTheCounterStaysExact)
{
    LoadOk(Name());
    ASSERT_TRUE(engine->Deinterlace()) << "on from the start";
    ASSERT_EQ(engine->FrameCount(), 60);
    // Pictures of several groups of pictures and both ends, reached by seeks forwards and back,
    // steps of one either way, and each compared with itself drawn woven.
    for (int64_t frame : {int64_t{0}, int64_t{25}, int64_t{26}, int64_t{25}, int64_t{59}, int64_t{37}}) {
        engine->SeekFrame(frame);
        ASSERT_EQ(SettleOn(frame), frame) << Name() << " deinterlaced, frame " << frame;
        const double smooth = Combing(Grab());
        int before = picturesReady;
        engine->SetDeinterlace(false);
        ASSERT_EQ(SettleOnRedrawn(before, frame), frame) << Name() << " woven, frame " << frame;
        const double woven = Combing(Grab());
        EXPECT_GT(woven, 1.5) << Name() << " frame " << frame << ": the clip's fields must differ";
        EXPECT_LT(smooth, 1.0) << Name() << " frame " << frame;
        EXPECT_LT(smooth * 1.5, woven) << Name() << " frame " << frame;
        before = picturesReady;
        engine->SetDeinterlace(true);
        ASSERT_EQ(SettleOnRedrawn(before, frame), frame) << Name() << " again, frame " << frame;
        EXPECT_NEAR(Combing(Grab()), smooth, 0.05) << Name() << " frame " << frame;
    }
}

TEST_P(InterlacedClipTest, PlaysEveryPictureOnceDeinterlacedToTheEnd)
{
    LoadOk(Name());
    engine->SeekFrame(30);
    ASSERT_EQ(SettleOn(30), 30);
    // Each picture played is one picture of the file, in order, none doubled or dropped by the
    // deinterlacer, and the counter names the picture drawn. (Read from inside the callback, a
    // picture that arrives between the two readings can put the counter one ahead: that happens
    // as often without the deinterlacer: once in 44 pictures of a progressive clip here.)
    std::vector<int> seen;
    int counterAhead = 0;
    engine->SetFrameReadyCallback([this, &seen, &counterAhead] {
        const int shown = Shown();
        if (shown < 0)
            return;
        if (seen.empty() || seen.back() != shown)
            seen.push_back(shown);
        const int64_t counter = engine->PositionFrame();
        EXPECT_TRUE(counter == shown || counter == shown + 1) << "counter " << counter << ", picture " << shown;
        counterAhead += counter != shown;
    });
    engine->SetRate(0.5);
    engine->Play();
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine->State() == EngineState::Stopped; }, 15000));
    EXPECT_EQ(SettleOn(59), 59);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), 31);
    EXPECT_EQ(seen.back(), 59);
    for (size_t i = 1; i < seen.size(); ++i)
        EXPECT_GT(seen[i], seen[i - 1]) << "pictures in order";
    EXPECT_GE(seen.size(), 26u) << "hardly a picture dropped at half speed";
    EXPECT_LE(counterAhead, static_cast<int>(seen.size()) / 10);
}

INSTANTIATE_TEST_SUITE_P(Writers, InterlacedClipTest, testing::ValuesIn(kInterlacedClips),
                         [](const testing::TestParamInfo<InterlacedClip>& info) { return std::string(info.param.writer); });

TEST_F(FieldsAndTracksTest, ProgressivePicturesAreLeftAsTheyAre)
{
    // Pictures coded whole in a sequence that does not say so (as film on DVD often is): the
    // deinterlacer is in the chain and passes them through, the same with it and without.
    shape = QSize(640, 480);
    LoadOk("progressive-mjpeg.mpg");
    engine->SeekFrame(20);
    ASSERT_EQ(SettleOn(20), 20);
    const QImage on = Grab();
    int before = picturesReady;
    engine->SetDeinterlace(false);
    ASSERT_EQ(SettleOnRedrawn(before, 20), 20);
    EXPECT_EQ(Grab(), on) << "a progressive picture was changed";
    before = picturesReady;
    engine->SetDeinterlace(true);
    ASSERT_EQ(SettleOnRedrawn(before, 20), 20);
    EXPECT_EQ(Grab(), on);

    // MPEG-1, and MPEG-2 that says it is progressive, hold no interlaced picture: their chain has
    // no deinterlacer, and a change leaves their picture as it was drawn.
    shape = QSize();
    for (const char* name : {"clip352.mpg", "clip640.mpg"}) {
        LoadOk(name);
        engine->SeekFrame(40);
        ASSERT_EQ(SettleOn(40), 40) << name;
        const QImage drawn = Grab();
        engine->SetDeinterlace(false);
        EXPECT_EQ(SettleOn(40), 40) << name;
        EXPECT_EQ(Grab(), drawn) << name;
        engine->SetDeinterlace(true);
    }
}

TEST_F(FieldsAndTracksTest, FilmsThatMayHoldInterlacedPicturesAreToldFromTheirFirstBytes)
{
    const struct {
        const char* name;
        bool mayInterlace;
    } cases[] = {
        {"clip352.mpg", false},          // MPEG-1 program stream
        {"clip.m1v", false},             // MPEG-1 elementary stream
        {"clip.dat", false},             // MPEG-1 in a Video CD track file
        {"clip640.mpg", false},          // MPEG-2 that says progressive_sequence
        {"interlaced.mpg", true},
        {"interlaced-mjpeg.mpg", true},
        {"progressive-mjpeg.mpg", true},  // whole pictures, but the sequence does not say so
        {"clip.avi", false},             // MPEG-4 Part 2 that says it is not interlaced
        {"interlaced.avi", true},        // and one that says it is
        {"sparse.avi", true},            // Cinepak: not told, so taken as it may
        {"text.mpg", true},
    };
    for (const auto& c : cases) {
        const QString path = Media(c.name);
        const bool avi = path.endsWith(QLatin1String(".avi"));
        const QByteArray first = td::FirstBytesForInterlaceHint(path);
        EXPECT_EQ(avi ? td::AviMayHoldInterlacedPictures(first) : td::MpegMayHoldInterlacedPictures(first), c.mayInterlace)
            << c.name;
    }
}

TEST_F(FieldsAndTracksTest, TheChoiceHoldsForTheNextFilesUntilChanged)
{
    engine->SetDeinterlace(false);
    LoadOk("clip320.mpg");
    LoadOk("interlaced.mpg");
    EXPECT_FALSE(engine->Deinterlace());
    engine->SeekFrame(20);
    ASSERT_EQ(SettleOn(20), 20);
    EXPECT_GT(Combing(Grab()), 1.5) << "drawn woven in the next files too";
    engine->SetDeinterlace(true);
    LoadOk("interlaced.mpg");
    engine->SeekFrame(20);
    ASSERT_EQ(SettleOn(20), 20);
    EXPECT_LT(Combing(Grab()), 1.0);
}

TEST_F(FieldsAndTracksTest, AChangeWhilePlayingKeepsPlayingAndCounting)
{
    LoadOk("interlaced.mpg");
    engine->Play();
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine->PositionFrame() >= 10; }));
    engine->SetDeinterlace(false);
    const int64_t at = engine->PositionFrame();
    EXPECT_TRUE(QTest::qWaitFor([&] { return engine->PositionFrame() > at + 5; }));
    EXPECT_EQ(engine->State(), EngineState::Playing);
    engine->Pause();
    const int64_t paused = engine->PositionFrame();
    EXPECT_EQ(SettleOn(paused), paused);
}

TEST_F(FieldsAndTracksTest, AChangeRightAfterASeekOrAtTheEndLeavesBothAsTheyWere)
{
    LoadOk("interlaced.mpg");
    // Asked while the seek is still on its way: the seek lands, drawn the new way.
    engine->SeekFrame(40);
    engine->SetDeinterlace(false);
    EXPECT_EQ(SettleOn(40), 40);
    EXPECT_GT(Combing(Grab()), 1.5);
    // At the end: still stopped on the last picture, and Play starts again from the start.
    engine->SeekFrame(50);
    engine->Play();
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine->State() == EngineState::Stopped; }));
    const int before = picturesReady;
    engine->SetDeinterlace(true);
    EXPECT_EQ(SettleOnRedrawn(before, 59), 59);
    EXPECT_LT(Combing(Grab()), 1.0);
    EXPECT_EQ(engine->State(), EngineState::Stopped);
    engine->Play();
    EXPECT_TRUE(QTest::qWaitFor([&] { return engine->PositionFrame() < 30; }))
        << "at frame " << engine->PositionFrame();
    EXPECT_EQ(engine->State(), EngineState::Playing);
}

struct TwoTrackClip {
    const char* name;
    const char* writer;
    const char* codecs[2];
    int channels[2];
    const char* titles[2];
};

// Two sound tracks as three writers leave them: a program stream carries no language or name, an
// AVI carries a name for each stream.
const TwoTrackClip kTwoTrackClips[] = {
    {"tracks.vob", "ffmpeg_vob", {"mp2", "ac3"}, {1, 2}, {"", ""}},
    {"tracks-mplex.mpg", "mplex", {"mp2", "ac3"}, {1, 2}, {"", ""}},
    {"tracks.avi", "ffmpeg_avi", {"mp2", "mp2"}, {1, 1}, {"English", "Français"}},
};

class TwoTrackTest : public FieldsAndTracksTest, public testing::WithParamInterface<TwoTrackClip> {};

TEST_P(TwoTrackTest, TracksAreListedAndTheOtherOnePlaysFromThePictureShown)
{
    const TwoTrackClip& clip = GetParam();
    LoadOk(clip.name);
    const std::vector<td::SoundTrack> tracks = engine->SoundTracks();
    ASSERT_EQ(tracks.size(), 2u) << clip.name;
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(tracks[i].codec, QString::fromLatin1(clip.codecs[i])) << clip.name << " track " << i;
        EXPECT_EQ(tracks[i].channels, clip.channels[i]) << clip.name << " track " << i;
        EXPECT_EQ(tracks[i].sampleRate, 48000) << clip.name << " track " << i;
        EXPECT_EQ(tracks[i].title, QString::fromUtf8(clip.titles[i])) << clip.name << " track " << i;
        EXPECT_TRUE(tracks[i].language.isEmpty()) << "none of these files can say a language";
    }
    EXPECT_EQ(engine->CurrentSoundTrack(), 0) << "the file's first track to begin with";

    // Paused on a picture: the other track is chosen, and the film stays where and as it is.
    engine->SeekFrame(20);
    engine->Pause();
    ASSERT_EQ(SettleOn(20), 20);
    engine->SelectSoundTrack(1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return engine->CurrentSoundTrack() == 1; })) << clip.name;
    EXPECT_EQ(SettleOn(20), 20) << clip.name;
    EXPECT_EQ(engine->State(), EngineState::Paused);
    // Out of the list: nothing changes.
    engine->SelectSoundTrack(2);
    engine->SelectSoundTrack(-1);
    EXPECT_EQ(engine->CurrentSoundTrack(), 1);

    // While playing, back to the first: it plays on, and steps stay exact.
    engine->Play();
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine->PositionFrame() > 24; }));
    engine->SelectSoundTrack(0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return engine->CurrentSoundTrack() == 0; })) << clip.name;
    const int64_t at = engine->PositionFrame();
    EXPECT_TRUE(QTest::qWaitFor([&] { return engine->PositionFrame() > at + 3 || engine->State() == EngineState::Stopped; }));
    engine->Pause();
    const int64_t paused = engine->PositionFrame();
    ASSERT_EQ(SettleOn(paused), paused);
    engine->SeekFrame(paused - 1);
    EXPECT_EQ(SettleOn(paused - 1), paused - 1) << clip.name;
}

INSTANTIATE_TEST_SUITE_P(Writers, TwoTrackTest, testing::ValuesIn(kTwoTrackClips),
                         [](const testing::TestParamInfo<TwoTrackClip>& info) { return std::string(info.param.writer); });

TEST_F(FieldsAndTracksTest, EachFileStartsWithItsOwnTrack)
{
    LoadOk("tracks.vob");
    engine->SelectSoundTrack(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine->CurrentSoundTrack() == 1; }));
    // A file of one track plays it, not the number chosen in the file before.
    LoadOk("clip352.mpg");
    ASSERT_EQ(engine->SoundTracks().size(), 1u);
    EXPECT_EQ(engine->CurrentSoundTrack(), 0);
    LoadOk("tracks.vob");
    EXPECT_EQ(engine->CurrentSoundTrack(), 0);
    // A film without sound has none to choose.
    LoadOk("clip320.mpg");
    EXPECT_TRUE(engine->SoundTracks().empty());
    EXPECT_EQ(engine->CurrentSoundTrack(), -1);
    engine->SelectSoundTrack(0);
    EXPECT_EQ(engine->CurrentSoundTrack(), -1);
    // Nothing loaded: nothing listed.
    EXPECT_FALSE(engine->Load(Media("text.mpg")).ok);
    EXPECT_TRUE(engine->SoundTracks().empty());
    EXPECT_EQ(engine->CurrentSoundTrack(), -1);
}

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
