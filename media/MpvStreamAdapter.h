#pragma once
// Our own stream protocols for libmpv: a reader of ours stands behind a URL of its protocol, and
// libmpv's demuxer reads it through the stream callbacks (mpv_stream_cb_add_ro). One adapter
// serves every reader that can Read, Seek and tell its Size, so the callbacks exist once.
//
//   tdcdxa://PATH          a Video CD track file (RIFF/CDXA) through the sector reader
//   tdvcd://DEVICE/PATH    a Video CD track on a disc's device through the track reader
//   tdvideo://PATH         the bare video stream of a program stream without time stamps
//   tdmended://PATH        a program stream with its damaged video time stamps taken out
//   tdfilm://PATH          an elementary stream with soft pulldown, as the film it carries
//   tdfilmvideo://PATH     the bare video of a program stream without time stamps, as tdfilm
//
// Threading: the opening and the callbacks run on libmpv's demuxer thread; each opened reader is
// used by that one thread and closed by libmpv.

#include <QByteArray>
#include <QString>

struct mpv_handle;

namespace td {

struct CdromFile;

// Registers the protocols with libmpv; returns libmpv's error code (negative on failure).
int RegisterStreamProtocols(mpv_handle* mpv);

// The URL that makes libmpv read a Video CD track file through the sector reader.
QByteArray CdxaUrl(const QString& absolutePath);
// The URL that makes libmpv read a track from the disc's device; both parts percent-encoded so
// that neither holds a '/'.
QByteArray VcdUrl(const CdromFile& file);
// The URL that makes libmpv read the video of a program stream file alone, as an elementary stream.
QByteArray VideoOnlyUrl(const QString& absolutePath);
// The URL that makes libmpv read a program stream file without its damaged time stamps.
QByteArray MendedUrl(const QString& absolutePath);
// The URLs that make libmpv read an elementary stream file, or the video of a program stream file
// without time stamps, with its soft pulldown taken out (FilmStream.h).
QByteArray FilmUrl(const QString& absolutePath);
QByteArray FilmVideoOnlyUrl(const QString& absolutePath);

}  // namespace td
