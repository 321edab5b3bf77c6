// The Video CD command with the real engine: a track chosen on a "mounted" disc (a Video CD or a
// Super Video CD) is read from the disc image and its pictures appear in the player window's
// media control.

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

struct WindowDisc {
    VcdImage::Kind kind;
    const char* name;
    QSize size;
    int frames;
};

class VcdWindow : public testing::TestWithParam<WindowDisc> {};

TEST_P(VcdWindow, ChosenTrackOfAMountedDiscShowsItsPicturesInTheWindow)
{
    const WindowDisc& disc = GetParam();
    VcdImage image(disc.kind);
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
    ASSERT_EQ(prompts.fileDialogs.size(), 1u);
    EXPECT_EQ(prompts.fileDialogs[0].initialDirectory, image.MountPoint() + QLatin1Char('/') + image.TrackFolder());
    EXPECT_EQ(window.m_nVideoWidth, disc.size.width());
    EXPECT_EQ(window.m_nVideoHeight, disc.size.height());
    EXPECT_EQ(window.GetDlgItemText(IDC_COUNTER), QStringLiteral("0/%1 Frame").arg(disc.frames));

    // The frame number drawn in the media control's picture.
    QWidget* picture = window.GetDlgItem(IDC_PLAYER);
    ASSERT_NE(picture, nullptr);
    const auto shown = [&] {
        const QImage grabbed = picture->grab().toImage().convertToFormat(QImage::Format_RGB32);
        return ReadFrameNumber(grabbed, FitPicture(disc.size, grabbed.size()));
    };
    for (int frame : {0, disc.frames * 3 / 5, disc.frames - 1, 12}) {
        window.Player().SetCurrentPosition(frame);
        int last = -1;
        EXPECT_TRUE(QTest::qWaitFor([&] { return (last = shown()) == frame; }, 5000))
            << "asked for " << frame << ", shows " << last;
    }
}

const WindowDisc kWindowDiscs[] = {
    {VcdImage::Kind::VideoCd, "VideoCd", QSize(352, 240), 150},
    {VcdImage::Kind::SuperVideoCd, "SuperVideoCd", QSize(480, 576), 75},
};

INSTANTIATE_TEST_SUITE_P(Discs, VcdWindow, testing::ValuesIn(kWindowDiscs),
                         [](const testing::TestParamInfo<WindowDisc>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace td::test
