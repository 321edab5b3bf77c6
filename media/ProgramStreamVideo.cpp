/*
 * Turns the scattered video bytes of a program stream file into one gapless byte range. Open maps
 * the file once and records pieces in stream order, each starting where the previous one ends;
 * Seek moves only the logical position, and Read translates it back to file offsets piece by
 * piece.
 */
#include "media/ProgramStreamVideo.h"

#include "media/ProgramStreamLength.h"

#include <algorithm>

namespace td {

bool ProgramStreamVideo::Open(const QString& path)
{
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::ReadOnly))
        return false;
    const int64_t size = m_file.size();
    if (size <= 0 || size > ProgramStreamLengthReader::kMaxCountedBytes)
        return false;
    uchar* data = m_file.map(0, size);
    if (!data)
        return false;
    for (const VideoPayload& payload : FindVideoPayloads(data, size)) {
        m_pieces.push_back({m_size, payload.offset, payload.size});
        m_size += payload.size;
    }
    m_file.unmap(data);
    return m_size > 0;
}

bool ProgramStreamVideo::Seek(int64_t pos)
{
    if (pos < 0 || pos > m_size)
        return false;
    m_pos = pos;
    return true;
}

int64_t ProgramStreamVideo::Read(char* buffer, int64_t maxBytes)
{
    int64_t done = 0;
    while (done < maxBytes && m_pos < m_size) {
        // The piece holding the position: the last one starting at or before it.
        const auto piece = std::prev(std::upper_bound(m_pieces.begin(), m_pieces.end(), m_pos,
                                                      [](int64_t pos, const Piece& p) { return pos < p.start; }));
        const int64_t within = m_pos - piece->start;
        const int64_t bytes = std::min(maxBytes - done, piece->size - within);
        if (!m_file.seek(piece->fileOffset + within))
            return done > 0 ? done : -1;
        const int64_t got = m_file.read(buffer + done, bytes);
        if (got <= 0)
            return done > 0 ? done : -1;
        done += got;
        m_pos += got;
    }
    return done;
}

}  // namespace td
