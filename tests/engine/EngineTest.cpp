// The libmpv engine playing the generated test clips (scripts/make-test-media). Every picture of
// those clips carries its frame number in a strip along the top, so each check about frames is
// made against the picture actually drawn, not only against what the engine reports.

#include "media/AviSlots.h"
#include "media/CdxaStream.h"
#include "media/MpvEngine.h"
#include "support/FrameStrip.h"
#include "support/Settle.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

using td::EngineState;
using td::MpvEngine;

namespace {

QString Media(const char* name)
{
    return QDir(qEnvironmentVariable("TD_TEST_MEDIA")).filePath(QString::fromLatin1(name));
}

struct Clip {
    const char* name;
    int width;
    int height;
    double fps;
    int64_t frames;
    int shownWidth = 0;  // the width it is shown at, when its pixels are not square (DVD)
};

// What make-test-media makes.
const Clip kClips[] = {
    {"clip352.mpg", 352, 240, 30000.0 / 1001, 150},
    {"clip320.mpg", 320, 240, 30000.0 / 1001, 90},
    {"clip640.mpg", 640, 480, 25, 75},
    {"clip.m1v", 352, 240, 30000.0 / 1001, 120},
    {"clip.avi", 320, 240, 25, 100},
    {"clip.dat", 352, 240, 30000.0 / 1001, 150},
    // As other programs write them: B-pictures, the first picture at about 0.5 s, pictures
    // without time stamps at the end, a stream without any time stamp (and so no duration).
    {"vob25.mpg", 320, 240, 25, 190},
    {"vob2997.mpg", 320, 240, 30000.0 / 1001, 249},
    {"tailnopts.mpg", 320, 240, 30000.0 / 1001, 29},
    {"nopts.mpg", 320, 240, 30, 24},
    // The time stamp of its picture 26 damaged (about 47,723 s): exact seeks to 27 and 28 showed
    // picture 26 while libmpv read it.
    {"badlastpts.mpg", 320, 240, 30000.0 / 1001, 29},
    // AVIs whose length libmpv takes from elsewhere: sound 24 ms longer than the pictures, and a
    // download cut at 60 % (no index, the last chunk cut short, the header still saying 125).
    {"longsound.avi", 320, 240, 25, 125},
    {"cut.avi", 320, 240, 25, 77},
    // B-pictures in an AVI: each key picture shown up to two pictures after its index time.
    {"bframes.avi", 320, 240, 25, 100},
    // MP3 sound, as DivX/Xvid-era files have it: the writer's empty slot after the first picture
    // is no frame (libmpv's length and the slots said 101, every seek showed the picture before).
    // VBR at 48 kHz alike; sound that starts 0.3 s before the pictures leaves eight such slots.
    {"mp3.avi", 320, 240, 25, 100},
    {"mp3vbr48.avi", 320, 240, 25, 100},
    {"soundfirst.avi", 320, 240, 25, 100},
    // Interlaced DVD pictures, deinterlaced as they are drawn (FieldsAndTracksTest.cpp has
    // mjpegtools' 4:3 one).
    {"interlaced.mpg", 720, 480, 30000.0 / 1001, 60},
    // Film with soft pulldown (mjpegtools' mpeg2enc -p; mplex; dvdauthor): counted and timed in
    // the film's own pictures, not in the television frames its repeated fields make up.
    {"pulldown.m2v", 352, 480, 24000.0 / 1001, 72, 640},
    {"pulldown.mpg", 352, 480, 24000.0 / 1001, 72, 640},
    {"pulldown.vob", 352, 480, 24000.0 / 1001, 72, 640},
    {"pulldownnopts.mpg", 352, 480, 24000.0 / 1001, 72, 640},  // no time stamps: its bare video
    {"pulldownmixed.m2v", 352, 480, 24000.0 / 1001, 96, 640},
};

std::string ClipName(const testing::TestParamInfo<Clip>& info)
{
    std::string name = info.param.name;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

class EngineTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(qEnvironmentVariable("TD_TEST_MEDIA").isEmpty()) << "TD_TEST_MEDIA is not set";
        engine = std::make_unique<MpvEngine>();
        ASSERT_TRUE(engine->IsValid());
        // Take every picture as the video surface would, so playback keeps time.
        engine->SetFrameReadyCallback([this] {
            QImage image(engine->VideoWidth() > 0 ? engine->VideoWidth() : 16,
                         engine->VideoHeight() > 0 ? engine->VideoHeight() : 16, QImage::Format_RGB32);
            engine->RenderFrame(image);
            ++framesReady;
        });
    }

    void LoadOk(const QString& path)
    {
        const td::LoadResult result = engine->Load(path);
        ASSERT_TRUE(result.ok) << path.toStdString() << ": " << result.reason.toStdString();
    }

    // The frame number in the picture the engine draws now, at the clip's own size (a picture
    // shown wider than it is stored is drawn letterboxed there: shownWidth says how wide).
    int Shown()
    {
        QImage image(engine->VideoWidth(), engine->VideoHeight(), QImage::Format_RGB32);
        image.fill(Qt::gray);
        if (!engine->RenderFrame(image))
            return -1;
        const QSize shown(shownWidth > 0 ? shownWidth : image.width(), image.height());
        return td::test::ReadFrameNumber(image, td::test::FitPicture(shown, image.size()));
    }

    // The picture drawn and the reported frame both `frame`, and staying so (Settle.h).
    int SettleOn(int64_t frame) { return td::test::SettleOn(*engine, frame, [this] { return Shown(); }); }

    bool WaitFor(const std::function<bool()>& condition, int ms = 5000)
    {
        return QTest::qWaitFor(condition, ms);
    }

    std::unique_ptr<MpvEngine> engine;
    int framesReady = 0;
    int shownWidth = 0;
};

class ClipTest : public EngineTest, public testing::WithParamInterface<Clip> {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        shownWidth = GetParam().shownWidth;
    }
};

