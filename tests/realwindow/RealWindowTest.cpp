// The real player window driving the real libmpv engine on the generated test clips. Every picture
// of those clips carries its frame number in a strip along the top, so each check reads the frame
// from what the picture control actually draws, next to what the counter says.

#include "controls/TrackSlider.h"
#include "media/MediaPlayer.h"
#include "player/PlayerDlg.h"
#include "res/ControlIds.h"
#include "tests/support/FrameStrip.h"
#include "tests/support/RealPlayer.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace td::test {

class RealWindow : public RealPlayerTest {
protected:
    static constexpr int kClipFrames = 150;  // clip352.mpg: 352 x 240, 29.97 fps

    CPlayerDlg& OpenClip352() { return OpenClip(QStringLiteral("clip352.mpg"), &volume); }

    // The frame number on the picture control as drawn now; -1 when it cannot be read.
    int ShownFrame() const { return RealPlayerTest::ShownFrame(QSize(352, 240)); }
    // Lets events run until the picture shows the frame, or 3 s have passed. Returns the frame
    // shown last.
    int WaitForFrame(int expected) const { return WaitForFrameIn(QSize(352, 240), expected, expected); }
    QString Counter() const { return dialog->GetDlgItemText(IDC_COUNTER); }
    int CounterPosition() const { return Counter().section(QLatin1Char('/'), 0, 0).toInt(); }

    FakeVolume volume;
};

TEST_F(RealWindow, OpenShowsTheFirstPicture) {
    CPlayerDlg& window = OpenClip352();
    EXPECT_EQ(window.m_nPlayState, 3);
    EXPECT_EQ(Counter(), QStringLiteral("0/150 Frame"));
    EXPECT_EQ(WaitForFrame(0), 0);
}

TEST_F(RealWindow, FrameStepsShowTheCountedPicture) {
    CPlayerDlg& window = OpenClip352();
    // Ten presses, each once the picture of the one before is up, as someone watching would.
    for (int frame = 5; frame <= 50; frame += 5) {
        window.OnNextFrame();
        EXPECT_EQ(Counter(), QStringLiteral("%1/150 Frame").arg(frame));
        ASSERT_EQ(WaitForFrame(frame), frame);
    }

    window.OnPreviousFrame();
    EXPECT_EQ(Counter(), QStringLiteral("45/150 Frame"));
    EXPECT_EQ(WaitForFrame(45), 45);

    // Two frames before the end a step lands on the end: the last picture.
    window.Player().SetCurrentPosition(kClipFrames - 2);
    ASSERT_EQ(WaitForFrame(kClipFrames - 2), kClipFrames - 2);
    window.OnNextFrame();
    EXPECT_EQ(Counter(), QStringLiteral("150/150 Frame"));
    EXPECT_EQ(WaitForFrame(kClipFrames - 1), kClipFrames - 1);
    EXPECT_EQ(window.m_nPlayState, 3);
}

TEST_F(RealWindow, FastRewindShowsTheStartAndFastForwardPlaysOutTheEnd) {
    CPlayerDlg& window = OpenClip352();
    window.Player().SetCurrentPosition(80);
    ASSERT_EQ(WaitForFrame(80), 80);
    window.OnFastRewind();
    EXPECT_EQ(Counter(), QStringLiteral("0/150 Frame"));
    EXPECT_EQ(WaitForFrame(0), 0);

    window.OnFastForward();  // returns once the last unit has played
    EXPECT_EQ(window.m_nPlayState, 1);
    EXPECT_EQ(Counter(), QStringLiteral("150/150 Frame"));
    EXPECT_EQ(WaitForFrame(kClipFrames - 1), kClipFrames - 1);
}

TEST_F(RealWindow, FastForwardAgainAtTheEndPlaysOnlyTheLastPicture) {
    // At the end libmpv still reports the end while fast forward's seek to the last picture is on
    // its way; Play must not take that for a film to start again from the beginning. The counter
    // is watched while each fast forward plays: it must never fall back below the last picture.
    CPlayerDlg& window = OpenClip352();
    window.OnFastForward();
    ASSERT_EQ(Counter(), QStringLiteral("150/150 Frame"));
    for (int again = 0; again < 3; ++again) {
        int lowest = kClipFrames;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] { lowest = std::min(lowest, window.m_nPosition); });
        watch.start(5);
        window.OnFastForward();
        watch.stop();
        EXPECT_GE(lowest, kClipFrames - 2) << again;
        EXPECT_EQ(Counter(), QStringLiteral("150/150 Frame")) << again;
        EXPECT_EQ(WaitForFrame(kClipFrames - 1), kClipFrames - 1) << again;
    }
}

