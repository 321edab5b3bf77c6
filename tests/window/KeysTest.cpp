// The window's keys: every key of the key table reaches its command, Return and Space on a
// focused button, the picture's menu from the keyboard, Page Up and Page Down on the sliders, and
// the help's keyboard page and the README listing the same table.

#include "player/PlayerKeys.h"
#include "res/Templates.h"
#include "tests/window/PlayerFixture.h"

#include <QApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <set>

namespace td::test {

namespace {

// What the keys can change, read before and after a key.
struct Seen {
    // Frame number. In the 100-frame clip the keys run on, one Right moves it from 0 to 5 and End
    // takes it to 100.
    int position = 0;
    int stopCalls = 0;
    double rate = 1.0;
    bool loop = false;
    // 1 while the counter shows frames, 0 while it shows seconds.
    int counterMode = 1;
    int theme = 1;
    // 1 for "x 1", 2 for "x 2", 5 for full screen.
    int sizeMode = 0;
    int volume = 0;
    int helpRequests = 0;
    bool minimized = false;
    size_t fileDialogs = 0;
    // Stays empty until a file dialog has been asked for. "VCD" is what tells the dialog of the V
    // key from that of the O key.
    QString lastDialogExtension;
    bool visible = true;
    int result = -1;
    bool deinterlace = true;
    size_t soundChoices = 0;
    QString marquee;
};

// One row of the parameterised test. A key whose effect depends on the window's state has a row
// for each state, as L does: once from the loop off, once after a first L.
struct KeyCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores, as GoogleTest demands.
    const char* name;
    QKeyCombination key;
    std::vector<QKeyCombination> before;  // pressed first, to put the window where the key acts
    // Gets both snapshots, so that a count can be checked as a difference (one more stop than
    // before) and a state by its value.
    std::function<void(const Seen& before, const Seen& after)> check;
    int command = 0;  // the command the key reaches (0: none of the buttons')
};

// GoogleTest finds this by argument-dependent lookup and prints the case by its name; otherwise a
// failure would show the raw bytes of the struct.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

// Builds the table anew at each call. It is called twice: to instantiate the parameterised test,
// and in the KeyTable test that compares the commands covered here with the window's own key
// table.
std::vector<KeyCase> KeyCases() {
    std::vector<KeyCase> cases{
        {"S_Stop", Qt::Key_S, {Qt::Key_Right},
         [](const Seen& b, const Seen& a) {
             // The Right pressed first makes this 5. From position 0 a Stop that left the position
             // alone would look the same as one that rewinds.
             EXPECT_EQ(b.position, 5);
             EXPECT_EQ(a.position, 0);
             EXPECT_EQ(a.stopCalls, b.stopCalls + 1);
         }, IDC_STOP},
        {"Left_StepBack", Qt::Key_Left, {Qt::Key_Right, Qt::Key_Right},
         [](const Seen&, const Seen& a) { EXPECT_EQ(a.position, 5); }, IDC_PREV},
        {"Right_StepForward", Qt::Key_Right, {}, [](const Seen&, const Seen& a) { EXPECT_EQ(a.position, 5); },
         IDC_NEXT},
        {"Home_FastRewind", Qt::Key_Home, {Qt::Key_Right},
         [](const Seen&, const Seen& a) { EXPECT_EQ(a.position, 0); }, IDC_FR},
        {"End_FastForward", Qt::Key_End, {}, [](const Seen&, const Seen& a) { EXPECT_EQ(a.position, 100); },
         IDC_FF},
        {"Up_VolumeUp", Qt::Key_Up, {Qt::Key_Down},
         [](const Seen& b, const Seen& a) { EXPECT_EQ(a.volume, b.volume + 1); }},
        {"Down_VolumeDown", Qt::Key_Down, {}, [](const Seen& b, const Seen& a) { EXPECT_EQ(a.volume, b.volume - 1); }},
        {"Z_HalfSpeed", Qt::Key_Z, {}, [](const Seen&, const Seen& a) { EXPECT_EQ(a.rate, 0.5); }, IDC_SPEED_HALF},
        {"X_NormalSpeed", Qt::Key_X, {Qt::Key_C},
         [](const Seen& b, const Seen& a) {
             // The clip starts at rate 1.0, so X is only seen to act if C has taken the rate to
             // 2.0 first.
             EXPECT_EQ(b.rate, 2.0);
             EXPECT_EQ(a.rate, 1.0);
         }, IDC_SPEED1},
        {"C_DoubleSpeed", Qt::Key_C, {}, [](const Seen&, const Seen& a) { EXPECT_EQ(a.rate, 2.0); }, IDC_SPEED2},
        {"L_LoopOn", Qt::Key_L, {}, [](const Seen&, const Seen& a) { EXPECT_TRUE(a.loop); }, IDC_LOOP},
        {"L_LoopOff", Qt::Key_L, {Qt::Key_L},
         [](const Seen& b, const Seen& a) {
             EXPECT_TRUE(b.loop);
             EXPECT_FALSE(a.loop);
         }, IDC_LOOP_OFF},
        {"U_Seconds", Qt::Key_U, {}, [](const Seen&, const Seen& a) { EXPECT_EQ(a.counterMode, 0); }, IDC_SECONDS},
        {"U_Frames", Qt::Key_U, {Qt::Key_U},
         [](const Seen& b, const Seen& a) {
             EXPECT_EQ(b.counterMode, 0);
             EXPECT_EQ(a.counterMode, 1);
         }, IDC_FRAMES},
        {"D_DeinterlacingOff", Qt::Key_D, {},
         [](const Seen&, const Seen& a) {
             EXPECT_FALSE(a.deinterlace);
             EXPECT_EQ(a.marquee.toStdString(), "Deinterlacing off");
         }},
        {"NumberSign_SoundTrack", Qt::Key_NumberSign, {},
         [](const Seen& b, const Seen& a) {
             EXPECT_EQ(a.marquee.toStdString(), "Sound 1/1") << "the one track the file has, which it says nothing of";
             EXPECT_EQ(a.soundChoices, b.soundChoices) << "nothing else to choose";
         }},
        {"2_DoubleSize", Qt::Key_2, {}, [](const Seen&, const Seen& a) { EXPECT_EQ(a.sizeMode, 2); }, IDC_SIZE2},
        {"1_NormalSize", Qt::Key_1, {Qt::Key_2},
         [](const Seen&, const Seen& a) { EXPECT_EQ(a.sizeMode, 1); }, IDC_SIZE1},
        {"F_FullScreen", Qt::Key_F, {}, [](const Seen&, const Seen& a) { EXPECT_EQ(a.sizeMode, 5); }, IDC_FULL},
        {"Escape_LeavesFullScreen", Qt::Key_Escape, {Qt::Key_F},
         [](const Seen&, const Seen& a) {
             EXPECT_EQ(a.sizeMode, 1);
             EXPECT_TRUE(a.visible);
         }},
        {"Escape_EndsTheDialog", Qt::Key_Escape, {},
         [](const Seen&, const Seen& a) {
             // With no F pressed first the window is not in full screen, and the same key ends the
             // dialog. The case above shows that in full screen it goes no further than leaving
             // it.
             EXPECT_FALSE(a.visible);
             EXPECT_EQ(a.result, QDialog::Rejected);
         }},
        {"O_Open", Qt::Key_O, {},
         [](const Seen& b, const Seen& a) {
             EXPECT_EQ(a.fileDialogs, b.fileDialogs + 1);
             EXPECT_NE(a.lastDialogExtension, QStringLiteral("VCD"));
         }, IDC_OPEN},
        {"V_VideoCd", Qt::Key_V, {},
         [](const Seen& b, const Seen& a) {
             EXPECT_EQ(a.fileDialogs, b.fileDialogs + 1);
             EXPECT_EQ(a.lastDialogExtension, QStringLiteral("VCD"));
         }, IDC_VCD},
        {"F1_Help", Qt::Key_F1, {}, [](const Seen& b, const Seen& a) { EXPECT_EQ(a.helpRequests, b.helpRequests + 1); },
         IDC_ABOUT},
        {"M_Minimise", Qt::Key_M, {}, [](const Seen&, const Seen& a) { EXPECT_TRUE(a.minimized); }, IDC_MINIMIZE},
        {"Q_Exit", Qt::Key_Q, {},
         [](const Seen&, const Seen& a) {
             EXPECT_FALSE(a.visible);
             EXPECT_EQ(a.result, QDialog::Accepted) << "the Exit command's end, not Escape's Cancel";
         }, IDC_EXIT},
    };
    // The colour keys, each from another theme than its own (its own button is disabled).
    const int themeIds[] = {IDC_THEME1, IDC_THEME2, IDC_THEME3, IDC_THEME4, IDC_THEME5, IDC_THEME6, IDC_THEME7};
    // KeyCase keeps only the pointer to its name, which is fine for string literals, as they last
    // as long as the program.
    static const char* const themeNames[] = {"3_Red", "4_Orange", "5_Yellow", "6_Green", "7_Blue", "8_Indigo", "9_Violet"};
    // Keys 1 and 2 belong to the window sizes, so theme n sits on digit n + 2: theme 1 gives Key_0
    // + 3, the 3 key, and theme 7 gives the 9 key.
    for (int theme = 1; theme <= 7; ++theme) {
        const auto key = Qt::Key(Qt::Key_0 + theme + 2);
        std::vector<QKeyCombination> before;
        // The window starts in theme 1, where the button of the 3 key is disabled, so 9 switches
        // to theme 7 first. The other six themes already differ from the one at the start.
        if (theme == 1) before.push_back(Qt::Key_9);
        // The theme is captured by value because the check runs long after this loop has ended; a
        // reference would dangle.
        cases.push_back({themeNames[theme - 1], key, before,
                         [theme](const Seen&, const Seen& a) { EXPECT_EQ(a.theme, theme); }, themeIds[theme - 1]});
    }
    return cases;
}

}  // namespace

