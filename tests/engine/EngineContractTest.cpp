// The playback engine's contract (media/MediaEngine.h), written once and run against both the
// real libmpv engine on a generated clip and the fake engine the window tests use, so that the
// window tests' engine behaves as the real one does wherever the window relies on it.

#include "media/MpvEngine.h"
#include "tests/support/FakeEngine.h"

#include <QDir>
#include <QGuiApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <clocale>
#include <memory>

namespace td {
namespace {

// clip320.mpg of scripts/make-test-media: 320 x 240, 29.97 pictures a second, 90 pictures.
constexpr int kWidth = 320;
constexpr int kHeight = 240;
// The exact NTSC rate rather than 29.97. It decides the expected picture when a time is turned
// into a frame: 1.0 s times 29.97 is 29.97, so the nearest picture is 30.
constexpr double kFps = 30000.0 / 1001;
// A count, not an index: valid pictures run from 0 to kFrames - 1, which is 89, and the clip lasts
// 90 / 29.97, about 3.003 s.
constexpr int64_t kFrames = 90;

// With TD_TEST_MEDIA unset the result would be a path relative to the working directory, which is
// why SetUp checks the variable before a test can call this.
QString Media(const char* name)
{
    return QDir(qEnvironmentVariable("TD_TEST_MEDIA")).filePath(QString::fromLatin1(name));
}

// How each engine is made, and the files it is given.
template <class Engine>
struct Harness;

// The primary template is only declared, so adding an engine to Engines without its own
// specialization fails to compile.
template <>
struct Harness<MpvEngine> {
    static std::unique_ptr<MpvEngine> Make() { return std::make_unique<MpvEngine>(); }
};

template <>
struct Harness<test::FakeEngine> {
    static std::unique_ptr<test::FakeEngine> Make()
    {
        auto engine = std::make_unique<test::FakeEngine>();
        engine->media.insert(QStringLiteral("clip320.mpg"), test::FakeMedia{kWidth, kHeight, kFps, kFrames});
        // The reasons must not be empty: RefusedFileLeavesTheFilmBeforeAsItWas loads both of these
        // names and checks that a reason comes back.
        engine->refusals.insert(QStringLiteral("text.mpg"), QStringLiteral("not an MPEG or AVI film"));
        engine->refusals.insert(QStringLiteral("no-such-file.mpg"), QStringLiteral("file not found"));
        // Silent, as the clip is.
        engine->media[QStringLiteral("clip320.mpg")].sound.clear();
        // tracks.vob: two sound tracks, MP2 mono and AC-3 stereo, of which the file says no more.
        test::FakeMedia tracks{320, 240, 25, 50};
        // The order matters, since SoundTracksAreListedAndOneIsChosenForTheFileOnly expects mp2 at
        // index 0 and two channels at index 1.
        tracks.sound = {SoundTrack{{}, {}, QStringLiteral("mp2"), 1, 48000},
                        SoundTrack{{}, {}, QStringLiteral("ac3"), 2, 48000}};
        engine->media.insert(QStringLiteral("tracks.vob"), tracks);
        return engine;
    }
};

// Each test gets a fresh fixture and so a fresh engine. The type parameter makes the base class
// dependent, which is why the test bodies reach every member through this->.
template <class Engine>
class EngineContract : public testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here ends SetUp, and GoogleTest then skips the test body, so no test
        // runs with a null engine.
        ASSERT_FALSE(qEnvironmentVariable("TD_TEST_MEDIA").isEmpty()) << "TD_TEST_MEDIA is not set";
        engine = Harness<Engine>::Make();
        // Take every picture as the video surface does.
        engine->SetFrameReadyCallback([this] {
            // Counts calls rather than distinct pictures. Tests compare it with a value saved
            // earlier, to show that a picture arrived or that none did.
            ++picturesReady;
            QImage picture(64, 48, QImage::Format_RGB32);
            lastRenderOk = engine->RenderFrame(picture);
        });
    }

    // Returns void because ASSERT_TRUE can only be used in a function without a result.
    void LoadClip()
    {
        const LoadResult result = engine->Load(Media("clip320.mpg"));
        ASSERT_TRUE(result.ok) << result.reason.toStdString();
    }

