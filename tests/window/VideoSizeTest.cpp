// The outer window size for a picture size in "x 1" and "x 2".

#include "player/VideoSize.h"

#include <gtest/gtest.h>

namespace td::test {

TEST(VideoSize, KnownPicturesHaveTheirOwnSizesOthersGetAMargin) {
    const struct { int w, h, mode; QSize window; } cases[] = {
        {352, 240, 1, {360, 336}}, {352, 240, 2, {712, 579}},  // Video CD (NTSC)
        {320, 240, 1, {328, 343}}, {320, 240, 2, {648, 581}},
        {640, 480, 1, {648, 579}}, {640, 480, 2, {888, 755}},  // not double size
        {176, 144, 1, {376, 244}}, {176, 144, 2, {552, 388}},  // the general rule
        {352, 288, 2, {904, 676}},                             // PAL is not the NTSC case
        {0, 0, 1, {300, 200}},     {0, 0, 2, {400, 300}},      // an unknown size counts as 100
        {0, 240, 1, {300, 340}},   {352, 0, 1, {552, 200}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WindowSizeForVideo(c.w, c.h, c.mode), c.window) << c.w << "x" << c.h << " mode " << c.mode;
}

TEST(VideoSize, WindowsLargerThanTheScreenShrinkWithTheirAspectAndMoveOnScreen) {
    const QRect screen(0, 0, 1280, 1024);
    const struct { QRect wanted, placed; } cases[] = {
        {{40, 30, 360, 336}, {40, 30, 360, 336}},       // fits: exactly as asked
        {{0, 0, 1280, 1024}, {0, 0, 1280, 1024}},       // the whole screen still fits
        {{40, 30, 2120, 1180}, {0, 30, 1280, 712}},     // 1920 x 1080 film: width-bound
        {{40, 30, 4296, 4196}, {40, 0, 1048, 1024}},    // 4096 x 4096 film: height-bound
        {{1000, 900, 648, 579}, {632, 445, 648, 579}},  // fits, but hangs off the corner: moved in
        {{-300, -50, 500, 400}, {0, 0, 500, 400}},
    };
    for (const auto& c : cases) EXPECT_EQ(FitWindowToArea(c.wanted, screen), c.placed) << c.wanted.width();
    // A second screen to the right, with a panel along its top.
    EXPECT_EQ(FitWindowToArea({1300, 0, 4296, 4196}, {1280, 32, 1920, 1048}), QRect(1300, 32, 1072, 1048));
    EXPECT_EQ(FitWindowToArea({40, 30, 4296, 4196}, QRect()), QRect(40, 30, 4296, 4196));
}

}  // namespace td::test
