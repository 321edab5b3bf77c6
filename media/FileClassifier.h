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
    Other,            // anything else libmpv recognises; it finds out what by probing
    Avi,              // a RIFF file of form type "AVI "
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

// libavformat's demuxer for a kind known from its first bytes, or null to let libmpv probe. Named,
// it spares the open libmpv's probe, which clears a 10 MB buffer on every file (and so adds as
// much to the peak memory) to learn what the first bytes already told.
const char* DemuxerFormat(FileKind kind);

}  // namespace td
