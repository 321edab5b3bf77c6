// Full screen on a 1280 x 1024 screen: the control row, the refused resize, leaving it again,
// opening a file and minimising while in it; the window when the screen changes its size.

#include "tests/window/PlayerFixture.h"

#include <QApplication>
#include <QDebug>
#include <QJsonArray>
#include <QJsonObject>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <qpa/qplatformnativeinterface.h>

#include <map>

namespace td::test {

namespace {
constexpr int kExtraControls[] = {IDC_THEME1, IDC_THEME2, IDC_THEME3, IDC_THEME4, IDC_THEME5, IDC_THEME6,
                                  IDC_THEME7, IDC_FULL,   IDC_GAP1,   IDC_GAP2,   IDC_INFO};
constexpr int kRowControls[] = {IDC_VCD,    IDC_OPEN,     IDC_LOOP,   IDC_LOOP_OFF, IDC_PLAY,   IDC_PAUSE,
                                IDC_STOP,   IDC_FR,       IDC_PREV,   IDC_NEXT,     IDC_FF,     IDC_MINIMIZE,
                                IDC_EXIT,   IDC_ABOUT,    IDC_SPEED_HALF, IDC_SPEED1, IDC_SPEED2, IDC_SIZE1,
                                IDC_SIZE2,  IDC_FRAMES,   IDC_SECONDS, IDC_COUNTER, IDC_VOLUME_ICON,
                                IDC_VOLUME_SLIDER, IDC_POSITION_SLIDER, IDC_PLAYER};
}  // namespace

class FullScreen : public PlayerFixture {
protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        ASSERT_EQ(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 1280, 1024))
            << "the screen comes from the offscreen configuration file";
    }
    CPlayerDlg& StartWithClip() {
        CPlayerDlg& window = Start();
        window.SetWindowRect(QRect(QPoint(100, 80), window.GetWindowRect().size()));
        OpenClip(QStringLiteral("clip.mpg"), FakeMedia{352, 240, 25.0, 100000});
        return window;
    }
    void EnterFullScreen() {
        QTest::mouseClick(dialog->GetDlgItem(IDC_FULL), Qt::LeftButton);
        Settle();
    }
    static void Settle() {
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }
    std::map<int, QRect> ControlRects() const {
        std::map<int, QRect> rects;
        for (int id : kRowControls) rects[id] = dialog->GetItemRect(id);
        return rects;
    }
    QRect Rect(int id) const { return dialog->GetItemRect(id); }
};

