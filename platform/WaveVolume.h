#pragma once
// The master volume of the program's audio output, kept as one packed 32-bit value:
// the left channel in the low 16 bits, the right channel in the high 16 bits, 0..0xFFFF each.

#include <cstdint>
#include <optional>

namespace td {

class IWaveVolume {
public:
    virtual ~IWaveVolume() = default;
    // The current packed volume, or nothing when it cannot be read.
    virtual std::optional<uint32_t> GetVolume() const = 0;
    virtual void SetVolume(uint32_t packed) = 0;
};

}  // namespace td