class Keys : public PlayerFixture {
protected:
    // Opens a 100-frame clip and waits until the window is active, since Press relies on
    // QApplication::focusWidget(), which is null while no window of the application is active. The
    // wait is checked with EXPECT because an ASSERT needs a function returning void.
    CPlayerDlg& StartWithClip() {
        CPlayerDlg& window = Start();
        OpenClip(QStringLiteral("clip.mpg"), FakeMedia{352, 240, 25.0, 100});
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        return window;
    }
    // A key pressed where the keyboard focus is (the window when nothing in it has the focus).
    void Press(QKeyCombination key, QWidget* target = nullptr) {
        if (!target) target = QApplication::focusWidget();
        if (!target) target = dialog.get();
        QTest::keyClick(target, key.key(), key.keyboardModifiers());
        // A handler may post further events, such as layout or focus changes. Several rounds let
        // those run too before the caller looks at the result.
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }
    // Copies values out of the window, the engine and the recorded prompts, so the result does not
    // change with later keys. It can also be taken after a key has closed the window, because the
    // fixture still holds the dialog object.
    Seen Look() const {
        Seen seen;
        seen.position = dialog->m_nPosition;
        seen.stopCalls = engine.stopCalls;
        seen.rate = engine.rate;
        seen.loop = dialog->m_bLoop;
        seen.counterMode = dialog->m_nCounterMode;
        seen.theme = dialog->m_nTheme;
        seen.sizeMode = dialog->m_nSizeMode;
        seen.volume = dialog->VolumeSlider().value();
        seen.helpRequests = helpRequests;
        seen.minimized = dialog->m_bMinimized;
        seen.fileDialogs = prompts.fileDialogs.size();
        // back() on an empty container is undefined, and most keys open no dialog.
        if (!prompts.fileDialogs.empty()) seen.lastDialogExtension = prompts.fileDialogs.back().defaultExtension;
        seen.visible = dialog->isVisible();
        seen.result = dialog->result();
        seen.deinterlace = engine.deinterlace;
        seen.soundChoices = engine.soundChoices.size();
        seen.marquee = dialog->m_strMarquee;
        return seen;
    }
    QWidget* Button(int id) const { return dialog->GetDlgItem(id); }
};

