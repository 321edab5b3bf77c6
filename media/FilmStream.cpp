/*
 * Patches MPEG-2 headers in a buffer so that soft pulldown reads as plain film, and opens the
 * plain file such bytes can come from.
 */
#include "media/FilmStream.h"

#include "media/MpegVideoSyntax.h"

namespace td {

namespace mv = mpegvideo;

void RemovePulldownFlags(uint8_t* data, int64_t size, int64_t from)
{
    // With from = 20 the scan begins at 13, whose flag is byte 20; the upper bound keeps the flag
    // byte inside data.
    for (int64_t i = std::max<int64_t>(0, from - kPulldownFlagReach); i + kPulldownFlagReach < size; ++i) {
        if (data[i] != 0 || data[i + 1] != 0 || data[i + 2] != 1)
            continue;
        const int64_t flags = i + 4 + mv::kFrameRateByte;  // the same place in both
        static_assert(mv::kFrameRateByte == mv::kPictureFlagsByte);
        if (flags < from)
            continue;
        const uint8_t code = data[i + 3];
        if (code == mv::kSequenceHeader) {
            // When FilmRateCode gives 0 the byte is left alone; otherwise only its low four bits
            // change.
            if (const int film = mv::FilmRateCode(data[flags] & 0x0F))
                data[flags] = static_cast<uint8_t>((data[flags] & 0xF0) | film);
        } else if (code == mv::kExtensionStart && (data[i + 4] >> 4) == mv::kPictureCodingExtension) {
            data[flags] &= static_cast<uint8_t>(~mv::kRepeatFirstFieldBit);
        }
    }
}

bool LocalFile::Open(const QString& path)
{
    m_file.setFileName(path);
    return m_file.open(QIODevice::ReadOnly);
}

}  // namespace td