    // Lets events run until the engine reports the frame (asking for the position as the play
    // loop does), or 5 s have passed.
    bool SettlesOn(int64_t frame)
    {
        // qWaitFor processes events between checks and returns as soon as the condition holds, so
        // the 5 s are spent only when the engine never reaches the frame.
        return QTest::qWaitFor([&] { return engine->PositionFrame() == frame; }, 5000);
    }

    std::unique_ptr<Engine> engine;
    int picturesReady = 0;
    bool lastRenderOk = false;
};

using Engines = testing::Types<MpvEngine, test::FakeEngine>;
class EngineNames {
public:
    template <class T>
    static std::string GetName(int)
    {
        // Gives suite names such as EngineContract/Mpv in place of a bare index. Every type other
        // than MpvEngine is called Fake, so a third engine needs its own case here.
        return std::is_same_v<T, MpvEngine> ? "Mpv" : "Fake";
    }
};
TYPED_TEST_SUITE(EngineContract, Engines, EngineNames);

TYPED_TEST(EngineContract, LoadGivesTheFileFactsAndStopsOnTheFirstPicture)
{
    this->LoadClip();
    EXPECT_EQ(this->engine->VideoWidth(), kWidth);
    EXPECT_EQ(this->engine->VideoHeight(), kHeight);
    EXPECT_NEAR(this->engine->FrameRate(), kFps, 0.01);
    EXPECT_EQ(this->engine->FrameCount(), kFrames);
    // The tolerance of 0.05 s is about one and a half pictures at this rate.
    EXPECT_NEAR(this->engine->DurationSeconds(), kFrames / kFps, 0.05);
    EXPECT_EQ(this->engine->State(), EngineState::Stopped);
    EXPECT_EQ(this->engine->PositionFrame(), 0);
    EXPECT_DOUBLE_EQ(this->engine->PositionSeconds(), 0.0);
}

// The position is moved to 40 first, so that a film kept in place can be told from one reloaded at
// picture 0. The seek and the play at the end show that the engine still works after both
// refusals.
TYPED_TEST(EngineContract, RefusedFileLeavesTheFilmBeforeAsItWas)
{
    this->LoadClip();
    this->engine->SeekFrame(40);
    ASSERT_TRUE(this->SettlesOn(40));
    for (const char* name : {"text.mpg", "no-such-file.mpg"}) {
        const LoadResult result = this->engine->Load(Media(name));
        EXPECT_FALSE(result.ok) << name;
        EXPECT_TRUE(result.keptPrevious) << name;
        EXPECT_FALSE(result.reason.isEmpty()) << name;
        EXPECT_EQ(this->engine->VideoWidth(), kWidth) << name;
        EXPECT_EQ(this->engine->FrameCount(), kFrames) << name;
        EXPECT_EQ(this->engine->State(), EngineState::Stopped) << name;
        EXPECT_EQ(this->engine->PositionFrame(), 40) << name;
    }
    this->engine->SeekFrame(50);
    EXPECT_TRUE(this->SettlesOn(50));
    this->engine->Play();
    EXPECT_EQ(this->engine->State(), EngineState::Playing);
    this->engine->Pause();
}

// The counterpart of a refusal: this load gets far enough to give up the earlier film, so
// keptPrevious is false and every file fact must be back at zero.
TYPED_TEST(EngineContract, FailedLoadLeavesNothingLoaded)
{
    this->LoadClip();
    // It passes the name and first-byte checks; only opening it shows it has no picture.
    const LoadResult result = this->engine->Load(Media("sound.mpg"));
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.keptPrevious);
    EXPECT_FALSE(result.reason.isEmpty());
    EXPECT_EQ(this->engine->VideoWidth(), 0);
    EXPECT_EQ(this->engine->VideoHeight(), 0);
    EXPECT_EQ(this->engine->FrameCount(), 0);
    EXPECT_DOUBLE_EQ(this->engine->DurationSeconds(), 0.0);
    EXPECT_EQ(this->engine->PositionFrame(), 0);
    EXPECT_EQ(this->engine->State(), EngineState::Stopped);
    // Transport does nothing without a file.
    this->engine->Play();
    // Pause is checked too, because with a clip loaded it turns Stopped into Paused; without one
    // both calls must leave the state alone.
    EXPECT_EQ(this->engine->State(), EngineState::Stopped);
    this->engine->Pause();
    EXPECT_EQ(this->engine->State(), EngineState::Stopped);
    QImage picture(16, 16, QImage::Format_RGB32);
    EXPECT_FALSE(this->engine->RenderFrame(picture));
}