TEST_F(FullScreen, CoversTheScreenWithOneRowOfControlsAlongTheBottom) {
    CPlayerDlg& window = StartWithClip();
    EnterFullScreen();
    EXPECT_TRUE(window.isFullScreen());
    EXPECT_EQ(window.GetWindowRect(), QRect(0, 0, 1280, 1024));
    EXPECT_EQ(window.GetClientRect(), QRect(0, 0, 1280, 1024));
    EXPECT_EQ(window.m_nSizeMode, 5);
    EXPECT_EQ(window.m_nAppliedSizeMode, 5);
    EXPECT_EQ(window.m_crTheme, 0u);
    ASSERT_FALSE(schemes.empty());
    EXPECT_EQ(schemes.back(), 8);
    EXPECT_TRUE(Enabled(IDC_SIZE1));
    EXPECT_TRUE(Enabled(IDC_SIZE2));
    for (int id : kExtraControls) EXPECT_FALSE(window.GetDlgItem(id)->isVisible()) << id;
    for (int id : kRowControls) EXPECT_TRUE(window.GetDlgItem(id)->isVisible()) << id;

    const int y = 1024 - 30;
    const int squares[] = {IDC_VCD, IDC_OPEN, IDC_LOOP, IDC_LOOP_OFF, IDC_PLAY, IDC_PAUSE, IDC_STOP,
                           IDC_FR,  IDC_PREV, IDC_NEXT, IDC_FF,   IDC_MINIMIZE, IDC_EXIT, IDC_ABOUT};
    for (int i = 0; i < 14; ++i) EXPECT_EQ(Rect(squares[i]), QRect(20 * i, y, 20, 20)) << squares[i];
    const QSize speed = Rect(IDC_SPEED2).size();
    ASSERT_GT(speed.width(), 0);
    EXPECT_EQ(Rect(IDC_SPEED_HALF), QRect(QPoint(280, y), speed));
    EXPECT_EQ(Rect(IDC_SPEED1), QRect(QPoint(280 + speed.width(), y), speed));
    EXPECT_EQ(Rect(IDC_SPEED2), QRect(QPoint(280 + 2 * speed.width(), y), speed));
    const int size1 = 280 + 3 * speed.width() + 3;
    EXPECT_EQ(Rect(IDC_SIZE1).topLeft(), QPoint(size1, y));
    EXPECT_EQ(Rect(IDC_SIZE2).topLeft(), QPoint(size1 + Rect(IDC_SIZE1).width(), y));
    EXPECT_EQ(Rect(IDC_SIZE2).height(), Rect(IDC_SIZE1).height());
    const int afterSize2 = Rect(IDC_SIZE2).right() + 1;
    EXPECT_EQ(Rect(IDC_FRAMES), QRect(afterSize2 + 3, y, 20, 20));
    EXPECT_EQ(Rect(IDC_SECONDS), QRect(afterSize2 + 23, y, 20, 20));
    EXPECT_EQ(Rect(IDC_COUNTER).topLeft(), QPoint(afterSize2 + 48, y));
    // The volume slider ends at the screen's right edge, its icon just before it.
    const QRect volume = Rect(IDC_VOLUME_SLIDER);
    EXPECT_EQ(volume.right() + 1, 1280);
    EXPECT_EQ(volume.top(), y);
    EXPECT_EQ(Rect(IDC_VOLUME_ICON), QRect(1280 - volume.width() - 20, y, 20, 20));
    // The position slider takes what lies between the counter and the volume icon.
    const QRect position = Rect(IDC_POSITION_SLIDER);
    EXPECT_EQ(position.left(), Rect(IDC_COUNTER).right() + 1 + 5);
    EXPECT_EQ(position.right() + 1, Rect(IDC_VOLUME_ICON).left() - 10);
    EXPECT_EQ(position.top(), y);
    // The picture fills the screen above the row.
    EXPECT_EQ(Rect(IDC_PLAYER).topLeft(), QPoint(2, 2));
    EXPECT_EQ(Rect(IDC_PLAYER).height(), 1024 - 37);
    EXPECT_GT(Rect(IDC_PLAYER).width(), 1200);
}

TEST_F(FullScreen, OneResizeAttemptShowsTheMessageOnceAndSnapsBackWhilePlaybackPauses) {
    CPlayerDlg& window = StartWithClip();
    EnterFullScreen();
    const auto row = ControlRects();
    EngineState stateDuringMessage = EngineState::Stopped;
    prompts.duringMessageBox = [&] { stateDuringMessage = engine.State(); };
    bool attempted = false;
    QTimer::singleShot(30, &window, [&] {
        window.resize(700, 500);  // the user's resize
        attempted = true;
        EXPECT_EQ(window.GetWindowRect(), QRect(0, 0, 1280, 1024));
        EXPECT_EQ(engine.State(), EngineState::Playing);
        window.OnStop();
    });
    window.OnPlay();
    ASSERT_TRUE(attempted);
    EXPECT_EQ(prompts.messages, QStringList{"Can't resize,Press Size1 or 2"});
    EXPECT_EQ(stateDuringMessage, EngineState::Paused);
    EXPECT_EQ(engine.playCalls, 2);  // started, and resumed after the message
    EXPECT_TRUE(window.isFullScreen());
    EXPECT_EQ(ControlRects(), row);  // no layout ran over the full-screen row
}

TEST_F(FullScreen, ResizeWhileStoppedDoesNotStartPlayback) {
    CPlayerDlg& window = StartWithClip();
    EnterFullScreen();
    window.resize(640, 480);
    window.resize(800, 600);
    EXPECT_EQ(prompts.messages.size(), 2);
    EXPECT_EQ(engine.playCalls, 0);
    EXPECT_EQ(window.GetWindowRect(), QRect(0, 0, 1280, 1024));
}

