#include "media/ProgramStreamLength.h"

#include "media/MpegVideoSyntax.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

namespace td {

namespace {

using mpegvideo::FrameRateFromCode;
using mpegvideo::kExtensionStart;
using mpegvideo::kPictureCodingExtension;
using mpegvideo::kPictureStart;
using mpegvideo::kSequenceExtension;
using mpegvideo::kSequenceHeader;

constexpr double kClock = 90000;  // time stamps count this many ticks a second
constexpr int64_t kTimeStampWrap = int64_t{1} << 33;

// How far two time stamps of one stretch may disagree with the pictures between them and still be
// believed: pictures are stored up to kReorder places from where they are shown (B-pictures), a
// picture is shown for at most three picture times (repeated fields and frames), and a recorder
// may skip a few seconds of a signal it lost.
constexpr double kReorder = 16;
constexpr double kLongestPicture = 3;
constexpr double kGapSeconds = 5;
constexpr int kNeighbours = 4;  // stamped pictures on each side a time stamp is checked against

// A span of time stamps is believed while it claims at most this many times the pictures that the
// stream's size holds at the bytes per picture its two ends have, plus this margin.
constexpr double kPicturesBeyondSize = 4;
constexpr double kMarginSeconds = 10;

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
    int64_t stampPacket = -1;   // where the packet that carries the time stamp begins
};

// What one stretch of a program stream holds of its (first) video stream.
struct Stretch {
    double frameRate = 0;
    int width = 0;
    int height = 0;
    bool sawGroupHeader = false;
    std::vector<Picture> pictures;  // in stored order, a field pair as one picture
    std::vector<int64_t> strayStamps;  // the packets whose time stamps were left out
    mpegvideo::PulldownCadence cadence;
};

class StretchParser {
public:
    Stretch Parse(const uint8_t* data, int64_t size)
    {
        for (const VideoPayload& payload : FindVideoPayloads(data, size)) {
            m_packets.push_back({static_cast<int64_t>(m_video.size()), payload.timeStamp, payload.packetOffset});
            m_video.insert(m_video.end(), data + payload.offset, data + payload.offset + payload.size);
        }
        return Pictures();
    }

private:
    struct Packet {
        int64_t start;  // where its payload begins in the video stream
        std::optional<int64_t> timeStamp;
        int64_t offset;  // where the packet begins in the stretch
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
                stretch.cadence.OnSequenceHeader(p + 4);
            } else if (p[3] == kExtensionStart && o + 9 <= size) {
                if ((p[4] >> 4) == kSequenceExtension)
                    stretch.cadence.OnSequenceExtension(p + 4);
                else if ((p[4] >> 4) == kPictureCodingExtension)
                    stretch.cadence.OnPictureCodingExtension(p + 4);
            } else if (p[3] == kGroupHeader) {
                ++group;
                stretch.sawGroupHeader = true;
            } else if (p[3] == kPictureStart) {
                while (packet + 1 < m_packets.size() && m_packets[packet + 1].start <= o)
                    ++packet;
                // A packet's time stamp belongs to the first picture that starts in it.
                std::optional<int64_t> timeStamp;
                int64_t stampPacket = -1;
                if (!m_packets.empty() && packet != lastPacketWithPicture) {
                    timeStamp = m_packets[packet].timeStamp;
                    stampPacket = m_packets[packet].offset;
                }
                lastPacketWithPicture = packet;
                const int temporalReference = (p[4] << 2) | (p[5] >> 6);
                // The second field of a frame coded as two field pictures shares its place.
                if (!stretch.pictures.empty() && stretch.pictures.back().group == group &&
                    stretch.pictures.back().temporalReference == temporalReference) {
                    if (!stretch.pictures.back().timeStamp) {
                        stretch.pictures.back().timeStamp = timeStamp;
                        stretch.pictures.back().stampPacket = stampPacket;
                    }
                } else {
                    stretch.pictures.push_back({temporalReference, group, timeStamp, stampPacket});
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
    return VideoPayload{offset + k, n - k, timeStamp, offset};
}

Stretch ParseStretch(const uint8_t* data, int64_t size)
{
    return StretchParser().Parse(data, size);
}

// b - a in ticks, taken the short way round the 33-bit clock.
int64_t TicksBetween(int64_t a, int64_t b)
{
    int64_t d = (b - a) % kTimeStampWrap;
    if (d < 0)
        d += kTimeStampWrap;
    return d >= kTimeStampWrap / 2 ? d - kTimeStampWrap : d;
}

// Whether picture `b`, stored `stored` places after picture `a`, has a time stamp that fits the
// pictures between them.
bool TimeStampsAgree(const Picture& a, const Picture& b, int64_t stored, double frameRate)
{
    const double seconds = static_cast<double>(TicksBetween(*a.timeStamp, *b.timeStamp)) / kClock;
    return seconds >= -kReorder / frameRate - 1 &&
           seconds <= (static_cast<double>(stored) + kReorder) * kLongestPicture / frameRate + kGapSeconds;
}

// Forgets the time stamps that none of their neighbours in the stretch agrees with, while others
// there agree: one damaged stamp (a flipped high bit puts it hours away) must not set the length.
// When no two stamps agree there is nothing to tell the damaged from the sound, and all are kept.
void DropStrayTimeStamps(Stretch& stretch, double frameRate)
{
    std::vector<size_t> stamped;
    for (size_t i = 0; i < stretch.pictures.size(); ++i)
        if (stretch.pictures[i].timeStamp)
            stamped.push_back(i);
    std::vector<bool> agreed(stamped.size(), false);
    const int64_t n = static_cast<int64_t>(stamped.size());
    for (int64_t k = 0; k < n; ++k) {
        for (int64_t j = std::max<int64_t>(0, k - kNeighbours); j <= std::min(n - 1, k + kNeighbours) && !agreed[k];
             ++j) {
            const size_t a = stamped[std::min(j, k)];
            const size_t b = stamped[std::max(j, k)];
            agreed[k] = j != k && TimeStampsAgree(stretch.pictures[a], stretch.pictures[b],
                                                  static_cast<int64_t>(b - a), frameRate);
        }
    }
    if (std::find(agreed.begin(), agreed.end(), true) == agreed.end())
        return;
    for (size_t k = 0; k < stamped.size(); ++k) {
        if (agreed[k])
            continue;
        Picture& picture = stretch.pictures[stamped[k]];
        picture.timeStamp.reset();
        stretch.strayStamps.push_back(picture.stampPacket);
    }
}

// The time the first picture is shown: the earliest time stamp of the stretch (the stretch begins
// the stream), moved back one picture for each picture shown before the one that carries it.
std::optional<double> StartTime(const Stretch& stretch, double frameRate)
{
    const Picture* earliest = nullptr;
    for (const Picture& p : stretch.pictures)
        if (p.timeStamp && (!earliest || TicksBetween(*earliest->timeStamp, *p.timeStamp) < 0))
            earliest = &p;
    if (!earliest)
        return std::nullopt;
    int64_t shownBefore = 0;
    for (const Picture& p : stretch.pictures) {
        if (p.group == earliest->group) {
            int delta = (p.temporalReference - earliest->temporalReference) & 1023;
            shownBefore += delta >= 512 ? 1 : 0;
        } else if (p.group < earliest->group) {
            ++shownBefore;
        }
    }
    return static_cast<double>(*earliest->timeStamp) - static_cast<double>(shownBefore) * kClock / frameRate;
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

// Reads `bytes` at `offset`, in pieces of a stretch's size when `until` is given, and stops at the
// first piece begun past it (the count then falls short).
Bytes ReadStretch(const ProgramStreamLengthReader::ReadAt& read, int64_t offset, int64_t bytes,
                  std::optional<std::chrono::steady_clock::time_point> until = std::nullopt)
{
    Bytes buffer{std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(bytes)), 0};
    while (buffer.count < bytes) {
        if (until && std::chrono::steady_clock::now() > *until)
            break;
        const int64_t piece = until ? std::min(bytes - buffer.count, ProgramStreamLengthReader::kEndBytes)
                                    : bytes - buffer.count;
        const int64_t n = read(offset + buffer.count, reinterpret_cast<char*>(buffer.memory.get()) + buffer.count, piece);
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
    Stretch start = ParseStretch(head.data(), head.size());
    if (start.pictures.empty() || start.frameRate <= 0)
        return std::nullopt;
    // The end is read before anything is timed, so that both ends judge a film's cadence: its
    // pulldown may start after the first pictures.
    int64_t tailBytes = 0;
    std::optional<Stretch> tail;
    if (!small) {
        const Bytes bytes = ReadStretch(read, size - kEndBytes, kEndBytes);
        tailBytes = bytes.size();
        tail = ParseStretch(bytes.data(), bytes.size());
    }
    mpegvideo::PulldownCadence cadence = start.cadence;
    if (tail)
        cadence.Add(tail->cadence);
    const bool pulldown = cadence.IsFilm();
    const double frameRate = pulldown ? cadence.FilmRate() : start.frameRate;
    std::vector<int64_t> strayStamps;
    const auto measured = [&start, &strayStamps, pulldown](double rate, int64_t count, bool timeStamped) {
        return ProgramStreamLength{rate, count, timeStamped, start.width, start.height, strayStamps, pulldown};
    };
    // Every picture of the stream, when it is small enough to read whole.
    const auto countAll = [&]() -> std::optional<int64_t> {
        if (small)
            return static_cast<int64_t>(start.pictures.size());
        if (size > kMaxCountedBytes)
            return std::nullopt;
        // Counted where the storage reads it whole quickly; slow storage is not read whole.
        const auto until = std::chrono::steady_clock::now() + kCountBudget;
        const Bytes whole = ReadStretch(read, 0, size, until);
        if (whole.size() < size && std::chrono::steady_clock::now() > until)
            return std::nullopt;
        return static_cast<int64_t>(ParseStretch(whole.data(), whole.size()).pictures.size());
    };

    DropStrayTimeStamps(start, frameRate);
    strayStamps = start.strayStamps;
    const std::optional<double> first = StartTime(start, frameRate);
    if (!first) {
        // No time stamps: count every picture, if the stream is small enough to read.
        const std::optional<int64_t> all = countAll();
        if (!all)
            return std::nullopt;
        return measured(frameRate, *all, false);
    }

    Stretch end = small ? start : std::move(*tail);
    if (!small) {
        DropStrayTimeStamps(end, frameRate);
        // The tail's offsets count from its own first byte.
        for (const int64_t at : end.strayStamps)
            strayStamps.push_back(at + size - kEndBytes);
    }
    const std::optional<double> last = EndTime(end, frameRate);
    if (!last)
        return std::nullopt;
    double span = *last - *first;
    if (span < 0)
        span += static_cast<double>(kTimeStampWrap);
    const int64_t count = std::llround(span * frameRate / kClock);
    if (count <= 0)
        return std::nullopt;

    // The time stamps are believed only as far as the stream's bytes can hold the pictures they
    // claim, at the bytes per picture of the stretches read (the leaner of the two, which allows
    // the most pictures; the factor leaves room for a middle leaner still). The packs' mux rate
    // and the sequence header's bit rate are no help here: muxers write a ceiling there, often
    // hundreds of times the real rate, or the "variable" mark. Damage to every stamp of the last
    // stretch, or a jump of its clock, is caught here; past that the pictures decide: counted, or
    // in a stream too large to read whole, estimated from its size at the stretches' rate.
    const double headPerPicture = static_cast<double>(head.size()) / static_cast<double>(start.pictures.size());
    const double tailPerPicture =
        small || end.pictures.empty() ? headPerPicture
                                      : static_cast<double>(tailBytes) / static_cast<double>(end.pictures.size());
    const double sizeHolds = static_cast<double>(size) / std::min(headPerPicture, tailPerPicture);
    if (static_cast<double>(count) <= kPicturesBeyondSize * sizeHolds + kMarginSeconds * frameRate)
        return measured(frameRate, count, true);
    if (const std::optional<int64_t> all = countAll())
        return measured(frameRate, *all, true);
    const double perPicture = static_cast<double>(head.size() + tailBytes) /
                              static_cast<double>(start.pictures.size() + end.pictures.size());
    return measured(frameRate, std::max<int64_t>(1, std::llround(static_cast<double>(size) / perPicture)), true);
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
