/*
 * Keeps the packed volume as set and gives the engine one percentage.
 */
#include "app/EngineWaveVolume.h"

#include <algorithm>

namespace td {

double EngineWaveVolume::PercentOf(uint32_t packed) {
    const uint32_t left = packed & 0xFFFFu, right = packed >> 16;
    // 0x0000FFFF, one channel full and the other silent, gives 100.
    return 100.0 * std::max(left, right) / 65535.0;
}

void EngineWaveVolume::SetVolume(uint32_t packed) {
    m_packed = packed;
    if (m_engine) m_engine->SetVolume(PercentOf(packed));
}

}  // namespace td
