// The embedded artwork: every picture the buttons load exists as a 24-bit BMP of its size with
// a 2x version, the theme disks carry their hues and go paler when pressed, and the icon comes
// in every size.

#include "controls/ButtonPictures.h"
#include "res/art/ArtResources.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QtEndian>

#include <algorithm>
#include <cstdlib>
#include <set>

namespace td {
namespace {

// Gathers the distinct picture numbers of the whole table. A zero slot means the row has no
// picture for that state and is left out, and a number used by several slots or rows counts once.
std::set<int> AllPictureNumbers() {
    std::set<int> numbers;
    for (const ButtonPicture& row : ButtonPictureTable())
        for (int n : {row.normal, row.selected, row.disabled})
            if (n) numbers.insert(n);
    return numbers;
}

// Any number not listed is taken to be a 20 x 20 picture, so a new picture of another size has to
// be added here or the size checks fail.
int ExpectedSize(int number) {
    return (number == 278 || number == 279 || number == 292 || number == 293) ? 15 : 20;
}

TEST(Art, EveryPictureIs24BitBmpOfItsSizeWithA2xVersion) {
    EnsureArtResources();
    const std::set<int> numbers = AllPictureNumbers();
    // Counts distinct pictures, not table rows, so it changes only when a number enters or leaves
    // the table altogether.
    EXPECT_EQ(numbers.size(), 59u);
    for (int n : numbers) {
        SCOPED_TRACE(n);
        QFile file(BitmapPath(n));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bmp = file.readAll();
        // 54 bytes are the 14-byte file header and the 40-byte info header. The assertion stops
        // the test before the fixed-offset reads below, the last of which ends at byte 30, could
        // run past a short file.
        ASSERT_GE(bmp.size(), 54);
        EXPECT_EQ(bmp.left(2), QByteArray("BM"));
        const auto* bytes = reinterpret_cast<const uchar*>(bmp.constData());
        EXPECT_EQ(qFromLittleEndian<qint32>(bytes + 18), ExpectedSize(n));                // width
        // BMP stores a negative height when its rows run from the top down, so either row order
        // passes.
        EXPECT_EQ(std::abs(qFromLittleEndian<qint32>(bytes + 22)), ExpectedSize(n));      // height
        EXPECT_EQ(qFromLittleEndian<quint16>(bytes + 28), 24);                            // bits per pixel

        QPixmap dense;
        ASSERT_TRUE(dense.load(BitmapPath2x(n)));
        EXPECT_EQ(dense.devicePixelRatio(), 2.0);
        // size() counts real pixels: a 20-pixel picture must be 40 x 40 here, a 15-pixel one 30 x
        // 30. Divided by the ratio of 2, it is back at the plain picture's size.
        EXPECT_EQ(dense.size(), QSize(2 * ExpectedSize(n), 2 * ExpectedSize(n)));
        EXPECT_EQ(dense.deviceIndependentSize().toSize(), QSize(ExpectedSize(n), ExpectedSize(n)));

        // a round button on a white ground: white corners, most of the square covered by the disk
        const QImage image = QImage(BitmapPath(n)).convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::white));
        EXPECT_EQ(image.pixelColor(image.width() - 1, image.height() - 1), QColor(Qt::white));
        int covered = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) covered += image.pixel(x, y) != qRgb(255, 255, 255);
        // Integer halves: a 20 x 20 picture needs at least 201 pixels that aren't pure white, a 15
        // x 15 one at least 113.
        EXPECT_GT(covered, image.width() * image.height() / 2);
    }
}

TEST(Art, PressedFormsDifferFromNormalOnes) {
    for (const ButtonPicture& row : ButtonPictureTable()) {
        // Without a selected picture there is no pressed form to compare.
        if (!row.selected) continue;
        SCOPED_TRACE(row.control);
        EXPECT_NE(QImage(BitmapPath(row.normal)), QImage(BitmapPath(row.selected)));
    }
}

// Average colour of the middle of a picture, where a theme disk shows its hue.
QColor MiddleColour(int number) {
    const QImage image = QImage(BitmapPath(number)).convertToFormat(QImage::Format_RGB32);
    double r = 0, g = 0, b = 0;
    int count = 0;
    // An 8 x 8 window of 64 pixels, centred across a 20-pixel picture but two pixels below its
    // middle. The fixed coordinates would run off a 15 x 15 picture.
    for (int y = 8; y < 16; ++y)
        for (int x = 6; x < 14; ++x) {
            const QColor c = image.pixelColor(x, y);
            r += c.redF(), g += c.greenF(), b += c.blueF();
            ++count;
        }
    // The channels are averaged rather than the hues, because hue wraps round: reds at 359 and 1
    // would average to 180, which is cyan.
    return QColor::fromRgbF(r / count, g / count, b / count);
}

TEST(Art, ThemeDisksShowTheirHuesAndPalerPressedForms) {
    struct Theme { int control; int hue; };
    const Theme themes[] = {{1050, 0}, {1051, 28}, {1052, 50}, {1053, 125},
                            {1092, 218}, {1093, 252}, {1094, 280}};
    for (const Theme& theme : themes) {
        SCOPED_TRACE(theme.control);
        // begin() and end() come from separate calls, so the search relies on ButtonPictureTable
        // giving the same container each time.
        const auto row = std::find_if(ButtonPictureTable().begin(), ButtonPictureTable().end(),
                                      [&](const ButtonPicture& r) { return r.control == theme.control; });
        ASSERT_NE(row, ButtonPictureTable().end());
        const QColor normal = MiddleColour(row->normal), pressed = MiddleColour(row->selected);
        int distance = std::abs(normal.hslHue() - theme.hue);
        // Takes the shorter way round the colour circle: a hue of 350 against 0 is first 350
        // apart, then min(350, 10) = 10, which passes.
        distance = std::min(distance, 360 - distance);
        EXPECT_LE(distance, 18) << "hue " << normal.hslHue();
        // Also catches a grey disk: its hslHue() is -1, which would lie only 1 away from the theme
        // with hue 0.
        EXPECT_GT(normal.hslSaturation(), 100);
        EXPECT_GT(pressed.lightness(), normal.lightness() + 30);
    }
}

TEST(Art, ProgramIconComesInTheUsualSizes) {
    EnsureArtResources();
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        SCOPED_TRACE(size);
        const QImage image(QStringLiteral(":/icons/td-%1.png").arg(size));
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), QSize(size, size));
        EXPECT_TRUE(image.hasAlphaChannel());
    }
    const QList<QSize> sizes = ProgramIcon().availableSizes();
    // Together with the loop above, this also fails when the icon carries an extra size.
    EXPECT_EQ(sizes.size(), 7);
    EXPECT_TRUE(sizes.contains(QSize(256, 256)));
}

}  // namespace
}  // namespace td