// Joins the fixture with the parameter source, so that TEST_P has GetParam() beside Press() and
// Look().
class KeyReachesItsCommand : public Keys, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyReachesItsCommand, FromTheFocusedPlayButton) {
    const KeyCase& c = GetParam();
    StartWithClip();
    for (QKeyCombination key : c.before) Press(key);
    // Taken after the preparing keys, so the check sees the effect of the tested key alone. For S
    // that is position 5 before and 0 after, with one stop call more.
    const Seen before = Look();
    Press(c.key);
    c.check(before, Look());
}

INSTANTIATE_TEST_SUITE_P(Table, KeyReachesItsCommand, ::testing::ValuesIn(KeyCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Checks both directions. Each command in the key table needs a case above, apart from Play and
// Pause, and each command the window handles needs a key. A new button or a new key row therefore
// fails here until its counterpart is added.
TEST(KeyTable, EveryButtonCommandOfTheTableHasACaseAndEveryCommandOfTheWindowAKey) {
    std::set<int> tested;
    // Cases that reach no button put a 0 in this set. That does no harm, as only ids from the key
    // table are looked up in it.
    for (const KeyCase& c : KeyCases()) tested.insert(c.command);
    std::set<int> keyed;
    for (const WindowKey& row : WindowKeys()) {
        if (row.command) keyed.insert(row.command);
        // A key that switches between two buttons names the second one here; 0 means there is
        // none.
        if (row.other) keyed.insert(row.other);
        // Space carries its two commands in the kind of action, so they are added by hand; without
        // this the last loop would report Play and Pause as having no key.
        if (row.does == WindowKey::Does::PlayOrPause) keyed.insert({IDC_PLAY, IDC_PAUSE});
    }
    for (int id : keyed) {
        if (id == IDC_PLAY || id == IDC_PAUSE) continue;  // Space: the desktop tests and the cases below
        EXPECT_TRUE(tested.count(id)) << "no case for the key of command " << id;
    }
    for (const auto& [id, handler] : CPlayerDlg::CommandTable())
        EXPECT_TRUE(keyed.count(id)) << "command " << id << " has no key";
}

TEST_F(Keys, ReturnPressesTheFocusedButtonWhicheverWayItGotTheFocus) {
    CPlayerDlg& window = StartWithClip();
    Button(IDC_SECONDS)->setFocus();
    Press(Qt::Key_Return);
    EXPECT_EQ(window.m_nCounterMode, 0);
    // Focus given by the mouse must not matter to Return, though it does to Space. The keypad's
    // Enter is a key code of its own, so it is tried here as well.
    Button(IDC_FRAMES)->setFocus(Qt::MouseFocusReason);
    Press(QKeyCombination(Qt::KeypadModifier, Qt::Key_Enter));
    EXPECT_EQ(window.m_nCounterMode, 1);
    // On a slider Return presses nothing.
    window.PositionSlider().setFocus();
    Press(Qt::Key_Return);
    EXPECT_EQ(window.m_nCounterMode, 1);
    // Return must not fall through to Play when the focused widget is no button.
    EXPECT_EQ(engine.playCalls, 0);
}

TEST_F(Keys, SpacePressesAButtonReachedWithTabAndIsPlayOrPauseOtherwise) {
    CPlayerDlg& window = StartWithClip();
    QWidget* seconds = Button(IDC_SECONDS);
    // The limit of 80 makes a broken tab order end in the failed assertion below instead of an
    // endless loop.
    for (int i = 0; i < 80 && QApplication::focusWidget() != seconds; ++i) Press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), seconds) << "Tab reaches the Seconds button";
    Press(Qt::Key_Space);
    EXPECT_EQ(window.m_nCounterMode, 0) << "Space pressed the button Tab brought the focus to";
    EXPECT_EQ(engine.playCalls, 0);
    // The pressed button is disabled now and the focus has moved on by itself: Space is Play
    // again, not a press of whatever button took the focus. A second Space pauses.
    ASSERT_FALSE(seconds->isEnabled());
    const int counterMode = window.m_nCounterMode;
    // The second Space has to be arranged before the first is pressed, because the command that
    // starts playing returns only when playback has paused or stopped. The third Space, on the
    // next line, runs the film again or pauses it in the same way as any other.
    DuringPlayback(0, [&] { Press(Qt::Key_Space); });
    Press(Qt::Key_Space);
    EXPECT_EQ(engine.playCalls, 1);
    EXPECT_EQ(window.m_nPlayState, PlayState::kPaused);
    EXPECT_EQ(window.m_nCounterMode, counterMode);
    EXPECT_TRUE(window.IsDlgItemEnabled(IDC_SPEED_HALF) && window.IsDlgItemEnabled(IDC_LOOP));

    // A button clicked with the mouse keeps Space for Play.
    QTest::mouseClick(Button(IDC_SPEED2), Qt::LeftButton);
    ASSERT_EQ(engine.rate, 2.0);
    Button(IDC_SPEED_HALF)->setFocus(Qt::MouseFocusReason);
    DuringPlayback(0, [&] { Press(Qt::Key_Space); });
    Press(Qt::Key_Space);
    EXPECT_EQ(engine.playCalls, 2);
    // Half Speed had the focus, so a Space that pressed it would have left the rate at 0.5.
    EXPECT_EQ(engine.rate, 2.0);
}

