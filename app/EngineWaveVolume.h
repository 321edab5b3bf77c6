#pragma once
// The master volume of the program: the packed two-channel value the player window reads and
// writes, applied to the playback engine's audio output.

#include "media/MediaEngine.h"
#include "platform/WaveVolume.h"

namespace td {

class EngineWaveVolume : public IWaveVolume {
public:
    explicit EngineWaveVolume(IMediaEngine* engine) : m_engine(engine) {}
    std::optional<uint32_t> GetVolume() const override { return m_packed; }
    void SetVolume(uint32_t packed) override;
    // The engine's volume in percent for a packed value: the louder channel decides.
    static double PercentOf(uint32_t packed);

private:
    IMediaEngine* m_engine;
    uint32_t m_packed = 0xFFFFFFFFu;
};

}  // namespace td
