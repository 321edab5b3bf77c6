#include "media/ElementaryStreamIndex.h"

#include "media/MpegVideoSyntax.h"

#include <QFile>

#include <array>
#include <vector>

namespace td {

namespace {

using mpegvideo::FrameRateFromCode;
using mpegvideo::kPictureStart;
using mpegvideo::kSequenceHeader;

constexpr uint8_t kExtensionStart = 0xB5;
constexpr uint8_t kPictureCodingExtension = 8;
constexpr int kFrameStructure = 3;

// Bytes after a start code that the parser needs to see in one piece.
constexpr int kLookahead = 8;

// Walks start codes chunk by chunk, keeping the tail of each chunk so that a start code or the
// bytes after it split across two reads are still seen whole.
class Scanner {
public:
    void Feed(const uint8_t* data, int64_t size, bool last)
    {
        m_buffer.insert(m_buffer.end(), data, data + size);
        const int64_t end = static_cast<int64_t>(m_buffer.size());
        const int64_t limit = last ? end : end - (3 + 1 + kLookahead);
        int64_t i = 0;
        for (; i + 3 < end && i < limit; ++i) {
            if (m_buffer[i] != 0 || m_buffer[i + 1] != 0 || m_buffer[i + 2] != 1)
                continue;
            OnStartCode(m_buffer[i + 3], &m_buffer[i + 4], end - (i + 4));
            i += 3;
        }
        m_buffer.erase(m_buffer.begin(), m_buffer.begin() + std::min(i, end));
    }

    std::optional<ElementaryStreamInfo> Result()
    {
        FinishPicture();
        if (!m_sawSequence)
            return std::nullopt;
        m_info.frameCount = m_fieldPictures / 2 + m_framePictures;
        return m_info;
    }

private:
    void OnStartCode(uint8_t code, const uint8_t* after, int64_t available)
    {
        if (code == kSequenceHeader && !m_sawSequence && available >= 4) {
            m_sawSequence = true;
            m_info.width = (after[0] << 4) | (after[1] >> 4);
            m_info.height = ((after[1] & 0x0F) << 8) | after[2];
            m_info.frameRate = FrameRateFromCode(after[3] & 0x0F);
        } else if (code == kPictureStart && m_sawSequence) {
            FinishPicture();
            m_inPicture = true;
            m_pictureStructure = kFrameStructure;
        } else if (code == kExtensionStart && m_inPicture && available >= 3 &&
                   (after[0] >> 4) == kPictureCodingExtension) {
            m_pictureStructure = after[2] & 0x03;
        }
    }

    void FinishPicture()
    {
        if (!m_inPicture)
            return;
        if (m_pictureStructure == kFrameStructure)
            ++m_framePictures;
        else
            ++m_fieldPictures;
        m_inPicture = false;
    }

    std::vector<uint8_t> m_buffer;
    ElementaryStreamInfo m_info;
    bool m_sawSequence = false;
    bool m_inPicture = false;
    int m_pictureStructure = kFrameStructure;
    int64_t m_framePictures = 0;
    int64_t m_fieldPictures = 0;
};

bool StartsWithSequenceHeader(const uint8_t* data, int64_t size)
{
    return size >= 4 && data[0] == 0 && data[1] == 0 && data[2] == 1 && data[3] == kSequenceHeader;
}

}  // namespace

bool ElementaryStreamIndex::IsElementaryVideo(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    uint8_t head[4];
    return StartsWithSequenceHeader(head, file.read(reinterpret_cast<char*>(head), sizeof head));
}

std::optional<ElementaryStreamInfo> ElementaryStreamIndex::Scan(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    std::vector<uint8_t> chunk(1 << 20);
    Scanner scanner;
    bool first = true;
    for (;;) {
        const int64_t got = file.read(reinterpret_cast<char*>(chunk.data()), chunk.size());
        if (got < 0)
            return std::nullopt;
        if (first && !StartsWithSequenceHeader(chunk.data(), got))
            return std::nullopt;
        first = false;
        const bool last = got < static_cast<int64_t>(chunk.size());
        scanner.Feed(chunk.data(), got, last);
        if (last)
            break;
    }
    return scanner.Result();
}

std::optional<ElementaryStreamInfo> ElementaryStreamIndex::Scan(const uint8_t* data, int64_t size)
{
    if (!StartsWithSequenceHeader(data, size))
        return std::nullopt;
    Scanner scanner;
    scanner.Feed(data, size, true);
    return scanner.Result();
}

}  // namespace td
