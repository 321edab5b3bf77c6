#include "media/ProgramStreamLength.h"

#include "media/MpegVideoSyntax.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

namespace td {

namespace {

using mpegvideo::FrameRateFromCode;
using mpegvideo::kPictureStart;
using mpegvideo::kSequenceHeader;

constexpr double kClock = 90000;  // time stamps count this many ticks a second
constexpr int64_t kTimeStampWrap = int64_t{1} << 33;

constexpr uint8_t kPackHeader = 0xBA;
constexpr uint8_t kEndCode = 0xB9;
constexpr uint8_t kFirstStreamId = 0xBB;  // system header and every stream's packets from here on
constexpr uint8_t kFirstVideoStream = 0xE0;
constexpr uint8_t kLastVideoStream = 0xEF;
constexpr uint8_t kGroupHeader = 0xB8;

int64_t ReadTimeStamp(const uint8_t* p)
{
    return (int64_t{(p[0] >> 1) & 0x07} << 30) | (int64_t{p[1]} << 22) | (int64_t{p[2] >> 1} << 15) |
           (int64_t{p[3]} << 7) | (p[4] >> 1);
}

bool IsStartCode(const uint8_t* p)
{
    return p[0] == 0 && p[1] == 0 && p[2] == 1;
}

// The offset of the first start code at or after `from` and before `end`, or `end` when there is
// none. The data must hold two bytes past `end`. Looks for the 01 byte with memchr, which passes
// over long runs of picture data many bytes at a time, and checks the two zeros before it.
int64_t NextStartCode(const uint8_t* data, int64_t from, int64_t end)
{
    for (int64_t q = from + 2; q < end + 2;) {
        const auto* one = static_cast<const uint8_t*>(std::memchr(data + q, 1, static_cast<size_t>(end + 2 - q)));
        if (!one)
            return end;
        q = one - data;
        if (data[q - 1] == 0 && data[q - 2] == 0)
            return q - 2;
        ++q;
    }
    return end;
}

struct Picture {
    int temporalReference = 0;  // place in display order within its group of pictures
    int group = -1;             // which group header it follows in the stretch; -1: none yet
    std::optional<int64_t> timeStamp;
};

// What one stretch of a program stream holds of its (first) video stream.
struct Stretch {
    double frameRate = 0;
    int width = 0;
    int height = 0;
    bool sawGroupHeader = false;
    std::vector<Picture> pictures;  // in stored order, a field pair as one picture
};

class StretchParser {
public:
    Stretch Parse(const uint8_t* data, int64_t size)
    {
        for (const VideoPayload& payload : FindVideoPayloads(data, size)) {
            m_packets.push_back({static_cast<int64_t>(m_video.size()), payload.timeStamp});
            m_video.insert(m_video.end(), data + payload.offset, data + payload.offset + payload.size);
        }
        return Pictures();
    }

private:
    struct Packet {
        int64_t start;  // where its payload begins in the video stream
        std::optional<int64_t> timeStamp;
    };

    Stretch Pictures()
    {
        Stretch stretch;
        int group = -1;
        size_t packet = 0;
        size_t lastPacketWithPicture = SIZE_MAX;
        const int64_t size = static_cast<int64_t>(m_video.size());
        // Start codes begin before the last 5 bytes (the fields read reach 5 bytes past one).
        const int64_t end = std::max<int64_t>(size - 5, 0);
        for (int64_t o = NextStartCode(m_video.data(), 0, end); o < end;
             o = NextStartCode(m_video.data(), o + 4, end)) {
            const uint8_t* p = m_video.data() + o;
            if (p[3] == kSequenceHeader && stretch.frameRate == 0 && o + 8 <= size) {
                stretch.frameRate = FrameRateFromCode(p[7] & 0x0F);
                stretch.width = (p[4] << 4) | (p[5] >> 4);
                stretch.height = ((p[5] & 0x0F) << 8) | p[6];
            } else if (p[3] == kGroupHeader) {
                ++group;
                stretch.sawGroupHeader = true;
            } else if (p[3] == kPictureStart) {
                while (packet + 1 < m_packets.size() && m_packets[packet + 1].start <= o)
                    ++packet;
                // A packet's time stamp belongs to the first picture that starts in it.
                std::optional<int64_t> timeStamp;
                if (!m_packets.empty() && packet != lastPacketWithPicture)
                    timeStamp = m_packets[packet].timeStamp;
                lastPacketWithPicture = packet;
                const int temporalReference = (p[4] << 2) | (p[5] >> 6);
                // The second field of a frame coded as two field pictures shares its place.
                if (!stretch.pictures.empty() && stretch.pictures.back().group == group &&
                    stretch.pictures.back().temporalReference == temporalReference) {
                    if (!stretch.pictures.back().timeStamp)
                        stretch.pictures.back().timeStamp = timeStamp;
                } else {
                    stretch.pictures.push_back({temporalReference, group, timeStamp});
                }
            }
        }
        return stretch;
    }