TEST_F(Keys, MenuKeyAndShiftF10OpenThePictureMenuOverThePicture) {
    CPlayerDlg& window = StartWithClip();
    QWidget* picture = &window.Player();
    // Worked out before the key, since the answer queued below doubles the window and so moves the
    // picture's middle. The second menu is compared with a middle worked out afresh for the same
    // reason.
    const QPoint middle = picture->mapToGlobal(picture->rect().center());
    // Answers the first menu only. The second one gets no answer and is checked just for its
    // position.
    prompts.menuAnswers.push_back(IDC_SIZE2);
    Press(Qt::Key_Menu);  // the Play button has the focus
    ASSERT_EQ(prompts.menus.size(), 1u);
    EXPECT_EQ(prompts.menus[0].size(), ContextMenuItems().size());
    EXPECT_EQ(prompts.menuPositions[0], middle);
    EXPECT_EQ(window.m_nSizeMode, 2) << "the item chosen runs";
    window.PositionSlider().setFocus();
    Press(QKeyCombination(Qt::ShiftModifier, Qt::Key_F10));
    ASSERT_EQ(prompts.menus.size(), 2u);
    EXPECT_EQ(prompts.menuPositions[1], picture->mapToGlobal(picture->rect().center()));
    // F10 alone, or with Ctrl, is not the menu's.
    Press(Qt::Key_F10);
    Press(QKeyCombination(Qt::ControlModifier, Qt::Key_Menu));
    EXPECT_EQ(prompts.menus.size(), 2u);
}

