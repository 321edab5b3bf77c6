#pragma once
// Whether a film can hold interlaced pictures at all, told from its first bytes before libmpv
// opens it, so that the deinterlacer is put in the video chain only where it may have work:
// MPEG-1 video has no interlaced pictures, MPEG-2 video that says progressive_sequence holds none
// either, and MPEG-4 Part 2 (in AVI) says in its layer header whether it is interlaced. In libmpv 0.35 any video filter costs a libavfilter graph (about 1.4 MB of peak
// memory and two threads at 352 x 240, measured beside `mpv --vo=x11`) even when it passes every
// picture through.
//
// Thread: any; reads the file, keeps no state.

#include <QString>

namespace td {

// False only when the first video sequence header of an MPEG file (program stream, Video CD track
// file or elementary stream, within its first 256 KB) is MPEG-1's or says that every picture of
// MPEG-2 video is progressive, or when the first MPEG-4 Part 2 video object layer header of an AVI
// file (within the same) says it is not interlaced; true for everything else (other codings of
// AVI, headers not found or not read, unreadable files).
bool MayHoldInterlacedPictures(const QString& path);

}  // namespace td
