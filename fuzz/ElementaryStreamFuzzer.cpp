// The picture counter on arbitrary bytes: it must end, and what it reports must fit the input.

#include "media/ElementaryStreamIndex.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto info = td::ElementaryStreamIndex::Scan(data, static_cast<int64_t>(size));
    if (!info) return 0;
    // Every picture needs its own 4-byte start code; the size fields are 12 bits.
    if (info->frameCount < 0 || info->frameCount > static_cast<int64_t>(size) / 4) std::abort();
    if (info->width < 0 || info->width > 4095 || info->height < 0 || info->height > 4095) std::abort();
    if (info->frameRate < 0 || info->frameRate > 60 || info->DurationSeconds() < 0) std::abort();
    return 0;
}
