// Films as other programs write them, in the real window on the real engine: every name an MPEG
// or AVI file goes by opens, and the counter matches the picture (whose number is drawn in it).

#include "res/ControlIds.h"
#include "controls/TrackSlider.h"
#include "media/MediaPlayer.h"
#include "player/PlayerDlg.h"
#include "tests/support/RealPlayer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QUrl>

#include <algorithm>
#include <vector>

namespace td::test {

class RealFilms : public RealPlayerTest {
protected:
    QString Counter() const { return dialog->GetDlgItemText(IDC_COUNTER); }
    QString CounterAt(int position) const { return QStringLiteral("%1/%2 Frame").arg(position).arg(dialog->m_nLength); }
    static QString Media(const QString& name) {
        return QDir(qEnvironmentVariable("TD_TEST_MEDIA")).filePath(name);
    }
    // The generated films of this suite are all 320 x 240.
    int WaitForPicture(int frame) const { return WaitForFrameIn(QSize(320, 240), frame, frame); }
    int Shown() const { return ShownFrame(QSize(320, 240)); }
    // The counter, the slider and the picture all at `position` (the picture at `picture`).
    void ExpectAt(int position, int picture) const {
        EXPECT_EQ(Counter().toStdString(), CounterAt(position).toStdString());
        EXPECT_EQ(dialog->PositionSlider().value(), position);
        EXPECT_EQ(WaitForPicture(picture), picture);
    }
};

// Program streams as other programs write them: B-pictures and a start at 0.53 s, the last
// pictures without time stamps, none with one (no length in the headers). AVIs whose length
// libmpv takes from elsewhere: sound longer than the pictures, a download cut at 60 %. Each opens
// with its true total; the last picture is reached; the counter matches the picture after seeks,
// steps, FR, the slider and at the end of play; FF shows the length as both numbers.
TEST_F(RealFilms, FilmsCountEveryPictureAndTheCounterMatchesThePicture) {
    const struct { const char* name; int frames; } films[] = {
        {"vob2997.mpg", 249}, {"vob25.mpg", 190}, {"tailnopts.mpg", 29}, {"nopts.mpg", 24},
        {"longsound.avi", 125}, {"cut.avi", 77},
    };
    for (const auto& film : films) {
        SCOPED_TRACE(film.name);
        const int last = film.frames - 1;
        if (!dialog) {
            OpenClip(QString::fromLatin1(film.name));
        } else {
            prompts.fileAnswers.push_back(Media(QString::fromLatin1(film.name)));
            dialog->OnOpen();
        }
        CPlayerDlg& window = *dialog;
        ASSERT_TRUE(window.m_bOpened);
        ExpectAt(0, 0);
        EXPECT_EQ(window.m_nLength, film.frames);

        // The last pictures by a seek and by steps; Next past the end lands on the length.
        window.Player().SetCurrentPosition(last - 1);
        ASSERT_EQ(WaitForPicture(last - 1), last - 1);
        window.OnNextFrame();
        EXPECT_EQ(Counter(), CounterAt(film.frames));
        EXPECT_EQ(WaitForPicture(last), last);
        // Back from the picture shown, the last one.
        window.OnPreviousFrame();
        ExpectAt(last - 5, last - 5);
        window.OnPreviousFrame();
        ExpectAt(last - 10, last - 10);

        // Played out from near the end: the counter stops on the last picture, shown.
        window.Player().SetCurrentPosition(std::max(0, film.frames - 20));
        window.OnPlay();
        EXPECT_EQ(window.m_nPlayState, 1);
        ExpectAt(last, last);

        // The slider, a third of the way.
        const int width = window.PositionSlider().width();
        const int third = static_cast<int>((double(film.frames) / width) * (width / 3));
        window.OnSld(IDC_POSITION_SLIDER, width / 3);
        ExpectAt(third, third);

        window.OnFastRewind();
        ExpectAt(0, 0);
        window.OnFastForward();
        EXPECT_EQ(Counter(), CounterAt(film.frames));
        EXPECT_EQ(WaitForPicture(last), last);
    }
}

// Film on an NTSC DVD: 72 pictures of a 24000/1001 film with soft pulldown (mjpegtools' mpeg2enc
// -p, 352 x 480 shown at 4:3), as an elementary stream, multiplexed with AC-3 sound by mplex, and
// authored by dvdauthor. The total is the pictures coded, not the 29.97 Hz frames their repeated
// fields make; the counter names the picture shown after every command; every fifth picture is
// reached by Next up to the end; the seconds counter runs in real time (3.003 s in all).
TEST_F(RealFilms, FilmWithSoftPulldownCountsAndShowsItsOwnPictures) {
    const QSize shownAt(640, 480);
    for (const char* name : {"pulldown.m2v", "pulldown.mpg", "pulldown.vob"}) {
        SCOPED_TRACE(name);
        if (!dialog) {
            OpenClip(QString::fromLatin1(name));
        } else {
            prompts.fileAnswers.push_back(Media(QString::fromLatin1(name)));
            dialog->OnOpen();
        }
        CPlayerDlg& window = *dialog;
        ASSERT_TRUE(window.m_bOpened);
        const auto expectAt = [&](int position, int picture) {
            EXPECT_EQ(Counter().toStdString(), CounterAt(position).toStdString());
            EXPECT_EQ(window.PositionSlider().value(), position);
            EXPECT_EQ(WaitForFrameIn(shownAt, picture, picture), picture);
        };
        EXPECT_EQ(window.m_nLength, 72);
        expectAt(0, 0);
        for (int position = 5; position <= 70; position += 5) {
            window.OnNextFrame();
            expectAt(position, position);
        }
        window.OnNextFrame();  // past the end: the length, on the last picture
        EXPECT_EQ(Counter(), CounterAt(72));
        EXPECT_EQ(WaitForFrameIn(shownAt, 71, 71), 71);
        window.OnPreviousFrame();
        expectAt(66, 66);

        window.OnFastRewind();
        expectAt(0, 0);
        window.OnNextFrame();
        expectAt(5, 5);

        window.Player().SetCurrentPosition(50);
        ASSERT_EQ(WaitForFrameIn(shownAt, 50, 50), 50);
        window.OnPlay();
        EXPECT_EQ(window.m_nPlayState, 1);
        expectAt(71, 71);

        // The slider (it moves the film once the film has played), at 70 %.
        const int width = window.PositionSlider().width();
        const int at70 = static_cast<int>((72.0 / width) * (width * 7 / 10));
        window.OnSld(IDC_POSITION_SLIDER, width * 7 / 10);
        expectAt(at70, at70);
        window.OnFastForward();
        EXPECT_EQ(Counter(), CounterAt(72));
        EXPECT_EQ(WaitForFrameIn(shownAt, 71, 71), 71);

        // Seconds: picture 48 is shown 2.002 s into the film, which lasts 3.003 s.
        window.OnViewTime();
        window.Player().SetCurrentPosition(2.0);
        EXPECT_EQ(WaitForFrameIn(shownAt, 48, 48), 48);
        EXPECT_NEAR(window.Player().GetCurrentPosition(), 2.002, 0.5 / 23.976 + 0.002);
        EXPECT_EQ(window.m_nLength, 3);
        window.OnPreviousFrame();  // one second back: picture 24
        EXPECT_EQ(Counter(), QStringLiteral("1/3 Sec"));
        EXPECT_EQ(WaitForFrameIn(shownAt, 24, 24), 24);
        window.OnViewFrame();
    }
}

// A stream without a length plays, rewinds and plays again like any other.
TEST_F(RealFilms, StreamWithoutALengthPlaysTwice) {
    CPlayerDlg& window = OpenClip(QStringLiteral("nopts.mpg"));
    EXPECT_EQ(Counter(), QStringLiteral("0/24 Frame"));
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        window.OnPlay();  // from the start the first time, after the end the second
        EXPECT_EQ(window.m_nPlayState, 1);
        ExpectAt(23, 23);
    }
    window.OnFastRewind();
    ExpectAt(0, 0);
    window.OnNextFrame();
    ExpectAt(5, 5);
    window.OnPlay();
    ExpectAt(23, 23);
}