TEST_F(Keys, PageKeysOnTheFocusedPositionSliderMoveTheFilm) {
    CPlayerDlg& window = StartWithClip();
    CTrackSlider& slider = window.PositionSlider();
    slider.setFocus();
    // The page must be larger than 1, or a page move could not be told from a single step.
    const int page = slider.pageStep();
    ASSERT_GT(page, 1);
    // A film just opened is not moved by the slider, with the mouse neither, and the thumb stays
    // on its place: stopped, it is moved.
    Press(Qt::Key_PageUp);
    EXPECT_TRUE(engine.seeks.empty());
    EXPECT_EQ(slider.value(), 0);
    EXPECT_EQ(Text(IDC_COUNTER), QStringLiteral("0/100 Frame"));
    // Right takes the film out of its just-opened state, and S then stops it at 0. Both go to the
    // window itself because the slider has the focus and would otherwise receive Right.
    Press(Qt::Key_Right, &window);
    Press(Qt::Key_S, &window);
    ASSERT_EQ(window.m_nPlayState, PlayState::kStopped);
    Press(Qt::Key_PageUp);
    ASSERT_FALSE(engine.seeks.empty());
    EXPECT_EQ(engine.seeks.back(), page);
    EXPECT_EQ(window.m_nPosition, page);
    EXPECT_EQ(Text(IDC_COUNTER).toStdString(), QStringLiteral("%1/100 Frame").arg(page).toStdString());
    Press(Qt::Key_PageDown);
    EXPECT_EQ(engine.seeks.back(), 0);
    // Counting the seeks shows that a key which cannot move the thumb asks nothing of the engine;
    // the position alone would be 0 either way.
    const size_t seeks = engine.seeks.size();
    Press(Qt::Key_PageDown);  // at the start already: the film stays
    EXPECT_EQ(engine.seeks.size(), seeks);
    EXPECT_EQ(window.m_nPosition, 0);

    // While the film plays it goes on playing from the new place.
    window.Player().setFocus();  // Space from the picture
    // Stays -1 if the callback never runs, which the assertion after the key then catches.
    int target = -1;
    DuringPlayback(5, [&] {
        // Read before the key, which changes the value. With the thumb at 5 and a page of 10 the
        // target would be 15; it exceeds one page only if the film has already moved on from 0.
        target = slider.value() + page;
        Press(Qt::Key_PageUp, &slider);
    });
    Press(Qt::Key_Space, &window.Player());
    ASSERT_GT(target, page);
    // Searched for in the whole list, so the test does not depend on the target being the last
    // seek made.
    EXPECT_NE(std::find(engine.seeks.begin(), engine.seeks.end(), target), engine.seeks.end());
    EXPECT_EQ(engine.playCalls, 2) << "paused for the move and played again";
}

