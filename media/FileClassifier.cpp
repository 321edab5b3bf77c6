#include "media/FileClassifier.h"

#include "media/CdxaStream.h"
#include "media/ElementaryStreamIndex.h"

#include <QFile>
#include <QFileInfo>

#include <cstdint>

namespace td {

namespace {

// libavformat's demuxers, one for each kind of film, and the only ones a file is read with.
constexpr const char* kProgramStreamFormat = "mpeg";          // program streams, Video CD tracks' streams
constexpr const char* kElementaryVideoFormat = "mpegvideo";  // what an elementary stream is probed to
constexpr const char* kAviFormat = "avi";

// How far into a file a program stream's first pack is looked for when the file does not start
// with one: well past a stream cut inside a pack (DVD packs are 2,048 bytes, Video CD packs
// 2,324) or led by a few sectors of zeros. Only files that do not start with a pack read this far.
constexpr qint64 kPackSearchBytes = 1 << 20;

QByteArray FirstBytes(const QString& path, qint64 count)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(count);
}

// A whole pack header at p, its marker bits set: MPEG-1's 12 bytes ('0010', the clock and the
// rate) or MPEG-2's 14 ('01', the clock, its extension and the rate). The four bytes of the start
// code turn up by chance in other data; these bits as well rarely do.
bool IsPackHeaderAt(const uint8_t* p, qsizetype left)
{
    if (left < 12 || p[0] != 0 || p[1] != 0 || p[2] != 1 || p[3] != 0xBA)
        return false;
    if ((p[4] & 0xF1) == 0x21)
        return (p[6] & 0x01) && (p[8] & 0x01) && (p[9] & 0x80) && (p[11] & 0x01);
    if ((p[4] & 0xC4) == 0x44)
        return left >= 14 && (p[6] & 0x04) && (p[8] & 0x04) && (p[9] & 0x01) && (p[12] & 0x03) == 0x03;
    return false;
}

// A program stream: a pack start code at the very start (the file's signature; the rest of the
// header may be cut short, the demuxer then finds no pictures and says so), or a whole pack header
// within the first stretch.
bool IsProgramStream(const QString& path, const QByteArray& first)
{
    if (first.startsWith(QByteArray("\x00\x00\x01\xba", 4)))
        return true;
    const QByteArray stretch = FirstBytes(path, kPackSearchBytes);
    const auto* bytes = reinterpret_cast<const uint8_t*>(stretch.constData());
    for (qsizetype at = stretch.indexOf(QByteArray("\x00\x00\x01\xba", 4)); at >= 0;
         at = stretch.indexOf(QByteArray("\x00\x00\x01\xba", 4), at + 1)) {
        if (IsPackHeaderAt(bytes + at, stretch.size() - at))
            return true;
    }
    return false;
}

}  // namespace

std::optional<QString> UnplayableReason(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        // A folder that may not be searched hides the file: say so rather than "not found".
        const QFileInfo folder(info.absolutePath());
        if (folder.isDir() && !folder.isExecutable())
            return QStringLiteral("no permission to open the file's folder");
        return QStringLiteral("file not found");
    }
    if (info.isDir())
        return QStringLiteral("this is a folder, not a file");
    if (!info.isFile())
        return QStringLiteral("not a regular file (a pipe, socket or device)");
    if (!info.isReadable())
        return QStringLiteral("no permission to read the file");
    return std::nullopt;
}

FileKind ClassifyFile(const QString& path)
{
    if (CdxaStream::IsCdxaFile(path))
        return FileKind::CdxaTrack;
    if (ElementaryStreamIndex::IsElementaryVideo(path))
        return FileKind::ElementaryVideo;
    const QByteArray first = FirstBytes(path, 12);
    if (first.size() == 12 && first.startsWith("RIFF") && first.mid(8) == "AVI ")
        return FileKind::Avi;
    if (IsProgramStream(path, first))
        return FileKind::MpegProgram;
    return FileKind::Other;
}

std::optional<QString> UnplayableKindReason(FileKind kind)
{
    if (kind == FileKind::Other)
        return QStringLiteral("not an MPEG or AVI film");
    return std::nullopt;
}

bool NeedsDemuxerOffset(FileKind kind)
{
    return kind == FileKind::MpegProgram || kind == FileKind::CdxaTrack || kind == FileKind::ElementaryVideo;
}

const char* DemuxerFormat(FileKind kind)
{
    switch (kind) {
    case FileKind::MpegProgram:
    case FileKind::CdxaTrack:  // read as the program stream its sectors carry
        return kProgramStreamFormat;
    case FileKind::Avi:
        return kAviFormat;
    case FileKind::ElementaryVideo:  // probed: named, libavformat would take a stream without
    case FileKind::Other:            // pictures (a bare sequence header) that its probe refuses
        break;
    }
    return nullptr;
}

const char* AllowedDemuxerFormats()
{
    static const QByteArray formats =
        QByteArray(kProgramStreamFormat) + ',' + kElementaryVideoFormat + ',' + kAviFormat;
    return formats.constData();
}

}  // namespace td