// An AVI with empty index chunks (sparse.avi: 40 pictures in 372 slots at 15 fps, each picture
// stamped with its slot): a step moves the counter by exactly the step, Pre never moves forward,
// and the picture is the last real one at or before the counter's slot.
TEST_F(RealFilms, SparseAviStepsByExactlyTheStepShowingThePictureOfTheSlot) {
    std::vector<int> real;
    for (int i = 0, slot = 0; i < 40; slot += 6 + (i * 5) % 8, ++i) real.push_back(slot);
    auto seenAt = [&](int slot) { return *std::prev(std::upper_bound(real.begin(), real.end(), slot)); };

    CPlayerDlg& window = OpenClip(QStringLiteral("sparse.avi"));
    EXPECT_EQ(Counter(), QStringLiteral("0/372 Frame"));
    for (int slot = 5; slot <= 60; slot += 5) {
        window.OnNextFrame();
        ExpectAt(slot, seenAt(slot));
    }
    window.Player().SetCurrentPosition(54);
    ASSERT_EQ(WaitForPicture(seenAt(54)), seenAt(54));
    for (int slot = 49; slot >= 0; slot -= 5) {
        window.OnPreviousFrame();
        ExpectAt(slot, seenAt(slot));
    }
    window.OnPreviousFrame();  // below 0: stays
    ExpectAt(4, seenAt(4));
    // Played from a slot between two pictures to the end: the counter never goes back.
    window.Player().SetCurrentPosition(300);
    window.OnPlay();
    ExpectAt(371, 371);
}

