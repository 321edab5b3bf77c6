#pragma once
// The length of the MPEG program stream a track reader hands out (a Video CD track file's sector
// reader, a disc's track reader), for the kinds whose files carry one.

#include "media/OpenPlan.h"
#include "media/ProgramStreamLength.h"

#include <optional>

namespace td {

// A program stream's own length as the plan takes it, with its picture size.
inline void TakeProgramStreamLength(const std::optional<ProgramStreamLength>& measured, OpenPlan& plan)
{
    if (!measured)
        return;
    plan.length = FilmLength{measured->frameRate, measured->frameCount};
    plan.width = measured->width;
    plan.height = measured->height;
}

template <typename Track>
std::optional<ProgramStreamLength> MeasureProgramStream(Track& track)
{
    return ProgramStreamLengthReader::Measure(
        [&track](int64_t offset, char* buffer, int64_t bytes) -> int64_t {
            return track.Seek(offset) ? track.Read(buffer, bytes) : -1;
        },
        track.Size());
}

}  // namespace td
