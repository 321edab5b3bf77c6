// The program stream length reader on arbitrary bytes: it must end, and what it reports must fit
// the input.

#include "media/ProgramStreamLength.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto size64 = static_cast<int64_t>(size);
    for (const td::VideoPayload& payload : td::FindVideoPayloads(data, size64))
        if (payload.offset < 0 || payload.size <= 0 || payload.offset + payload.size > size64) std::abort();
    const auto length = td::ProgramStreamLengthReader::Measure(data, size64);
    if (!length) return 0;
    if (length->frameRate <= 0 || length->frameRate > 60 || length->frameCount <= 0) std::abort();
    // Counted pictures each need their own 4-byte start code.
    if (!length->timeStamped && length->frameCount > size64 / 4) std::abort();
    return 0;
}