TEST_F(RealFilms, EveryAcceptedNameOpensByDialogDropAndCommandLine) {
    const struct { const char* name; const char* clip; const char* counter; } cases[] = {
        {"film.mpg", "clip320.mpg", "0/90 Frame"},   {"FILM.MPEG", "clip320.mpg", "0/90 Frame"},
        {"film.mpe", "clip320.mpg", "0/90 Frame"},   {"VTS_01_1.VOB", "clip640.mpg", "0/75 Frame"},
        {"film.mp2", "clip320.mpg", "0/90 Frame"},   {"001.vdr", "clip640.mpg", "0/75 Frame"},
        {"film.M1V", "clip.m1v", "0/120 Frame"},     {"film.m2v", "clip.m1v", "0/120 Frame"},
        {"AVSEQ01.DAT", "clip.dat", "0/150 Frame"},  {"film.AVI", "clip.avi", "0/100 Frame"},
        {"film.divx", "clip.avi", "0/100 Frame"},    {"film.avf", "clip.avi", "0/100 Frame"},
    };
    CPlayerDlg& window = StartWindow(nullptr);
    int way = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = QDir(folder.path()).filePath(QString::fromLatin1(c.name));
        ASSERT_TRUE(QFile::copy(Media(QString::fromLatin1(c.clip)), path));
        window.OnStop();
        window.m_bOpened = false;
        switch (way++ % 3) {
        case 0:
            prompts.fileAnswers.push_back(path);
            window.OnOpen();
            break;
        case 1: window.OnDropFiles({QUrl::fromLocalFile(path)}); break;
        default: window.OpenFromCommandLine({path}); break;
        }
        EXPECT_TRUE(prompts.messages.isEmpty()) << prompts.messages.join(' ').toStdString();
        prompts.messages.clear();
        EXPECT_TRUE(window.m_bOpened);
        EXPECT_EQ(Counter(), QString::fromLatin1(c.counter));
    }
}

}  // namespace td::test