TEST_P(ClipTest, LoadsWithSizeLengthAndFrameCountShowingFirstPictureStopped)
{
    const Clip& clip = GetParam();
    framesReady = 0;
    LoadOk(Media(clip.name));
    EXPECT_EQ(framesReady, 0) << "callbacks never run inside a call on the engine";
    EXPECT_TRUE(WaitFor([&] { return framesReady > 0; })) << "the first picture is announced";
    EXPECT_EQ(engine->VideoWidth(), clip.width);
    EXPECT_EQ(engine->VideoHeight(), clip.height);
    EXPECT_NEAR(engine->FrameRate(), clip.fps, 0.01);
    EXPECT_EQ(engine->FrameCount(), clip.frames);
    EXPECT_NEAR(engine->DurationSeconds(), clip.frames / clip.fps, 0.1);
    EXPECT_EQ(engine->State(), EngineState::Stopped);
    EXPECT_EQ(SettleOn(0), 0);
    EXPECT_EQ(engine->State(), EngineState::Stopped) << "a loaded file must not start by itself";
}

TEST_P(ClipTest, ExactSeeksShowTheAskedPicture)
{
    const Clip& clip = GetParam();
    LoadOk(Media(clip.name));
    const int64_t last = clip.frames - 1;
    // Forward and backward, across groups of pictures, both ends, a step back of five.
    for (int64_t frame : {int64_t{50}, int64_t{45}, int64_t{1}, last, int64_t{17}, last / 2,
                          int64_t{0}, last - 1, int64_t{33}, int64_t{28}}) {
        frame = std::min(frame, last);
        engine->SeekFrame(frame);
        EXPECT_EQ(SettleOn(frame), frame) << clip.name << " seek to frame " << frame;
    }
    // Out of range goes to the ends, never from the end backwards.
    engine->SeekFrame(-5);
    EXPECT_EQ(SettleOn(0), 0) << clip.name;
    engine->SeekFrame(clip.frames + 40);
    EXPECT_EQ(SettleOn(last), last) << clip.name;
    EXPECT_EQ(engine->State(), EngineState::Stopped);
}

TEST_P(ClipTest, SeekInSecondsShowsThePictureOfThatTime)
{
    const Clip& clip = GetParam();
    LoadOk(Media(clip.name));
    const double seconds = std::min(2.0, clip.frames / clip.fps / 2);
    engine->SeekSeconds(seconds);
    ASSERT_TRUE(WaitFor([&] {
        return std::abs(engine->PositionFrame() - seconds * clip.fps) <= 1.0 &&
               Shown() == engine->PositionFrame();
    })) << "at frame " << engine->PositionFrame() << " showing " << Shown();
    EXPECT_NEAR(engine->PositionSeconds(), seconds, 1.0 / clip.fps + 1e-3);
    engine->SeekSeconds(-1);
    EXPECT_EQ(SettleOn(0), 0);
    engine->SeekSeconds(1e6);
    EXPECT_EQ(SettleOn(clip.frames - 1), clip.frames - 1);
}

TEST_P(ClipTest, PlaysToTheEndAndStopsOnTheLastPicture)
{
    const Clip& clip = GetParam();
    LoadOk(Media(clip.name));
    engine->SetLoop(false);
    engine->SeekFrame(clip.frames - 20);
    engine->Play();
    EXPECT_EQ(engine->State(), EngineState::Playing);
    ASSERT_TRUE(WaitFor([&] { return engine->State() == EngineState::Stopped; }))
        << "still " << static_cast<int>(engine->State()) << " at frame " << engine->PositionFrame();
    EXPECT_EQ(SettleOn(clip.frames - 1), clip.frames - 1);
}

INSTANTIATE_TEST_SUITE_P(Clips, ClipTest, testing::ValuesIn(kClips), ClipName);

// Film with soft pulldown: pictures last 3 and 2 fields in turn, so their times are not picture
// number over any rate; still every picture is reached by a step of one either way, and while the
// film plays the position names the picture drawn.
class PulldownTest : public ClipTest {};

TEST_P(PulldownTest, EveryPictureIsReachedOneByOneBothWays)
{
    const Clip& clip = GetParam();
    LoadOk(Media(clip.name));
    const auto reach = [&](int64_t frame) {
        engine->SeekFrame(frame);
        int shown = -1;
        const bool reached = WaitFor([&] {
            shown = Shown();
            return shown == frame && engine->PositionFrame() == frame;
        });
        EXPECT_TRUE(reached) << "asked " << frame << ", shown " << shown << ", named " << engine->PositionFrame();
    };
    for (int64_t frame = 0; frame < clip.frames; ++frame)
        reach(frame);
    for (int64_t frame = clip.frames - 2; frame >= 0; --frame)
        reach(frame);
}

TEST_P(PulldownTest, WhilePlayingThePositionNamesThePictureDrawn)
{
    const Clip& clip = GetParam();
    LoadOk(Media(clip.name));
    std::vector<std::pair<int, int64_t>> drawn;  // the number in the picture, the position then
    engine->SetFrameReadyCallback([&] {
        QImage image(engine->VideoWidth(), engine->VideoHeight(), QImage::Format_RGB32);
        if (!engine->RenderFrame(image))
            return;
        const int shown = td::test::ReadFrameNumber(
            image, td::test::FitPicture(QSize(shownWidth, image.height()), image.size()));
        drawn.emplace_back(shown, engine->PositionFrame());
    });
    engine->SetLoop(false);
    engine->Play();
    ASSERT_TRUE(WaitFor([&] { return engine->State() == EngineState::Stopped; }, 15000));
    ASSERT_FALSE(drawn.empty());
    // Right after Play the first draws can pair a picture with its neighbour's position, either
    // way (seen: 0/1 and 1/0, on every kind of clip, with or without pulldown): the draws while
    // the position names the first two pictures are left out here.
    std::erase_if(drawn, [](const std::pair<int, int64_t>& draw) { return draw.second < 2; });
    std::string draws;  // picture/position of every draw, for the message of a failure
    for (const auto& [shown, position] : drawn)
        draws += std::to_string(shown) + '/' + std::to_string(position) + ' ';
    int64_t highest = -1;
    for (const auto& [shown, position] : drawn) {
        EXPECT_EQ(shown, position) << draws;
        EXPECT_GE(position, highest) << "the counter never runs back: " << draws;
        highest = std::max(highest, position);
    }
    EXPECT_EQ(highest, clip.frames - 1);
    EXPECT_GE(static_cast<int64_t>(drawn.size()), clip.frames / 4) << "the film is played, not skipped";
    // Seconds are real time: the whole lasts its pictures at the film's rate, and picture 48
    // (120 fields in) is shown 2.002 s in.
    EXPECT_NEAR(engine->DurationSeconds(), clip.frames * 1001 / 24000.0, 1e-6);
    engine->SeekFrame(48);
    EXPECT_EQ(SettleOn(48), 48);
    EXPECT_NEAR(engine->PositionSeconds(), 2.002, 1e-3);
}

