#pragma once
// Facts about an MPEG-1/2 elementary video stream (.m1v, .m2v) read from the stream itself.
//
// Such a file has no container and no time stamps: libmpv guesses its length from the bit rate,
// which can be wrong by a factor of several. The index counts the coded pictures instead (picture
// start codes; two field pictures make one frame) and takes the picture size and frame rate from
// the first sequence header, which gives the true frame count and length. A film coded with soft
// pulldown (MpegVideoSyntax.h) has the film's rate, not the television rate its header names: its
// cadence is judged from the pictures read (all of them, or the start's).
//
// The pictures of a file up to kMaxCountedBytes are counted where the storage reads it whole
// within kCountBudget. A larger file, or one on slow storage, is measured by reading two short
// stretches of it, its start and its end, where its groups of pictures' time codes can be
// trusted: when in each stretch every group's time code is the one before it plus the pictures
// coded between them, and the film they give fits the file's size, the count is the last group's
// time code less the first one's plus the pictures before the first and of the last. Otherwise
// the count is estimated from the file's size at the bytes per picture of its two ends. A stream
// whose time codes start again somewhere between its ends (streams joined end to end) is then
// counted short: only its ends are read.
//
// Thread: any; the functions keep no state.

#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

namespace td {

struct ElementaryStreamInfo {
    int width = 0;
    int height = 0;
    double frameRate = 0;    // pictures per second from the sequence header; 0 when not valid
    int64_t frameCount = 0;  // whole frames coded in the stream
    bool pulldown = false;   // a film with repeat-field flags: frameRate is the film's rate
    double DurationSeconds() const { return frameRate > 0 ? frameCount / frameRate : 0; }
};

class ElementaryStreamIndex {
public:
    // True when the file starts with an MPEG video sequence header (00 00 01 B3).
    static bool IsElementaryVideo(const QString& path);
    // Reads up to `bytes` bytes at `offset` of the stream into `buffer`; returns the count read,
    // less at the end of the stream, negative on an error.
    using ReadAt = std::function<int64_t(int64_t offset, char* buffer, int64_t bytes)>;
    // How much of each end is read, and the largest stream whose pictures are counted whole.
    static constexpr int64_t kEndBytes = int64_t{1} << 20;
    static constexpr int64_t kMaxCountedBytes = int64_t{64} << 20;
    static constexpr std::chrono::milliseconds kCountBudget{1500};

    // The stream of `size` bytes; nullopt when it cannot be read or does not start with a
    // sequence header.
    static std::optional<ElementaryStreamInfo> Measure(const ReadAt& read, int64_t size);
    // The same for a plain file.
    static std::optional<ElementaryStreamInfo> Measure(const QString& path);
    // The same over bytes already in memory (the whole stream).
    static std::optional<ElementaryStreamInfo> Scan(const uint8_t* data, int64_t size);
};

}  // namespace td
