// Pictures on screen are opaque. libmpv's software renderer leaves the fourth byte of each pixel
// 0, and Wayland compositors blend a window by that byte, so every paint path of the picture
// control must leave alpha 255: drawn in place into a 32-bit buffer and through a picture of its
// own at other scale factors, with black bars around a picture of another shape.

#include "media/MediaPlayer.h"
#include "media/MpvEngine.h"
#include "tests/support/FrameStrip.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QPixmap>
#include <QTest>

namespace td::test {
namespace {

// Pixels whose alpha byte is not 255, read from the raw memory (QImage::pixel would add it).
int TranslucentPixels(const QImage& image)
{
    EXPECT_EQ(image.depth(), 32);
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const quint32*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            count += (row[x] >> 24) != 0xff;
    }
    return count;
}

TEST(OpaquePicture, EveryPaintPathLeavesAlpha255)
{
    MpvEngine engine;
    ASSERT_TRUE(engine.IsValid());
    CMediaPlayer player;
    player.SetEngine(&engine);
    player.SetFileName(QDir(qEnvironmentVariable("TD_TEST_MEDIA")).filePath(QStringLiteral("clip640.mpg")));
    ASSERT_TRUE(player.LastLoad().ok) << player.LastLoad().reason.toStdString();
    player.resize(301, 151);  // wider than 4:3: black bars left and right
    player.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&player));
    const QRect picture = FitPicture(QSize(640, 480), player.size());

    for (const qreal ratio : {1.0, 1.5, 2.0}) {
        // Ratio 1 is painted in place into the target's memory; the others through the
        // control's own picture.
        QImage target((QSizeF(player.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        target.setDevicePixelRatio(ratio);
        target.fill(Qt::transparent);
        player.render(&target);
        EXPECT_EQ(TranslucentPixels(target), 0) << "scale factor " << ratio;
        if (ratio == 1.0)
            EXPECT_EQ(ReadFrameNumber(target, picture), 0) << "the clip's first picture was drawn";
    }
}

}  // namespace
}  // namespace td::test
