#pragma once
// What Load learns about a file before libmpv opens it: whether it is opened at all, how libmpv is
// to read it (the URL, the demuxer, the options given with the file) and, where the file's own
// structure tells it better than libmpv can, its true length and how its frames map to times.
// Each kind of film fills it in its own way (media/kinds/FileKinds.h); the engine follows it.
//
// Thread: any; plain data.

#include "media/ElementaryStreamIndex.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace td {

// A film's length as its own structure gives it: whole pictures, and the rate they are shown at.
struct FilmLength {
    double frameRate = 0;  // pictures per second; 0: the rate libmpv reads from the container
    int64_t frames = 0;
    // How many pictures before picture n's time n / frameRate a seek to picture n aims, for
    // pictures whose times stray from that (soft pulldown, ProgramStreamTrack.h): libmpv shows
    // the first picture at or after a seek's target, less 5 ms.
    double seekLead = 0;
};

struct OpenPlan {
    // The largest picture decoded on one thread: PAL standard definition (720 x 576).
    static constexpr int kOneThreadMaxPixels = 720 * 576;

    std::optional<QString> refusal;  // why the file is not opened at all
    QByteArray url;                  // what libmpv is told to open
    int64_t bytes = 0;               // the file's length as libmpv will read it
    bool mpegVideo = false;          // needs the demuxer offset for exact seeks
    // How far before an exact seek's target the demuxer starts reading in a file whose index
    // times its key pictures ahead of when they are shown (seconds; 0: at the target).
    double seekLead = 0;
    const char* demuxer = nullptr;   // libavformat's demuxer, when known: no probe
    bool readByLibmpv = true;        // false when url is one of the engine's own stream protocols
    // An elementary stream's own index: libmpv numbers such a stream's pictures from 0 when it
    // opens and one picture later after any seek, so the engine seeks it to its start once.
    std::optional<ElementaryStreamInfo> stream;
    // The true length; nothing: libmpv's length and rate stand.
    std::optional<FilmLength> length;
    // Playback ends half a picture after the last one counted (sound that runs on past the
    // pictures, a file that ends inside a broken picture).
    bool endAtLastPicture = false;
    // A sparse AVI's slots that hold a picture: frame N shows the last one at or before N.
    std::vector<int64_t> realSlots;
    // An AVI's empty slots between its first picture and the second, the rest without a gap
    // (AviSlots.h). Where libmpv shows the first picture before the lead-in's end, the slots are
    // the writer's delay and hold no picture of their own: frame 0 is the first picture, frame
    // N >= 1 the picture in slot N + leadInSlots, and the length is that many slots shorter.
    int64_t leadInSlots = 0;
    // Whether the film may hold interlaced pictures (InterlaceHint.h): only then does its video
    // chain get the deinterlacer, which costs memory and threads even where it has no work.
    bool mayInterlace = true;
    // The coded picture size, when the file's own headers tell it before libmpv opens it.
    int width = 0;
    int height = 0;

    // Pictures up to standard definition are decoded, and converted for the screen, on one
    // thread each: measured here, more threads cost more CPU (their wake-ups for every picture)
    // and gain no speed at these sizes, even for a window four times the picture's size.
    bool SmallPicture() const { return width > 0 && height > 0 && width * height <= kOneThreadMaxPixels; }
    // Their packets are small enough to read as the decoder asks for them, on libmpv's core
    // thread: a thread of the demuxer's own woke three or four times for every picture. Only for
    // a file libmpv reads itself: a Video CD track comes through the engine's own stream, where
    // a sector that turns unreadable must end the film on its last good picture, which needs
    // the demuxer's thread between the read and the decoder.
    bool DemuxInline() const { return SmallPicture() && readByLibmpv; }
};

}  // namespace td
