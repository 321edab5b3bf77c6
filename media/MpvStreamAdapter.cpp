/*
 * Connects the engine's readers to libmpv in three steps. RegisterStreamProtocols ties each
 * protocol name to an open function; a URL builder puts a path behind that name; and when libmpv
 * opens the URL, the open function takes the path out again, opens a reader and hands it over as
 * the cookie of the stream callbacks. The builders and the open functions must agree on the
 * encoding, and registration must come before such a URL is loaded.
 */
#include "media/MpvStreamAdapter.h"

#include "media/CdxaStream.h"
#include "media/MendedProgramStream.h"
#include "media/FilmStream.h"
#include "media/MpvNames.h"
#include "media/ProgramStreamVideo.h"
#include "media/VcdTrackReader.h"
#include "platform/CdromDrives.h"

#include <QFile>

#include <mpv/client.h>
#include <mpv/stream_cb.h>

#include <memory>

namespace td {

namespace n = mpvname;

namespace {

// libmpv's stream callbacks for a reader of type Source, which owns what it reads.
template <class Source>
struct StreamCallbacks {
    static int64_t Read(void* cookie, char* buffer, uint64_t bytes)
    {
        // The reader's result reaches libmpv unchanged, so Read must keep libmpv's convention: the
        // bytes read, 0 at the end, negative on an error.
        return static_cast<Source*>(cookie)->Read(buffer, static_cast<int64_t>(bytes));
    }
    static int64_t Seek(void* cookie, int64_t offset)
    {
        // libmpv wants the new position back while the reader only tells success, so the offset
        // asked for is returned.
        return static_cast<Source*>(cookie)->Seek(offset) ? offset : int64_t{MPV_ERROR_GENERIC};
    }
    static int64_t Size(void* cookie) { return static_cast<Source*>(cookie)->Size(); }
    static void Close(void* cookie) { delete static_cast<Source*>(cookie); }

    // Hands an opened reader over to libmpv, which closes it through Close.
    static int HandOver(std::unique_ptr<Source> source, mpv_stream_cb_info* info)
    {
        // From here on only Close deletes the reader; an open that fails earlier frees it through
        // the unique_ptr.
        info->cookie = source.release();
        info->read_fn = Read;
        info->seek_fn = Seek;
        info->size_fn = Size;
        info->close_fn = Close;
        return 0;
    }
};

QByteArray Prefix(const char* protocol)
{
    return QByteArray(protocol) + "://";
}

// Opens "protocol://path" on a reader of one local file; libmpv's user data is the protocol name.
template <typename Stream>
int OpenFileStream(void* protocol, char* uri, mpv_stream_cb_info* info)
{
    const QByteArray prefix = Prefix(static_cast<const char*>(protocol));
    const QByteArray url(uri);
    if (!url.startsWith(prefix))
        return MPV_ERROR_LOADING_FAILED;
    auto stream = std::make_unique<Stream>();
    // The rest of the URL is the file name as it stands, with no percent-decoding: a name that
    // holds "%20" is opened with those three characters.
    if (!stream->Open(QFile::decodeName(url.mid(prefix.size()))))
        return MPV_ERROR_LOADING_FAILED;
    return StreamCallbacks<Stream>::HandOver(std::move(stream), info);
}

int OpenVcd(void*, char* uri, mpv_stream_cb_info* info)
{
    const QByteArray prefix = Prefix(n::kVcdProtocol);
    const QByteArray url(uri);
    // The search starts behind the prefix, whose own slashes would match first. The slash found
    // splits the device from the path.
    const int slash = url.indexOf('/', prefix.size());
    if (!url.startsWith(prefix) || slash < 0)
        return MPV_ERROR_LOADING_FAILED;
    // For example "%2Fdev%2Fsr0/MPEGAV%2FAVSEQ01.DAT" gives the device "/dev/sr0" and the path
    // "MPEGAV/AVSEQ01.DAT"; decoding before the split would lose the border.
    const QString device =
        QFile::decodeName(QByteArray::fromPercentEncoding(url.mid(prefix.size(), slash - prefix.size())));
    const QString path = QString::fromUtf8(QByteArray::fromPercentEncoding(url.mid(slash + 1)));
    auto reader = std::make_unique<VcdTrackReader>();
    if (!reader->Open(device, path))
        return MPV_ERROR_LOADING_FAILED;
    return StreamCallbacks<VcdTrackReader>::HandOver(std::move(reader), info);
}

}  // namespace

int RegisterStreamProtocols(mpv_handle* mpv)
{
    auto* cdxa = const_cast<char*>(n::kCdxaProtocol);
    auto* videoOnly = const_cast<char*>(n::kVideoOnlyProtocol);
    auto* mended = const_cast<char*>(n::kMendedProtocol);
    // The first failure skips the registrations after it, and its code is what the caller gets.
    int error = mpv_stream_cb_add_ro(mpv, n::kCdxaProtocol, cdxa, OpenFileStream<CdxaStream>);
    if (error >= 0)
        error = mpv_stream_cb_add_ro(mpv, n::kVcdProtocol, nullptr, OpenVcd);
    if (error >= 0)
        error = mpv_stream_cb_add_ro(mpv, n::kVideoOnlyProtocol, videoOnly, OpenFileStream<ProgramStreamVideo>);
    if (error >= 0)
        error = mpv_stream_cb_add_ro(mpv, n::kMendedProtocol, mended, OpenFileStream<MendedProgramStream>);
    auto* film = const_cast<char*>(n::kFilmProtocol);
    auto* filmVideoOnly = const_cast<char*>(n::kFilmVideoOnlyProtocol);
    if (error >= 0)
        error = mpv_stream_cb_add_ro(mpv, n::kFilmProtocol, film, OpenFileStream<FilmStream<LocalFile>>);
    if (error >= 0)
        error = mpv_stream_cb_add_ro(mpv, n::kFilmVideoOnlyProtocol, filmVideoOnly,
                                     OpenFileStream<FilmStream<ProgramStreamVideo>>);
    return error;
}

QByteArray CdxaUrl(const QString& absolutePath)
{
    // Left unescaped to match OpenFileStream: "/a/b.dat" follows the prefix with its slashes
    // intact.
    return Prefix(n::kCdxaProtocol) + QFile::encodeName(absolutePath);
}

QByteArray VideoOnlyUrl(const QString& absolutePath)
{
    return Prefix(n::kVideoOnlyProtocol) + QFile::encodeName(absolutePath);
}

QByteArray MendedUrl(const QString& absolutePath)
{
    return Prefix(n::kMendedProtocol) + QFile::encodeName(absolutePath);
}

QByteArray FilmUrl(const QString& absolutePath)
{
    return Prefix(n::kFilmProtocol) + QFile::encodeName(absolutePath);
}

QByteArray FilmVideoOnlyUrl(const QString& absolutePath)
{
    return Prefix(n::kFilmVideoOnlyProtocol) + QFile::encodeName(absolutePath);
}

QByteArray VcdUrl(const CdromFile& file)
{
    // The device is a local file name and takes the system's encoding, the path on the disc UTF-8;
    // OpenVcd decodes each the same way.
    return Prefix(n::kVcdProtocol) + QFile::encodeName(file.device).toPercentEncoding() + "/" +
           file.pathOnDisc.toUtf8().toPercentEncoding();
}

}  // namespace td
