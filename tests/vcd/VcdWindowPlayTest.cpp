// The Video CD command with the real engine: a track chosen on a "mounted" disc is read from the
// disc image and its pictures appear in the player window's media control.

#include "media/MediaPlayer.h"
#include "media/MpvEngine.h"
#include "player/PlayerDlg.h"
#include "res/ControlIds.h"
#include "tests/support/FakePrompts.h"
#include "tests/support/FrameStrip.h"
#include "tests/vcd/VcdImage.h"

#include <QTest>

#include <gtest/gtest.h>

namespace td::test {
namespace {

TEST(VcdWindow, ChosenTrackOfAMountedDiscShowsItsPicturesInTheWindow)
{
    VcdImage image;
    ASSERT_TRUE(image.IsValid()) << image.Error().toStdString();
    FakeDrives drives;
    drives.mountPoints = {image.MountPoint()};
    drives.mountPoint = image.MountPoint();
    drives.device = image.Cue();
    MpvEngine engine;
    ASSERT_TRUE(engine.IsValid());
    engine.SetCdromDrives(&drives);
    FakePrompts prompts;
    FakeVolume volume;
    PlayerServices services;
    services.engine = &engine;
    services.prompts = &prompts;
    services.volume = &volume;
    services.drives = &drives;
    services.exitProcess = [](int) {};  // no logo clip here; the window goes on without it

    CPlayerDlg window(services);
    window.InitDialog();
    window.show();
    prompts.fileAnswers.push_back(image.TrackOnMount());
    window.OnVcdOpen();
    ASSERT_TRUE(window.m_bOpened) << prompts.messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(window.m_nVideoWidth, 352);
    EXPECT_EQ(window.m_nVideoHeight, 240);
    EXPECT_EQ(window.GetDlgItemText(IDC_COUNTER), QStringLiteral("0/150 Frame"));

    // The frame number drawn in the media control's picture.
    QWidget* picture = window.GetDlgItem(IDC_PLAYER);
    ASSERT_NE(picture, nullptr);
    const auto shown = [&] {
        const QImage grabbed = picture->grab().toImage().convertToFormat(QImage::Format_RGB32);
        return ReadFrameNumber(grabbed, FitPicture(QSize(352, 240), grabbed.size()));
    };
    for (int frame : {0, 90, 149, 12}) {
        window.Player().SetCurrentPosition(frame);
        int last = -1;
        EXPECT_TRUE(QTest::qWaitFor([&] { return (last = shown()) == frame; }, 5000))
            << "asked for " << frame << ", shows " << last;
    }
}

}  // namespace
}  // namespace td::test