std::vector<Clip> PulldownClips()
{
    std::vector<Clip> clips;
    std::copy_if(std::begin(kClips), std::end(kClips), std::back_inserter(clips),
                 [](const Clip& clip) { return std::string_view(clip.name).starts_with("pulldown"); });
    return clips;
}
INSTANTIATE_TEST_SUITE_P(Pulldown, PulldownTest, testing::ValuesIn(PulldownClips()), ClipName);

TEST_F(EngineTest, PlayAfterTheEndRestartsFromTheStart)
{
    LoadOk(Media("clip320.mpg"));
    engine->SeekFrame(80);
    engine->Play();
    ASSERT_TRUE(WaitFor([&] { return engine->State() == EngineState::Stopped; }));
    // Moving away from the end keeps it stopped.
    engine->SeekFrame(60);
    EXPECT_EQ(SettleOn(60), 60);
    EXPECT_EQ(engine->State(), EngineState::Stopped);
    // Play from there goes on from there, to the end again.
    engine->Play();
    EXPECT_EQ(engine->State(), EngineState::Playing);
    ASSERT_TRUE(WaitFor([&] { return engine->State() == EngineState::Stopped; }));
    EXPECT_EQ(engine->PositionFrame(), 89);
    engine->Play();
    EXPECT_EQ(engine->State(), EngineState::Playing);
    ASSERT_TRUE(WaitFor([&] { return engine->PositionFrame() < 40; }))
        << "at frame " << engine->PositionFrame();
    // And it really plays on from there.
    const int64_t from = engine->PositionFrame();
    EXPECT_TRUE(WaitFor([&] { return engine->PositionFrame() > from + 5; }));
    EXPECT_EQ(engine->State(), EngineState::Playing);
}

TEST_F(EngineTest, StepsGivenFasterThanTheSeeksRunAddUp)
{
    // Ten steps of five with no event taken in between, as quick key presses give them: each step
    // starts from the one before, not from a position libmpv has not reached yet.
    LoadOk(Media("clip320.mpg"));
    for (int i = 0; i < 10; ++i)
        engine->SeekFrame(engine->PositionFrame() + 5);
    EXPECT_EQ(engine->PositionFrame(), 50);
    EXPECT_EQ(SettleOn(50), 50);
    // The same while playing, then back to the picture shown.
    engine->Play();
    ASSERT_TRUE(WaitFor([&] { return engine->PositionFrame() > 55; }));
    engine->Pause();
    engine->SeekFrame(10);
    engine->SeekFrame(engine->PositionFrame() + 5);
    EXPECT_EQ(engine->PositionFrame(), 15);
    EXPECT_EQ(SettleOn(15), 15);
}

TEST_F(EngineTest, EndlessLoopPlaysPastTheEnd)
{
    LoadOk(Media("clip320.mpg"));
    engine->SetLoop(true);
    engine->SeekFrame(75);
    engine->Play();
    ASSERT_TRUE(WaitFor([&] { return engine->PositionFrame() > 80; }));
    ASSERT_TRUE(WaitFor([&] { return engine->PositionFrame() < 30; }))
        << "no wrap, at frame " << engine->PositionFrame();
    EXPECT_EQ(engine->State(), EngineState::Playing);
    // Loop off again: the next end stops.
    engine->SetLoop(false);
    ASSERT_TRUE(WaitFor([&] { return engine->State() == EngineState::Stopped; }, 8000));
    EXPECT_EQ(engine->PositionFrame(), 89);
}

TEST_F(EngineTest, CutAviEndsOnItsLastWholePictureWhenLoopingAndLeavesTheNextFileWhole)
{
    // cut.avi ends inside the chunk of picture 77, which decodes as a broken picture: playback
    // ends before it, whether it stops there, loops or restarts.
    LoadOk(Media("cut.avi"));
    engine->SetLoop(true);
    engine->SeekFrame(70);
    engine->Play();
    ASSERT_TRUE(WaitFor([&] { return engine->PositionFrame() >= 74; }));
    ASSERT_TRUE(WaitFor([&] { return engine->PositionFrame() < 30; }))
        << "no wrap, at frame " << engine->PositionFrame();
    EXPECT_EQ(engine->State(), EngineState::Playing);
    engine->SetLoop(false);
    ASSERT_TRUE(WaitFor([&] { return engine->State() == EngineState::Stopped; }, 8000));
    EXPECT_EQ(SettleOn(76), 76);
    engine->Play();
    ASSERT_TRUE(WaitFor([&] { return engine->PositionFrame() > 5 && engine->PositionFrame() < 40; }))
        << "Play after the end restarts, at frame " << engine->PositionFrame();
    // The end set for the cut file is its own: the next film plays to its last picture.
    LoadOk(Media("clip.avi"));
    ASSERT_EQ(engine->FrameCount(), 100);
    engine->SetLoop(false);
    engine->SeekFrame(90);
    engine->Play();
    ASSERT_TRUE(WaitFor([&] { return engine->State() == EngineState::Stopped; }, 8000));
    EXPECT_EQ(SettleOn(99), 99);
}

TEST_F(EngineTest, RateChangesHowFastThePositionMoves)
{
    LoadOk(Media("clip352.mpg"));
    for (double rate : {2.0, 0.5}) {
        engine->SeekFrame(0);
        ASSERT_EQ(SettleOn(0), 0);
        engine->SetRate(rate);
        engine->Play();
        // Wait for the first advance, then measure over a stretch of wall time.
        ASSERT_TRUE(WaitFor([&] { return engine->PositionSeconds() > 0.05; }));
        const double start = engine->PositionSeconds();
        QElapsedTimer clock;
        clock.start();
        QTest::qWait(1200);
        const double advanced = engine->PositionSeconds() - start;
        const double wall = clock.elapsed() / 1000.0;
        engine->Pause();
        // Loose bounds: they tell 0.5x, 1x and 2x apart and nothing more.
        EXPECT_GT(advanced / wall, rate * 0.7) << "rate " << rate;
        EXPECT_LT(advanced / wall, rate * 1.35) << "rate " << rate;
    }
}