TEST_F(Keys, PageKeysOnTheFocusedVolumeSliderSetTheVolume) {
    CPlayerDlg& window = StartWithClip();
    CTrackSlider& slider = window.VolumeSlider();
    slider.setFocus();
    ASSERT_EQ(slider.value(), slider.maximum());
    Press(Qt::Key_PageUp);  // at the top: nothing written
    EXPECT_TRUE(volume.writes.empty());
    Press(Qt::Key_PageDown);
    ASSERT_EQ(volume.writes.size(), 1u);
    EXPECT_EQ(slider.value(), slider.maximum() - slider.pageStep());
    // The factor repeats 0x0FFF in both 16-bit halves, so each half holds value * 0x0FFF. A value
    // of 10 gives 0x9FF69FF6. The halves stay separate up to 16, where each is 0xFFF0; at 17 the
    // lower one would carry into the upper.
    EXPECT_EQ(volume.writes.back(), static_cast<uint32_t>(slider.value()) * 0x0FFF0FFFu);
}

TEST_F(Keys, NumberSignPlaysTheNextSoundTrackAndTheInformationLineSaysWhichForAWhile) {
    CPlayerDlg& window = Start();
    FakeMedia film;
    // The three tracks differ in what names them: a known language code, a title without a
    // language, and an unknown code. Their 2, 1 and 6 channels cover the wordings "stereo", "mono"
    // and a plain number.
    film.sound = {SoundTrack{QStringLiteral("fra"), {}, QStringLiteral("ac3"), 2, 48000},
                  SoundTrack{{}, QStringLiteral("Commentary"), QStringLiteral("mp2"), 1, 48000},
                  SoundTrack{QStringLiteral("xyz"), {}, QStringLiteral("ac3"), 6, 48000}};
    OpenClip(QStringLiteral("film.vob"), film);
    window.OnTimer(CPlayerDlg::kMarqueeTimer);
    window.OnTimer(CPlayerDlg::kMarqueeTimer);
    const QString line = window.m_strInfo;
    const QString scrolled = window.m_strMarquee;
    // Two ticks shift the line by one character, which goes to the end: "ABCD" would read "BCDA".
    ASSERT_EQ(scrolled, line.mid(1) + line.left(1));

    // Shift gives # on some keyboards, on others it comes alone.
    Press(QKeyCombination(Qt::ShiftModifier, Qt::Key_NumberSign), &window);
    // The engine counts tracks from 0 and the message from 1, so track 1 reads "2/3".
    EXPECT_EQ(engine.CurrentSoundTrack(), 1);
    EXPECT_EQ(Text(IDC_INFO).toStdString(), "Sound 2/3 Commentary mp2 mono");
    Press(Qt::Key_NumberSign, &window);
    EXPECT_EQ(engine.CurrentSoundTrack(), 2);
    EXPECT_EQ(Text(IDC_INFO).toStdString(), "Sound 3/3 xyz ac3 6 channels") << "a language code not known is shown as it is";
    Press(Qt::Key_NumberSign, &window);
    EXPECT_EQ(engine.CurrentSoundTrack(), 0) << "after the last, the first again";
    EXPECT_EQ(Text(IDC_INFO).toStdString(), "Sound 1/3 French ac3 stereo");
    EXPECT_EQ(window.m_strInfo, line) << "the file's own line is kept";

    // The message stays three ticks, then the line scrolls on from where it stood.
    for (int tick = 0; tick < CPlayerDlg::kMessageTicks; ++tick) {
        window.OnTimer(CPlayerDlg::kMarqueeTimer);
        EXPECT_EQ(Text(IDC_INFO).toStdString(), "Sound 1/3 French ac3 stereo") << "tick " << tick;
    }
    window.OnTimer(CPlayerDlg::kMarqueeTimer);
    // Shifted by two, one more than before the messages: "BCDA" goes on to "CDAB". Restarting the
    // scroll after a message would break this.
    EXPECT_EQ(Text(IDC_INFO), line.mid(2) + line.left(2));
    EXPECT_EQ(engine.playCalls + engine.pauseCalls + engine.stopCalls, 0) << "the film is neither started nor stopped";
    EXPECT_EQ(window.m_nPlayState, PlayState::kJustOpened);

    // A film without sound says so; the next film starts with its own first track.
    FakeMedia silent;
    // A default FakeMedia comes with one sound track, so a film without sound has to clear the
    // list.
    silent.sound.clear();
    OpenClip(QStringLiteral("silent.mpg"), silent);
    Press(Qt::Key_NumberSign, &window);
    EXPECT_EQ(Text(IDC_INFO).toStdString(), "No sound");
    OpenClip(QStringLiteral("again.vob"), film);
    EXPECT_EQ(engine.CurrentSoundTrack(), 0);
}

