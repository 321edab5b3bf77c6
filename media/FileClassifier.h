#pragma once
// What kind of file a path names, decided from the file system and the file's first bytes before
// libmpv sees it. The engine opens each kind its own way: Video CD track files through the sector
// reader, elementary streams with their own picture index, MPEG streams with a demuxer offset so
// that exact seeks land on the asked picture. Only these kinds are opened at all, each by the one
// libavformat demuxer named here: any other demuxer may read what a file names (a concat or HLS
// list opens the files beside it, an SDP session listens on the network).
//
// Thread: any; nothing here keeps state or touches libmpv.

#include <QString>

#include <optional>

namespace td {

enum class FileKind {
    Other,            // anything else: not opened
    Avi,              // a RIFF file of form type "AVI "
    MpegProgram,      // an MPEG program stream: a pack header (00 00 01 BA) at the start or, after
                      // bytes of something else (a cut, leading zeros), early in the file
    CdxaTrack,        // a Video CD track file: RIFF of form type "CDXA" holding raw sectors
    ElementaryVideo,  // an MPEG-1/2 elementary video stream: starts with a sequence header
};

// Why the path cannot be played at all, or nothing when it names a readable regular file. Only
// regular files go to libmpv: a folder cannot play, and a pipe or a device (a link to /dev/zero,
// a FIFO) would block or never end while a load waits on the GUI thread.
std::optional<QString> UnplayableReason(const QString& path);

// The kind of a readable file, from its first bytes.
FileKind ClassifyFile(const QString& path);

// Why a file of this kind is not opened, or nothing for the kinds that are.
std::optional<QString> UnplayableKindReason(FileKind kind);

// True for the kinds whose exact seeks need the demuxer to start early (MPEG video of any packing).
bool NeedsDemuxerOffset(FileKind kind);

// libavformat's demuxer for a kind known from its first bytes, or null to let libavformat probe
// among the allowed ones. Named, it spares the open libmpv's probe, which clears a 10 MB buffer on
// every file (and so adds as much to the peak memory) to learn what the first bytes already told.
const char* DemuxerFormat(FileKind kind);

// Every libavformat demuxer a file may be read with, comma-separated ("mpeg,mpegvideo,avi"): the
// named ones and the one the probed kinds come to. libavformat refuses any other, probed or not.
const char* AllowedDemuxerFormats();

}  // namespace td