TYPED_TEST(EngineContract, StateFollowsEachTransportCallIncludingPauseFromStopped)
{
    this->LoadClip();
    const struct {
        const char* call;
        void (IMediaEngine::*method)();
        EngineState state;
    } steps[] = {
        {"Pause from Stopped", &IMediaEngine::Pause, EngineState::Paused},
        {"Play", &IMediaEngine::Play, EngineState::Playing},
        {"Pause", &IMediaEngine::Pause, EngineState::Paused},
        {"Play again", &IMediaEngine::Play, EngineState::Playing},
        {"Stop", &IMediaEngine::Stop, EngineState::Stopped},
        {"Stop again", &IMediaEngine::Stop, EngineState::Stopped},
        {"Play from Stopped", &IMediaEngine::Play, EngineState::Playing},
        {"Stop from Playing", &IMediaEngine::Stop, EngineState::Stopped},
    };
    // Each step starts from the state the one before left, so the rows cannot be reordered freely.
    // The state is read straight after the call with no events run, so it has to change within the
    // call itself.
    for (const auto& step : steps) {
        (this->engine.get()->*step.method)();
        EXPECT_EQ(this->engine->State(), step.state) << step.call;
    }
}

// The cases run in order on one engine, and the two steps are relative: 40 + 5 is 45, then 45 - 5
// is 40. Each case ends on a different picture from the one before (40, 45, 40, 30, 0, 89, 0, 89),
// so a seek that did nothing would fail.
TYPED_TEST(EngineContract, SeeksAndStepsLandOnTheAskedPictureClampedToTheFile)
{
    this->LoadClip();
    const struct {
        const char* what;
        std::function<void(IMediaEngine&)> seek;
        int64_t frame;
    } cases[] = {
        {"frame 40", [](IMediaEngine& e) { e.SeekFrame(40); }, 40},
        {"step forward 5", [](IMediaEngine& e) { e.SeekFrame(e.PositionFrame() + 5); }, 45},
        {"step back 5", [](IMediaEngine& e) { e.SeekFrame(e.PositionFrame() - 5); }, 40},
        {"1 second", [](IMediaEngine& e) { e.SeekSeconds(1.0); }, 30},
        {"before the start", [](IMediaEngine& e) { e.SeekFrame(-7); }, 0},
        {"past the end", [](IMediaEngine& e) { e.SeekFrame(kFrames + 50); }, kFrames - 1},
        {"seconds before the start", [](IMediaEngine& e) { e.SeekSeconds(-2.0); }, 0},
        {"seconds past the end", [](IMediaEngine& e) { e.SeekSeconds(100.0); }, kFrames - 1},
    };
    for (const auto& c : cases) {
        c.seek(*this->engine);
        EXPECT_TRUE(this->SettlesOn(c.frame)) << c.what << ": at " << this->engine->PositionFrame();
        EXPECT_EQ(this->engine->State(), EngineState::Stopped) << c.what;
    }
    // Stop keeps the position where it is.
    this->engine->SeekFrame(20);
    ASSERT_TRUE(this->SettlesOn(20));
    this->engine->Stop();
    EXPECT_EQ(this->engine->PositionFrame(), 20);
    // Half a picture of tolerance: 20 / 29.97 is about 0.667 s, give or take 0.017 s.
    EXPECT_NEAR(this->engine->PositionSeconds(), 20 / kFps, 0.5 / kFps);
}

TYPED_TEST(EngineContract, FrameReadyCallbackFiresLaterOnTheGuiThreadForEachNewPicture)
{
    this->LoadClip();
    // LoadClip runs no event loop of its own here, so a count above 0 would mean the callback was
    // called directly from Load.
    EXPECT_EQ(this->picturesReady, 0) << "never called from inside Load";
    ASSERT_TRUE(QTest::qWaitFor([&] { return this->picturesReady > 0; }, 5000)) << "after the load";
    EXPECT_TRUE(this->lastRenderOk);

    const int before = this->picturesReady;
    this->engine->SeekFrame(60);
    EXPECT_EQ(this->picturesReady, before) << "never called from inside a seek";
    EXPECT_TRUE(QTest::qWaitFor([&] { return this->picturesReady > before; }, 5000)) << "after a seek";
    EXPECT_TRUE(this->lastRenderOk);

    // Detached: no further calls.
    this->engine->SetFrameReadyCallback({});
    // Read after detaching and before any events run, so a notification still pending from earlier
    // would also show up as an extra call.
    const int detached = this->picturesReady;
    this->engine->SeekFrame(10);
    // Absence can only be shown by waiting a fixed time with events running.
    QTest::qWait(200);
    EXPECT_EQ(this->picturesReady, detached);
}

