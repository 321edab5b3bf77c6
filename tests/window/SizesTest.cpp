// "x 1" and "x 2": the window's size for the picture, the size buttons and hand resizing.

#include "tests/window/PlayerFixture.h"

#include <QApplication>

namespace td::test {

using Sizes = PlayerFixture;

TEST_F(Sizes, WindowFitsThePictureInSizeOneAndTwoAndKeepsItsCorner) {
    const struct { FakeMedia clip; QSize size1, size2; } cases[] = {
        {{352, 240}, {360, 336}, {712, 579}},
        {{640, 480}, {648, 579}, {888, 755}},
        {{176, 144}, {376, 244}, {552, 388}},
        {{0, 0}, {300, 200}, {400, 300}},
    };
    // The layout keeps the window from getting smaller than its controls need, so a size below
    // that minimum is raised to it.
    auto fitted = [this](QSize size) { return size.expandedTo(dialog->minimumSize()); };
    CPlayerDlg& window = Start();
    window.SetWindowRect(QRect(QPoint(40, 30), window.GetWindowRect().size()));
    ASSERT_GT(window.minimumSize().width(), 300);  // the 0 x 0 case shows the raise
    ASSERT_LT(window.minimumSize().width(), 360);  // the other cases fit as they are
    int n = 0;
    for (const auto& c : cases) {
        const QString name = QStringLiteral("clip%1.mpg").arg(++n);
        OpenClip(name, c.clip);
        ASSERT_TRUE(window.m_bOpened) << name.toStdString();
        EXPECT_EQ(window.GetWindowRect(), QRect(QPoint(40, 30), fitted(c.size1))) << name.toStdString();
        window.OnDoubleSize();
        EXPECT_EQ(window.GetWindowRect(), QRect(QPoint(40, 30), fitted(c.size2))) << name.toStdString();
        EXPECT_TRUE(Enabled(IDC_SIZE1));
        EXPECT_FALSE(Enabled(IDC_SIZE2));
        window.OnNormalSize();
        EXPECT_EQ(window.GetWindowRect(), QRect(QPoint(40, 30), fitted(c.size1))) << name.toStdString();
        EXPECT_FALSE(Enabled(IDC_SIZE1));
        EXPECT_TRUE(Enabled(IDC_SIZE2));
        EXPECT_TRUE(Enabled(IDC_FULL));
    }
}

TEST_F(Sizes, SizeOneAgainWithoutAResizeLeavesTheWindowAlone) {
    CPlayerDlg& window = Start();
    OpenClip(QStringLiteral("clip.mpg"));
    window.OnNormalSize();
    ASSERT_FALSE(window.MouseSize);
    const QRect before = window.GetWindowRect();
    // A control put out of place shows whether the layout runs again.
    QWidget* picture = window.GetDlgItem(IDC_PLAYER);
    picture->setGeometry(5, 6, 70, 80);
    const size_t schemesBefore = schemes.size();
    window.OnNormalSize();
    EXPECT_EQ(window.GetWindowRect(), before);
    EXPECT_EQ(picture->geometry(), QRect(5, 6, 70, 80));
    EXPECT_EQ(schemes.size(), schemesBefore);  // the theme is in force: nothing is recoloured
    EXPECT_FALSE(Enabled(IDC_SIZE1));
}

TEST_F(Sizes, HandResizeEnablesBothSizeButtonsAndSizeOneSnapsBack) {
    CPlayerDlg& window = Start();
    OpenClip(QStringLiteral("clip.mpg"));
    window.OnNormalSize();
    ASSERT_FALSE(window.NcngSizeState);
    const QRect fitted = window.GetWindowRect();
    window.resize(520, 470);  // the user drags the border
    EXPECT_TRUE(Enabled(IDC_SIZE1));
    EXPECT_TRUE(Enabled(IDC_SIZE2));
    EXPECT_TRUE(window.MouseSize);
    window.OnNormalSize();
    EXPECT_EQ(window.GetWindowRect(), fitted);
    EXPECT_FALSE(Enabled(IDC_SIZE1));
    EXPECT_FALSE(window.MouseSize);
}

TEST_F(Sizes, AResizeRightAfterARecolourOnlyConsumesTheMark) {
    CPlayerDlg& window = Start();
    OpenClip(QStringLiteral("clip.mpg"));
    window.OnNormalSize();
    window.NcngSizeState = true;  // as the program's own recolouring leaves it
    window.resize(520, 470);
    EXPECT_FALSE(window.NcngSizeState);
    EXPECT_FALSE(Enabled(IDC_SIZE1));
    window.resize(540, 480);
    EXPECT_TRUE(Enabled(IDC_SIZE1));
}

}  // namespace td::test