TEST_F(FullScreen, SizeOneLeavesFullScreenWithTheExtraControlsAndTheThemeColours) {
    CPlayerDlg& window = StartWithClip();
    window.OnThemeCommand(4);
    EnterFullScreen();
    ASSERT_EQ(schemes.back(), 8);
    QTest::mouseClick(window.GetDlgItem(IDC_SIZE1), Qt::LeftButton);
    Settle();
    EXPECT_FALSE(window.isFullScreen());
    EXPECT_EQ(window.GetWindowRect(), QRect(0, 0, 360, 336));
    EXPECT_EQ(window.GetClientRect(), QRect(0, 0, 352, 328));
    for (int id : {IDC_THEME1, IDC_THEME2, IDC_THEME3, IDC_THEME4, IDC_THEME5, IDC_THEME6, IDC_THEME7, IDC_FULL,
                   IDC_INFO})
        EXPECT_TRUE(window.GetDlgItem(id)->isVisible()) << id;
    EXPECT_EQ(schemes.back(), 4);
    EXPECT_EQ(window.m_nTheme, 4);
    EXPECT_NE(window.m_crTheme, 0u);
    EXPECT_FALSE(Enabled(IDC_SIZE1));
    EXPECT_TRUE(Enabled(IDC_SIZE2));
    EXPECT_TRUE(Enabled(IDC_FULL));
    // The controls are laid out for the small window again: the picture fits inside it.
    EXPECT_TRUE(window.GetClientRect().contains(Rect(IDC_PLAYER))) << Rect(IDC_PLAYER).width();
}

TEST_F(FullScreen, SizeTwoLeavesFullScreenToo) {
    CPlayerDlg& window = StartWithClip();
    EnterFullScreen();
    window.OnDoubleSize();
    EXPECT_FALSE(window.isFullScreen());
    EXPECT_EQ(window.GetWindowRect(), QRect(0, 0, 712, 579));
    EXPECT_EQ(schemes.back(), 1);
}

TEST_F(FullScreen, OpeningAFileKeepsTheFullScreenLayout) {
    CPlayerDlg& window = StartWithClip();
    EnterFullScreen();
    const auto row = ControlRects();
    OpenClip(QStringLiteral("wide.mpg"), FakeMedia{640, 480});
    ASSERT_TRUE(window.m_bOpened);
    EXPECT_EQ(window.m_nVideoWidth, 640);
    EXPECT_EQ(window.GetWindowRect(), QRect(0, 0, 1280, 1024));
    EXPECT_EQ(ControlRects(), row);
    for (int id : kExtraControls) EXPECT_FALSE(window.GetDlgItem(id)->isVisible()) << id;
    EXPECT_TRUE(prompts.messages.isEmpty());
}

TEST_F(FullScreen, RestoreAfterMinimiseCoversTheScreenAgain) {
    CPlayerDlg& window = StartWithClip();
    EnterFullScreen();
    const auto row = ControlRects();
    window.OnMinimize();
    Settle();
    EXPECT_TRUE(window.isMinimized());
    window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    Settle();
    EXPECT_FALSE(window.m_bMinimized);
    EXPECT_TRUE(window.isFullScreen());
    EXPECT_EQ(window.GetWindowRect(), QRect(0, 0, 1280, 1024));
    EXPECT_EQ(ControlRects(), row);
    for (int id : kExtraControls) EXPECT_FALSE(window.GetDlgItem(id)->isVisible()) << id;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Tessaly Decoder"));
    EXPECT_TRUE(prompts.messages.isEmpty()) << prompts.messages.join('|').toStdString();
    // Leaving afterwards still works.
    window.OnNormalSize();
    EXPECT_EQ(window.GetWindowRect(), QRect(0, 0, 360, 336));
}

// The screen changes its size (a monitor's mode, xrandr) while the window is up: the offscreen
// platform's screen is given the new size through its configuration.
class ScreenChange : public FullScreen {
protected:
    void TearDown() override {
        FullScreen::TearDown();
        SetScreenSize(1280, 1024);
    }
    static void SetScreenSize(int width, int height) {
        QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
        using Get = QJsonObject (*)(QPlatformNativeInterface*);
        using Set = void (*)(const QJsonObject&, QPlatformNativeInterface*);
        auto get = reinterpret_cast<Get>(native->nativeResourceForIntegration("configuration"));
        auto set = reinterpret_cast<Set>(native->nativeResourceForIntegration("setConfiguration"));
        ASSERT_TRUE(get && set) << "the offscreen platform takes a new configuration";
        QJsonObject configuration = get(native);
        QJsonArray screens = configuration["screens"].toArray();
        QJsonObject screen = screens[0].toObject();
        screen["width"] = width;
        screen["height"] = height;
        screens[0] = screen;
        configuration["screens"] = screens;
        set(configuration, native);
        Settle();
        ASSERT_EQ(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, width, height));
    }
};