TEST_F(EngineTest, FasterOrSlowerFilmsPlayOutFromTheirLastPicturesWithoutHarm)
{
    // At a rate other than 1 the sound goes through a tempo filter. A film played to its end,
    // moved back to a little before the end at 0.5, then played at 2 hands the filter the end of
    // the sound with hardly anything buffered since the seek: libmpv 0.35's own tempo filter
    // wrote null pointers over its buffers then, and the program aborted on the second round at
    // 2.61 to 2.65 s of this 3 s mono clip. The end of play must also still show the last picture.
    LoadOk(Media("clip640.mpg"));
    engine->SetLoop(false);
    const int64_t last = engine->FrameCount() - 1;
    const double length = engine->DurationSeconds();
    for (int round = 0; round < 2; ++round) {
        for (int hundredths = 50; hundredths >= 30; --hundredths) {
            const double from = length - hundredths / 100.0;
            engine->SetRate(0.5);
            engine->SeekSeconds(from);
            QTest::qWait(20);
            engine->SetRate(2.0);
            engine->Play();
            ASSERT_TRUE(WaitFor([&] { return engine->State() == EngineState::Stopped; }))
                << "round " << round << " from " << from << " s";
            ASSERT_EQ(engine->PositionFrame(), last) << "round " << round << " from " << from << " s";
        }
    }
    engine->SetRate(1.0);
}

TEST_F(EngineTest, KeepsTimeWithNobodyDrawing)
{
    engine->SetFrameReadyCallback({});
    LoadOk(Media("clip320.mpg"));  // no sound: the pictures alone set the pace
    engine->Play();
    ASSERT_TRUE(WaitFor([&] { return engine->PositionSeconds() > 0.05; }));
    const double start = engine->PositionSeconds();
    QElapsedTimer clock;
    clock.start();
    QTest::qWait(1500);
    const double ratio = (engine->PositionSeconds() - start) / (clock.elapsed() / 1000.0);
    // Loose: playback keeps its pace with no video surface attached.
    EXPECT_GT(ratio, 0.6);
    EXPECT_LT(ratio, 1.4);
}

TEST_F(EngineTest, PauseHoldsAndStopReportsStoppedKeepingThePosition)
{
    LoadOk(Media("clip352.mpg"));
    engine->Play();
    ASSERT_TRUE(WaitFor([&] { return engine->PositionFrame() > 10; }));
    engine->Pause();
    EXPECT_EQ(engine->State(), EngineState::Paused);
    const int64_t held = engine->PositionFrame();
    QTest::qWait(300);
    EXPECT_EQ(engine->PositionFrame(), held);
    EXPECT_EQ(Shown(), held);
    engine->Play();
    ASSERT_TRUE(WaitFor([&] { return engine->PositionFrame() > held + 5; }));
    engine->Stop();
    EXPECT_EQ(engine->State(), EngineState::Stopped);
    const int64_t stopped = engine->PositionFrame();
    QTest::qWait(300);
    EXPECT_EQ(engine->PositionFrame(), stopped);
    EXPECT_EQ(engine->State(), EngineState::Stopped);
}

TEST_F(EngineTest, BadFilesFailWithAReasonAndTheNextGoodFileLoads)
{
    // Refused from the file system and the first bytes, a file leaves the film before it loaded
    // where it was; found to have no picture once libmpv has it open, nothing is loaded.
    const struct {
        const char* name;
        const char* reason;
        bool kept;
    } cases[] = {
        {"empty.mpg", "not an MPEG or AVI film", true},
        {"random.mpg", "not an MPEG or AVI film", true},
        {"text.mpg", "not an MPEG or AVI film", true},
        {"no-such-file.mpg", "file not found", true},
        {"sound.mpg", "the file has no video", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoadOk(Media("clip352.mpg"));
        engine->SeekFrame(40);
        ASSERT_EQ(SettleOn(40), 40);
        const td::LoadResult result = engine->Load(Media(c.name));
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.reason.toStdString(), c.reason);
        EXPECT_EQ(result.keptPrevious, c.kept);
        if (c.kept) {
            EXPECT_EQ(engine->VideoWidth(), 352);
            EXPECT_EQ(engine->FrameCount(), 150);
            EXPECT_EQ(engine->State(), EngineState::Stopped);
            EXPECT_EQ(SettleOn(40), 40);
            engine->SeekFrame(45);
            EXPECT_EQ(SettleOn(45), 45);
            continue;
        }
        EXPECT_EQ(engine->VideoWidth(), 0);
        EXPECT_EQ(engine->VideoHeight(), 0);
        EXPECT_EQ(engine->DurationSeconds(), 0);
        EXPECT_EQ(engine->FrameCount(), 0);
        EXPECT_EQ(engine->State(), EngineState::Stopped);
        QImage image(32, 32, QImage::Format_RGB32);
        EXPECT_FALSE(engine->RenderFrame(image));
        // Nothing to act on, nothing breaks.
        engine->SeekFrame(10);
        engine->Play();
        EXPECT_EQ(engine->State(), EngineState::Stopped);
    }
    LoadOk(Media("clip320.mpg"));
    EXPECT_EQ(engine->VideoWidth(), 320);
    EXPECT_EQ(SettleOn(0), 0);
}

TEST_F(EngineTest, ARefusedFileLetsThePlayingFilmPlayOn)
{
    LoadOk(Media("clip352.mpg"));
    engine->Play();
    ASSERT_TRUE(WaitFor([&] { return engine->PositionFrame() >= 10; }));
    for (const char* name : {"text.mpg", "no-such-file.mpg"}) {
        EXPECT_TRUE(engine->Load(Media(name)).keptPrevious) << name;
        EXPECT_EQ(engine->State(), EngineState::Playing) << name;
    }
    const int64_t at = engine->PositionFrame();
    EXPECT_TRUE(WaitFor([&] { return engine->PositionFrame() >= at + 10; })) << "the film plays on from " << at;
    engine->Pause();
}

TEST_F(EngineTest, TruncatedFilePlaysItsShorterLength)
{
    LoadOk(Media("truncated.mpg"));
    EXPECT_EQ(engine->VideoWidth(), 352);
    EXPECT_GT(engine->FrameCount(), 40);
    EXPECT_LT(engine->FrameCount(), 120);
    engine->SeekFrame(30);
    EXPECT_EQ(SettleOn(30), 30);
    engine->Play();
    ASSERT_TRUE(WaitFor([&] { return engine->State() == EngineState::Stopped; }, 8000));
    EXPECT_LE(engine->PositionFrame(), engine->FrameCount() - 1);
}

