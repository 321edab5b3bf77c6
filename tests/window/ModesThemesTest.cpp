// Speed, loop and counter mode; the colour themes, the colour-button animation and the colours the
// themes paint with.

#include "tests/window/PlayerFixture.h"

#include "app/NoticeDlg.h"
#include "app/PlayerApp.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QTimer>

namespace td::test {

namespace {
// The order matters twice: DisabledColourButtons reports in it, so expected vectors must list the
// buttons the same way, and the animation visits the buttons in it, step 0 being the first entry
// and step 6 the last.
constexpr int kColourButtons[7] = {IDC_THEME1, IDC_THEME2, IDC_THEME3, IDC_THEME4,
                                   IDC_THEME5, IDC_THEME6, IDC_THEME7};
}  // namespace

// The window shows the choice in force as a disabled button, in the manner of a pressed radio
// button. The tests therefore press through click() and read the state back as the list of
// disabled ids. A click on the choice already in force does nothing, so the case tables avoid
// pressing the same button twice in a row.
class ModesThemes : public PlayerFixture {
protected:
    // A click on the button, as the user makes it: a disabled button takes none.
    void Press(int id) { qobject_cast<QAbstractButton*>(dialog->GetDlgItem(id))->click(); }

    // Returns the ids in the order asked for. Comparing the result with a one-element vector
    // checks two things at once: that button is disabled and the others asked about are enabled.
    std::vector<int> Disabled(std::initializer_list<int> ids) const {
        std::vector<int> disabled;
        for (int id : ids)
            if (!Enabled(id)) disabled.push_back(id);
        return disabled;
    }
    std::vector<int> DisabledColourButtons() const {
        std::vector<int> disabled;
        for (int id : kColourButtons)
            if (!Enabled(id)) disabled.push_back(id);
        return disabled;
    }
    // The window without its real animation timer: ticks come only from the test.
    CPlayerDlg& StartStill() {
        CPlayerDlg& window = Start();
        // Killed straight after the start, before the 500 ms interval can run out in normal
        // running. A stray tick would move the mark and disable a second colour button in the
        // middle of a test.
        window.KillTimer(CPlayerDlg::kAnimationTimer);
        return window;
    }
};

// ---- speed, loop, counter mode ---------------------------------------------------------------

TEST_F(ModesThemes, SpeedButtonsWriteTheRateAndActLikeRadioButtons) {
    StartStill();
    // Normal speed is in force from the start, which is why the table below begins with another
    // button.
    EXPECT_EQ(Disabled({IDC_SPEED_HALF, IDC_SPEED1, IDC_SPEED2}), std::vector<int>{IDC_SPEED1});
    // Also before any file: the rate reaches the engine and waits there for the next file.
    const struct { int button; double rate; } cases[] = {
        {IDC_SPEED2, 2.0}, {IDC_SPEED_HALF, 0.5}, {IDC_SPEED1, 1.0}, {IDC_SPEED_HALF, 0.5}, {IDC_SPEED2, 2.0},
    };
    for (const auto& c : cases) {
        Press(c.button);
        EXPECT_EQ(dialog->Player().GetRate(), c.rate) << c.button;
        EXPECT_EQ(engine.rate, c.rate) << c.button;
        EXPECT_EQ(Disabled({IDC_SPEED_HALF, IDC_SPEED1, IDC_SPEED2}), std::vector<int>{c.button});
    }
}

// OnPlay does not return until the clip has ended, so the speed button has to be pressed from a
// timer that fires inside the play loop. What the press did is copied into locals there and
// checked afterwards, when the window has already left the playing state.
TEST_F(ModesThemes, FastSpeedWhilePlayingKeepsPlaying) {
    CPlayerDlg& window = StartStill();
    OpenClip(QStringLiteral("clip.mpg"), FakeMedia{352, 240, 25.0, 400});
    bool pressed = false;
    EngineState stateAfter = EngineState::Stopped;
    int playStateAfter = 0;
    auto* poll = new QTimer(&window);
    poll->setInterval(1);
    QObject::connect(poll, &QTimer::timeout, &window, [&] {
        // Waits until playback is really under way. With 400 frames in the clip, frame 20 leaves
        // plenty still to play after the press.
        if (engine.State() != EngineState::Playing || window.m_nPosition < 20) return;
        // Stopped before the press so that later timeouts cannot press again or overwrite the
        // captured states.
        poll->stop();
        Press(IDC_SPEED2);
        pressed = true;
        stateAfter = engine.State();
        playStateAfter = window.m_nPlayState;
    });
    poll->start();
    window.OnPlay();  // returns at the end of the file
    // Without this check a poll that never reached its press would leave the initial values in the
    // locals, and the failures below would point at the wrong cause.
    ASSERT_TRUE(pressed);
    EXPECT_EQ(stateAfter, EngineState::Playing);
    EXPECT_EQ(playStateAfter, 2);
    EXPECT_EQ(engine.rate, 2.0);
    // One play call and no stop call show that the new rate reached the running engine directly,
    // not through a stop and a restart.
    EXPECT_EQ(engine.playCalls, 1);
    EXPECT_EQ(engine.stopCalls, 0);
    EXPECT_EQ(Disabled({IDC_SPEED_HALF, IDC_SPEED1, IDC_SPEED2}), std::vector<int>{IDC_SPEED2});
}

TEST_F(ModesThemes, LoopButtonsSetThePlayCountAndTheCaptionChangesOnce) {
    CPlayerDlg& window = StartStill();
    EXPECT_EQ(Text(IDC_LOOP), QStringLiteral("noLoop"));
    // A play count of 0 means endless and 1 means once, and the engine's loop flag has to agree.
    // The third row switches loop on again to show that the caption does not toggle with the mode.
    const struct { int button; long playCount; bool loop; int disabled; } cases[] = {
        {IDC_LOOP, 0, true, IDC_LOOP}, {IDC_LOOP_OFF, 1, false, IDC_LOOP_OFF}, {IDC_LOOP, 0, true, IDC_LOOP},
    };
    for (const auto& c : cases) {
        Press(c.button);
        EXPECT_EQ(window.Player().GetPlayCount(), c.playCount) << c.button;
        EXPECT_EQ(engine.loop, c.loop) << c.button;
        EXPECT_EQ(window.m_bLoop, c.loop) << c.button;
        EXPECT_EQ(Disabled({IDC_LOOP, IDC_LOOP_OFF}), std::vector<int>{c.disabled});
        // "Loop" from the first switch on, also after loop is off again.
        EXPECT_EQ(Text(IDC_LOOP), QStringLiteral("Loop"));
    }
}

TEST_F(ModesThemes, FastForwardRestoresEndlessPlayOnlyInLoopMode) {
    // The second row switches loop on and then off, so it ends with a play count of 1. It shows
    // that fast forward goes by the mode in force and not by loop having been on earlier.
    const struct { std::vector<int> buttons; long playCountAfterFF; } cases[] = {
        {{IDC_LOOP}, 0},
        {{IDC_LOOP, IDC_LOOP_OFF}, 1},
    };
    for (const auto& c : cases) {
        // Gives every row a fresh window. The fixture's TearDown thus runs before this test has
        // started a window, again between the rows and once more from gtest at the end, so it has
        // to bear repeated calls.
        TearDown();
        CPlayerDlg& window = StartStill();
        OpenClip(QStringLiteral("clip.mpg"), FakeMedia{352, 240, 25.0, 100});
        for (int id : c.buttons) Press(id);
        Press(IDC_FF);
        EXPECT_EQ(window.Player().GetPlayCount(), c.playCountAfterFF) << c.buttons.size();
        EXPECT_EQ(engine.loop, c.playCountAfterFF == 0) << c.buttons.size();
        EXPECT_EQ(Text(IDC_COUNTER), QStringLiteral("100/100 Frame"));
    }
}

// Display mode 0 counts seconds and 1 counts frames. A step is one second in the first and five
// frames in the second, so at 25 frames a second Next, Next, Pre seeks to frames 25, 50, 25 or to
// 5, 10, 5. The engine is sought in frames in both modes, while m_nPosition holds the unit shown.
TEST_F(ModesThemes, CounterModeWithAFileChangesUnitLengthAndStep) {
    CPlayerDlg& window = StartStill();
    OpenClip(QStringLiteral("clip.mpg"), FakeMedia{352, 240, 25.0, 150});  // 6 seconds
    // Next, Next, Pre: the frames sought and the counter's first number after each.
    const struct { int button; long displayMode; const char* counter; int length;
                   std::vector<int64_t> seeks; std::vector<int> positions; } cases[] = {
        {IDC_SECONDS, 0, "0/6 Sec", 6, {25, 50, 25}, {1, 2, 1}},
        {IDC_FRAMES, 1, "0/150 Frame", 150, {5, 10, 5}, {5, 10, 5}},
        {IDC_SECONDS, 0, "0/6 Sec", 6, {25, 50, 25}, {1, 2, 1}},
    };
    for (const auto& c : cases) {
        Press(c.button);
        EXPECT_EQ(window.Player().GetDisplayMode(), c.displayMode) << c.button;
        EXPECT_EQ(window.m_nCounterMode, c.displayMode) << c.button;
        EXPECT_EQ(Text(IDC_COUNTER), QString::fromLatin1(c.counter)) << c.button;
        EXPECT_EQ(window.m_nLength, c.length) << c.button;
        EXPECT_EQ(window.PositionSlider().maximum(), c.length) << c.button;
        EXPECT_EQ(Disabled({IDC_FRAMES, IDC_SECONDS}), std::vector<int>{c.button});

        // Drops the seeks made before this point, such as those of the previous row, so that the
        // list holds just the three steps below.
        engine.seeks.clear();
        std::vector<int> positions;
        for (int step : {IDC_NEXT, IDC_NEXT, IDC_PREV}) {
            Press(step);
            positions.push_back(window.m_nPosition);
        }
        EXPECT_EQ(engine.seeks, c.seeks) << c.button;
        EXPECT_EQ(positions, c.positions) << c.button;
        Press(IDC_FR);  // back to the start for the next row
    }
    EXPECT_EQ(Text(IDC_FRAMES), QStringLiteral("Frame"));
}

TEST_F(ModesThemes, CounterModeSwitchedAwayFromTheStartShowsThePositionInTheNewUnit) {
    CPlayerDlg& window = StartStill();
    OpenClip(QStringLiteral("clip.mpg"), FakeMedia{352, 240, 25.0, 150});  // 6 seconds
    // Each step is five frames, so 15 of them reach frame 75, and 75 / 25 gives 3 seconds. A
    // position that is a whole number of seconds converts both ways without rounding.
    for (int i = 0; i < 15; ++i) Press(IDC_NEXT);  // frame 75, 3 s
    ASSERT_EQ(Text(IDC_COUNTER), QStringLiteral("75/150 Frame"));
    // The number before the slash is the picture's place in the unit just chosen, never the
    // number the other unit gave; the slider's thumb follows it.
    const struct { int button; const char* counter; int slider; } cases[] = {
        {IDC_SECONDS, "3/6 Sec", 3},
        {IDC_FRAMES, "75/150 Frame", 75},
    };
    for (const auto& c : cases) {
        Press(c.button);
        EXPECT_EQ(Text(IDC_COUNTER), QString::fromLatin1(c.counter)) << c.button;
        EXPECT_EQ(window.m_nPosition, c.slider) << c.button;
        EXPECT_EQ(window.PositionSlider().value(), c.slider) << c.button;
    }
}

// Without a file the press changes the window's own mode and the buttons, but the player's display
// mode, the unit text and the empty counter stay as they were. Opening a file then applies the
// waiting choice: 100 frames at 25 a second show as 4 seconds.
TEST_F(ModesThemes, CounterModeWithoutAFileWaitsForTheNextOpen) {
    CPlayerDlg& window = StartStill();
    Press(IDC_SECONDS);
    EXPECT_EQ(window.m_nCounterMode, 0);
    EXPECT_EQ(Disabled({IDC_FRAMES, IDC_SECONDS}), std::vector<int>{IDC_SECONDS});
    EXPECT_EQ(window.Player().GetDisplayMode(), 1);
    EXPECT_EQ(Text(IDC_COUNTER), QString());
    EXPECT_EQ(window.m_strUnit, QStringLiteral("Frame"));

    OpenClip(QStringLiteral("clip.mpg"), FakeMedia{352, 240, 25.0, 100});
    EXPECT_EQ(window.Player().GetDisplayMode(), 0);
    EXPECT_EQ(Text(IDC_COUNTER), QStringLiteral("0/4 Sec"));
}

// ---- themes ----------------------------------------------------------------------------------

TEST_F(ModesThemes, EachThemeStoresItsColourAppliesItsSchemeAndPressesItsButton) {
    CPlayerDlg& window = StartStill();
    // Theme 1 comes last because it is in force at the start and its button would take no click.
    // Theme 6 follows theme 5 so that the flag blue leaves set is seen cleared again by the next
    // theme.
    const struct { int button; int theme; unsigned colour; bool sizeStateLeft; } cases[] = {
        {IDC_THEME2, 2, 0x0066FF, false}, {IDC_THEME3, 3, 0x33FFFF, false}, {IDC_THEME4, 4, 0x00FF00, false},
        {IDC_THEME5, 5, 0xFF6600, true},  {IDC_THEME6, 6, 0x660000, false}, {IDC_THEME7, 7, 0x006600, false},
        {IDC_THEME1, 1, 0x000099, false},
    };
    for (const auto& c : cases) {
        // Taken before the press to compare with afterwards: a change of theme must neither move
        // nor hide the sliders.
        const QRect sliderVolume = window.VolumeSlider().geometry();
        const QRect sliderPosition = window.PositionSlider().geometry();
        Press(c.button);
        EXPECT_EQ(window.m_nTheme, c.theme);
        EXPECT_EQ(window.m_crTheme, c.colour) << c.theme;
        ASSERT_FALSE(schemes.empty());
        EXPECT_EQ(schemes.back(), c.theme);
        EXPECT_EQ(DisabledColourButtons(), std::vector<int>{c.button});
        // The theme's own size message consumes the flag; blue sends none and leaves it set.
        EXPECT_EQ(window.NcngSizeState, c.sizeStateLeft) << c.theme;
        // ... and the size buttons are never re-enabled by a theme.
        EXPECT_EQ(Disabled({IDC_SIZE1, IDC_SIZE2}), std::vector<int>{IDC_SIZE1}) << c.theme;
        EXPECT_EQ(window.VolumeSlider().geometry(), sliderVolume);
        EXPECT_EQ(window.PositionSlider().geometry(), sliderPosition);
        EXPECT_TRUE(window.VolumeSlider().isVisible());
        EXPECT_TRUE(window.PositionSlider().isVisible());
    }
    // Seven presses gave seven calls, each ending with its own theme, so a press applies its
    // scheme exactly once and the start recorded none.
    EXPECT_EQ(schemes.size(), 7u);
    // The theme of the current button takes no second click.
    Press(IDC_THEME1);
    EXPECT_EQ(schemes.size(), 7u);
}

// While the size flag is set, a resize only clears it and leaves the size buttons alone; with the
// flag clear, a resize enables them both. After blue the flag is still set, so the second resize
// is the one that enables them. The other themes have used the flag up already, and the first
// resize is enough.
TEST_F(ModesThemes, FirstResizeAfterBlueOnlyClearsTheSizeFlag) {
    const struct { int button; bool enabledByFirstResize; } cases[] = {
        {IDC_THEME5, false}, {IDC_THEME4, true}, {IDC_THEME6, true},
    };
    for (const auto& c : cases) {
        TearDown();
        CPlayerDlg& window = StartStill();
        Press(c.button);
        window.resize(window.size() + QSize(10, 10));
        EXPECT_FALSE(window.NcngSizeState) << c.button;
        EXPECT_EQ(Enabled(IDC_SIZE1) && Enabled(IDC_SIZE2), c.enabledByFirstResize) << c.button;
        window.resize(window.size() + QSize(10, 10));
        EXPECT_TRUE(Enabled(IDC_SIZE1) && Enabled(IDC_SIZE2)) << c.button;
    }
}

TEST_F(ModesThemes, AnimationMovesTheMarkAcrossTheSevenButtonsAndBack) {
    CPlayerDlg& window = StartStill();
    EXPECT_EQ(DisabledColourButtons(), std::vector<int>{IDC_THEME1});
    // Eight ticks for seven buttons: the seventh wraps from step 6 to step 0, and the eighth shows
    // that the round goes on from there. The first tick also enables the button of theme 1 again
    // although that theme is still in force, because the mark has left it.
    const struct { int disabled; int step; } ticks[] = {
        {IDC_THEME2, 1}, {IDC_THEME3, 2}, {IDC_THEME4, 3}, {IDC_THEME5, 4},
        {IDC_THEME6, 5}, {IDC_THEME7, 6}, {IDC_THEME1, 0}, {IDC_THEME2, 1},
    };
    for (const auto& t : ticks) {
        window.OnTimer(CPlayerDlg::kAnimationTimer);
        EXPECT_EQ(DisabledColourButtons(), std::vector<int>{t.disabled}) << t.step;
        EXPECT_EQ(window.m_nAnimStep, t.step);
    }
}

TEST_F(ModesThemes, ThemeChosenDuringTheAnimationStaysPressedUntilTheMarkPasses) {
    CPlayerDlg& window = StartStill();
    Press(IDC_THEME4);
    EXPECT_EQ(DisabledColourButtons(), std::vector<int>{IDC_THEME4});
    // The mark starts at step 0 and the chosen button is the one of step 3. Ticks one and two show
    // mark and choice side by side, on tick three they fall together, and on tick four the mark
    // enables the button it leaves, so the choice is no longer shown.
    const std::vector<int> afterTicks[] = {
        {IDC_THEME2, IDC_THEME4}, {IDC_THEME3, IDC_THEME4}, {IDC_THEME4}, {IDC_THEME5},
    };
    for (const auto& expected : afterTicks) {
        window.OnTimer(CPlayerDlg::kAnimationTimer);
        EXPECT_EQ(DisabledColourButtons(), expected) << window.m_nAnimStep;
    }
    // The moving mark's button takes no click either; once the mark has moved on it does.
    Press(IDC_THEME5);
    // The mark stands on this button, so the click was lost and the theme chosen earlier remains.
    EXPECT_EQ(window.m_nTheme, 4);
    window.OnTimer(CPlayerDlg::kAnimationTimer);
    Press(IDC_THEME5);
    EXPECT_EQ(window.m_nTheme, 5);
    // Choosing a theme enables the other colour buttons, the one under the mark included, until
    // the next tick disables one again.
    EXPECT_EQ(DisabledColourButtons(), std::vector<int>{IDC_THEME5});
}

TEST_F(ModesThemes, AnimationRunsOnItsTimerUntilTheFirstOpen) {
    CPlayerDlg& window = Start();
    ASSERT_TRUE(window.IsTimerRunning(CPlayerDlg::kAnimationTimer));
    EXPECT_EQ(window.TimerInterval(CPlayerDlg::kAnimationTimer), 500);
    // The timer drives the mark: one tick moves it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.m_nAnimStep >= 1; }, 3000));
    Press(IDC_THEME6);
    OpenClip(QStringLiteral("clip.mpg"));
    EXPECT_FALSE(window.IsTimerRunning(CPlayerDlg::kAnimationTimer));
    // Opening also takes the mark away: a button still disabled by the last tick would appear here
    // as a second entry.
    EXPECT_EQ(DisabledColourButtons(), std::vector<int>{IDC_THEME6});
}

// ---- the colours on screen -------------------------------------------------------------------

class ThemeColours : public ModesThemes {
protected:
    // Runs the window with the application's real colour schemes so that its painting can be
    // measured. The palette is shared by the whole process, so it is saved before anything can
    // change it and put back in TearDown; otherwise later tests would inherit the last theme's
    // colours. The scheme function is set before the base SetUp runs, so it is already in place
    // there.
    void SetUp() override {
        m_saved = QApplication::palette();
        applyScheme = &CPlayerApp::SetColorScheme;
        ModesThemes::SetUp();
    }
    void TearDown() override {
        ModesThemes::TearDown();
        QApplication::setPalette(m_saved);
    }
    // How many pixels of the rectangle have exactly the colour.
    static int CountColour(const QImage& image, const QRect& rect, const QColor& colour) {
        int count = 0;
        // QRect's bottom() and right() are the last row and column inside the rectangle, hence the
        // <= in both loops.
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                if (image.pixelColor(x, y).rgb() == colour.rgb()) ++count;
        return count;
    }

private:
    QPalette m_saved;
};

TEST_F(ThemeColours, WindowTextsAndNoticePaintInTheThemeColours) {
    CPlayerDlg& window = StartStill();
    OpenClip(QStringLiteral("clip.mpg"), FakeMedia{352, 240, 25.0, 100});
    // An empty counter would have no text pixels to count below.
    ASSERT_FALSE(Text(IDC_COUNTER).isEmpty());
    const struct { int button; QColor background, text; } cases[] = {
        {IDC_THEME2, QColor(255, 156, 96), Qt::white}, {IDC_THEME3, QColor(250, 247, 152), Qt::black},
        {IDC_THEME4, QColor(173, 247, 152), Qt::black}, {IDC_THEME5, QColor(7, 146, 255), Qt::white},
        {IDC_THEME6, QColor(131, 176, 206), Qt::white}, {IDC_THEME7, QColor(216, 166, 215), Qt::white},
        {IDC_THEME1, QColor(255, 42, 104), Qt::white},
    };
    for (const auto& c : cases) {
        Press(c.button);
        // Lets the events posted by the change of palette be handled before the picture is taken.
        QCoreApplication::processEvents();
        const QImage client = window.Client()->grab().toImage();
        // The client background, and the counter: its own background and its text.
        EXPECT_EQ(client.pixelColor(1, client.height() - 2).rgb(), c.background.rgb()) << c.button;
        const QRect counter = window.GetItemRect(IDC_COUNTER);
        const int area = counter.width() * counter.height();
        // The thresholds are loose on purpose of the method: the text covers less than half of the
        // field, and smoothed glyph edges blend into mixed colours that an exact match does not
        // count, so a handful of pure text pixels is enough.
        EXPECT_GT(CountColour(client, counter, c.background), area / 2) << c.button;
        EXPECT_GT(CountColour(client, counter, c.text), 3) << c.button;

        // Built anew after each press, so the dialog is set up under the theme just chosen, and it
        // is gone before the next row changes the colours.
        CNoticeDlg notice(&window);
        notice.m_strText = QStringLiteral("\tTesaly Decoder\n\tNotice");
        notice.InitDialog();
        notice.show();
        QCoreApplication::processEvents();
        const QImage image = notice.Client()->grab().toImage();
        EXPECT_EQ(image.pixelColor(1, 1).rgb(), c.background.rgb()) << c.button;
        const QRect text = notice.GetItemRect(IDC_NOTICE_TEXT);
        EXPECT_GT(CountColour(image, text, c.background), text.width() * text.height() / 2) << c.button;
        EXPECT_GT(CountColour(image, text, c.text), 3) << c.button;
        notice.close();
    }
}

}  // namespace td::test
