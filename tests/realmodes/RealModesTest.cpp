// Speed, loop and counter mode of the real player window driving the real libmpv engine on the
// generated clips. Each picture of those clips carries its frame number in a strip along the top,
// so the steps are checked against the picture the control actually draws.

#include "player/PlayerDlg.h"
#include "res/ControlIds.h"
#include "tests/support/FrameStrip.h"
#include "tests/support/RealPlayer.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <functional>
#include <memory>

namespace td::test {

class RealModes : public RealPlayerTest {
protected:
    CPlayerDlg& Open(const QString& clip) { return OpenClip(clip); }

    void Press(int id) { qobject_cast<QAbstractButton*>(dialog->GetDlgItem(id))->click(); }

    // Runs tick every few milliseconds while the play loop runs; a watchdog stops playback after
    // limitMs so that a fault can never hang the test. Returns once the play loop has ended.
    void PlayWhile(const std::function<void()>& tick, int limitMs) {
        auto* poll = new QTimer(dialog.get());
        poll->setInterval(5);
        QObject::connect(poll, &QTimer::timeout, dialog.get(), tick);
        poll->start();
        QTimer::singleShot(limitMs, dialog.get(), [this] {
            watchdogFired = true;
            dialog->OnStop();
        });
        Press(IDC_PLAY);  // returns when the play loop ends
        poll->stop();
    }

    bool watchdogFired = false;
};

TEST_F(RealModes, FastSpeedWhilePlayingDoublesTheRateWithoutStopping) {
    CPlayerDlg& window = Open(QStringLiteral("clip352.mpg"));  // 5 s
    QElapsedTimer clock;
    int phase = 0;
    double t0 = 0, p0 = 0, t1 = 0, p1 = 0, t2 = 0, p2 = 0, p3 = 0, t3 = 0;
    bool playingAfterPress = false;
    bool stoppedAfterPress = false;
    int playStateAfterPress = 0;
    PlayWhile([&] {
        const double now = clock.isValid() ? clock.nsecsElapsed() / 1e9 : 0.0;
        const double pos = engine.PositionSeconds();
        if (phase >= 2 && phase < 4 && engine.State() != EngineState::Playing) stoppedAfterPress = true;
        if (phase == 0 && engine.State() == EngineState::Playing && pos >= 0.3) {
            clock.start();
            t0 = 0;
            p0 = pos;
            phase = 1;
        } else if (phase == 1 && now - t0 >= 0.7) {
            t1 = now;
            p1 = pos;
            Press(IDC_SPEED2);
            playingAfterPress = engine.State() == EngineState::Playing;
            playStateAfterPress = window.m_nPlayState;
            phase = 2;
        } else if (phase == 2 && now - t1 >= 0.3) {
            // libmpv takes a moment to bring its sound output to the new speed; measure after it.
            t2 = now;
            p2 = pos;
            phase = 3;
        } else if (phase == 3 && now - t2 >= 0.7) {
            t3 = now;
            p3 = pos;
            phase = 4;
            Press(IDC_STOP);
        }
    }, 10000);
    ASSERT_FALSE(watchdogFired) << "phase " << phase;
    ASSERT_EQ(phase, 4);
    EXPECT_TRUE(playingAfterPress);
    EXPECT_FALSE(stoppedAfterPress);
    EXPECT_EQ(playStateAfterPress, 2);
    EXPECT_FALSE(window.IsDlgItemEnabled(IDC_SPEED2));
    EXPECT_GE(p2, p1) << "playback started again";
    const double normal = (p1 - p0) / (t1 - t0);
    const double fast = (p3 - p2) / (t3 - t2);
    EXPECT_GT(normal, 0.5);
    EXPECT_GT(fast / normal, 1.5) << "normal " << normal << " fast " << fast;
    EXPECT_LT(fast / normal, 2.6) << "normal " << normal << " fast " << fast;
}

TEST_F(RealModes, SecondsModeStepsByOneSecondAndFramesByFive) {
    CPlayerDlg& window = Open(QStringLiteral("clip352.mpg"));  // 150 pictures at 29.97 fps
    const QSize picture(352, 240);
    Press(IDC_SECONDS);
    EXPECT_EQ(window.GetDlgItemText(IDC_COUNTER), QStringLiteral("0/5 Sec"));
    const double fps = 30000.0 / 1001.0;
    const struct { int button; double seconds; const char* counter; } steps[] = {
        {IDC_NEXT, 1.0, "1/5 Sec"}, {IDC_NEXT, 2.0, "2/5 Sec"}, {IDC_PREV, 1.0, "1/5 Sec"},
    };
    for (const auto& s : steps) {
        Press(s.button);
        const int expected = static_cast<int>(std::floor(s.seconds * fps));
        const int shown = WaitForFrameIn(picture, expected - 1, expected + 1);
        EXPECT_NEAR(shown, expected, 1) << s.seconds;
        EXPECT_NEAR(engine.PositionSeconds(), s.seconds, 1.5 / fps) << s.seconds;
        EXPECT_EQ(window.GetDlgItemText(IDC_COUNTER), QString::fromLatin1(s.counter));
    }
    // Back in frames, a step is five pictures from the one shown.
    Press(IDC_FRAMES);
    const int64_t before = engine.PositionFrame();
    Press(IDC_NEXT);
    EXPECT_EQ(WaitForFrameIn(picture, int(before + 5), int(before + 5)), before + 5);
    EXPECT_EQ(engine.PositionFrame(), before + 5);
}

TEST_F(RealModes, LoopModePlaysTheFileAgainFromTheStart) {
    CPlayerDlg& window = Open(QStringLiteral("clip320.mpg"));  // 90 pictures, 3 s, no sound
    Press(IDC_LOOP);
    EXPECT_EQ(window.GetDlgItemText(IDC_LOOP), QStringLiteral("Loop"));
    int64_t highest = 0;
    bool wrapped = false;
    int playStateAtWrap = 0;
    bool playingAgain = false;
    PlayWhile([&] {
        if (engine.State() != EngineState::Playing) return;
        const int64_t frame = engine.PositionFrame();
        if (!wrapped) {
            highest = std::max(highest, frame);
            if (highest >= 75 && frame <= 15) {
                wrapped = true;
                playStateAtWrap = window.m_nPlayState;
            }
        } else if (frame >= 20 && frame < 75) {
            playingAgain = true;
            Press(IDC_STOP);
        }
    }, 12000);
    EXPECT_FALSE(watchdogFired);
    EXPECT_GE(highest, 75);
    EXPECT_TRUE(wrapped);
    EXPECT_EQ(playStateAtWrap, 2);
    EXPECT_TRUE(playingAgain);
    EXPECT_EQ(window.m_nPlayState, 1);
}

}  // namespace td::test