TEST_F(EngineTest, ADamagedLastTimeStampDoesNotLengthenTheFilm)
{
    // 29 pictures, the last video time stamp about 13 hours past the others.
    LoadOk(Media("badlastpts.mpg"));
    EXPECT_EQ(engine->FrameCount(), 29);
    EXPECT_NEAR(engine->DurationSeconds(), 29 / (30000.0 / 1001), 0.01);
    engine->SeekFrame(10);
    EXPECT_EQ(SettleOn(10), 10);
    engine->Play();
    ASSERT_TRUE(WaitFor([&] { return engine->State() == EngineState::Stopped; }));
    EXPECT_EQ(SettleOn(28), 28) << "playback ends on the last picture, the last frame of the length";
}

TEST_F(EngineTest, TinyFragmentBreaksNothing)
{
    const td::LoadResult result = engine->Load(Media("fragment.mpg"));
    // Whether it counts as loaded or not, every call stays within bounds.
    EXPECT_TRUE(result.ok || !result.reason.isEmpty());
    engine->SeekFrame(10);
    engine->SeekSeconds(1);
    engine->Play();
    QTest::qWait(300);
    EXPECT_GE(engine->PositionFrame(), 0);
    EXPECT_LE(engine->PositionFrame(), std::max<int64_t>(0, engine->FrameCount() - 1));
    EXPECT_GE(engine->PositionSeconds(), 0);
    QImage image(64, 48, QImage::Format_RGB32);
    engine->RenderFrame(image);
    engine->Stop();
    LoadOk(Media("clip352.mpg"));
    EXPECT_EQ(engine->FrameCount(), 150);
    EXPECT_EQ(SettleOn(0), 0);
}

TEST_F(EngineTest, NewLoadReplacesAPlayingFile)
{
    LoadOk(Media("clip352.mpg"));
    engine->Play();
    ASSERT_TRUE(WaitFor([&] { return engine->PositionFrame() > 10; }));
    LoadOk(Media("clip640.mpg"));
    EXPECT_EQ(engine->VideoWidth(), 640);
    EXPECT_EQ(engine->State(), EngineState::Stopped);
    EXPECT_EQ(SettleOn(0), 0);
    // The same file twice in a row loads again.
    engine->SeekFrame(40);
    EXPECT_EQ(SettleOn(40), 40);
    LoadOk(Media("clip640.mpg"));
    EXPECT_EQ(engine->FrameCount(), 75);
    EXPECT_EQ(SettleOn(0), 0);
}

// Load waits with the event loop running: a timer fires and a posted call runs inside it. Inside
// it the film before is loaded as it was (while the new file's facts are read, as a refusal would
// keep it) or nothing is (once libmpv opens the new one), a nested Load is refused at once, and
// CancelLoad makes the open give up with nothing loaded and the previous film closed; the next
// Load opens as ever.
TEST_F(EngineTest, LoadRunsTheEventLoopRefusesANestedLoadAndCanBeGivenUp)
{
    LoadOk(Media("clip352.mpg"));
    engine->Play();
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    timer.start(0);
    td::LoadResult nested{true, {}};
    bool sawOldFilmOrNothing = false;
    QMetaObject::invokeMethod(
        &timer,
        [&] {
            const bool oldFilm = engine->VideoWidth() == 352 && engine->FrameCount() == 150;
            const bool nothing = engine->VideoWidth() == 0 && engine->FrameCount() == 0 &&
                                 engine->State() == EngineState::Stopped;
            sawOldFilmOrNothing = oldFilm || nothing;
            nested = engine->Load(Media("clip640.mpg"));
        },
        Qt::QueuedConnection);
    LoadOk(Media("clip.m1v"));
    timer.stop();
    EXPECT_GT(ticks, 0);
    EXPECT_TRUE(sawOldFilmOrNothing);
    EXPECT_FALSE(nested.ok);
    EXPECT_EQ(engine->VideoWidth(), 352);
    EXPECT_EQ(engine->FrameCount(), 120);
    EXPECT_EQ(SettleOn(0), 0);

    engine->Play();
    QMetaObject::invokeMethod(&timer, [&] { engine->CancelLoad(); }, Qt::QueuedConnection);
    const td::LoadResult given = engine->Load(Media("clip640.mpg"));
    EXPECT_FALSE(given.ok);
    EXPECT_FALSE(given.reason.isEmpty());
    EXPECT_EQ(engine->VideoWidth(), 0);
    EXPECT_EQ(engine->State(), EngineState::Stopped);
    engine->CancelLoad();  // with no open waiting: nothing happens, the next one opens
    LoadOk(Media("clip640.mpg"));
    EXPECT_EQ(engine->VideoWidth(), 640);
    EXPECT_EQ(SettleOn(0), 0);
}

