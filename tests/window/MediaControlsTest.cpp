// The desktop's media controls (MPRIS) on the window: each command runs the window's own handler,
// so the counter, the sliders and the buttons follow exactly as when the button is pressed, and
// the state read back for the desktop is the window's.

#include "player/PlayerMpris.h"
#include "tests/window/PlayerFixture.h"

#include <QFileInfo>

namespace td::test {

class MediaControls : public PlayerFixture {
protected:
    CPlayerDlg& StartWithClip() {
        CPlayerDlg& window = Start();
        OpenClip(QStringLiteral("clip.mpg"), FakeMedia{352, 240, 25.0, 100});
        return window;
    }
    static constexpr qint64 kSecond = 1000000;
};

TEST_F(MediaControls, NothingLoadedOffersNothingButOpen) {
    Start();
    PlayerMpris controls(*dialog);
    const MprisSnapshot before = controls.Snapshot();
    EXPECT_FALSE(before.loaded);  // the start-up logo is no file of the user's
    EXPECT_EQ(before.status, QStringLiteral("Stopped"));
    controls.Play();
    controls.SetPosition(2 * kSecond);
    controls.Stop();
    EXPECT_EQ(dialog->m_nPlayState, PlayState::kStopped);
    EXPECT_FALSE(controls.Snapshot().loaded);

    // Open takes the drop's road: the same checks and messages as the Open button.
    controls.Open(MakeFile(QStringLiteral("notes.txt")));
    ASSERT_EQ(prompts.messages.size(), 1);
    EXPECT_TRUE(prompts.messages[0].startsWith(QStringLiteral("File Open error\n")));
    EXPECT_TRUE(prompts.messages[0].contains(QStringLiteral("notes.txt: not a playable file")));
    EXPECT_FALSE(controls.Snapshot().loaded);
    engine.media.insert(QStringLiteral("film.mpg"), FakeMedia{352, 240, 25.0, 250});
    const QString film = MakeFile(QStringLiteral("film.mpg"));
    controls.Open(film);
    const MprisSnapshot opened = controls.Snapshot();
    EXPECT_TRUE(opened.loaded);
    EXPECT_EQ(opened.path, QFileInfo(film).absoluteFilePath());
    EXPECT_EQ(opened.lengthUs, 10 * kSecond);
    EXPECT_EQ(opened.track, 1);
    EXPECT_EQ(Text(IDC_COUNTER), QStringLiteral("0/250 Frame"));
}

TEST_F(MediaControls, EachFileIsATrackOfItsOwn) {
    StartWithClip();
    PlayerMpris controls(*dialog);
    EXPECT_EQ(controls.Snapshot().track, 1);
    EXPECT_EQ(controls.Snapshot().track, 1);
    OpenClip(QStringLiteral("other.mpg"), FakeMedia{352, 240, 25.0, 50});
    const MprisSnapshot other = controls.Snapshot();
    EXPECT_EQ(other.track, 2);
    EXPECT_EQ(other.path, QDir(folder.path()).filePath(QStringLiteral("other.mpg")));
    EXPECT_EQ(other.lengthUs, 2 * kSecond);
}

TEST_F(MediaControls, PositionMovesTheCounterAndTheSliderInFramesOrSeconds) {
    StartWithClip();
    PlayerMpris controls(*dialog);
    // Just opened, the slider moves nothing, and neither does a position from outside.
    controls.SetPosition(2 * kSecond);
    EXPECT_EQ(Text(IDC_COUNTER), QStringLiteral("0/100 Frame"));
    dialog->OnStop();
    controls.SetPosition(2 * kSecond);
    EXPECT_EQ(Text(IDC_COUNTER), QStringLiteral("50/100 Frame"));
    EXPECT_EQ(dialog->PositionSlider().value(), 50);
    EXPECT_EQ(controls.Snapshot().positionUs, 2 * kSecond);
    controls.SetPosition(99 * kSecond);  // beyond the end: the last picture
    EXPECT_EQ(Text(IDC_COUNTER), QStringLiteral("100/100 Frame"));

    dialog->OnViewTime();
    controls.SetPosition(3 * kSecond);
    EXPECT_EQ(Text(IDC_COUNTER), QStringLiteral("3/4 Sec"));
    EXPECT_EQ(controls.Snapshot().positionUs, 3 * kSecond);
}

TEST_F(MediaControls, PlayPauseAndStopRunTheTransportButtons) {
    StartWithClip();
    PlayerMpris controls(*dialog);
    controls.Pause();  // not playing: nothing to pause
    EXPECT_EQ(dialog->m_nPlayState, PlayState::kJustOpened);
    MprisSnapshot whilePlaying;
    DuringPlayback(20, [&] {
        whilePlaying = controls.Snapshot();
        controls.Play();  // playing already: no second play loop
        controls.Pause();
    });
    controls.Play();
    EXPECT_EQ(whilePlaying.status, QStringLiteral("Playing"));
    EXPECT_EQ(dialog->m_nPlayState, PlayState::kPaused);
    EXPECT_EQ(controls.Snapshot().status, QStringLiteral("Paused"));
    EXPECT_TRUE(Enabled(IDC_PLAY));
    EXPECT_FALSE(Enabled(IDC_PAUSE));
    const int paused = dialog->m_nPosition;
    EXPECT_GE(paused, 20);
    EXPECT_EQ(Text(IDC_COUNTER), QStringLiteral("%1/100 Frame").arg(paused));

    controls.Stop();
    EXPECT_EQ(controls.Snapshot().status, QStringLiteral("Paused"));  // the film is still loaded
    EXPECT_EQ(Text(IDC_COUNTER), QStringLiteral("0/100 Frame"));
    EXPECT_FALSE(Enabled(IDC_STOP));
}

// Desktops read "Stopped" as "no media" and then show no position: a loaded film that does not
// play is "Paused", wherever the counter stands, and the position is the counter's picture.
TEST_F(MediaControls, ALoadedFilmNotPlayingIsPausedAtTheCountersPicture) {
    StartWithClip();
    PlayerMpris controls(*dialog);
    const struct {
        const char* what;
        std::function<void()> action;
        const char* counter;
    } steps[] = {
        {"just opened", [] {}, "0/100 Frame"},
        {"played, then paused", [&] {
             DuringPlayback(20, [&] { dialog->OnPause(); });
             dialog->OnPlay();
         }, nullptr},
        {"stopped", [&] { dialog->OnStop(); }, "0/100 Frame"},
        {"stopped, then a step", [&] { dialog->OnNextFrame(); }, "5/100 Frame"},
        {"a seek", [&] { dialog->SeekToPosition(40); }, "40/100 Frame"},
        {"played to the end", [&] { dialog->OnPlay(); }, "99/100 Frame"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.action();
        if (step.counter) EXPECT_EQ(Text(IDC_COUNTER), QString::fromLatin1(step.counter));
        const MprisSnapshot now = controls.Snapshot();
        EXPECT_EQ(now.status, QStringLiteral("Paused"));
        EXPECT_EQ(now.positionUs, dialog->m_nPosition * kSecond / 25);
    }
    // Only a film that failed to load leaves nothing loaded.
    engine.media.remove(QStringLiteral("clip.mpg"));
    controls.Open(QDir(folder.path()).filePath(QStringLiteral("clip.mpg")));
    EXPECT_EQ(controls.Snapshot().status, QStringLiteral("Stopped"));
}

TEST_F(MediaControls, LoopIsSetAsItsButtonsSetItAndReadBackFromTheWindow) {
    Start();  // the loop mode needs no film
    PlayerMpris controls(*dialog);
    EXPECT_FALSE(controls.Snapshot().loop);
    controls.SetLoop(true);
    EXPECT_TRUE(dialog->m_bLoop);
    EXPECT_FALSE(Enabled(IDC_LOOP));
    EXPECT_TRUE(Enabled(IDC_LOOP_OFF));
    EXPECT_TRUE(controls.Snapshot().loop);
    EXPECT_TRUE(engine.loop);
    controls.SetLoop(true);  // again: still on
    EXPECT_TRUE(dialog->m_bLoop);
    dialog->OnNoLoop();  // the window's own button
    EXPECT_FALSE(controls.Snapshot().loop);
    controls.SetLoop(true);
    controls.SetLoop(false);
    EXPECT_FALSE(dialog->m_bLoop);
    EXPECT_FALSE(engine.loop);
    EXPECT_TRUE(Enabled(IDC_LOOP));
    EXPECT_FALSE(Enabled(IDC_LOOP_OFF));
}

TEST_F(MediaControls, OpenSaysWhetherTheFileIsNowLoaded) {
    StartWithClip();
    PlayerMpris controls(*dialog);
    const MprisSnapshot before = controls.Snapshot();
    // Not a film by its name: refused with the window's message, the film stays.
    EXPECT_FALSE(controls.Open(MakeFile(QStringLiteral("notes.txt"))));
    EXPECT_EQ(controls.Snapshot().path, before.path);
    EXPECT_TRUE(controls.Snapshot().loaded);
    engine.media.insert(QStringLiteral("film.mpg"), FakeMedia{352, 240, 25.0, 250});
    const QString film = MakeFile(QStringLiteral("film.mpg"));
    EXPECT_TRUE(controls.Open(film));
    EXPECT_EQ(controls.Snapshot().path, film);
}

TEST_F(MediaControls, RateTakesOnlyTheThreeSpeedsAndVolumeMovesItsSlider) {
    StartWithClip();
    PlayerMpris controls(*dialog);
    struct Case {
        double rate;
        bool taken;
        int disabledButton;  // the speed in force shows its button pressed
    };
    for (const Case& c : {Case{2.0, true, IDC_SPEED2}, Case{1.5, false, IDC_SPEED2}, Case{0.5, true, IDC_SPEED_HALF},
                          Case{0.0, false, IDC_SPEED_HALF}, Case{-1.0, false, IDC_SPEED_HALF}, Case{1.0, true, IDC_SPEED1}}) {
        SCOPED_TRACE(c.rate);
        EXPECT_EQ(controls.SetRate(c.rate), c.taken);
        for (int id : {IDC_SPEED_HALF, IDC_SPEED1, IDC_SPEED2}) EXPECT_EQ(Enabled(id), id != c.disabledButton);
    }
    EXPECT_EQ(controls.Snapshot().rate, 1.0);

    struct Level {
        double volume;
        int slider;
        uint32_t packed;
    };
    for (const Level& l : {Level{0.5, 8, 0x7FF87FF8u}, Level{1.0, 16, 0xFFF0FFF0u}, Level{0.0, 0, 0u}, Level{0.52, 8, 0x7FF87FF8u}}) {
        SCOPED_TRACE(l.volume);
        controls.SetVolume(l.volume);
        EXPECT_EQ(dialog->VolumeSlider().value(), l.slider);
        EXPECT_EQ(volume.value, l.packed);
        EXPECT_DOUBLE_EQ(controls.Snapshot().volume, l.slider / 16.0);
    }
}

}  // namespace td::test