TYPED_TEST(EngineContract, PlaysToTheEndStopsOnTheLastPictureAndPlayRestartsFromTheStart)
{
    this->LoadClip();
    // Starts at picture 70, leaving 20 pictures or about 0.7 s to play, well inside the 10 s limit
    // below.
    this->engine->SeekFrame(kFrames - 20);
    ASSERT_TRUE(this->SettlesOn(kFrames - 20));
    this->engine->Play();
    EXPECT_EQ(this->engine->State(), EngineState::Playing);
    const int before = this->picturesReady;
    // The play loop's way: ask for the position, then for the state.
    const bool ended = QTest::qWaitFor([&] {
        // The result is dropped on purpose; the call is made for its place in the sequence, before
        // the state is read.
        this->engine->PositionFrame();
        return this->engine->State() == EngineState::Stopped;
    }, 10000);
    ASSERT_TRUE(ended);
    EXPECT_EQ(this->engine->PositionFrame(), kFrames - 1);
    EXPECT_GT(this->picturesReady, before) << "pictures were played";

    this->engine->Play();
    EXPECT_EQ(this->engine->State(), EngineState::Playing);
    // Playback may already have moved on, so the test asks for a picture below 45 rather than
    // exactly 0. Resuming at the end would give 89.
    EXPECT_LT(this->engine->PositionFrame(), kFrames / 2) << "the restart begins at the start";
    this->engine->Stop();
}

}  // namespace
// The setting is switched off before any file is loaded, so the check after LoadClip shows that
// loading does not reset it to the default.
TYPED_TEST(EngineContract, DeinterlacingHoldsAcrossLoadsAndAChangeMovesNothing)
{
    EXPECT_TRUE(this->engine->Deinterlace()) << "on from the start";
    this->engine->SetDeinterlace(false);
    this->LoadClip();
    EXPECT_FALSE(this->engine->Deinterlace());
    this->engine->SeekFrame(30);
    ASSERT_TRUE(this->SettlesOn(30));
    this->engine->SetDeinterlace(true);
    EXPECT_TRUE(this->engine->Deinterlace());
    // Gives a delayed effect of the change time to appear before the position and state are
    // checked.
    QTest::qWait(100);
    EXPECT_EQ(this->engine->PositionFrame(), 30);
    EXPECT_EQ(this->engine->State(), EngineState::Stopped);
}

TYPED_TEST(EngineContract, SoundTracksAreListedAndOneIsChosenForTheFileOnly)
{
    ASSERT_TRUE(this->engine->Load(Media("tracks.vob")).ok);
    const std::vector<SoundTrack> tracks = this->engine->SoundTracks();
    ASSERT_EQ(tracks.size(), 2u);
    EXPECT_EQ(tracks[0].codec, QStringLiteral("mp2"));
    EXPECT_EQ(tracks[1].channels, 2);
    EXPECT_EQ(this->engine->CurrentSoundTrack(), 0);
    this->engine->SelectSoundTrack(1);
    // The choice may take effect only after events have run, hence the wait.
    EXPECT_TRUE(QTest::qWaitFor([&] { return this->engine->CurrentSoundTrack() == 1; }));
    // Only indexes 0 and 1 exist, so this request must be ignored and track 1 stays chosen.
    this->engine->SelectSoundTrack(5);
    EXPECT_EQ(this->engine->CurrentSoundTrack(), 1);
    ASSERT_TRUE(this->engine->Load(Media("tracks.vob")).ok);
    EXPECT_EQ(this->engine->CurrentSoundTrack(), 0) << "each load starts with the file's own choice";
    this->LoadClip();
    EXPECT_TRUE(this->engine->SoundTracks().empty());
    // -1 stands for no track, as the clip is silent and its list is empty.
    EXPECT_EQ(this->engine->CurrentSoundTrack(), -1);
}

}  // namespace td

int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    // Must come after the QGuiApplication, whose constructor sets the locale from the environment
    // on Unix; libmpv requires LC_NUMERIC to be "C" when a player is created.
    std::setlocale(LC_NUMERIC, "C");
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
