#pragma once
// Which slots of an AVI file's video stream hold a picture.
//
// An AVI file's video runs on a fixed clock of slots (one per 1/rate second). Webcams and
// capture programs write a picture only when one came and leave the other slots as empty index
// entries, so real pictures may sit several slots apart. A viewer at a slot without a picture
// still sees the last real one before it; libmpv's exact seek shows the next one after it
// instead. The slot list lets the engine seek to the picture that is really seen.
//
// The index is read with libavformat, as libmpv's own demuxer reads it. The same open gives the
// coded picture size from the stream's header, which chooses how the file is decoded.
//
// How many slots the file really holds is counted apart from that, from the file's own chunks
// (AviChunks.h).
//
// Thread: any; the functions keep no state.

#include <QString>

#include <cstdint>
#include <vector>

namespace td {

// What an AVI file's header and index tell of its first video stream.
struct AviVideo {
    // The slots that hold a picture, ascending. Empty when the file is no AVI, cannot be read,
    // has no index, or holds a picture in every slot (nothing to map).
    std::vector<int64_t> realSlots;
    // The coded picture size the stream's header gives; 0 when unknown.
    int width = 0;
    int height = 0;
    // The stream's picture rate from its header (slots per second); 0 when unknown.
    double frameRate = 0;
    // The slots of the video stream the file holds (empty chunks included: each is a slot);
    // 0 when unknown (no AVI, no video stream, or more chunks than are walked).
    int64_t slotCount = 0;
    // Empty slots between the first picture and the second when the pictures run on without a
    // gap from the second to the end (0 otherwise): a writer that delays the video behind its
    // sound's encoder delay (ffmpeg with MP3 sound moves it by a slot) still writes the first
    // picture in slot 0 and fills the delay with empty chunks after it. An encoder's own delay
    // (xvidcore's B-pictures) leaves the same shape.
    int64_t leadInSlots = 0;
};

class AviSlots {
public:
    // The slots and picture size of the file's first video stream, in one open.
    static AviVideo Read(const QString& path);

    // The slot whose picture is seen at `slot`: the last one at or before it that holds a
    // picture; the first such slot when none is before it. `slot` itself when the list is empty.
    static int64_t ShownSlot(const std::vector<int64_t>& realSlots, int64_t slot);
};

}  // namespace td
