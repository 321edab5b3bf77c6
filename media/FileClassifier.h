#pragma once
// What kind of file a path names, decided from the file system and the file's first bytes before
// libmpv sees it. The engine opens each kind its own way: Video CD track files through the sector
// reader, elementary streams with their own picture index, MPEG streams with a demuxer offset so
// that exact seeks land on the asked picture.
//
// Thread: any; nothing here keeps state or touches libmpv.

#include <QString>

#include <optional>

namespace td {

enum class FileKind {
    Other,            // anything libmpv opens plainly (AVI, and whatever else it recognises)
    MpegProgram,      // an MPEG program stream: starts with a pack header (00 00 01 BA)
    CdxaTrack,        // a Video CD track file: RIFF of form type "CDXA" holding raw sectors
    ElementaryVideo,  // an MPEG-1/2 elementary video stream: starts with a sequence header
};

// Why the path cannot be played at all, or nothing when it names a readable regular file. Only
// regular files go to libmpv: a folder cannot play, and a pipe or a device (a link to /dev/zero,
// a FIFO) would block or never end while a load waits on the GUI thread.
std::optional<QString> UnplayableReason(const QString& path);

// The kind of a readable file, from its first bytes.
FileKind ClassifyFile(const QString& path);

// True for the kinds whose exact seeks need the demuxer to start early (MPEG video of any packing).
bool NeedsDemuxerOffset(FileKind kind);

}  // namespace td