    std::vector<uint8_t> m_video;
    std::vector<Packet> m_packets;
};

// The payload of one packet of a video stream; nothing when it has none.
std::optional<VideoPayload> VideoPacketPayload(const uint8_t* p, int64_t n, int64_t offset)
{
    int64_t k = 6;
    std::optional<int64_t> timeStamp;
    if (n >= 9 && (p[6] & 0xC0) == 0x80) {
        // MPEG-2 packet header: flags, header length, the time stamps first.
        if ((p[7] & 0x80) && n >= 14)
            timeStamp = ReadTimeStamp(p + 9);
        k = 9 + p[8];
    } else {
        // MPEG-1 packet header: stuffing, buffer size, then the time stamps or 0x0F.
        while (k < n && k < 6 + 16 && p[k] == 0xFF)
            ++k;
        if (k < n && (p[k] & 0xC0) == 0x40)
            k += 2;
        if (k < n && (p[k] & 0xE0) == 0x20) {
            if (k + 5 <= n)
                timeStamp = ReadTimeStamp(p + k);
            k += (p[k] & 0x10) ? 10 : 5;
        } else if (k < n && p[k] == 0x0F) {
            ++k;
        }
    }
    if (k >= n)
        return std::nullopt;
    return VideoPayload{offset + k, n - k, timeStamp};
}

Stretch ParseStretch(const uint8_t* data, int64_t size)
{
    return StretchParser().Parse(data, size);
}

// The time just after the last picture is shown: the last time stamp in the stretch, moved on to
// the last picture of its group in display order, then one picture for each picture stored after
// that group (they carry no time stamp), then one picture's duration.
std::optional<double> EndTime(const Stretch& stretch, double frameRate)
{
    std::vector<Picture> pictures = stretch.pictures;
    if (stretch.sawGroupHeader) {
        // The group the stretch begins inside may miss pictures stored before it.
        std::vector<Picture> whole;
        std::copy_if(pictures.begin(), pictures.end(), std::back_inserter(whole),
                     [](const Picture& p) { return p.group >= 0; });
        if (std::any_of(whole.begin(), whole.end(), [](const Picture& p) { return p.timeStamp.has_value(); }))
            pictures = std::move(whole);
    }
    const auto reference = std::find_if(pictures.rbegin(), pictures.rend(),
                                        [](const Picture& p) { return p.timeStamp.has_value(); });
    if (reference == pictures.rend())
        return std::nullopt;
    int lastInGroup = 0;
    int64_t storedAfter = 0;
    for (const Picture& p : pictures) {
        if (p.group == reference->group) {
            int delta = (p.temporalReference - reference->temporalReference) & 1023;
            if (delta >= 512)
                delta -= 1024;
            lastInGroup = std::max(lastInGroup, delta);
        } else if (p.group > reference->group) {
            ++storedAfter;
        }
    }
    return static_cast<double>(*reference->timeStamp) + (lastInGroup + 1 + storedAfter) * kClock / frameRate;
}

// Bytes read from the stream. The memory is not cleared before the read: clearing the megabytes
// that the read overwrites at once was a tenth of an open's time on the GUI thread (perf).
struct Bytes {
    std::unique_ptr<uint8_t[]> memory;
    int64_t count = 0;
    const uint8_t* data() const { return memory.get(); }
    int64_t size() const { return count; }
};

Bytes ReadStretch(const ProgramStreamLengthReader::ReadAt& read, int64_t offset, int64_t bytes)
{
    Bytes buffer{std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(bytes)), 0};
    while (buffer.count < bytes) {
        const int64_t n = read(offset + buffer.count, reinterpret_cast<char*>(buffer.memory.get()) + buffer.count,
                               bytes - buffer.count);
        if (n <= 0)
            break;
        buffer.count += n;
    }
    return buffer;
}

}  // namespace

