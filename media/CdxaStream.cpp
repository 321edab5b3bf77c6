#include "media/CdxaStream.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace td {

namespace {

constexpr int64_t kRiffHeaderSize = 12;  // "RIFF", size, "CDXA"
constexpr int64_t kChunkHeaderSize = 8;  // id, size
// Chunks looked at before giving up; a real file has "fmt " and "data" only.
constexpr int kMaxChunks = 16;

bool HasCdxaHeader(const char* header, int64_t length)
{
    return length >= kRiffHeaderSize && std::memcmp(header, "RIFF", 4) == 0 &&
           std::memcmp(header + 8, "CDXA", 4) == 0;
}

}  // namespace

bool CdxaStream::IsCdxaFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    char header[kRiffHeaderSize];
    return HasCdxaHeader(header, file.read(header, sizeof header));
}

bool CdxaStream::Open(const QString& path)
{
    Close();
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::ReadOnly))
        return false;
    const int64_t fileSize = m_file.size();
    char header[kRiffHeaderSize];
    if (!HasCdxaHeader(header, m_file.read(header, sizeof header))) {
        Close();
        return false;
    }
    // Walk the chunks to the data chunk. Chunk sizes only move the walk forward; the data chunk's
    // own size is ignored in favour of the file's real length.
    int64_t offset = kRiffHeaderSize;
    for (int i = 0; i < kMaxChunks && offset + kChunkHeaderSize <= fileSize; ++i) {
        char chunk[kChunkHeaderSize];
        if (!m_file.seek(offset) || m_file.read(chunk, sizeof chunk) != kChunkHeaderSize)
            break;
        const int64_t body = offset + kChunkHeaderSize;
        if (std::memcmp(chunk, "data", 4) == 0) {
            m_dataStart = body;
            m_sectors = (fileSize - body) / kSectorSize;
            m_pos = 0;
            return true;
        }
        const int64_t size = qFromLittleEndian<quint32>(chunk + 4);
        offset = body + size + (size & 1);  // chunks are padded to an even length
    }
    Close();
    return false;
}

void CdxaStream::Close()
{
    m_file.close();
    m_dataStart = 0;
    m_sectors = 0;
    m_pos = 0;
}

bool CdxaStream::Seek(int64_t pos)
{
    if (pos < 0 || pos > Size())
        return false;
    m_pos = pos;
    return true;
}

int64_t CdxaStream::Read(char* buffer, int64_t maxBytes)
{
    int64_t done = 0;
    while (done < maxBytes && m_pos < Size()) {
        const int64_t sector = m_pos / kDataSize;
        const int64_t within = m_pos % kDataSize;
        const int64_t count = std::min(maxBytes - done, kDataSize - within);
        if (!m_file.seek(m_dataStart + sector * kSectorSize + kDataOffset + within))
            return done > 0 ? done : -1;
        const int64_t got = m_file.read(buffer + done, count);
        if (got <= 0)
            return done > 0 ? done : -1;
        done += got;
        m_pos += got;
        if (got < count)
            break;
    }
    return done;
}

}  // namespace td
