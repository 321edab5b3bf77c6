#include "media/AviChunks.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace td {

namespace {

// A chunk header: its four-character code and the size of the data after it.
struct Chunk {
    int64_t at = 0;  // where the header starts
    std::array<char, 4> id{};
    uint32_t size = 0;

    bool Is(const char* code) const { return std::memcmp(id.data(), code, 4) == 0; }
    int64_t DataAt() const { return at + 8; }
    // Where the next chunk starts: chunks are padded to an even length.
    int64_t End() const { return DataAt() + size + (size & 1); }
};

// Reads the file at absolute positions: one seek and one small read each, nothing buffered
// ahead (the walk over a film's chunk headers must not read the film's data).
class RiffFile {
public:
    explicit RiffFile(const QString& path) : m_file(path)
    {
        if (m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            m_size = m_file.size();
    }

    int64_t Size() const { return m_size; }

    bool ReadAt(int64_t at, char* buffer, int64_t bytes)
    {
        return at >= 0 && at + bytes <= m_size && m_file.seek(at) && m_file.read(buffer, bytes) == bytes;
    }

    std::optional<Chunk> ChunkAt(int64_t at)
    {
        char header[8];
        if (!ReadAt(at, header, 8))
            return std::nullopt;
        Chunk chunk;
        chunk.at = at;
        std::memcpy(chunk.id.data(), header, 4);
        chunk.size = qFromLittleEndian<quint32>(header + 4);
        return chunk;
    }

    // The four-character code at a position ("" when it cannot be read).
    QByteArray FourCcAt(int64_t at)
    {
        char code[4];
        return ReadAt(at, code, 4) ? QByteArray(code, 4) : QByteArray();
    }

private:
    QFile m_file;
    int64_t m_size = 0;
};

// A chunk code of four printable characters: anything else is damage, not a chunk.
bool IsChunkCode(const std::array<char, 4>& id)
{
    return std::all_of(id.begin(), id.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

// What the walk over an AVI file's top-level chunks finds.
struct AviLayout {
    QByteArray videoPrefix;             // the video stream's chunk number ("00"); empty: no video
    std::vector<Chunk> moviLists;       // the 'movi' lists, the first RIFF's and each AVIX's
    std::optional<Chunk> index;         // the first RIFF's idx1, when it lies wholly in the file
};

// The number of the first stream whose header says video, as its chunks name it ("00", "01").
QByteArray FindVideoStream(RiffFile& file, const Chunk& hdrl)
{
    int stream = 0;
    const int64_t end = std::min(hdrl.End(), file.Size());
    for (int64_t at = hdrl.DataAt() + 4; at + 8 <= end;) {
        const std::optional<Chunk> chunk = file.ChunkAt(at);
        if (!chunk)
            break;
        if (chunk->Is("LIST") && file.FourCcAt(chunk->DataAt()) == "strl") {
            const std::optional<Chunk> strh = file.ChunkAt(chunk->DataAt() + 4);
            if (strh && strh->Is("strh") && file.FourCcAt(strh->DataAt()) == "vids")
                return QByteArray::number(stream).rightJustified(2, '0');
            ++stream;
        }
        at = chunk->End();
    }
    return {};
}

// The top-level chunks of the first RIFF and of the AVIX RIFFs that continue a large file.
AviLayout ReadLayout(RiffFile& file)
{
    AviLayout layout;
    for (int64_t riff = 0; riff + 12 <= file.Size();) {
        const std::optional<Chunk> outer = file.ChunkAt(riff);
        if (!outer || !outer->Is("RIFF"))
            break;
        const bool first = riff == 0;
        if (file.FourCcAt(outer->DataAt()) != (first ? "AVI " : "AVIX"))
            break;
        const int64_t end = std::min(outer->End(), file.Size());
        for (int64_t at = outer->DataAt() + 4; at + 8 <= end;) {
            const std::optional<Chunk> chunk = file.ChunkAt(at);
            if (!chunk || !IsChunkCode(chunk->id))
                break;
            if (chunk->Is("LIST")) {
                const QByteArray type = file.FourCcAt(chunk->DataAt());
                if (first && type == "hdrl" && layout.videoPrefix.isEmpty())
                    layout.videoPrefix = FindVideoStream(file, *chunk);
                else if (type == "movi")
                    layout.moviLists.push_back(*chunk);
            } else if (first && chunk->Is("idx1") && chunk->End() - (chunk->size & 1) <= file.Size()) {
                layout.index = *chunk;
            }
            at = chunk->End();
        }
        riff = outer->End();
    }
    return layout;
}

bool IsVideoChunk(const char* id, const QByteArray& prefix)
{
    return std::memcmp(id, prefix.constData(), 2) == 0 &&
           (std::memcmp(id + 2, "dc", 2) == 0 || std::memcmp(id + 2, "db", 2) == 0);
}

// The video chunks of a 'movi' list that lie wholly in the file, from their headers alone; the
// count stops at the first chunk cut short or damaged. Nothing when `budget` chunks run out.
std::optional<int64_t> WalkMovi(RiffFile& file, const Chunk& movi, const QByteArray& prefix, int64_t& budget)
{
    int64_t found = 0;
    const int64_t end = std::min(movi.End(), file.Size());
    for (int64_t at = movi.DataAt() + 4; at + 8 <= end;) {
        if (--budget < 0)
            return std::nullopt;
        const std::optional<Chunk> chunk = file.ChunkAt(at);
        if (!chunk || !IsChunkCode(chunk->id))
            break;
        if (chunk->Is("LIST")) {  // a 'rec ' list groups chunks: its chunks are walked in turn
            at = chunk->DataAt() + 4;
            continue;
        }
        if (chunk->DataAt() + chunk->size > file.Size())
            break;
        if (IsVideoChunk(chunk->id.data(), prefix))
            ++found;
        at = chunk->End();
    }
    return found;
}

// The video entries of the idx1 index whose chunks the file holds; nothing when the index's
// offsets lead to no chunk of the kind it names. A file is cut or left unfinished at its end (an
// interrupted download, a copy preallocated and never filled), so its index names a run of
// chunks that are there and then chunks that are not: past the file's end, or where the chunk's
// own header is missing. The last one there is found by halving, a few header reads in all.
std::optional<int64_t> CountIndexed(RiffFile& file, const Chunk& index, const Chunk& movi, const QByteArray& prefix)
{
    QByteArray entries(static_cast<qsizetype>(index.size / 16 * 16), '\0');
    if (entries.isEmpty() || !file.ReadAt(index.DataAt(), entries.data(), entries.size()))
        return std::nullopt;
    struct Entry {
        QByteArray code;
        int64_t offset;
        int64_t size;
    };
    std::vector<Entry> video;
    for (qsizetype at = 0; at < entries.size(); at += 16) {
        const char* entry = entries.constData() + at;
        if (IsVideoChunk(entry, prefix))
            video.push_back({QByteArray(entry, 4), qFromLittleEndian<quint32>(entry + 8),
                             qFromLittleEndian<quint32>(entry + 12)});
    }
    if (video.empty())
        return int64_t{0};
    // Offsets count from the 'movi' code, as the format says, or from the file's start, as some
    // writers have it: the first video entry tells which.
    int64_t base = movi.DataAt();
    if (file.FourCcAt(base + video.front().offset) != video.front().code) {
        base = 0;
        if (file.FourCcAt(video.front().offset) != video.front().code)
            return std::nullopt;
    }
    const auto held = [&](const Entry& entry) {
        return base + entry.offset + 8 + entry.size <= file.Size() && file.FourCcAt(base + entry.offset) == entry.code;
    };
    if (held(video.back()))
        return static_cast<int64_t>(video.size());
    if (!held(video.front()))
        return int64_t{0};
    // The first is held and the last is not: halve the run between them.
    size_t good = 0, bad = video.size() - 1;
    while (bad - good > 1) {
        const size_t middle = good + (bad - good) / 2;
        (held(video[middle]) ? good : bad) = middle;
    }
    return static_cast<int64_t>(good + 1);
}

}  // namespace

std::optional<int64_t> CountAviVideoChunks(const QString& path, int64_t maxWalked)
{
    RiffFile file(path);
    const AviLayout layout = ReadLayout(file);
    if (layout.videoPrefix.isEmpty() || layout.moviLists.empty())
        return std::nullopt;
    int64_t budget = maxWalked;
    int64_t found = 0;
    size_t walkFrom = 0;
    if (layout.index) {
        // The first RIFF's own index; the lists of a continuation are not in it.
        if (const auto indexed = CountIndexed(file, *layout.index, layout.moviLists.front(), layout.videoPrefix)) {
            found = *indexed;
            walkFrom = 1;
        }
    }
    for (size_t i = walkFrom; i < layout.moviLists.size(); ++i) {
        const std::optional<int64_t> walked = WalkMovi(file, layout.moviLists[i], layout.videoPrefix, budget);
        if (!walked)
            return std::nullopt;
        found += *walked;
    }
    return found;
}

}  // namespace td
