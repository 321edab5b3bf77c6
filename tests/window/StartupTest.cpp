// The player window right after start: its controls, its state and the volume slider.

#include "tests/window/PlayerFixture.h"

#include "res/Templates.h"

#include <QLabel>
#include <QTest>
#include <QTimer>

namespace td::test {

using Startup = PlayerFixture;

// The template table drives the check, so a control added to the table is tested with no change
// here apart from the two counts. The count adds up as 30 + 1 + 2 + 2 + 2 = 37.
TEST_F(Startup, WindowHasEveryControlOfItsTemplateWithCaptionsAndVisibility) {
    CPlayerDlg& window = Start();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Tesaly Decoder"));
    const auto& controls = PlayerDialogTemplate().controls;
    ASSERT_EQ(controls.size(), 37u);  // 30 buttons, the picture, 2 sliders, 2 texts, 2 gaps
    int buttons = 0;
    for (const auto& control : controls) {
        QWidget* widget = window.GetDlgItem(control.id);
        // This has to be an ASSERT, because the next lines dereference the widget.
        ASSERT_NE(widget, nullptr) << control.id;
        EXPECT_EQ(widget->isVisibleTo(&window), control.id != IDC_GAP1 && control.id != IDC_GAP2) << control.id;
        if (control.kind == ControlKind::Button) {
            ++buttons;
            EXPECT_NE(qobject_cast<CBitmapButton*>(widget), nullptr) << control.id;
            EXPECT_EQ(window.GetDlgItemText(control.id), control.caption) << control.id;
        }
    }
    EXPECT_EQ(buttons, 30);
    EXPECT_NE(qobject_cast<CMediaPlayer*>(window.GetDlgItem(IDC_PLAYER)), nullptr);
    EXPECT_NE(qobject_cast<CTrackSlider*>(window.GetDlgItem(IDC_POSITION_SLIDER)), nullptr);
    EXPECT_NE(qobject_cast<CTrackSlider*>(window.GetDlgItem(IDC_VOLUME_SLIDER)), nullptr);
    EXPECT_TRUE(window.acceptDrops());
}

// In each group of choices the one in force is the disabled button: size 1, speed 1, theme 1, loop
// off and counting in frames. The logo clip is already loaded here, yet it does not count as an
// opened file, so the length stays 0 and both texts are empty.
TEST_F(Startup, StateAndButtonsAfterInitialisation) {
    CPlayerDlg& window = Start();
    for (int id : {IDC_VOLUME_ICON, IDC_LOOP_OFF, IDC_FRAMES, IDC_SIZE1, IDC_SPEED1, IDC_THEME1})
        EXPECT_FALSE(Enabled(id)) << id;
    for (int id : {IDC_OPEN, IDC_PLAY, IDC_STOP, IDC_PAUSE, IDC_SIZE2, IDC_FULL, IDC_THEME2, IDC_LOOP, IDC_SECONDS})
        EXPECT_TRUE(Enabled(id)) << id;
    EXPECT_EQ(Text(IDC_COUNTER), QString());
    EXPECT_EQ(Text(IDC_INFO), QString());
    EXPECT_EQ(window.m_nPlayState, 1);
    EXPECT_FALSE(window.m_bOpened);
    EXPECT_EQ(window.m_nLength, 0);
    EXPECT_EQ(window.m_strUnit, QStringLiteral("Frame"));
    EXPECT_EQ(window.Player().GetDisplayMode(), 1);
    EXPECT_TRUE(window.IsTimerRunning(CPlayerDlg::kAnimationTimer));
    EXPECT_EQ(window.TimerInterval(CPlayerDlg::kAnimationTimer), 500);
    EXPECT_FALSE(window.IsTimerRunning(CPlayerDlg::kMarqueeTimer));
    EXPECT_EQ(window.VolumeSlider().minimum(), 0);
    EXPECT_EQ(window.VolumeSlider().maximum(), 16);
    EXPECT_EQ(window.VolumeSlider().pageStep(), 2);
}

// The left channel is the low 16 bits of the packed value, and each slider step is worth 0x0FFF
// (4095), rounded down. So 0x0FFE gives 0, 0x0FFF gives 1, 0xEFF1 is exactly 15 * 4095, and 0xFFFF
// gives 16. A full right channel over a silent left one still gives 0.
TEST_F(Startup, VolumeSliderFollowsTheLeftChannelOnly) {
    const struct { uint32_t packed; int level; } cases[] = {
        {0x0000FFFFu, 16}, {0xFFFFFFFFu, 16}, {0x00000FFFu, 1}, {0xFFFF0FFEu, 0}, {0x00000000u, 0}, {0xFFFF0000u, 0},
        {0x0000EFF1u, 15},
    };
    for (const auto& c : cases) {
        // The slider takes its level during initialisation, so the volume must be set before
        // Start().
        volume.value = c.packed;
        EXPECT_EQ(Start().VolumeSlider().value(), c.level) << std::hex << c.packed;
        // Start() builds the new window before it lets go of the old one; the reset keeps two from
        // existing at once.
        dialog.reset();
    }
}

TEST_F(Startup, ExitStopsTheControlAndEndsTheModalRun) {
    CPlayerDlg& window = Start();
    // exec() blocks, so the click is queued first and runs inside its event loop. The button is
    // enabled beforehand because click() does nothing on a disabled one.
    QTimer::singleShot(0, &window, [&] { window.GetDlgItem(IDC_EXIT)->setEnabled(true);
                                         static_cast<QAbstractButton*>(window.GetDlgItem(IDC_EXIT))->click(); });
    EXPECT_EQ(window.exec(), CDialog::IDOK);
    EXPECT_GE(engine.stopCalls, 1);
    EXPECT_FALSE(window.IsTimerRunning(CPlayerDlg::kMarqueeTimer));
}

TEST_F(Startup, EscapeEndsTheModalRunToo) {
    CPlayerDlg& window = Start();
    QTimer::singleShot(0, &window, [&] { QTest::keyClick(&window, Qt::Key_Escape); });
    EXPECT_EQ(window.exec(), QDialog::Rejected);
}

// The logo is 352 x 240, which gives the 360 x 336 window of "x 1". Play then finds no opened file
// and leaves the engine alone without a notice.
TEST_F(Startup, LogoClipSizesTheWindowAndDoesNotPlay) {
    CPlayerDlg& window = Start();
    EXPECT_EQ(window.m_strFileName, QStringLiteral("example/Logo256.avi"));
    EXPECT_EQ(window.size(), QSize(360, 336));
    EXPECT_EQ(engine.playCalls, 0);
    window.OnPlay();
    EXPECT_EQ(engine.playCalls, 0);
    EXPECT_TRUE(prompts.notices.isEmpty());
    EXPECT_TRUE(exitStatuses.empty());
}

TEST_F(Startup, MissingLogoShowsTheNoticeAndEndsWithStatusZero) {
    // The clip is looked up while the window initialises, so it has to go before Start().
    engine.media.remove(QStringLiteral("Logo256.avi"));
    Start();
    ASSERT_EQ(prompts.notices.size(), 1);
    EXPECT_EQ(prompts.notices[0], QStringLiteral("\tCan't find Logo256.avi\n\tFinish this program"));
    // The exit service only records the status here, which is why Start() returns and the test can
    // go on.
    EXPECT_EQ(exitStatuses, std::vector<int>{0});
}

}  // namespace td::test
