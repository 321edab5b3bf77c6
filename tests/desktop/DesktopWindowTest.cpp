// The player window's desktop input on the offscreen platform: the key table, Escape in and out
// of full screen, the wheel and double click on the picture, the command line's files and the
// screen kept on while playing.

#include "platform/ScreenSaverInhibitor.h"
#include "tests/window/PlayerFixture.h"

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

namespace td::test {

namespace {
// Records what the window asks of the screen saver.
class RecordingScreenSaver : public IScreenSaverInhibit {
public:
    QStringList calls;
    void Inhibit() override { calls << QStringLiteral("Inhibit"); }
    void Release() override { calls << QStringLiteral("Release"); }
};
}  // namespace

class Desktop : public PlayerFixture {
protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        ASSERT_EQ(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 1280, 1024))
            << "the screen comes from the offscreen configuration file";
    }
    // The fixture's window with a screen saver to record.
    CPlayerDlg& StartWithScreenSaver() {
        PlayerServices services;
        services.engine = &engine;
        services.prompts = &prompts;
        services.volume = &volume;
        services.screenSaver = &screenSaver;
        services.exitProcess = [this](int status) { exitStatuses.push_back(status); };
        dialog = std::make_unique<CPlayerDlg>(services);
        dialog->InitDialog();
        dialog->show();
        return *dialog;
    }
    CPlayerDlg& StartWithClip(int64_t frames = 100) {
        CPlayerDlg& window = Start();
        OpenClip(QStringLiteral("clip.mpg"), FakeMedia{352, 240, 25.0, frames});
        return window;
    }
    // A key pressed while the given widget (the window by default) has the keyboard.
    void Key(Qt::Key key, QWidget* target = nullptr, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(target ? target : dialog.get(), key, modifiers);
        Settle();
    }
    void Wheel(int angle) {
        QWidget* picture = &dialog->Player();
        const QPointF at(picture->width() / 2.0, picture->height() / 2.0);
        QWheelEvent wheel(at, picture->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(picture, &wheel);
    }
    static void Settle() {
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }
    RecordingScreenSaver screenSaver;
};

TEST_F(Desktop, TransportKeysRunTheirButtonsCommands) {
    CPlayerDlg& window = StartWithClip(1000);
    Key(Qt::Key_Right);
    EXPECT_EQ(window.m_nPosition, 5);  // a step forward: 5 frames
    Key(Qt::Key_Right);
    Key(Qt::Key_Left);
    EXPECT_EQ(window.m_nPosition, 5);
    Key(Qt::Key_End);  // fast forward plays the last unit
    EXPECT_EQ(window.m_nPosition, 1000);
    EXPECT_FALSE(Enabled(IDC_FF));
    Key(Qt::Key_Home);
    EXPECT_EQ(window.m_nPosition, 0);
    EXPECT_FALSE(Enabled(IDC_FR));

    // Space plays; pressed again while playing, it pauses.
    DuringPlayback(10, [&] { Key(Qt::Key_Space); });
    Key(Qt::Key_Space);
    EXPECT_EQ(window.m_nPlayState, 4);
    EXPECT_EQ(engine.playCalls, 2);  // the fast forward's and the Space's
    EXPECT_GE(engine.pauseCalls, 1);
    EXPECT_FALSE(Enabled(IDC_PAUSE));
    // Paused: Space plays on to the end.
    Key(Qt::Key_Space);
    EXPECT_EQ(window.m_nPlayState, 1);
    EXPECT_EQ(engine.playCalls, 3);
}

TEST_F(Desktop, KeysGoToTheWindowEvenWhenAButtonHasTheFocus) {
    CPlayerDlg& window = StartWithClip();
    // The Open button has the keyboard: Space would click it; here it plays the film instead.
    QWidget* open = window.GetDlgItem(IDC_OPEN);
    open->setFocus();
    Key(Qt::Key_Space, open);
    EXPECT_EQ(prompts.fileDialogs.size(), 1u) << "only the fixture's own Open";
    EXPECT_EQ(engine.playCalls, 1);
    // The volume slider would move itself by the arrow keys; Right steps the film instead.
    Key(Qt::Key_Home, &window.VolumeSlider());
    Key(Qt::Key_Right, &window.VolumeSlider());
    EXPECT_EQ(window.m_nPosition, 5);
    EXPECT_EQ(window.VolumeSlider().value(), 16);
}

