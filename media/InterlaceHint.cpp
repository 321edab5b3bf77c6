#include "media/InterlaceHint.h"

#include "media/FileFactReader.h"
#include "media/MpegVideoSyntax.h"

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <cstdint>
#include <optional>

namespace td {

namespace {

constexpr uint8_t kExtensionStart = 0xB5;
constexpr uint8_t kGroupStart = 0xB8;
constexpr int kSequenceExtensionId = 1;

// MPEG-4 Part 2 (the usual AVI coding): a video object layer header, 00 00 01 20 to 2F.
constexpr uint8_t kVideoObjectLayerFirst = 0x20;
constexpr uint8_t kVideoObjectLayerLast = 0x2F;

// Reads big-endian bit fields; past the end it gives zeros and says so.
class BitReader {
public:
    BitReader(const QByteArray& bytes, qsizetype from) : m_bytes(bytes), m_bit(from * 8) {}
    uint32_t Read(int count)
    {
        uint32_t value = 0;
        for (int i = 0; i < count; ++i, ++m_bit) {
            const qsizetype byte = m_bit / 8;
            if (byte >= m_bytes.size()) {
                m_overrun = true;
                return 0;
            }
            value = (value << 1) | ((static_cast<uint8_t>(m_bytes[byte]) >> (7 - m_bit % 8)) & 1);
        }
        return value;
    }
    bool Overrun() const { return m_overrun; }

private:
    const QByteArray& m_bytes;
    qsizetype m_bit;
    bool m_overrun = false;
};

// The interlaced flag of an MPEG-4 Part 2 video object layer header whose fields start at `at`
// (after its start code), or nothing when the header is not one this reads (not rectangular).
std::optional<bool> VideoObjectLayerInterlaced(const QByteArray& bytes, qsizetype at)
{
    BitReader bits(bytes, at);
    bits.Read(1);  // random_accessible_vol
    bits.Read(8);  // video_object_type_indication
    if (bits.Read(1))  // is_object_layer_identifier: verid, priority
        bits.Read(7);
    if (bits.Read(4) == 0xF)  // aspect_ratio_info: extended, its own width and height
        bits.Read(16);
    if (bits.Read(1)) {  // vol_control_parameters: chroma_format, low_delay, vbv_parameters
        bits.Read(3);
        if (bits.Read(1))
            bits.Read(79);
    }
    if (bits.Read(2) != 0)  // video_object_layer_shape: only rectangular is read here
        return std::nullopt;
    bits.Read(1);  // marker
    const uint32_t resolution = bits.Read(16);  // vop_time_increment_resolution
    bits.Read(1);                               // marker
    if (bits.Read(1)) {                         // fixed_vop_rate: an increment of as many bits
        int width = 1;                          // as the resolution's largest value needs
        while (resolution > 1 && (1u << width) < resolution)
            ++width;
        bits.Read(width);
    }
    bits.Read(1 + 13 + 1 + 13 + 1);  // marker, width, marker, height, marker
    const bool interlaced = bits.Read(1) != 0;
    if (bits.Overrun() || resolution == 0)
        return std::nullopt;
    return interlaced;
}

// The index of the next start code (00 00 01 xx) at or after `from`, or -1.
qsizetype NextStartCode(const QByteArray& bytes, qsizetype from)
{
    static const QByteArray prefix("\x00\x00\x01", 3);
    const qsizetype at = bytes.indexOf(prefix, from);
    return at >= 0 && at + 3 < bytes.size() ? at : -1;
}

}  // namespace

QByteArray FirstBytesForInterlaceHint(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(kInterlaceHintBytes) : QByteArray();
}

QByteArray FirstBytesForInterlaceHint(FileFactReader& file)
{
    QByteArray bytes(static_cast<qsizetype>(kInterlaceHintBytes), Qt::Uninitialized);
    const int64_t got = file.IsOpen() ? file.ReadAt(0, bytes.data(), kInterlaceHintBytes) : -1;
    bytes.resize(static_cast<qsizetype>(std::max<int64_t>(0, got)));
    return bytes;
}

bool AviMayHoldInterlacedPictures(const QByteArray& bytes)
{
    for (qsizetype at = NextStartCode(bytes, 0); at >= 0; at = NextStartCode(bytes, at + 3)) {
        const auto code = static_cast<uint8_t>(bytes[at + 3]);
        if (code >= kVideoObjectLayerFirst && code <= kVideoObjectLayerLast)
            return VideoObjectLayerInterlaced(bytes, at + 4).value_or(true);
    }
    return true;
}

bool MpegMayHoldInterlacedPictures(const QByteArray& bytes)
{
    qsizetype at = NextStartCode(bytes, 0);
    while (at >= 0 && static_cast<uint8_t>(bytes[at + 3]) != mpegvideo::kSequenceHeader)
        at = NextStartCode(bytes, at + 3);
    if (at < 0)
        return true;
    // MPEG-2 follows its sequence header with a sequence extension before any group or picture.
    for (at = NextStartCode(bytes, at + 4); at >= 0; at = NextStartCode(bytes, at + 3)) {
        const auto code = static_cast<uint8_t>(bytes[at + 3]);
        if (code == mpegvideo::kPictureStart || code == kGroupStart)
            return false;  // MPEG-1
        if (code == kExtensionStart) {
            if (at + 5 >= bytes.size())
                return true;
            const auto first = static_cast<uint8_t>(bytes[at + 4]);
            const auto second = static_cast<uint8_t>(bytes[at + 5]);
            if (first >> 4 != kSequenceExtensionId)
                continue;
            const bool progressiveSequence = (second >> 3) & 1;
            return !progressiveSequence;
        }
    }
    return true;
}

}  // namespace td