TEST_F(ScreenChange, FullScreenCoversTheNewSizeLaidOutAsIfEnteredThere) {
    CPlayerDlg& window = StartWithClip();
    EnterFullScreen();
    SetScreenSize(1024, 768);
    EXPECT_TRUE(window.isFullScreen());
    EXPECT_EQ(window.GetWindowRect(), QRect(0, 0, 1024, 768));
    EXPECT_EQ(window.GetClientRect(), QRect(0, 0, 1024, 768));
    EXPECT_EQ(Rect(IDC_PLAY).topLeft(), QPoint(80, 768 - 30));
    EXPECT_EQ(Rect(IDC_VOLUME_SLIDER).right() + 1, 1024);
    EXPECT_EQ(Rect(IDC_POSITION_SLIDER).right() + 1, Rect(IDC_VOLUME_ICON).left() - 10);
    EXPECT_EQ(Rect(IDC_PLAYER).topLeft(), QPoint(2, 2));
    EXPECT_EQ(Rect(IDC_PLAYER).height(), 768 - 37);
    EXPECT_GT(Rect(IDC_PLAYER).width(), 950);
    EXPECT_TRUE(prompts.messages.isEmpty()) << prompts.messages.join('|').toStdString();
    // The same row as full screen entered on a screen of that size.
    const auto followed = ControlRects();
    window.OnNormalSize();
    EnterFullScreen();
    EXPECT_EQ(ControlRects(), followed);
    // The change counted as no resize: one attempt still gives one message.
    window.resize(700, 500);
    EXPECT_EQ(prompts.messages, QStringList{"Can't resize,Press Size1 or 2"});
    EXPECT_EQ(window.GetWindowRect(), QRect(0, 0, 1024, 768));
}

TEST_F(ScreenChange, AWindowOutsideFullScreenIsBroughtBackWithinTheScreen) {
    const struct {
        const char* name;
        bool doubleSize;        // "x 2", or else a size the user dragged
        QRect before;           // on the 1280 x 1024 screen
        QSize screen;           // the new screen
        QRect after;            // on the new screen
        QRect back;             // once the screen is 1280 x 1024 again
    } cases[] = {
        // x 2 fits the smaller screen as it is: it moves back onto it, and stays there after.
        {"x 2 moved", true, {100, 80, 712, 579}, {800, 600}, {88, 21, 712, 579}, {88, 21, 712, 579}},
        // x 2 does not fit: shrunk with its aspect kept; a large screen again gives x 2 its size.
        {"x 2 shrunk", true, {100, 80, 712, 579}, {640, 480}, {50, 0, 590, 480}, {50, 0, 712, 579}},
        // A size of the user's is kept where it fits, only moved.
        {"dragged", false, {300, 200, 900, 700}, {1024, 768}, {124, 68, 900, 700}, {124, 68, 900, 700}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CPlayerDlg& window = StartWithClip();
        if (c.doubleSize) window.OnDoubleSize();
        window.SetWindowRect(c.before);
        Settle();
        ASSERT_EQ(window.GetWindowRect(), c.before);
        const bool size1 = Enabled(IDC_SIZE1), size2 = Enabled(IDC_SIZE2), mouseSize = window.MouseSize;
        SetScreenSize(c.screen.width(), c.screen.height());
        EXPECT_EQ(window.GetWindowRect(), c.after) << qPrintable(QDebug::toString(window.GetWindowRect()));
        // The controls are laid out for the new size: the transport row is inside the window.
        EXPECT_TRUE(window.GetClientRect().contains(Rect(IDC_POSITION_SLIDER)));
        SetScreenSize(1280, 1024);
        EXPECT_EQ(window.GetWindowRect(), c.back) << qPrintable(QDebug::toString(window.GetWindowRect()));
        // No resize of the user's: the size buttons and what "x 1" and "x 2" will do are unchanged.
        EXPECT_EQ(Enabled(IDC_SIZE1), size1);
        EXPECT_EQ(Enabled(IDC_SIZE2), size2);
        EXPECT_EQ(window.MouseSize, mouseSize);
        EXPECT_TRUE(prompts.messages.isEmpty());
        dialog->close();
        dialog.reset();
    }
}

}  // namespace td::test