TEST_F(Desktop, AKeyWhoseButtonIsDisabledOrHiddenDoesNothing) {
    CPlayerDlg& window = StartWithClip();
    window.EnableDlgItem(IDC_NEXT, false);
    window.EnableDlgItem(IDC_OPEN, false);
    const size_t seeks = engine.seeks.size();
    Key(Qt::Key_Right);
    Key(Qt::Key_O);
    EXPECT_EQ(engine.seeks.size(), seeks);
    EXPECT_EQ(window.m_nPosition, 0);
    EXPECT_EQ(prompts.fileDialogs.size(), 1u) << "only the fixture's own Open";
    // Before any file the transport keys do what their buttons do: nothing.
    window.EnableDlgItem(IDC_OPEN, true);
    prompts.fileAnswers.push_back(MakeFile(QStringLiteral("second.mpg")));
    engine.media.insert(QStringLiteral("second.mpg"), FakeMedia{320, 240, 25.0, 60});
    Key(Qt::Key_O);
    EXPECT_EQ(prompts.fileDialogs.size(), 2u);
    EXPECT_EQ(window.m_nLength, 60);
    // Keys with Ctrl are not the window's.
    Key(Qt::Key_Right, nullptr, Qt::ControlModifier);
    EXPECT_EQ(window.m_nPosition, 0);
}

TEST_F(Desktop, SizeKeysAndEscapeLeavingFullScreenForTheSizeBefore) {
    CPlayerDlg& window = StartWithClip();
    const QSize normal = window.GetWindowRect().size();
    Key(Qt::Key_2);
    EXPECT_EQ(window.m_nSizeMode, 2);
    EXPECT_FALSE(Enabled(IDC_SIZE2));
    const QSize doubled = window.GetWindowRect().size();
    EXPECT_GT(doubled.width(), normal.width());

    Key(Qt::Key_F);
    EXPECT_EQ(window.m_nSizeMode, 5);
    EXPECT_TRUE(window.isFullScreen());
    Key(Qt::Key_F);  // the Full button is hidden in full screen: nothing changes
    EXPECT_EQ(window.m_nSizeMode, 5);
    Key(Qt::Key_Escape);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.m_nSizeMode, 2);
    EXPECT_FALSE(window.isFullScreen());
    EXPECT_EQ(window.GetWindowRect().size(), doubled);

    Key(Qt::Key_1);
    EXPECT_EQ(window.m_nSizeMode, 1);
    EXPECT_EQ(window.GetWindowRect().size(), normal);
    Key(Qt::Key_F);
    Key(Qt::Key_Escape);
    EXPECT_EQ(window.m_nSizeMode, 1);
    EXPECT_EQ(window.GetWindowRect().size(), normal);
    EXPECT_TRUE(window.isVisible());

    // Outside full screen Escape ends the run, as it always has.
    Key(Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.result(), QDialog::Rejected);
}

TEST_F(Desktop, UpAndDownAndTheWheelStepTheVolumeWithinItsRange) {
    CPlayerDlg& window = StartWithClip();
    ASSERT_EQ(window.VolumeSlider().value(), 16);
    Key(Qt::Key_Up);  // already at the top: nothing written
    EXPECT_TRUE(volume.writes.empty());
    Key(Qt::Key_Down);
    Key(Qt::Key_Down);
    EXPECT_EQ(window.VolumeSlider().value(), 14);
    EXPECT_EQ(volume.writes, (std::vector<uint32_t>{15 * 0x0FFF0FFFu, 14 * 0x0FFF0FFFu}));

    Wheel(120);
    EXPECT_EQ(window.VolumeSlider().value(), 15);
    Wheel(-240);
    EXPECT_EQ(window.VolumeSlider().value(), 13);
    // A fine wheel adds up to a notch before it steps.
    Wheel(60);
    EXPECT_EQ(window.VolumeSlider().value(), 13);
    Wheel(60);
    EXPECT_EQ(window.VolumeSlider().value(), 14);
    EXPECT_EQ(volume.value, 14 * 0x0FFF0FFFu);
    for (int i = 0; i < 20; ++i) Wheel(-120);
    EXPECT_EQ(window.VolumeSlider().value(), 0);
    EXPECT_EQ(volume.value, 0u);
}

