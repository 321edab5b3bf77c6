// The application's dialog colour schemes.

#include "app/PlayerApp.h"
#include "platform/DialogColors.h"

#include <gtest/gtest.h>

#include <QApplication>

namespace td::test {

// The colours are shared state set through a static call, so each case sets its own scheme before
// reading them. Numbers just outside 1 to 8, and a negative one, must then leave that background
// in place: after scheme 3, passing 9 still gives 250, 247, 152.
TEST(ColorScheme, EachSchemeSetsItsBackgroundAndTextAndOthersChangeNothing) {
    const struct { int scheme; QColor background, text; } cases[] = {
        {1, QColor(255, 42, 104), Qt::white}, {2, QColor(255, 156, 96), Qt::white},
        {3, QColor(250, 247, 152), Qt::black}, {4, QColor(173, 247, 152), Qt::black},
        {5, QColor(7, 146, 255), Qt::white},  {6, QColor(131, 176, 206), Qt::white},
        {7, QColor(216, 166, 215), Qt::white}, {8, QColor(0, 0, 0), Qt::white},
    };
    for (const auto& c : cases) {
        CPlayerApp::SetColorScheme(c.scheme);
        EXPECT_EQ(DialogBackgroundColor(), c.background) << c.scheme;
        EXPECT_EQ(DialogTextColor(), c.text) << c.scheme;
        for (int other : {0, 9, -1}) {
            CPlayerApp::SetColorScheme(other);
            EXPECT_EQ(DialogBackgroundColor(), c.background) << other;
        }
    }
}

}  // namespace td::test

// Qt takes its own options out of the arguments first, then GoogleTest reads the rest.
int main(int argc, char** argv) {
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
