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

}  // namespace td::test