TEST_F(Keys, DeinterlacingStaysAsTheKeyLeftItForEveryFilmUntilPressedAgain) {
    CPlayerDlg& window = Start();
    // No film: the key does nothing (nothing would say what it did).
    Press(Qt::Key_D, &window);
    EXPECT_TRUE(engine.deinterlace);
    OpenClip(QStringLiteral("dvd.vob"));
    Press(Qt::Key_D, &window);
    EXPECT_FALSE(engine.deinterlace);
    EXPECT_EQ(Text(IDC_INFO).toStdString(), "Deinterlacing off");
    OpenClip(QStringLiteral("next.mpg"));
    EXPECT_FALSE(engine.deinterlace) << "still off for the next film";
    Press(Qt::Key_D, &window);
    EXPECT_TRUE(engine.deinterlace);
    EXPECT_EQ(Text(IDC_INFO).toStdString(), "Deinterlacing on");
    // Switching it must not start, step or stop the film.
    EXPECT_EQ(window.m_nPlayState, PlayState::kJustOpened);
}

// ---- the table, the help's keyboard page and the README agree --------------------------------

namespace {

// Reads a file of the source tree as it is at the time of the run. If it cannot be opened, the
// failure names it and the text comes back empty, so the caller's comparison fails as well. Text
// mode turns CR LF into LF, which keeps the line splitting the same on each platform.
QString ReadSource(const char* relative) {
    QFile file(QStringLiteral(TD_SOURCE_DIR "/") + QLatin1String(relative));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << relative;
    return QString::fromUtf8(file.readAll());
}

// The form both sides of the help page's comparison are brought to: "label | what", in the table's
// order.
QStringList TableRows() {
    QStringList rows;
    for (const WindowKey& row : WindowKeys()) rows << row.label + QStringLiteral(" | ") + row.what;
    return rows;
}

}  // namespace

