#pragma once
// Facts about an MPEG-1/2 elementary video stream (.m1v, .m2v) read from the stream itself.
//
// Such a file has no container and no time stamps: libmpv guesses its length from the bit rate,
// which can be wrong by a factor of several. The index counts the coded pictures instead (picture
// start codes; two field pictures make one frame) and takes the picture size and frame rate from
// the first sequence header, which gives the true frame count and length.
//
// Thread: any; the functions keep no state.

#include <QString>

#include <cstdint>
#include <optional>

namespace td {

struct ElementaryStreamInfo {
    int width = 0;
    int height = 0;
    double frameRate = 0;    // pictures per second from the sequence header; 0 when not valid
    int64_t frameCount = 0;  // whole frames coded in the stream
    double DurationSeconds() const { return frameRate > 0 ? frameCount / frameRate : 0; }
};

class ElementaryStreamIndex {
public:
    // True when the file starts with an MPEG video sequence header (00 00 01 B3).
    static bool IsElementaryVideo(const QString& path);
    // Scans the whole file; nullopt when it cannot be read or does not start with a sequence header.
    static std::optional<ElementaryStreamInfo> Scan(const QString& path);
    // The same over bytes already in memory (the whole stream).
    static std::optional<ElementaryStreamInfo> Scan(const uint8_t* data, int64_t size);
};

}  // namespace td