TEST_F(Desktop, DoubleClickOnThePictureTogglesFullScreen) {
    CPlayerDlg& window = StartWithClip();
    Key(Qt::Key_2);
    const QRect doubled = window.GetWindowRect();
    QTest::mouseDClick(&window.Player(), Qt::LeftButton);
    Settle();
    EXPECT_EQ(window.m_nSizeMode, 5);
    EXPECT_EQ(window.GetWindowRect(), QRect(0, 0, 1280, 1024));
    QTest::mouseDClick(&window.Player(), Qt::LeftButton);
    Settle();
    EXPECT_EQ(window.m_nSizeMode, 2);
    EXPECT_EQ(window.GetWindowRect().size(), doubled.size());
    // A right double click is no toggle (and a left click opens no menu).
    QTest::mouseDClick(&window.Player(), Qt::RightButton);
    Settle();
    EXPECT_EQ(window.m_nSizeMode, 2);
}

TEST_F(Desktop, CommandLineFilesAreTakenLikeADrop) {
    CPlayerDlg& window = Start();
    window.OpenFromCommandLine({});
    EXPECT_TRUE(prompts.messages.isEmpty());
    EXPECT_FALSE(window.m_bOpened);

    engine.media.insert(QStringLiteral("a.mpg"), FakeMedia{320, 240, 25.0, 60});
    const QString a = MakeFile(QStringLiteral("a.mpg")), b = MakeFile(QStringLiteral("b.mpg"));
    window.OpenFromCommandLine({a, b});
    EXPECT_EQ(prompts.messages, QStringList{QStringLiteral("One file at a time, please.")});
    EXPECT_FALSE(window.m_bOpened);

    window.OpenFromCommandLine({a});
    EXPECT_TRUE(window.m_bOpened);
    EXPECT_EQ(window.m_strFileName, a);
    EXPECT_EQ(window.m_strPathName, QStringLiteral(" "));
    EXPECT_FALSE(window.m_bDropped);
    EXPECT_EQ(window.m_nLength, 60);
    EXPECT_TRUE(prompts.fileDialogs.empty());

    // A name the program does not play gets the Open command's message.
    window.OpenFromCommandLine({QDir(folder.path()).filePath(QStringLiteral("notes.txt"))});
    ASSERT_EQ(prompts.messages.size(), 2);
    EXPECT_TRUE(prompts.messages[1].startsWith(QStringLiteral("File Open error")));
}

TEST_F(Desktop, ScreenKeptOnOnlyWhilePlaying) {
    CPlayerDlg& window = StartWithScreenSaver();
    OpenClip(QStringLiteral("clip.mpg"), FakeMedia{352, 240, 25.0, 100});
    EXPECT_TRUE(screenSaver.calls.isEmpty());

    window.OnPlay();  // to the end
    EXPECT_EQ(screenSaver.calls, (QStringList{"Inhibit", "Release"}));

    for (auto stopper : {&CPlayerDlg::OnPause, &CPlayerDlg::OnStop, &CPlayerDlg::OnNextFrame}) {
        screenSaver.calls.clear();
        DuringPlayback(10, [&] {
            EXPECT_EQ(screenSaver.calls, QStringList{"Inhibit"});
            (window.*stopper)();
        });
        window.OnPlay();
        EXPECT_EQ(screenSaver.calls, (QStringList{"Inhibit", "Release"}));
    }

    screenSaver.calls.clear();
    DuringPlayback(10, [&] { window.OnExit(); });
    window.OnPlay();
    EXPECT_FALSE(window.isVisible());
    ASSERT_GE(screenSaver.calls.size(), 2);
    EXPECT_EQ(screenSaver.calls.front(), QStringLiteral("Inhibit"));
    EXPECT_EQ(screenSaver.calls.back(), QStringLiteral("Release"));
}

}  // namespace td::test
