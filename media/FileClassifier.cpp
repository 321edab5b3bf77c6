#include "media/FileClassifier.h"

#include "media/CdxaStream.h"
#include "media/ElementaryStreamIndex.h"

#include <QFile>
#include <QFileInfo>

namespace td {

namespace {

bool StartsWithPackHeader(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return file.read(4) == QByteArray("\x00\x00\x01\xba", 4);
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
    if (StartsWithPackHeader(path))
        return FileKind::MpegProgram;
    return FileKind::Other;
}

bool NeedsDemuxerOffset(FileKind kind)
{
    return kind != FileKind::Other;
}

}  // namespace td
