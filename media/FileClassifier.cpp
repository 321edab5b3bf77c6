/*
 * Decides from file-system facts and the kinds' rules whether a path can be played and how it is
 * read. UnplayableReason looks at the path alone, ClassifyFile lets the rules recognise the
 * content, and the other functions work from the rules of a kind already known.
 */
#include "media/FileClassifier.h"

#include <QByteArrayList>
#include <QFileInfo>

namespace td {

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
    // QFileInfo follows symbolic links, so a link to a device is refused here too.
    if (!info.isFile())
        return QStringLiteral("not a regular file (a pipe, socket or device)");
    if (!info.isReadable())
        return QStringLiteral("no permission to read the file");
    return std::nullopt;
}

FileKind ClassifyFile(const QString& path)
{
    FileSource source;
    source.path = path;
    // The first kind to recognise the file wins, so the order of FileKinds() decides where two
    // would match.
    for (const FileKindRules* rules : FileKinds())
        if (rules->recognises(source))
            return rules->kind;
    return FileKind::Other;
}

std::optional<QString> UnplayableKindReason(FileKind kind)
{
    if (!RulesOf(kind))
        return QStringLiteral("not an MPEG or AVI film");
    return std::nullopt;
}

bool NeedsDemuxerOffset(FileKind kind)
{
    const FileKindRules* rules = RulesOf(kind);
    return rules && rules->demuxerOffset;
}

const char* DemuxerFormat(FileKind kind)
{
    const FileKindRules* rules = RulesOf(kind);
    return rules ? rules->demuxer : nullptr;
}

const char* AllowedDemuxerFormats()
{
    // Built once and kept, so the returned pointer stays valid after the call; kinds read with
    // mpeg, mpeg and avi give "mpeg,avi".
    static const QByteArray formats = [] {
        QByteArrayList names;
        for (const FileKindRules* rules : FileKinds())
            if (!names.contains(rules->readWith))
                names << rules->readWith;
        return names.join(',');
    }();
    return formats.constData();
}

}  // namespace td