std::vector<VideoPayload> FindVideoPayloads(const uint8_t* data, int64_t size)
{
    std::vector<VideoPayload> payloads;
    int videoId = -1;
    int64_t i = 0;
    // Start at the first pack: a stretch from the middle of a stream begins inside a packet.
    while (i + 4 <= size && !(IsStartCode(data + i) && data[i + 3] == kPackHeader))
        ++i;
    while (i + 4 <= size) {
        if (!IsStartCode(data + i)) {
            ++i;  // damaged: look for the next start code
            continue;
        }
        const uint8_t id = data[i + 3];
        if (id == kPackHeader) {
            if (i + 14 > size)
                break;
            const bool mpeg2 = (data[i + 4] & 0xC0) == 0x40;
            i += mpeg2 ? 14 + (data[i + 13] & 0x07) : 12;
        } else if (id == kEndCode) {
            i += 4;
        } else if (id >= kFirstStreamId) {
            if (i + 6 > size)
                break;
            const int64_t end = i + 6 + ((data[i + 4] << 8) | data[i + 5]);
            if (id >= kFirstVideoStream && id <= kLastVideoStream && (videoId < 0 || id == videoId)) {
                videoId = id;
                if (const auto payload = VideoPacketPayload(data + i, std::min(end, size) - i, i))
                    payloads.push_back(*payload);
            }
            i = end;
        } else {
            ++i;
        }
    }
    return payloads;
}

std::optional<ProgramStreamLength> ProgramStreamLengthReader::Measure(const ReadAt& read, int64_t size)
{
    if (size <= 0)
        return std::nullopt;
    const bool small = size <= 2 * kEndBytes;
    const Bytes head = ReadStretch(read, 0, small ? size : kEndBytes);
    const Stretch start = ParseStretch(head.data(), head.size());
    const double frameRate = start.frameRate;
    if (start.pictures.empty() || frameRate <= 0)
        return std::nullopt;
    const auto measured = [&start](double rate, int64_t count, bool timeStamped) {
        return ProgramStreamLength{rate, count, timeStamped, start.width, start.height};
    };

    std::optional<int64_t> first;
    for (const Picture& p : start.pictures)
        if (p.timeStamp)
            first = first ? std::min(*first, *p.timeStamp) : *p.timeStamp;
    if (!first) {
        // No time stamps: count every picture, if the stream is small enough to read.
        if (small)
            return measured(frameRate, static_cast<int64_t>(start.pictures.size()), false);
        if (size > kMaxCountedBytes)
            return std::nullopt;
        const Bytes whole = ReadStretch(read, 0, size);
        const Stretch all = ParseStretch(whole.data(), whole.size());
        return measured(frameRate, static_cast<int64_t>(all.pictures.size()), false);
    }

    const Stretch end = small ? start : [&] {
        const Bytes tail = ReadStretch(read, size - kEndBytes, kEndBytes);
        return ParseStretch(tail.data(), tail.size());
    }();
    const std::optional<double> last = EndTime(end, frameRate);
    if (!last)
        return std::nullopt;
    double span = *last - static_cast<double>(*first);
    if (span < 0)
        span += static_cast<double>(kTimeStampWrap);
    const int64_t count = std::llround(span * frameRate / kClock);
    if (count <= 0)
        return std::nullopt;
    return measured(frameRate, count, true);
}

std::optional<ProgramStreamLength> ProgramStreamLengthReader::Measure(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return Measure(
        [&file](int64_t offset, char* buffer, int64_t bytes) -> int64_t {
            return file.seek(offset) ? file.read(buffer, bytes) : -1;
        },
        file.size());
}

std::optional<ProgramStreamLength> ProgramStreamLengthReader::Measure(const uint8_t* data, int64_t size)
{
    return Measure(
        [data, size](int64_t offset, char* buffer, int64_t bytes) -> int64_t {
            if (offset < 0 || offset > size)
                return -1;
            const int64_t n = std::min(bytes, size - offset);
            std::copy(data + offset, data + offset + n, buffer);
            return n;
        },
        size);
}

}  // namespace td