// Small pictures are decoded on one thread, for their own file only: a file with a larger picture
// (or one whose size is not known before it opens) keeps libmpv's own choice, even right after a
// small one.
TEST_F(EngineTest, DecodingThreadsFollowEachFilesPictureSize)
{
    const QString libmpvChoice = engine->OptionValue("vd-lavc-threads");
    ASSERT_NE(libmpvChoice, QStringLiteral("1"));
    ASSERT_EQ(engine->OptionValue("demuxer-thread"), QStringLiteral("yes"));
    // Small pictures: one decoding thread; and no demuxer thread where libmpv reads the file
    // itself (not for a Video CD track, which comes through the engine's own stream). An AVI's
    // size comes from its stream header; a picture above standard definition keeps libmpv's
    // choice of threads.
    const struct {
        const char* name;
        bool oneThread;
        bool demuxerThread;
    } cases[] = {
        {"clip352.mpg", true, false}, {"clip.avi", true, false},    {"clip.dat", true, true},
        {"clip.m1v", true, false},    {"clip640.mpg", true, false}, {"clip768.avi", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoadOk(Media(c.name));
        EXPECT_EQ(engine->OptionValue("vd-lavc-threads"), c.oneThread ? QStringLiteral("1") : libmpvChoice);
        EXPECT_EQ(engine->OptionValue("demuxer-thread"), c.demuxerThread ? QStringLiteral("yes") : QStringLiteral("no"));
        EXPECT_EQ(SettleOn(0), 0);
        engine->SeekFrame(61);
        EXPECT_EQ(SettleOn(61), 61);
    }
}

TEST_F(EngineTest, RenderKeepsTheAspectWithBlackBars)
{
    QImage before(64, 64, QImage::Format_RGB32);
    EXPECT_FALSE(engine->RenderFrame(before)) << "nothing loaded, nothing to draw";
    LoadOk(Media("clip640.mpg"));
    engine->SeekFrame(61);
    ASSERT_EQ(SettleOn(61), 61);
    // 4:3 into a tall target: bars above and below.
    QImage tall(300, 500, QImage::Format_RGB32);
    ASSERT_TRUE(engine->RenderFrame(tall));
    const QRect picture = td::test::FitPicture({640, 480}, tall.size());
    EXPECT_EQ(td::test::ReadFrameNumber(tall, picture), 61);
    EXPECT_EQ(qGray(tall.pixel(150, picture.top() / 2)), 0);
    EXPECT_EQ(qGray(tall.pixel(150, (picture.bottom() + tall.height()) / 2)), 0);
    // Into a wide target of another format: bars left and right, still drawn as RGB32.
    QImage wide(600, 200, QImage::Format_ARGB32_Premultiplied);
    ASSERT_TRUE(engine->RenderFrame(wide));
    EXPECT_EQ(wide.format(), QImage::Format_RGB32);
    EXPECT_EQ(td::test::ReadFrameNumber(wide, td::test::FitPicture({640, 480}, wide.size())), 61);
    EXPECT_EQ(qGray(wide.pixel(10, 100)), 0);
}

TEST_F(EngineTest, RendersTrueColours)
{
    // testsrc2 paints its left-most colour bar pure red below the strip.
    LoadOk(Media("clip352.mpg"));
    ASSERT_EQ(SettleOn(0), 0);
    QImage image(352, 240, QImage::Format_RGB32);
    ASSERT_TRUE(engine->RenderFrame(image));
    const QColor colour = image.pixelColor(10, 200);
    EXPECT_GT(colour.red(), 180);
    EXPECT_LT(colour.blue(), 80);
    EXPECT_LT(colour.green(), 80);
}

// The engine converts pictures for the screen the fast way. Against a careful conversion of the
// same decoded picture (make-test-media's first352/first704), at its own size and scaled to twice
// it, the colours must agree. Measured: the fast conversion differs by at most 3.1 levels on
// average (1.5 % of pixels by more than 64, at colour edges, where it takes chroma unblended);
// zimg's by 1.1; limited range taken as full by 15, the HD matrix in place of the SD one by 22.
TEST_F(EngineTest, PicturesMatchACarefulConversionOfTheSameFrame)
{
    LoadOk(Media("clip352.mpg"));
    ASSERT_EQ(SettleOn(0), 0);
    for (const QSize size : {QSize(352, 240), QSize(704, 480)}) {
        SCOPED_TRACE(size.width());
        QFile file(Media(QStringLiteral("first%1.bgr0").arg(size.width()).toLatin1().constData()));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        const QByteArray reference = file.readAll();
        ASSERT_EQ(reference.size(), size.width() * size.height() * 4);
        QImage image(size, QImage::Format_RGB32);
        ASSERT_TRUE(engine->RenderFrame(image));
        double sum[3] = {};
        int far = 0;  // pixels with a channel more than 64 levels away
        for (int y = 0; y < size.height(); ++y) {
            const auto* want = reinterpret_cast<const uchar*>(reference.constData()) + y * size.width() * 4;
            const QRgb* got = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < size.width(); ++x) {
                const int d[3] = {std::abs(qBlue(got[x]) - want[4 * x]), std::abs(qGreen(got[x]) - want[4 * x + 1]),
                                  std::abs(qRed(got[x]) - want[4 * x + 2])};
                for (int c = 0; c < 3; ++c)
                    sum[c] += d[c];
                far += std::max({d[0], d[1], d[2]}) > 64;
            }
        }
        const double pixels = size.width() * size.height();
        for (int c = 0; c < 3; ++c)
            EXPECT_LT(sum[c] / pixels, 5.0) << "channel " << c << " (blue, green, red)";
        EXPECT_LT(far / pixels, 0.03);
    }
}

TEST_F(EngineTest, VideoCdFileGivesTheMpegStreamByteForByte)
{
    td::CdxaStream stream;
    ASSERT_TRUE(stream.Open(Media("clip.dat")));
    QFile mpeg(Media("clip352.mpg"));
    ASSERT_TRUE(mpeg.open(QIODevice::ReadOnly));
    const QByteArray expected = mpeg.readAll();
    QByteArray data(stream.Size(), '\0');
    ASSERT_EQ(stream.Read(data.data(), data.size()), data.size());
    ASSERT_GE(data.size(), expected.size());
    EXPECT_LT(data.size() - expected.size(), td::CdxaStream::kDataSize);
    EXPECT_TRUE(data.startsWith(expected));
}

TEST_F(EngineTest, VideoCdFileAtAnAwkwardPathAndAPlainDatFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString awkward = dir.filePath("my clip %20 #1?.DAT");
    ASSERT_TRUE(QFile::copy(Media("clip.dat"), awkward));
    LoadOk(awkward);
    EXPECT_EQ(engine->FrameCount(), 150);
    engine->SeekFrame(99);
    EXPECT_EQ(SettleOn(99), 99);
    // A .dat that is a plain MPEG file plays as one.
    const QString plain = dir.filePath("plain.dat");
    ASSERT_TRUE(QFile::copy(Media("clip320.mpg"), plain));
    LoadOk(plain);
    EXPECT_EQ(engine->VideoWidth(), 320);
    EXPECT_EQ(engine->FrameCount(), 90);
}

// sparse.avi: 40 pictures in 372 slots at 15 fps, each stamped with its slot (make-test-media).
std::vector<int64_t> SparseSlots()
{
    std::vector<int64_t> found;
    for (int64_t i = 0, slot = 0; i < 40; slot += 6 + (i * 5) % 8, ++i)
        found.push_back(slot);
    return found;
}

// The picture a viewer sees at a slot: the last real one at or before it.
int64_t SeenAt(int64_t slot)
{
    const std::vector<int64_t> real = SparseSlots();
    return *std::prev(std::upper_bound(real.begin(), real.end(), slot));
}

