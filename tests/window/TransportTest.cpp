// Play, Pause, Stop, the play loop, the frame steps, fast wind and the position slider.

#include "tests/window/PlayerFixture.h"

#include "player/PlayerStates.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>

namespace td::test {

// Shared set-up for the transport tests. OnPlay() returns only when its play loop has ended, so
// whatever must happen during playback is queued with DuringPlayback() beforehand, and the checks
// after OnPlay() see the final state. The play states met below are 1 stopped, 2 playing, 3 just
// opened and 4 paused.
class Transport : public PlayerFixture {
protected:
    // Opens a clip of 100 frames at 25 fps (4 seconds).
    CPlayerDlg& OpenHundredFrames() {
        // The window is left in the just-opened state (3), which differs from stopped: Pause works
        // from it, and a release of the position slider does not seek.
        CPlayerDlg& window = Start();
        OpenClip(QStringLiteral("clip.mpg"), FakeMedia{352, 240, 25.0, 100});
        return window;
    }
    // The ids come back in the order of this list, not in the order they were disabled, so
    // expected vectors must follow it: Stop, Pause, then fast rewind, for example.
    std::vector<int> DisabledTransport() const {
        std::vector<int> disabled;
        for (int id : {IDC_PLAY, IDC_STOP, IDC_PAUSE, IDC_FF, IDC_FR, IDC_NEXT, IDC_PREV})
            if (!Enabled(id)) disabled.push_back(id);
        return disabled;
    }
};

// The cases run on one window without a reset, so each code must also enable again what the code
// before it disabled. After 3 has disabled Stop, 4 must leave only fast rewind disabled. Codes 5,
// 6 and 9 leave all seven buttons enabled.
TEST_F(Transport, ButtonCodesDisableOneButtonEach) {
    CPlayerDlg& window = Start();
    const struct { int code; std::vector<int> disabled; } cases[] = {
        {1, {IDC_PLAY}}, {2, {IDC_PAUSE}}, {3, {IDC_STOP}}, {4, {IDC_FR}}, {5, {}}, {6, {}}, {7, {IDC_FF}}, {9, {}},
    };
    for (const auto& c : cases) {
        window.UpdateTransportButtons(c.code);
        EXPECT_EQ(DisabledTransport(), c.disabled) << c.code;
    }
}

// With no file opened the commands must not reach the engine, though the window still reacts: Play
// holds the focus, and Stop sets the stopped button layout without a stop call.
TEST_F(Transport, CommandsBeforeAnyFileDoAlmostNothing) {
    CPlayerDlg& window = Start();
    window.OnPlay();
    window.OnPause();
    EXPECT_EQ(engine.playCalls + engine.pauseCalls, 0);
    EXPECT_EQ(window.focusWidget(), window.GetDlgItem(IDC_PLAY));
    window.OnStop();
    EXPECT_EQ(engine.stopCalls, 0);
    EXPECT_EQ(DisabledTransport(), (std::vector<int>{IDC_STOP, IDC_PAUSE}));
    window.OnPreviousFrame();
    window.OnNextFrame();
    window.OnFastRewind();
    window.OnFastForward();
    EXPECT_TRUE(engine.seeks.empty());
    // The slider handler returns 1 even when it has nothing to move.
    EXPECT_EQ(window.OnSld(IDC_POSITION_SLIDER, 10), 1);
    EXPECT_TRUE(engine.seeks.empty());
}

// The clip's pictures are numbered 0 to 99, so a film that has run out shows 99/100 and not
// 100/100.
TEST_F(Transport, PlayingToTheEndRestoresTheStoppedLayout) {
    CPlayerDlg& window = OpenHundredFrames();
    window.OnPlay();
    EXPECT_EQ(window.m_nPlayState, 1);
    EXPECT_EQ(DisabledTransport(), (std::vector<int>{IDC_STOP, IDC_PAUSE}));
    EXPECT_EQ(engine.playCalls, 1);
    // The counter and the slider show the picture left on screen: the last one.
    EXPECT_EQ(Text(IDC_COUNTER), QStringLiteral("99/100 Frame"));
    EXPECT_EQ(window.PositionSlider().value(), 99);
}

TEST_F(Transport, PauseAndPlayAgainWhilePlaying) {
    CPlayerDlg& window = OpenHundredFrames();
    // The action runs from a timer while the OnPlay() call below is still on the stack. Its Pause
    // is what ends that loop and lets the outer call return with state 4.
    DuringPlayback(10, [&] {
        window.OnPlay();  // already playing: no second loop, Play stays disabled
        EXPECT_EQ(engine.playCalls, 1);
        EXPECT_FALSE(Enabled(IDC_PLAY));
        window.OnPause();
    });
    window.OnPlay();
    EXPECT_EQ(window.m_nPlayState, 4);
    EXPECT_EQ(DisabledTransport(), std::vector<int>{IDC_PAUSE});
    // Paused: the counter and the slider show the picture on screen.
    const int64_t shown = engine.PositionFrame();
    // The timer decides at which frame the pause falls, so the counter and slider are compared
    // with the engine's own position and not with a fixed number.
    EXPECT_GT(shown, 10);
    EXPECT_EQ(Text(IDC_COUNTER), QStringLiteral("%1/100 Frame").arg(shown));
    EXPECT_EQ(window.PositionSlider().value(), shown);
}

// Pause takes a just-opened film to state 4 and reaches the engine. From stopped it changes
// nothing: the state stays 1 and the engine's count stays at the one earlier call.
TEST_F(Transport, PauseRightAfterOpenAndWhenStopped) {
    CPlayerDlg& window = OpenHundredFrames();
    window.OnPause();
    EXPECT_EQ(window.m_nPlayState, 4);
    EXPECT_EQ(engine.pauseCalls, 1);
    window.OnStop();
    window.OnPause();
    EXPECT_EQ(window.m_nPlayState, 1);
    EXPECT_EQ(engine.pauseCalls, 1);
}

// The counter is checked twice: inside the loop straight after Stop, and again once the loop has
// unwound. The second check fails if the ending loop writes the frame it had reached over the
// zero.
TEST_F(Transport, StopInsideThePlayLoopShowsZeroAndEndsTheLoop) {
    CPlayerDlg& window = OpenHundredFrames();
    DuringPlayback(20, [&] {
        window.OnStop();
        EXPECT_EQ(Text(IDC_COUNTER), QStringLiteral("0/100 Frame"));
    });
    window.OnPlay();
    EXPECT_EQ(window.m_nPlayState, 1);
    EXPECT_TRUE(Enabled(IDC_PLAY));
    EXPECT_EQ(engine.seeks.back(), 0);
    EXPECT_EQ(Text(IDC_COUNTER), QStringLiteral("0/100 Frame"));
}

TEST_F(Transport, OpenInsideThePlayLoopLoadsTheNewFile) {
    CPlayerDlg& window = OpenHundredFrames();
    // The file is opened from within the running OnPlay() call. The state afterwards is 1, whereas
    // a file opened outside a loop leaves 3.
    DuringPlayback(20, [&] { OpenClip(QStringLiteral("second.mpg"), FakeMedia{320, 240, 25.0, 60}); });
    window.OnPlay();
    // The new file replaces the playing one; the loop sees the control stopped and ends.
    EXPECT_EQ(window.m_strFileName, QStringLiteral("second.mpg"));
    EXPECT_EQ(window.m_nLength, 60);
    EXPECT_EQ(window.m_nPlayState, 1);
    EXPECT_TRUE(Enabled(IDC_PLAY));
}

// Counting in frames (mode 1), a step is 5 frames: 50 goes back to 45, and 98 + 5 is cut to the
// length, 100. Counting in seconds (mode 0), a step is one second: frame 75 is 3 s and goes back
// to 2 s, frame 50. A step back that would pass the start is dropped, not cut to 0, so frame 3
// stays where it is.
TEST_F(Transport, StepsMoveByTheUnitOfTheDisplayMode) {
    const struct {
        long displayMode;
        int64_t startFrame;
        bool forward;
        int64_t expectedSeek;  // -1: no seek
        QString counter;
    } cases[] = {
        {1, 50, false, 45, "45/100 Frame"},
        {1, 3, false, -1, ""},
        {1, 98, true, 100, "100/100 Frame"},
        {1, 10, true, 15, "15/100 Frame"},
        {0, 75, false, 50, "2/4 Sec"},     // 3 s back to 2 s (frame 50 at 25 fps)
        {0, 13, false, -1, ""},            // 0.52 s: a step back would pass the start
        {0, 90, true, 100, "4/4 Sec"},     // 3.6 s forward clamps to the length
    };
    for (const auto& c : cases) {
        CPlayerDlg& window = OpenHundredFrames();
        window.m_nCounterMode = static_cast<int>(c.displayMode);
        // The counter is redrawn in the chosen unit first, so that the text kept in "before" is a
        // fair comparison for the cases that do not move.
        window.RefreshCounter();
        engine.SeekFrame(c.startFrame);
        // The placing seek above is recorded too; without this clear, the counts below would
        // include it.
        engine.seeks.clear();
        const QString before = Text(IDC_COUNTER);
        if (c.forward) window.OnNextFrame();
        else window.OnPreviousFrame();
        if (c.expectedSeek < 0) {
            EXPECT_TRUE(engine.seeks.empty()) << c.startFrame;
            EXPECT_EQ(Text(IDC_COUNTER), before);
        } else {
            ASSERT_EQ(engine.seeks.size(), 1u) << c.startFrame;
            EXPECT_EQ(engine.seeks[0], c.expectedSeek) << c.startFrame;
            EXPECT_EQ(Text(IDC_COUNTER), c.counter) << c.startFrame;
        }
        // Pause ends up disabled even after a step that was dropped.
        EXPECT_FALSE(Enabled(IDC_PAUSE));
        dialog.reset();
    }
}

// The step pauses the film before it moves, and playback does not resume: the loop ends and
// OnPlay() returns with state 4.
TEST_F(Transport, StepWhilePlayingPausesFirst) {
    CPlayerDlg& window = OpenHundredFrames();
    DuringPlayback(30, [&] { window.OnPreviousFrame(); });
    window.OnPlay();
    EXPECT_EQ(window.m_nPlayState, 4);
    EXPECT_EQ(engine.State(), EngineState::Paused);
    EXPECT_FALSE(Enabled(IDC_PAUSE));
    EXPECT_TRUE(Enabled(IDC_PLAY));
}

// Rewinding from stopped keeps state 1 and also disables the rewind button, as the film is at its
// start. Rewinding during playback ends in state 4 instead, and the play count of 1 shows that the
// film is not started again.
TEST_F(Transport, FastRewindGoesToTheStartWithoutPlaying) {
    CPlayerDlg& window = OpenHundredFrames();
    window.OnStop();
    engine.SeekFrame(40);
    window.OnFastRewind();
    EXPECT_EQ(window.m_nPlayState, 1);
    EXPECT_EQ(engine.seeks.back(), 0);
    EXPECT_EQ(Text(IDC_COUNTER), QStringLiteral("0/100 Frame"));
    EXPECT_EQ(DisabledTransport(), (std::vector<int>{IDC_STOP, IDC_PAUSE, IDC_FR}));

    DuringPlayback(20, [&] { window.OnFastRewind(); });
    window.OnPlay();
    EXPECT_EQ(window.m_nPlayState, 4);
    EXPECT_EQ(engine.playCalls, 1);
}

// Counted in frames the last unit is one picture, so the seek goes to 100 - 1 = 99. The counter
// then reads 100/100, unlike ordinary playback, which ends at 99/100.
TEST_F(Transport, FastForwardPlaysTheLastUnitAndRestoresTheLoopCount) {
    for (bool loop : {false, true}) {
        CPlayerDlg& window = OpenHundredFrames();
        window.m_bLoop = loop;
        window.OnFastForward();
        EXPECT_EQ(engine.seeks.back(), 99);
        // The play count after the run must match the loop setting again, 0 with looping on and 1
        // with it off. The flag is set directly, so nothing but fast forward can have passed it on
        // to the player.
        EXPECT_EQ(window.Player().GetPlayCount(), loop ? 0 : 1);
        EXPECT_EQ(Text(IDC_COUNTER), QStringLiteral("100/100 Frame"));
        EXPECT_FALSE(Enabled(IDC_STOP));
        EXPECT_FALSE(Enabled(IDC_PAUSE));
        EXPECT_EQ(window.m_nPlayState, 1);  // the loop saw the end
        dialog.reset();
    }
}

// The last second starts at frame 750. A step back from anywhere in 750 to 999 lands 250 frames
// earlier, in 500 to 749, which explains the range in that case; the other two commands have one
// exact target, frame 0.
TEST_F(Transport, FastForwardInterruptedLeavesTheFilmWhereTheOtherCommandPutIt) {
    // While fast forward plays the last unit the window counts as paused; a rewind, a step or a
    // stop given meanwhile must still stop the film, and fast forward must not then claim the end.
    // A 4 s film at 250 pictures a second, counted in seconds: the last unit is 250 pictures long,
    // time enough to step in.
    const struct { const char* name; int command; int64_t lowest, highest; const char* counter; } cases[] = {
        {"fast rewind", IDC_FR, 0, 0, "0/4 Sec"},
        {"step back", IDC_PREV, 500, 749, "2/4 Sec"},  // one second back from 3.x s
        {"stop", IDC_STOP, 0, 0, "0/4 Sec"},
    };
    for (const auto& c : cases) {
        CPlayerDlg& window = Start();
        OpenClip(QStringLiteral("clip.mpg"), FakeMedia{352, 240, 250.0, 1000});
        window.OnViewTime();
        // The threshold of 3 is already met where fast forward begins, so the command comes early
        // in the last second.
        DuringPlayback(3, [&] {
            if (c.command == IDC_FR) window.OnFastRewind();
            else if (c.command == IDC_PREV) window.OnPreviousFrame();
            else window.OnStop();
        });
        window.OnFastForward();
        EXPECT_NE(engine.State(), EngineState::Playing) << c.name;
        EXPECT_GE(engine.PositionFrame(), c.lowest) << c.name;
        EXPECT_LE(engine.PositionFrame(), c.highest) << c.name;
        // The last seek must be the interrupting command's own. A film that had played on, or a
        // later jump by fast forward, would make the two differ.
        EXPECT_EQ(engine.seeks.back(), engine.PositionFrame()) << c.name;
        EXPECT_EQ(Text(IDC_COUNTER), QString::fromLatin1(c.counter)) << c.name;
        EXPECT_EQ(window.PositionSlider().value(), window.m_nPosition) << c.name;
        dialog.reset();
    }
}

// Only stopped (1) and paused (4) films follow the release; a just-opened one (3) stays put.
// Pixels outside the slider are cut to its ends, so -30 gives frame 0 and 10000 gives 100.
TEST_F(Transport, SliderReleaseMapsPixelsToPositionByPlayState) {
    // The slider spans the file: its left end is frame 0, its right end the length (100).
    const struct { int state; int x; bool seeks; int64_t frame; } cases[] = {
        {1, -30, true, 0}, {1, 10'000, true, 100}, {4, 0, true, 0}, {4, -1, true, 0}, {3, 50, false, 0},
    };
    for (const auto& c : cases) {
        CPlayerDlg& window = OpenHundredFrames();
        if (c.state == 1) window.OnStop();
        if (c.state == 4) window.OnPause();
        ASSERT_EQ(window.m_nPlayState, c.state);
        // Stop itself seeks to 0, so the record is emptied before the release is counted.
        engine.seeks.clear();
        EXPECT_EQ(window.OnSld(IDC_POSITION_SLIDER, c.x), 1);
        if (c.seeks) {
            ASSERT_EQ(engine.seeks.size(), 1u) << c.x;
            EXPECT_EQ(engine.seeks[0], c.frame) << c.x;
            EXPECT_EQ(window.m_nPosition, c.frame) << c.x;
        } else {
            EXPECT_TRUE(engine.seeks.empty());
        }
        EXPECT_EQ(window.PositionSlider().maximum(), 100);
        dialog.reset();
    }
}

// The release is handled inside the first play loop and starts playback a second time, so two
// loops are nested until Stop is given. The long clip and the 500 frames per poll let the film
// pass both thresholds quickly.
TEST_F(Transport, SliderReleaseWhilePlayingJumpsAndResumes) {
    CPlayerDlg& window = Start();
    OpenClip(QStringLiteral("clip.mpg"), FakeMedia{352, 240, 25.0, 100000});
    engine.framesPerPoll = 500;
    window.PositionSlider().m_bReleased = true;
    const int half = window.PositionSlider().width() / 2;
    DuringPlayback(10, [&] {
        window.OnSld(IDC_POSITION_SLIDER, half);
        // Back here once the resumed playback has been stopped.
    });
    // Frame 60000 lies beyond the jump to about 50000, so this Stop comes after playback has
    // resumed.
    DuringPlayback(60'000, [&] { window.OnStop(); });
    window.OnPlay();
    // The jump to the middle, then Stop's return to the start.
    ASSERT_GE(engine.seeks.size(), 2u);
    // The last seek is Stop's return to 0, so the jump is the one before it. One pixel stands for
    // many frames (100000 divided by the slider's width), hence the wide tolerance.
    EXPECT_NEAR(static_cast<double>(engine.seeks[engine.seeks.size() - 2]), 50000.0, 1000.0);
    EXPECT_EQ(engine.playCalls, 2);
}

// The position slider under the mouse, as someone uses it: a click beside the thumb (which moves
// it a page on the press), a drag of the thumb, a release outside the slider. Afterwards the
// thumb, the counter and the film agree, also where the release moves nothing.
class SliderMouse : public Transport {
protected:
    // ReleasePastTheEnd presses on the slider like ClickBeside but lets go outside it.
    enum class Gesture { ClickBeside, DragThumb, ReleasePastTheEnd };

    // Sends real mouse events through the slider, so its own press and release handling takes
    // part, where other tests call OnSld() directly. The x value is in slider pixels; for a drag
    // it is where the thumb is taken, otherwise where the press falls.
    void Use(Gesture gesture, int x) {
        CTrackSlider& slider = dialog->PositionSlider();
        const int y = slider.height() / 2;
        const QPoint thumb(slider.ThumbRect().center().x(), y);
        if (gesture == Gesture::DragThumb) {
            QTest::mousePress(&slider, Qt::LeftButton, Qt::NoModifier, thumb);
            // A move changes no button, so the first button argument is NoButton, while the held
            // left button goes into the second. Without it the slider would see plain hovering and
            // no drag.
            QMouseEvent move(QEvent::MouseMove, QPointF(x, y), slider.mapToGlobal(QPointF(x, y)), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&slider, &move);
        } else {
            QTest::mousePress(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
        }
        // Forty pixels beyond the right edge puts the release outside the widget.
        const int releaseAt = gesture == Gesture::ReleasePastTheEnd ? slider.width() + 40 : x;
        QTest::mouseRelease(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(releaseAt, y));
    }
    // The three views of the film's place agree.
    void ExpectAgreeOn(int position, const char* what) {
        EXPECT_EQ(dialog->m_nPosition, position) << what;
        EXPECT_EQ(dialog->PositionSlider().value(), position) << what;
        EXPECT_EQ(Text(IDC_COUNTER), QStringLiteral("%1/100 Frame").arg(position)) << what;
        // Position 100 is the end of the film, but the last picture is 99, so the engine can be
        // one behind the window there.
        EXPECT_EQ(engine.PositionFrame(), std::min(position, 99)) << what;
    }
};

// A release in the just-opened state does not seek, yet the press or drag has already moved the
// thumb. It must return to the film's place, which is 5 frames per step: 0, 5 or 10.
TEST_F(SliderMouse, WhereTheFilmStaysTheThumbComesBackToIt) {
    const struct { const char* what; Gesture gesture; int nexts; } cases[] = {
        {"click beside the thumb", Gesture::ClickBeside, 0},
        {"drag of the thumb", Gesture::DragThumb, 0},
        {"release past the end", Gesture::ReleasePastTheEnd, 0},
        {"click after a step", Gesture::ClickBeside, 1},
        {"drag after two steps", Gesture::DragThumb, 2},
    };
    for (const auto& c : cases) {
        CPlayerDlg& window = OpenHundredFrames();
        window.PositionSlider().m_bReleased = true;
        for (int i = 0; i < c.nexts; ++i) window.OnNextFrame();
        // Frame steps do not leave the just-opened state; the cases with steps depend on that.
        ASSERT_EQ(window.m_nPlayState, PlayState::kJustOpened);
        engine.seeks.clear();
        // Three quarters along is well away from a thumb at 10 or less, so the click does fall
        // beside it.
        Use(c.gesture, window.PositionSlider().width() * 3 / 4);
        EXPECT_TRUE(engine.seeks.empty()) << c.what;
        ExpectAgreeOn(5 * c.nexts, c.what);
        EXPECT_EQ(window.m_nPlayState, PlayState::kJustOpened) << c.what;
        dialog.reset();
    }
    // Nothing open: the thumb stays at the start.
    CPlayerDlg& window = Start();
    CTrackSlider& slider = window.PositionSlider();
    for (Gesture gesture : {Gesture::ClickBeside, Gesture::DragThumb}) {
        Use(gesture, slider.width() * 3 / 4);
        EXPECT_EQ(slider.value(), 0);
    }
    EXPECT_TRUE(engine.seeks.empty());
}

// Stopped and paused films follow the release. The quarters column says how far along the slider
// the gesture goes.
TEST_F(SliderMouse, WhereTheFilmMovesTheThumbGoesWithIt) {
    const struct { const char* what; int state; Gesture gesture; int quarters; } cases[] = {
        {"click beside the thumb, stopped", PlayState::kStopped, Gesture::ClickBeside, 3},
        {"drag of the thumb, paused", PlayState::kPaused, Gesture::DragThumb, 2},
        {"click left of the thumb, paused", PlayState::kPaused, Gesture::ClickBeside, 1},
        {"release past the end, stopped", PlayState::kStopped, Gesture::ReleasePastTheEnd, 1},
    };
    for (const auto& c : cases) {
        CPlayerDlg& window = OpenHundredFrames();
        window.PositionSlider().m_bReleased = true;
        if (c.state == PlayState::kStopped) {
            window.OnStop();
        } else {
            window.OnPause();
            // The film is put at 60 and stepped to 65, so that a click at one quarter falls left
            // of the thumb and a drag to the half moves it backwards.
            window.Player().SetCurrentPosition(60);
            window.OnNextFrame();  // at 65, paused
        }
        ASSERT_EQ(window.m_nPlayState, c.state);
        const int width = window.PositionSlider().width();
        const int x = width * c.quarters / 4;
        Use(c.gesture, x);
        // Pixels become frames by truncation: on a slider 250 pixels wide, three quarters is pixel
        // 187, and 0.4 * 187 = 74.8 gives frame 74. A release past the end counts as the full
        // length, wherever the press was.
        const int expected = c.gesture == Gesture::ReleasePastTheEnd ? 100 : static_cast<int>(100.0 / width * x);
        ASSERT_FALSE(engine.seeks.empty()) << c.what;
        EXPECT_EQ(engine.seeks.back(), expected) << c.what;
        ExpectAgreeOn(expected, c.what);
        dialog.reset();
    }
}

}  // namespace td::test
