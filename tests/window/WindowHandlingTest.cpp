// Minimise and restore, the picture's context menu, dropped files and the volume slider.

#include "tests/window/PlayerFixture.h"

#include "app/EngineWaveVolume.h"

#include <QApplication>
#include <QMimeData>
#include <QTest>
#include <QTimer>

namespace td::test {

// Helpers that play the part of the desktop: they deliver window state changes and drops as
// events, so the tests go through the window's own event handling.
class WindowHandling : public PlayerFixture {
protected:
    // Lets the window system's answers to a state change arrive, as they would between clicks.
    static void Settle() {
        // Handling one event can queue others, so a single pass may not be enough.
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }
    // The window manager un-minimises the window (a click on its taskbar entry).
    void RestoreFromTaskbar() { dialog->setWindowState(dialog->windowState() & ~Qt::WindowMinimized); }

    // Sends the enter event and then the drop, as a real drag does. The ASSERT leaves only this
    // helper, so after a refused enter the calling test carries on without a drop.
    void Drop(const QList<QUrl>& urls) {
        QMimeData data;
        data.setUrls(urls);
        const QPointF at(100, 100);
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(dialog.get(), &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(dialog.get(), &drop);
    }
};

// The button route sets m_bMinimized and stores the rectangle, and the restore uses them. Size 2
// is chosen and the window moved first, so that a restore to the default size, place or buttons
// would show.
TEST_F(WindowHandling, MinimiseSavesThePlaceAndRestoreBringsItBackWithTheSizeButtons) {
    CPlayerDlg& window = Start();
    OpenClip(QStringLiteral("clip.mpg"));
    window.OnDoubleSize();
    window.SetWindowRect(QRect(QPoint(50, 60), window.GetWindowRect().size()));
    const QRect before = window.GetWindowRect();
    QTest::mouseClick(window.GetDlgItem(IDC_MINIMIZE), Qt::LeftButton);
    Settle();
    EXPECT_TRUE(window.isMinimized());
    EXPECT_TRUE(window.m_bMinimized);
    EXPECT_EQ(window.m_rcRestore, before);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Tessaly Decoder"));
    RestoreFromTaskbar();
    Settle();
    EXPECT_FALSE(window.isMinimized());
    EXPECT_FALSE(window.m_bMinimized);
    EXPECT_EQ(window.GetWindowRect(), before);
    EXPECT_TRUE(Enabled(IDC_SIZE1));
    EXPECT_FALSE(Enabled(IDC_SIZE2));
    // The new title stays for good.
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Tessaly Decoder"));
}

// A hand resize enables both size buttons. The resizing that comes with minimise and restore must
// neither snap the window back to "x 1" nor disable one of the two.
TEST_F(WindowHandling, RestoreAfterAHandResizeOffersBothSizes) {
    CPlayerDlg& window = Start();
    OpenClip(QStringLiteral("clip.mpg"));
    window.OnNormalSize();
    window.resize(500, 450);
    window.OnMinimize();
    Settle();
    RestoreFromTaskbar();
    Settle();
    EXPECT_EQ(window.GetWindowRect().size(), QSize(500, 450));
    EXPECT_TRUE(Enabled(IDC_SIZE1));
    EXPECT_TRUE(Enabled(IDC_SIZE2));
}

TEST_F(WindowHandling, AMinimiseByTheWindowManagerIsNotUndoneByTheProgram) {
    CPlayerDlg& window = Start();
    OpenClip(QStringLiteral("clip.mpg"));
    window.OnNormalSize();
    // This goes past OnMinimize(), so m_bMinimized stays false, and the restore must then leave
    // the title and the flag alone.
    window.showMinimized();
    Settle();
    EXPECT_FALSE(window.m_bMinimized);
    RestoreFromTaskbar();
    Settle();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Tesaly Decoder"));
    EXPECT_FALSE(window.m_bMinimized);
}

TEST_F(WindowHandling, RestoreWorksWhileThePlayLoopRuns) {
    CPlayerDlg& window = Start();
    // The film is long enough not to run out before the script below has finished.
    OpenClip(QStringLiteral("clip.mpg"), FakeMedia{352, 240, 25.0, 100000});
    window.SetWindowRect(QRect(QPoint(30, 20), window.GetWindowRect().size()));
    const QRect before = window.GetWindowRect();
    bool restoredWhilePlaying = false;
    int step = 0;
    auto* script = new QTimer(&window);
    script->setInterval(20);
    QObject::connect(script, &QTimer::timeout, &window, [&] {
        // The steps act on every second tick; the ticks between give the window system 20 ms more
        // to answer before the next action.
        switch (step++) {
        case 0: window.OnMinimize(); break;
        case 2: RestoreFromTaskbar(); break;
        case 4:
            // The result is stored now because the Stop below changes the play state, and OnPlay()
            // returns only after it.
            restoredWhilePlaying = !window.m_bMinimized && !window.isMinimized() &&
                                   window.GetWindowRect() == before && window.m_nPlayState == 2;
            script->stop();
            window.OnStop();
            break;
        default: break;
        }
    });
    script->start();
    window.OnPlay();
    EXPECT_TRUE(restoredWhilePlaying);
    EXPECT_EQ(window.GetWindowRect(), before);
}

// A left click must open nothing. The entry with empty text and command 0 separates the transport
// commands from the sizes, and the menu position is in screen coordinates, not those of the
// picture.
TEST_F(WindowHandling, RightClickOnThePictureOpensTheMenuAtThePointer) {
    CPlayerDlg& window = Start();
    QWidget* picture = window.GetDlgItem(IDC_PLAYER);
    QTest::mouseClick(picture, Qt::LeftButton, {}, QPoint(30, 40));
    EXPECT_TRUE(prompts.menus.empty());
    QTest::mouseClick(picture, Qt::RightButton, {}, QPoint(30, 40));
    ASSERT_EQ(prompts.menus.size(), 1u);
    QStringList texts;
    std::vector<int> commands;
    for (const MenuItem& item : prompts.menus[0]) {
        texts << item.text;
        commands.push_back(item.command);
    }
    EXPECT_EQ(texts, (QStringList{"Exit", "Stop", "Play", "", "Size1", "Size2", "Full"}));
    EXPECT_EQ(commands, (std::vector<int>{IDC_EXIT, IDC_STOP, IDC_PLAY, 0, IDC_SIZE1, IDC_SIZE2, IDC_FULL}));
    EXPECT_EQ(prompts.menuPositions[0], picture->mapToGlobal(QPoint(30, 40)));
}

TEST_F(WindowHandling, MenuCommandsRunEvenWhenTheirButtonsAreDisabled) {
    CPlayerDlg& window = Start();
    OpenClip(QStringLiteral("clip.mpg"));
    // A click on a disabled button would do nothing, so this shows that the menu runs the command
    // itself and not through the button.
    window.EnableDlgItem(IDC_PLAY, false);
    prompts.menuAnswers = {IDC_PLAY};
    // The first argument, 2, is the right button. The call returns after the film has played to
    // its end, as the menu's Play runs the same blocking loop.
    window.OnClickPlayer(2, 0, 10, 10);
    EXPECT_EQ(engine.playCalls, 1);
    // A size command from the menu sizes the window like its button.
    window.EnableDlgItem(IDC_SIZE2, false);
    prompts.menuAnswers = {IDC_SIZE2};
    window.OnClickPlayer(2, 0, 10, 10);
    EXPECT_EQ(window.m_nSizeMode, 2);
    EXPECT_EQ(window.GetWindowRect().size(), QSize(712, 579));
    // A dismissed menu runs nothing.
    window.OnClickPlayer(2, 0, 10, 10);
    EXPECT_EQ(engine.playCalls, 1);
    EXPECT_EQ(window.m_nSizeMode, 2);
}

// Both drops get the same message. The engine knows a.mpg, so a wrongly accepted drop would load
// and be noticed here, not fail as an unknown file.
TEST_F(WindowHandling, DropOfSeveralFilesOrOfANonLocalOneOpensNothing) {
    CPlayerDlg& window = Start();
    const QUrl a = QUrl::fromLocalFile(MakeFile(QStringLiteral("a.mpg"))),
               b = QUrl::fromLocalFile(MakeFile(QStringLiteral("b.mpg")));
    engine.media.insert(QStringLiteral("a.mpg"), FakeMedia{});
    // The logo clip has already been loaded, so the comparison is with this number and not with
    // zero.
    const int loadsAtStart = engine.loads.size();
    Drop({a, b});
    Drop({QUrl(QStringLiteral("https://example.org/a.mpg"))});
    EXPECT_EQ(prompts.messages, (QStringList{"One file at a time, please.", "One file at a time, please."}));
    EXPECT_EQ(engine.loads.size(), loadsAtStart);
    EXPECT_FALSE(window.m_bOpened);
    EXPECT_FALSE(window.m_bDropped);
    EXPECT_TRUE(prompts.fileDialogs.empty());
}

TEST_F(WindowHandling, OneDroppedFileOpensWithItsWholePathAsSpelt) {
    CPlayerDlg& window = Start();
    // Longer than 50 characters and in mixed case: either change would name another file.
    const QString name = QStringLiteral("A Rather Long Name Of A Holiday Film In Mixed Case.MPG");
    const QString path = MakeFile(name);
    engine.media.insert(name, FakeMedia{352, 240});
    Drop({QUrl::fromLocalFile(path)});
    EXPECT_TRUE(prompts.messages.isEmpty()) << prompts.messages.join('|').toStdString();
    EXPECT_TRUE(prompts.fileDialogs.empty());
    // A dropped file keeps its full path as the file name, while one chosen in the file dialog is
    // known by its bare name. The path name is then a single space.
    EXPECT_EQ(window.m_strFileName, path);
    EXPECT_EQ(engine.loads.back(), path);
    EXPECT_EQ(window.m_strPathName, QStringLiteral(" "));
    EXPECT_TRUE(window.m_bOpened);
    EXPECT_FALSE(window.m_bDropped);
    EXPECT_EQ(window.GetWindowRect().size(), QSize(360, 336));
}

// Each level is worth 0x0FFF, written to both 16-bit halves: level 8 gives 8 * 4095 = 32760 =
// 0x7FF8. The top level gives 0xFFF0, a little short of 0xFFFF.
TEST_F(WindowHandling, VolumeSliderSetsBothChannels) {
    CPlayerDlg& window = Start();
    const struct { int level; uint32_t packed; } cases[] = {{8, 0x7FF87FF8u}, {16, 0xFFF0FFF0u}, {0, 0u}, {1, 0x0FFF0FFFu}};
    for (const auto& c : cases) {
        window.VolumeSlider().setValue(c.level);
        // The level comes from the slider's value, so the pixel argument can be 0 in each case.
        EXPECT_EQ(window.OnSld(IDC_VOLUME_SLIDER, 0), 1);
        ASSERT_FALSE(volume.writes.empty());
        EXPECT_EQ(volume.writes.back(), c.packed) << c.level;
    }
}

TEST_F(WindowHandling, VolumeReachesTheEngineAsPercent) {
    // The program's own volume service between the slider and the engine's audio output.
    EngineWaveVolume wave(&engine);
    PlayerServices services;
    services.engine = &engine;
    services.prompts = &prompts;
    services.volume = &wave;
    services.exitProcess = [this](int status) { exitStatuses.push_back(status); };
    // A local window is needed because Start() would connect the fake volume.
    CPlayerDlg window(services);
    window.InitDialog();
    EXPECT_EQ(window.VolumeSlider().value(), 16);  // full volume until the slider is moved
    // The percentage is the channel value over 65535: level 8 gives 32760 / 65535 = 49.989, and
    // level 16 stops at 99.977 because 65520 is its highest value.
    const struct { int level; double percent; } cases[] = {{8, 49.989}, {16, 99.977}, {0, 0.0}};
    for (const auto& c : cases) {
        window.VolumeSlider().setValue(c.level);
        window.OnSld(IDC_VOLUME_SLIDER, 0);
        EXPECT_NEAR(engine.volume, c.percent, 0.001) << c.level;
        EXPECT_EQ(wave.GetVolume(), c.level * 0x0FFF0FFFu);
    }
    // Unequal channels: the louder one decides.
    EXPECT_NEAR(EngineWaveVolume::PercentOf(0xFFFF0000u), 100.0, 1e-9);
    EXPECT_NEAR(EngineWaveVolume::PercentOf(0x00007FF8u), 49.989, 0.001);
    // TearDown() closes only the fixture's own dialog, so this window is closed here.
    window.close();
}

}  // namespace td::test