TEST_F(RealWindow, FastRewindJustAfterFastForwardReachedTheEndHoldsTheStart) {
    // Fast forward plays the last picture and stops at the end. A rewind given within the next few
    // tens of milliseconds comes before libmpv has paused at the end (it waits for the audio to
    // drain): the film must still stay on its first picture, not play on from there. Rewinds at
    // 30 delays spread over 60 ms, each one after fast forward has started.
    CPlayerDlg& window = OpenClip352();
    for (int delay = 0; delay < 60; delay += 2) {
        window.OnFastRewind();
        QTimer::singleShot(delay, &window, [&window] { window.OnFastRewind(); });
        window.OnFastForward();
        QTest::qWait(delay + 5);  // the rewind may also come after fast forward has returned
        ASSERT_EQ(Counter(), QStringLiteral("0/150 Frame")) << delay;
        ASSERT_EQ(WaitForFrame(0), 0) << delay;
        QTest::qWait(150);  // several pictures' time: a film playing on would have moved
        EXPECT_EQ(ShownFrame(), 0) << delay;
        EXPECT_NE(window.Player().GetPlayState(), CMediaPlayer::kPlaying) << delay;
        EXPECT_EQ(window.Player().GetCurrentPosition(), 0.0) << delay;
    }
}

TEST_F(RealWindow, SliderReleaseWhilePausedShowsThePictureUnderThePointer) {
    CPlayerDlg& window = OpenClip352();
    window.OnPause();
    ASSERT_EQ(window.m_nPlayState, 4);
    window.PositionSlider().m_bReleased = true;  // a user's release sets it before reporting
    const int width = window.PositionSlider().width();
    ASSERT_GT(width, 0);
    for (int x : {width / 3, (width * 4) / 5}) {
        const int expected = static_cast<int>((double(kClipFrames) / width) * x);
        EXPECT_EQ(window.OnSld(IDC_POSITION_SLIDER, x), 1);
        EXPECT_EQ(window.m_nPlayState, 4);
        EXPECT_EQ(Counter(), QStringLiteral("%1/150 Frame").arg(expected)) << x;
        EXPECT_EQ(WaitForFrame(expected), expected) << x;
    }
}

TEST_F(RealWindow, CounterFollowsThePictureWhilePlayingAndPausedThenStopsAtTheEnd) {
    CPlayerDlg& window = OpenClip352();
    struct Sample { int counter, picture; };
    std::vector<Sample> samples;
    bool pausedInside = false;
    QTimer sampler;
    sampler.setInterval(200);
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        if (window.m_nPlayState != 2) return;
        samples.push_back({CounterPosition(), ShownFrame()});
        if (!pausedInside && samples.back().counter >= 60) {
            pausedInside = true;
            window.OnPause();
        }
    });
    sampler.start();

    window.OnPlay();  // returns when the pause ends the play loop
    ASSERT_TRUE(pausedInside);
    EXPECT_EQ(window.m_nPlayState, 4);
    // Paused, the control's position is exactly the picture shown. The counter keeps the last
    // position the play loop showed, which the picture may have passed by a frame or two before
    // the pause took hold (more on a busy machine).
    const int pausedAt = static_cast<int>(window.Player().GetCurrentPosition());
    EXPECT_EQ(WaitForFrame(pausedAt), pausedAt);
    EXPECT_GE(CounterPosition(), pausedAt - 3);
    EXPECT_LE(CounterPosition(), pausedAt);

    window.OnPlay();  // plays out the rest
    sampler.stop();
    ASSERT_GE(samples.size(), 10u);
    for (const Sample& sample : samples) {
        ASSERT_GE(sample.picture, 0) << "unreadable picture at counter " << sample.counter;
        EXPECT_NEAR(sample.picture, sample.counter, 3) << "counter " << sample.counter;
    }

    EXPECT_EQ(window.m_nPlayState, 1);
    EXPECT_TRUE(window.IsDlgItemEnabled(IDC_PLAY));
    EXPECT_FALSE(window.IsDlgItemEnabled(IDC_PAUSE));
    EXPECT_FALSE(window.IsDlgItemEnabled(IDC_STOP));
    EXPECT_EQ(WaitForFrame(kClipFrames - 1), kClipFrames - 1);
    EXPECT_GE(CounterPosition(), kClipFrames - 3);
}

TEST_F(RealWindow, SecondsModeStepsByOneSecond) {
    CPlayerDlg& window = OpenClip352();
    window.m_nCounterMode = 0;
    window.RefreshCounter();
    EXPECT_EQ(Counter(), QStringLiteral("0/5 Sec"));
    // One second is 30 pictures at 29.97 per second.
    window.OnNextFrame();
    EXPECT_EQ(Counter(), QStringLiteral("1/5 Sec"));
    EXPECT_EQ(WaitForFrame(30), 30);
    window.OnNextFrame();
    EXPECT_EQ(Counter(), QStringLiteral("2/5 Sec"));
    EXPECT_EQ(WaitForFrame(60), 60);
    window.OnPreviousFrame();
    EXPECT_EQ(Counter(), QStringLiteral("1/5 Sec"));
    EXPECT_EQ(WaitForFrame(30), 30);
}

