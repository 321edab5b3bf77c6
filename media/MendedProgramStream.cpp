#include "media/MendedProgramStream.h"

#include "media/ProgramStreamLength.h"

#include <algorithm>
#include <cstring>

namespace td {

namespace {

constexpr int kHeaderBytes = 32;  // enough for a packet's fixed part, its stuffing and its stamps

}  // namespace

QByteArray MendedProgramStream::WithoutTimeStamps(const QByteArray& header)
{
    const auto* p = reinterpret_cast<const uint8_t*>(header.constData());
    const int n = static_cast<int>(header.size());
    if (n < 9 || p[0] != 0 || p[1] != 0 || p[2] != 1 || p[3] < 0xE0 || p[3] > 0xEF)
        return {};
    QByteArray mended = header;
    auto* q = reinterpret_cast<uint8_t*>(mended.data());
    if ((p[6] & 0xC0) == 0x80) {
        // MPEG-2: the stamps come first after the header's length, other fields after them.
        const int stamps = (p[7] >> 6) == 2 ? 5 : (p[7] >> 6) == 3 ? 10 : 0;
        if (stamps == 0 || (p[7] & 0x3F) != 0 || p[8] < stamps || 9 + stamps > n)
            return {};
        q[7] = p[7] & 0x3F;
        std::memset(q + 9, 0xFF, stamps);
        return mended;
    }
    // MPEG-1: stuffing, the buffer size field if any, then the stamps.
    int k = 6;
    while (k < n && p[k] == 0xFF)
        ++k;
    const int stuffed = k - 6;
    const int field = k;
    const bool buffer = k < n && (p[k] & 0xC0) == 0x40;
    if (buffer)
        k += 2;
    if (k >= n)
        return {};
    const int stamps = (p[k] & 0xF0) == 0x20 ? 5 : (p[k] & 0xF0) == 0x30 ? 10 : 0;
    if (stamps == 0 || k + stamps > n || stuffed + stamps - 1 > 16)
        return {};
    // Stuffing where the stamps began, the buffer size field after it, then "no time stamp".
    int at = field;
    std::memset(q + at, 0xFF, stamps - 1);
    at += stamps - 1;
    if (buffer) {
        q[at] = p[field];
        q[at + 1] = p[field + 1];
        at += 2;
    }
    q[at] = 0x0F;
    return mended;
}

bool MendedProgramStream::Open(const QString& path)
{
    const auto measured = ProgramStreamLengthReader::Measure(path);
    return Open(path, measured ? measured->strayStamps : std::vector<int64_t>{});
}

bool MendedProgramStream::Open(const QString& path, const std::vector<int64_t>& strayStamps)
{
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::ReadOnly))
        return false;
    m_size = m_file.size();
    for (const int64_t offset : strayStamps) {
        if (offset < 0 || !m_file.seek(offset))
            continue;
        QByteArray mended = WithoutTimeStamps(m_file.read(kHeaderBytes));
        if (!mended.isEmpty())
            m_patches.push_back({offset, std::move(mended)});
    }
    return m_file.seek(0);
}

bool MendedProgramStream::Seek(int64_t pos)
{
    if (pos < 0 || pos > m_size || !m_file.seek(pos))
        return false;
    m_pos = pos;
    return true;
}

int64_t MendedProgramStream::Read(char* buffer, int64_t maxBytes)
{
    const int64_t got = m_file.read(buffer, maxBytes);
    if (got <= 0)
        return got;
    // The mended headers over what was read of them.
    for (const Patch& patch : m_patches) {
        const int64_t from = std::max(patch.offset, m_pos);
        const int64_t to = std::min<int64_t>(patch.offset + patch.bytes.size(), m_pos + got);
        if (from < to)
            std::memcpy(buffer + (from - m_pos), patch.bytes.constData() + (from - patch.offset), to - from);
    }
    m_pos += got;
    return got;
}

}  // namespace td
