#pragma once
// The true number of pictures in an MPEG-1/2 program stream (.mpg, .vob, a Video CD track's data),
// read from the stream's own packets.
//
// libmpv takes a program stream's length from its time stamps as last minus first: one picture
// short, more when the last pictures carry no time stamp, and no length at all when none does.
// This reads the start of the stream (the first picture's time and the picture rate) and its end
// (the last time stamp, the pictures shown after it and those stored after it without one), so a
// film of any size is measured by reading two short stretches of it. A stream without any time
// stamp has its pictures counted instead, when it is small enough to read whole.
//
// Time stamps are not taken on trust: a damaged one (a flipped high bit puts it hours away) would
// make a film of seconds last half a day. A stamp that none of its neighbours in its stretch
// agrees with is left out. A length still more than four times what the stream's size holds at
// the bytes per picture of the stretches read (plus ten seconds) comes from the pictures instead:
// counted when the stream is small enough to read whole, else estimated from its size.
//
// A film coded with soft pulldown is counted in its own pictures, at the film's rate: its sequence
// header names the television rate the repeated fields make up.
//
// Thread: any; the functions keep no state.

#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace td {

struct ProgramStreamLength {
    double frameRate = 0;      // pictures per second from the first sequence header
    int64_t frameCount = 0;    // pictures shown, first to last
    bool timeStamped = true;   // false: no picture carries a time stamp (the count is a full count)
    int width = 0;             // the coded picture size from the first sequence header
    int height = 0;
    // Where the packets lie (their first byte in the stream) whose video time stamps were left
    // out as damaged, in the stretches read: a reader of the stream may take those stamps out.
    std::vector<int64_t> strayStamps;
    // A film coded with soft pulldown (MpegVideoSyntax.h), judged from the stretches read:
    // frameRate is then the film's rate (24000/1001 for NTSC film), and its pictures' time stamps
    // are 3 and 2 fields apart in turn, so a picture's time is within a fifth of a picture of
    // its number over frameRate.
    bool pulldown = false;
};

// Where the first video stream's bytes lie in a stretch of a program stream: one entry per packet
// of that stream, with the packet's time stamp (90 kHz ticks) when it has one. The stretch may
// begin anywhere; reading starts at its first pack header. A packet cut off by the stretch's end
// gives what it has.
struct VideoPayload {
    int64_t offset = 0;
    int64_t size = 0;
    std::optional<int64_t> timeStamp;
    int64_t packetOffset = 0;  // where the packet holding it begins
};
std::vector<VideoPayload> FindVideoPayloads(const uint8_t* data, int64_t size);

class ProgramStreamLengthReader {
public:
    // Reads up to `bytes` bytes at `offset` of the stream into `buffer`; returns the count read,
    // less at the end of the stream, negative on an error.
    using ReadAt = std::function<int64_t(int64_t offset, char* buffer, int64_t bytes)>;

    // How much of each end is read, and the largest stream without time stamps counted whole.
    static constexpr int64_t kEndBytes = 1 << 20;
    static constexpr int64_t kMaxCountedBytes = int64_t{64} << 20;
    // A count that reads the stream whole gives up when the reading takes longer than this (slow
    // storage): the length then comes from the stretches read, or is not told.
    static constexpr std::chrono::milliseconds kCountBudget{1500};

    // The length of a program stream of `size` bytes; nothing when it is no MPEG program stream
    // with video, or its length cannot be told (the caller keeps libmpv's then).
    static std::optional<ProgramStreamLength> Measure(const ReadAt& read, int64_t size);
    // The same for a plain file.
    static std::optional<ProgramStreamLength> Measure(const QString& path);
    // The same over a whole stream in memory.
    static std::optional<ProgramStreamLength> Measure(const uint8_t* data, int64_t size);
};

}  // namespace td
