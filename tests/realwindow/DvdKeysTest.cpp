// DVD material in the real window on the real engine: interlaced pictures drawn deinterlaced
// until the D key turns it off, with the counter naming the picture drawn either way, and the #
// key playing a film's other sound track with the information line saying which.

#include "media/MediaPlayer.h"
#include "player/PlayerDlg.h"
#include "res/ControlIds.h"
#include "tests/support/Combing.h"
#include "tests/support/FrameStrip.h"
#include "tests/support/RealPlayer.h"

#include <gtest/gtest.h>

#include <QTest>

namespace td::test {

namespace {

constexpr QSize kDvdPicture(720, 480);  // interlaced.mpg: 60 interlaced pictures, 29.97 a second

}  // namespace

class DvdKeys : public RealPlayerTest {
protected:
    QString Counter() const { return dialog->GetDlgItemText(IDC_COUNTER); }
    QString InformationLine() const { return dialog->GetDlgItemText(IDC_INFO); }
    // How much the picture the window shows now combs, drawn by its engine at the picture's own
    // size (the control may be scaled to fit the screen, and scaling blurs the rows together).
    double ShownCombing() {
        QImage image(kDvdPicture, QImage::Format_RGB32);
        return engine.RenderFrame(image) ? Combing(image) : 0;
    }
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(dialog.get(), key, modifiers);
        QCoreApplication::processEvents();
    }
    // Lets events run until the picture drawn combs as asked (woven or not), or 3 s have passed.
    bool WaitForCombing(bool woven) {
        return QTest::qWaitFor([&] { return woven ? ShownCombing() > 1.5 : ShownCombing() < 1.0; }, 3000);
    }
};

TEST_F(DvdKeys, DTurnsDeinterlacingOffAndOnWithTheCounterOnThePictureDrawn) {
    CPlayerDlg& window = OpenClip(QStringLiteral("interlaced.mpg"));
    window.OnNextFrame();
    window.OnNextFrame();
    EXPECT_EQ(Counter(), QStringLiteral("10/60 Frame"));
    ASSERT_EQ(WaitForFrameIn(kDvdPicture, 10, 10), 10);
    EXPECT_TRUE(WaitForCombing(false)) << "deinterlaced from the start: " << ShownCombing();

    Press(Qt::Key_D);
    EXPECT_EQ(InformationLine().toStdString(), "Deinterlacing off");
    EXPECT_TRUE(WaitForCombing(true)) << "the same picture drawn woven: " << ShownCombing();
    EXPECT_EQ(WaitForFrameIn(kDvdPicture, 10, 10), 10);
    EXPECT_EQ(Counter(), QStringLiteral("10/60 Frame"));

    // Still off after a step back; on again with the next press.
    window.OnPreviousFrame();
    EXPECT_EQ(Counter(), QStringLiteral("5/60 Frame"));
    ASSERT_EQ(WaitForFrameIn(kDvdPicture, 5, 5), 5);
    EXPECT_TRUE(WaitForCombing(true)) << ShownCombing();
    Press(Qt::Key_D);
    EXPECT_EQ(InformationLine().toStdString(), "Deinterlacing on");
    EXPECT_TRUE(WaitForCombing(false)) << ShownCombing();
    EXPECT_EQ(WaitForFrameIn(kDvdPicture, 5, 5), 5);
    EXPECT_EQ(Counter(), QStringLiteral("5/60 Frame"));
}

TEST_F(DvdKeys, NumberSignPlaysTheOtherSoundTrackAndTheLineSaysWhich) {
    CPlayerDlg& window = OpenClip(QStringLiteral("tracks.vob"));
    window.OnNextFrame();
    ASSERT_EQ(WaitForFrameIn(QSize(320, 240), 5, 5), 5);
    Press(Qt::Key_NumberSign, Qt::ShiftModifier);
    EXPECT_EQ(InformationLine().toStdString(), "Sound 2/2 ac3 stereo");
    EXPECT_TRUE(QTest::qWaitFor([&] { return engine.CurrentSoundTrack() == 1; }));
    Press(Qt::Key_NumberSign, Qt::ShiftModifier);
    EXPECT_EQ(InformationLine().toStdString(), "Sound 1/2 mp2 mono");
    EXPECT_TRUE(QTest::qWaitFor([&] { return engine.CurrentSoundTrack() == 0; }));
    EXPECT_EQ(Counter(), QStringLiteral("5/50 Frame")) << "the film stays where it was";
    EXPECT_EQ(WaitForFrameIn(QSize(320, 240), 5, 5), 5);
    EXPECT_EQ(window.m_nPlayState, PlayState::kJustOpened);
}

}  // namespace td::test
