// Films larger than the 1280 x 1024 screen: their window is scaled down to the screen, aspect
// kept, and lies wholly on it, the transport row included.

#include "tests/window/PlayerFixture.h"

#include <QDebug>

#include <QGuiApplication>
#include <QScreen>

namespace td::test {

using ScreenFit = PlayerFixture;

TEST_F(ScreenFit, LargeFilmsGetAWindowThatFitsTheScreen) {
    ASSERT_EQ(QGuiApplication::primaryScreen()->availableGeometry(), QRect(0, 0, 1280, 1024));
    CPlayerDlg& window = Start();
    const struct { const char* name; FakeMedia clip; QRect size1, size2; } cases[] = {
        {"hd.mpg", {1920, 1080}, {0, 30, 1280, 712}, {0, 30, 1280, 716}},
        {"square.avi", {4096, 4096}, {40, 0, 1048, 1024}, {40, 0, 1036, 1024}},
        // Fits in "x 1": the table's own size where the window was; "x 2" does not.
        {"dvd.mpg", {720, 576}, {40, 30, 920, 676}, {0, 30, 1280, 977}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window.SetWindowRect(QRect(QPoint(40, 30), window.GetWindowRect().size()));
        OpenClip(QString::fromLatin1(c.name), c.clip);
        ASSERT_TRUE(window.m_bOpened);
        EXPECT_EQ(window.GetWindowRect(), c.size1) << qPrintable(QDebug::toString(window.GetWindowRect()));
        window.OnDoubleSize();
        EXPECT_EQ(window.GetWindowRect(), c.size2) << qPrintable(QDebug::toString(window.GetWindowRect()));
        window.SetWindowRect(QRect(QPoint(40, 30), window.GetWindowRect().size()));
        window.OnNormalSize();
        EXPECT_EQ(window.GetWindowRect(), c.size1);
        // The transport row is on screen.
        for (int id : {IDC_PLAY, IDC_STOP, IDC_FF, IDC_POSITION_SLIDER}) {
            const QRect control(window.GetDlgItem(id)->mapToGlobal(QPoint(0, 0)), window.GetDlgItem(id)->size());
            EXPECT_TRUE(QRect(0, 0, 1280, 1024).contains(control)) << id;
        }
    }
}

}  // namespace td::test