TEST_F(EngineTest, SparseAviShowsTheLastRealPictureAtOrBeforeEachSlot)
{
    const td::AviVideo sparse = td::AviSlots::Read(Media("sparse.avi"));
    EXPECT_EQ(sparse.realSlots, SparseSlots());
    EXPECT_EQ(QSize(sparse.width, sparse.height), QSize(320, 240));
    const td::AviVideo full = td::AviSlots::Read(Media("clip768.avi"));
    EXPECT_TRUE(full.realSlots.empty()) << "a picture in every slot";
    EXPECT_EQ(QSize(full.width, full.height), QSize(768, 576));
    const td::AviVideo none = td::AviSlots::Read(Media("clip320.mpg"));
    EXPECT_TRUE(none.realSlots.empty());
    EXPECT_EQ(none.width, 0) << "no AVI, no size";
    LoadOk(Media("sparse.avi"));
    ASSERT_EQ(engine->FrameCount(), 372);
    EXPECT_NEAR(engine->FrameRate(), 15, 1e-6);
    // Seeks to slots with and without a picture, forward and back.
    for (int64_t slot : {5, 6, 11, 54, 371, 200, 17, 0, 370, 16}) {
        engine->SeekFrame(slot);
        EXPECT_EQ(engine->PositionFrame(), slot);
        EXPECT_TRUE(WaitFor([&] { return Shown() == SeenAt(slot); })) << "slot " << slot << " shows " << Shown();
        QTest::qWait(50);
        EXPECT_EQ(engine->PositionFrame(), slot);
    }
    // Steps of five, as Next and Pre make them, read the position afresh each time: each moves the
    // position by exactly five, and back steps never move forward.
    engine->SeekFrame(0);
    for (int i = 0; i < 12; ++i) {
        const int64_t from = engine->PositionFrame();
        engine->SeekFrame(from + 5);
        ASSERT_EQ(engine->PositionFrame(), from + 5);
        ASSERT_TRUE(WaitFor([&] { return Shown() == SeenAt(from + 5); })) << from + 5;
    }
    engine->SeekFrame(54);
    for (int i = 0; i < 10; ++i) {
        const int64_t from = engine->PositionFrame();
        engine->SeekFrame(from - 5);
        ASSERT_EQ(engine->PositionFrame(), from - 5);
        ASSERT_TRUE(WaitFor([&] { return Shown() == SeenAt(from - 5); })) << from - 5;
    }
    // In seconds: 2 s is slot 30, seen as the picture of slot 25.
    engine->SeekSeconds(2.0);
    EXPECT_NEAR(engine->PositionSeconds(), 2.0, 1e-6);
    EXPECT_TRUE(WaitFor([&] { return Shown() == 25; }));
}

TEST_F(EngineTest, SparseAviPlaysOnFromTheSlotAskedWithoutGoingBack)
{
    LoadOk(Media("sparse.avi"));
    engine->SeekFrame(300);  // shows slot 295's picture until 306's
    ASSERT_TRUE(WaitFor([&] { return Shown() == SeenAt(300); }));
    engine->Play();
    int64_t last = 300;
    ASSERT_TRUE(WaitFor([&] {
        const int64_t now = engine->PositionFrame();
        EXPECT_GE(now, last) << "the position went back";
        last = now;
        return engine->State() == EngineState::Stopped;
    }, 8000));
    EXPECT_EQ(engine->PositionFrame(), 371);
    EXPECT_EQ(Shown(), 371);
}

TEST_F(EngineTest, BFrameAviStepsAndSecondSeeksAroundItsKeyPicturesShowThePictureNamed)
{
    // bframes.avi's key pictures are shown at 27, 51 and 75, two pictures after their index
    // times: each step of one across them, either way, and each seek in seconds that lands
    // just before one (fast forward's and rewind's) shows the picture the counter names.
    LoadOk(Media("bframes.avi"));
    engine->SeekFrame(45);
    ASSERT_EQ(SettleOn(45), 45);
    for (int64_t frame = 46; frame <= 54; ++frame) {
        engine->SeekFrame(engine->PositionFrame() + 1);
        EXPECT_EQ(SettleOn(frame), frame) << "step forward to frame " << frame;
    }
    for (int64_t frame = 53; frame >= 45; --frame) {
        engine->SeekFrame(engine->PositionFrame() - 1);
        EXPECT_EQ(SettleOn(frame), frame) << "step back to frame " << frame;
    }
    for (const double seconds : {1.0, 1.96, 2.04, 3.0, 2.92, 3.92, 0.04}) {
        const int64_t frame = std::llround(seconds * 25);
        engine->SeekSeconds(seconds);
        EXPECT_EQ(SettleOn(frame), frame) << "seek to " << seconds << " s";
    }
}

TEST_F(EngineTest, PackedXvidAviSeeksAndStepsExactlyAndEndsOnItsLastPicture)
{
    // xvid.avi, as xvidcore writes it: B-pictures packed into the chunk after them, two slots of
    // encoder delay (libmpv shows its first picture at 0.08 s, the engine's time 0) and its
    // pictures 97 and 98 never written. Between, every frame shows its own picture, whether
    // reached by a seek either way or by steps of one, and playing to the end shows the last.
    LoadOk(Media("xvid.avi"));
    ASSERT_EQ(engine->FrameCount(), 100);
    for (int64_t frame : {50, 51, 52, 27, 26, 25, 3, 96, 95, 74, 75, 76, 49}) {
        engine->SeekFrame(frame);
        EXPECT_EQ(SettleOn(frame), frame) << "seek to frame " << frame;
    }
    engine->SeekFrame(19);
    ASSERT_EQ(SettleOn(19), 19);
    for (int64_t frame = 20; frame <= 30; ++frame) {
        engine->SeekFrame(engine->PositionFrame() + 1);
        EXPECT_EQ(SettleOn(frame), frame) << "step forward to frame " << frame;
    }
    for (int64_t frame = 29; frame >= 20; --frame) {
        engine->SeekFrame(engine->PositionFrame() - 1);
        EXPECT_EQ(SettleOn(frame), frame) << "step back to frame " << frame;
    }
    engine->SetLoop(false);
    engine->SeekFrame(80);
    engine->Play();
    ASSERT_TRUE(WaitFor([&] { return engine->State() == EngineState::Stopped; }, 8000));
    EXPECT_EQ(SettleOn(99), 99);
}

