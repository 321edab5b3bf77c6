#pragma once
// The few pieces of MPEG-1/2 video syntax that both stream readers of this folder need: the start
// codes they look for and the frame rates a sequence header names.

#include <array>
#include <cstdint>

namespace td::mpegvideo {

constexpr uint8_t kPictureStart = 0x00;
constexpr uint8_t kSequenceHeader = 0xB3;

// Pictures per second for a sequence header's frame_rate_code; 0 for a code that names none.
inline double FrameRateFromCode(int code)
{
    static constexpr std::array<double, 9> rates = {
        0, 24000.0 / 1001, 24, 25, 30000.0 / 1001, 30, 50, 60000.0 / 1001, 60};
    return code > 0 && code < static_cast<int>(rates.size()) ? rates[code] : 0;
}

}  // namespace td::mpegvideo
