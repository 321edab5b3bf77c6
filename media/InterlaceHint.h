#pragma once
// Whether a film can hold interlaced pictures at all, told from its first bytes before libmpv
// opens it (each kind of film asks the reader of its coding, media/kinds/), so that the
// deinterlacer is put in the video chain only where it may have work: MPEG-1 video has no
// interlaced pictures, MPEG-2 video that says progressive_sequence holds none either, and MPEG-4
// Part 2 (in AVI) says in its layer header whether it is interlaced. In libmpv 0.35 any video
// filter costs a libavfilter graph (about 1.4 MB of peak memory at 352 x 240, measured beside
// `mpv --vo=x11`) even when it passes every picture through.
//
// Thread: any (a reader: its own rules); keeps no state.

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace td {

class FileFactReader;

// How much of a film's start the hints read: one piece of an open's reads (FileFactReader.h),
// which the length readers read as well.
constexpr int64_t kInterlaceHintBytes = int64_t{64} << 10;

// The first kInterlaceHintBytes of a file, read by path or through an open's reader (empty when
// nothing can be read).
QByteArray FirstBytesForInterlaceHint(const QString& path);
QByteArray FirstBytesForInterlaceHint(FileFactReader& file);

// For MPEG video of any packing (program stream, Video CD track file, elementary stream), from
// the file's first bytes: false only when the first video sequence header among them is MPEG-1's
// or says that every picture of MPEG-2 video is progressive; true when none is found or read.
bool MpegMayHoldInterlacedPictures(const QByteArray& firstBytes);

// For an AVI file, from its first bytes: false only when the first MPEG-4 Part 2 video object
// layer header among them says it is not interlaced; true for other codings and headers not
// found or read.
bool AviMayHoldInterlacedPictures(const QByteArray& firstBytes);

}  // namespace td