TEST_F(EngineTest, AviWithEmptySlotsAfterItsFirstPictureNamesEachPictureAcrossThem)
{
    // Frame 0 is the picture before the writer's empty slots and frame 1 the one after them: the
    // steps across them either way, seeks in seconds within frame 0 and just after it, playing
    // on from the start and playing again after the end all name the picture shown. xvid.avi
    // has the same shape from its encoder's delay, but libmpv already shows its first picture at
    // the end of it (the packed Xvid test above); sparse.avi's gaps are everywhere.
    EXPECT_EQ(td::AviSlots::Read(Media("mp3.avi")).leadInSlots, 1);
    EXPECT_EQ(td::AviSlots::Read(Media("soundfirst.avi")).leadInSlots, 8);
    EXPECT_EQ(td::AviSlots::Read(Media("xvid.avi")).leadInSlots, 2);
    EXPECT_EQ(td::AviSlots::Read(Media("sparse.avi")).leadInSlots, 0);
    EXPECT_EQ(td::AviSlots::Read(Media("clip.avi")).leadInSlots, 0);
    for (const char* name : {"mp3.avi", "soundfirst.avi"}) {
        SCOPED_TRACE(name);
        LoadOk(Media(name));
        ASSERT_EQ(engine->FrameCount(), 100);
        engine->SeekFrame(6);
        ASSERT_EQ(SettleOn(6), 6);
        for (int64_t frame = 5; frame >= 0; --frame) {
            engine->SeekFrame(engine->PositionFrame() - 1);
            EXPECT_EQ(SettleOn(frame), frame) << "step back to frame " << frame;
        }
        for (int64_t frame = 1; frame <= 4; ++frame) {
            engine->SeekFrame(engine->PositionFrame() + 1);
            EXPECT_EQ(SettleOn(frame), frame) << "step forward to frame " << frame;
        }
        engine->SeekSeconds(0.01);
        EXPECT_EQ(SettleOn(0), 0);
        EXPECT_NEAR(engine->PositionSeconds(), 0.01, 1e-6);
        engine->SeekSeconds(0.03);
        EXPECT_EQ(SettleOn(1), 1);
        engine->SeekSeconds(0.04);
        EXPECT_EQ(SettleOn(1), 1);
        engine->SeekSeconds(0.0);
        ASSERT_EQ(SettleOn(0), 0);
        engine->Play();
        ASSERT_TRUE(WaitFor([&] { return engine->PositionFrame() >= 3; }));
        engine->Pause();
        EXPECT_TRUE(WaitFor([&] { return Shown() == engine->PositionFrame(); }))
            << "paused at frame " << engine->PositionFrame() << " showing " << Shown();
        engine->SetLoop(false);
        engine->SeekFrame(95);
        engine->Play();
        ASSERT_TRUE(WaitFor([&] { return engine->State() == EngineState::Stopped; }, 8000));
        EXPECT_EQ(SettleOn(99), 99);
        // Play at the end starts again from frame 0's picture.
        engine->Play();
        engine->Pause();
        EXPECT_EQ(SettleOn(0), 0);
    }
}

TEST_F(EngineTest, BareNameResolvesAgainstTheCurrentDirectory)
{
    const QString saved = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(qEnvironmentVariable("TD_TEST_MEDIA")));
    const td::LoadResult result = engine->Load("clip.avi");
    QDir::setCurrent(saved);
    ASSERT_TRUE(result.ok) << result.reason.toStdString();
    EXPECT_EQ(engine->FrameCount(), 100);
}

}  // namespace

TEST_F(EngineTest, CallsRightAfterASeekWhilePlayingDoNotWaitForItsPicture)
{
    // A seek's first picture is handed over while the window is still busy with what asked for
    // the seek (a click, a key), so the window takes it only after its next call into the engine
    // returns. libmpv's video thread gives up waiting for a picture after 200 ms: a call that
    // waited for that picture to be taken froze the window for that long, or several times that.
    LoadOk(Media("clip352.mpg"));
    engine->Play();
    ASSERT_TRUE(WaitFor([&] { return engine->PositionFrame() > 10; }));
    const std::pair<const char*, std::function<void()>> calls[] = {
        {"loop", [&] { engine->SetLoop(false); }},
        {"rate", [&] { engine->SetRate(1.0); }},
        {"volume", [&] { engine->SetVolume(50); }},
        {"play", [&] { engine->Play(); }},
        {"pause", [&] { engine->Pause(); }},
    };
    int64_t target = 20;
    for (const auto& [name, call] : calls) {
        for (int i = 0; i < 3; ++i) {
            engine->Play();
            target += 7;
            engine->SeekFrame(target);
            // Time for the picture to be decoded and handed over, with no event taken.
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
            QElapsedTimer clock;
            clock.start();
            call();
            EXPECT_LT(clock.elapsed(), 100) << name << " after the seek to " << target;
            QTest::qWait(50);
        }
    }
    // The last call paused right after its seek, which may have played on a picture or two: the
    // picture held is the one the position names.
    EXPECT_EQ(engine->State(), EngineState::Paused);
    QTest::qWait(300);
    const int64_t held = engine->PositionFrame();
    EXPECT_GE(held, target);
    EXPECT_LE(held, target + 6);
    EXPECT_EQ(SettleOn(held), held);
}

TEST_F(EngineTest, PicturesChangingSizeDoNotHoldTheWindow)
{
    // When the pictures change size, libmpv's core asks its video thread which formats it takes,
    // while that thread waits for the window to take the last picture of the old size. A call the
    // window makes into libmpv in that moment (the position it reads for each picture) waited for
    // both, until libmpv gave up on the picture after 200 ms, once or twice at each change.
    LoadOk(Media("sizes.mpg"));
    ASSERT_EQ(engine->FrameCount(), 180);
    engine->Play();
    QElapsedTimer total, gap;
    total.start();
    qint64 longest = 0;
    while (engine->State() == EngineState::Playing && total.elapsed() < 15000) {
        gap.start();
        QTest::qWait(5);
        longest = std::max(longest, gap.elapsed());
    }
    EXPECT_EQ(engine->State(), EngineState::Stopped);
    EXPECT_EQ(engine->PositionFrame(), 179);
    EXPECT_LT(longest, 150) << "the event loop stood still for " << longest << " ms";
    // The last picture, at the first size again, is drawn whole.
    EXPECT_EQ(engine->VideoWidth(), 352);
    EXPECT_EQ(Shown(), 59);
}

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
