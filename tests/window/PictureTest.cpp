// The picture control paints straight into its window's buffer when it can; what the window then
// shows must be the picture the control paints on its own, in the control's place and nowhere else.
#include "media/MediaPlayer.h"
#include "tests/support/FakeEngine.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace td {
namespace {

TEST(Picture, WindowShowsTheControlsPictureInItsPlace)
{
    test::FakeEngine engine;
    engine.media.insert(QStringLiteral("clip.mpg"), test::FakeMedia{320, 240, 29.97, 90});
    QWidget window;
    window.setAutoFillBackground(true);
    QPalette colours = window.palette();
    colours.setColor(QPalette::Window, QColor(200, 10, 10));
    window.setPalette(colours);
    window.resize(300, 220);
    auto* player = new CMediaPlayer(&window);
    player->SetEngine(&engine);
    player->SetFileName(QStringLiteral("/films/clip.mpg"));
    player->setGeometry(7, 5, 201, 151);  // an odd place and size: no alignment to lean on
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    player->repaint();

    const QImage shown = QGuiApplication::primaryScreen()->grabWindow(window.winId()).toImage()
                             .convertToFormat(QImage::Format_RGB32);
    const QImage own = player->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(own.size(), QSize(201, 151));
    EXPECT_EQ(own.pixelColor(0, 0), QColor(20, 40, 60)) << "the fake engine's picture";
    const QImage inPlace = shown.copy(QRect(7, 5, 201, 151));
    int differ = 0;
    for (int y = 0; y < own.height(); ++y)
        for (int x = 0; x < own.width(); ++x)
            differ += (inPlace.pixel(x, y) & 0xFFFFFF) != (own.pixel(x, y) & 0xFFFFFF);
    EXPECT_EQ(differ, 0) << "pixels of the control that differ from its own picture";
    // Around it the window's own background, untouched.
    for (const QPoint at : {QPoint(6, 5), QPoint(7, 4), QPoint(208, 155), QPoint(207, 156), QPoint(250, 200)})
        EXPECT_EQ(shown.pixelColor(at), QColor(200, 10, 10)) << at.x() << "," << at.y();
}

}  // namespace
}  // namespace td
