#pragma once
// What kind of file a path names, decided from the file system and the file's first bytes before
// libmpv sees it, by the rules of each kind (media/kinds/FileKinds.h): which kinds there are, how
// each is recognised, read and timed. Only those kinds are opened at all.
//
// Thread: any; nothing here keeps state or touches libmpv.

#include "media/kinds/FileKinds.h"

#include <QString>

#include <optional>

namespace td {

// Why the path cannot be played at all, or nothing when it names a readable regular file. Only
// regular files go to libmpv: a folder cannot play, and a pipe or a device (a link to /dev/zero,
// a FIFO) would block or never end while a load waits on the GUI thread.
std::optional<QString> UnplayableReason(const QString& path);

// The kind of a readable file, from its first bytes (a track of a mounted disc is known from
// where it lies, not from its bytes: the engine asks the drives).
FileKind ClassifyFile(const QString& path);

// Why a file of this kind is not opened, or nothing for the kinds that are.
std::optional<QString> UnplayableKindReason(FileKind kind);

// True for the kinds whose exact seeks need the demuxer to start early (MPEG video of any packing).
bool NeedsDemuxerOffset(FileKind kind);

// libavformat's demuxer for a kind known from its first bytes, or null to let libavformat probe
// among the allowed ones.
const char* DemuxerFormat(FileKind kind);

// Every libavformat demuxer a file may be read with, comma-separated ("mpeg,mpegvideo,avi"): the
// named ones and the one the probed kinds come to. libavformat refuses any other, probed or not.
const char* AllowedDemuxerFormats();

}  // namespace td