TEST(KeyTable, TheHelpsKeyboardPageShowsTheTableRowForRow) {
    const QString page = ReadSource("help/keys.html");
    // The groups take as little as they can, so each stops at its own closing tag. A row must
    // stand on one line, since the dot matches no line break, and its text is compared raw,
    // without decoding HTML entities.
    static const QRegularExpression cell(QStringLiteral("<tr><td>(.*?)</td><td>(.*?)</td></tr>"));
    QStringList rows;
    for (auto match = cell.globalMatch(page); match.hasNext();) {
        const auto m = match.next();
        rows << m.captured(1) + QStringLiteral(" | ") + m.captured(2);
    }
    // Compared as one text, so a missing, extra or reordered row fails, and the message shows the
    // differing lines.
    EXPECT_EQ(rows.join(QLatin1Char('\n')).toStdString(), TableRows().join(QLatin1Char('\n')).toStdString());
}

TEST(KeyTable, TheReadmesKeysLineShowsTheTableRowForRow) {
    const QStringList lines = ReadSource("README.md").split(QLatin1Char('\n'));
    // The "Keys" bullet and its continuation lines, up to the next bullet or paragraph.
    QString bullet;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!lines[i].startsWith(QStringLiteral("- Keys"))) continue;
        bullet = lines[i];
        // Moves the outer loop's index along; the break that follows ends the search, so only the
        // first "- Keys" bullet is read. Each continuation line is trimmed and joined with one
        // space, so the README may wrap its lines anywhere between words.
        for (++i; i < lines.size() && lines[i].startsWith(QStringLiteral("  ")); ++i)
            bullet += QLatin1Char(' ') + lines[i].trimmed();
        break;
    }
    ASSERT_FALSE(bullet.isEmpty()) << "README has a \"- Keys\" bullet";
    // "- Keys (...): <label> <what>; <label> <what>; ... <label> <what>. Other sentences."
    QString list = bullet.mid(bullet.indexOf(QStringLiteral(": ")) + 2);
    // Cuts at the first full stop followed by a space: "S stop; L loop. More." becomes "S stop; L
    // loop". When nothing follows the list, the next line drops its closing full stop instead. No
    // label or description in the table may therefore contain ". ", nor "; ", which separates the
    // entries.
    list = list.left(list.indexOf(QStringLiteral(". ")) >= 0 ? list.indexOf(QStringLiteral(". ")) : list.size());
    if (list.endsWith(QLatin1Char('.'))) list.chop(1);
    const QStringList entries = list.split(QStringLiteral("; "));
    QStringList expected;
    for (const WindowKey& row : WindowKeys()) expected << row.label + QLatin1Char(' ') + row.what;
    EXPECT_EQ(entries.join(QLatin1Char('\n')).toStdString(), expected.join(QLatin1Char('\n')).toStdString());
}

}  // namespace td::test