// A click on the position slider, as the mouse gives it: right after opening the film, the counter
// and the thumb stay on the first picture; stopped, all three go to the picture under the click.
TEST_F(RealWindow, AClickOnTheSliderLeavesThumbCounterAndPictureAgreeing) {
    CPlayerDlg& window = OpenClip352();
    CTrackSlider& slider = window.PositionSlider();
    const int x = slider.width() * 3 / 4;
    const auto click = [&] {
        QTest::mouseClick(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(x, slider.height() / 2));
    };
    click();
    EXPECT_EQ(slider.value(), 0);
    EXPECT_EQ(Counter(), QStringLiteral("0/150 Frame"));
    QTest::qWait(200);
    EXPECT_EQ(ShownFrame(), 0);

    window.OnStop();
    click();
    const int expected = static_cast<int>((double(kClipFrames) / slider.width()) * x);
    EXPECT_EQ(slider.value(), expected);
    EXPECT_EQ(Counter(), QStringLiteral("%1/150 Frame").arg(expected));
    EXPECT_EQ(WaitForFrame(expected), expected);
}

// A refusal the engine knows before it closes the film (the name, a missing file, a file that is
// no film) leaves the film on screen and working; a file with sound only is found to have no
// picture only once the film is closed, and the window is then as it starts.
TEST_F(RealWindow, ARefusedFileKeepsTheFilmAndASoundOnlyFileLeavesNothingOpen) {
    CPlayerDlg& window = OpenClip352();
    const QDir media(qEnvironmentVariable("TD_TEST_MEDIA"));
    const auto open = [&](const char* name) {
        prompts.messages.clear();
        prompts.fileAnswers.push_back(media.filePath(QLatin1String(name)));
        window.OnOpen();
        return prompts.messages.size() == 1 ? prompts.messages[0] : prompts.messages.join('|');
    };
    window.OnNextFrame();
    window.OnNextFrame();
    ASSERT_EQ(WaitForFrame(10), 10);
    const QString info = window.m_strInfo;
    const struct { const char* name; const char* said; } kept[] = {
        {"clip352.mp4", nullptr},  // the name check's own words
        {"no-such-file.mpg", "File Open error\nno-such-file.mpg: file not found"},
        {"text.mpg", "File Open error\ntext.mpg: not an MPEG or AVI film"},
    };
    int at = 10;
    for (const auto& c : kept) {
        SCOPED_TRACE(c.name);
        const QString said = open(c.name);
        if (c.said) EXPECT_EQ(said.toStdString(), c.said);
        else EXPECT_TRUE(said.startsWith(QStringLiteral("File Open error\nclip352.mp4: "))) << said.toStdString();
        EXPECT_TRUE(window.m_bOpened);
        EXPECT_EQ(window.m_strInfo, info);
        EXPECT_EQ(Counter(), QStringLiteral("%1/150 Frame").arg(at));
        EXPECT_EQ(WaitForFrame(at), at);
        window.OnNextFrame();
        at += 5;
        EXPECT_EQ(Counter(), QStringLiteral("%1/150 Frame").arg(at));
        EXPECT_EQ(WaitForFrame(at), at);
    }

    EXPECT_EQ(open("sound.mpg").toStdString(), "File Open error\nsound.mpg: the file has no video");
    EXPECT_FALSE(window.m_bOpened);
    EXPECT_EQ(Counter(), QString());
    EXPECT_EQ(window.GetDlgItemText(IDC_INFO), QString());
    for (int id : {IDC_PLAY, IDC_STOP, IDC_PAUSE, IDC_FF, IDC_FR, IDC_NEXT, IDC_PREV})
        EXPECT_TRUE(window.IsDlgItemEnabled(id)) << id;  // as at start, doing nothing
    window.OnPlay();
    window.OnNextFrame();
    EXPECT_EQ(window.m_nPlayState, 1);
    EXPECT_NE(window.Player().GetPlayState(), CMediaPlayer::kPlaying);
    EXPECT_EQ(Counter(), QString());

    EXPECT_EQ(open("clip352.mpg"), QString());
    EXPECT_TRUE(window.m_bOpened);
    EXPECT_EQ(Counter(), QStringLiteral("0/150 Frame"));
    EXPECT_EQ(WaitForFrame(0), 0);
}

TEST_F(RealWindow, AFileRefusedWhilePlayingLetsTheFilmPlayOn) {
    CPlayerDlg& window = OpenClip352();
    int refusedAt = -1;
    QTimer::singleShot(300, &window, [&] {
        prompts.fileAnswers.push_back(QDir(qEnvironmentVariable("TD_TEST_MEDIA")).filePath(QStringLiteral("text.mpg")));
        window.OnOpen();
        refusedAt = window.m_nPosition;
        EXPECT_EQ(window.m_nPlayState, 2);
    });
    window.OnPlay();  // to the end
    EXPECT_EQ(prompts.messages, QStringList{QStringLiteral("File Open error\ntext.mpg: not an MPEG or AVI film")});
    ASSERT_GE(refusedAt, 0);
    EXPECT_LT(refusedAt, kClipFrames - 30);
    EXPECT_EQ(window.m_nPlayState, 1);
    EXPECT_EQ(WaitForFrame(kClipFrames - 1), kClipFrames - 1);
}

}  // namespace td::test
