#include "media/FileClassifier.h"

#include "media/CdxaStream.h"
#include "media/ElementaryStreamIndex.h"

#include <QFile>
#include <QFileInfo>

namespace td {

namespace {

QByteArray FirstBytes(const QString& path, qint64 count)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(count);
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
    if (first.startsWith(QByteArray("\x00\x00\x01\xba", 4)))
        return FileKind::MpegProgram;
    if (first.size() == 12 && first.startsWith("RIFF") && first.mid(8) == "AVI ")
        return FileKind::Avi;
    return FileKind::Other;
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
        return "mpeg";
    case FileKind::Avi:
        return "avi";
    case FileKind::ElementaryVideo:  // probed: libavformat takes a stream without pictures then
    case FileKind::Other:
        break;
    }
    return nullptr;
}

}  // namespace td
