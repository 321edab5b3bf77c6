#include "media/ElementaryStreamIndex.h"

#include "media/MpegVideoSyntax.h"

#include "media/FileFactReader.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace td {

namespace {

using mpegvideo::FrameRateFromCode;
using mpegvideo::kExtensionStart;
using mpegvideo::kFrameStructure;
using mpegvideo::kPictureCodingExtension;
using mpegvideo::kPictureStart;
using mpegvideo::kSequenceExtension;
using mpegvideo::kSequenceHeader;

constexpr uint8_t kGroupHeader = 0xB8;

// Bytes after a start code that the parser needs to see in one piece.
constexpr int kLookahead = 8;

// A group of pictures' time code believed only while the film it gives holds at most this many
// times the pictures the file's size holds at the bytes per picture of its two ends, plus this.
constexpr double kPicturesBeyondSize = 4;
constexpr double kMarginSeconds = 10;

// A group of pictures' header: its time code (the time of its first picture in display order)
// and how many fields of pictures the stretch held before it.
struct GroupOfPictures {
    bool dropFrame = false;
    int hours = 0, minutes = 0, seconds = 0, pictures = 0;
    int64_t fieldsBefore = 0;
};

// The picture number a time code names at the stream's rate; drop-frame time codes (29.97 and
// 59.94 pictures a second) skip two or four numbers each minute except every tenth.
int64_t TimeCodePicture(const GroupOfPictures& group, double frameRate)
{
    const int64_t nominal = std::llround(frameRate);
    const int64_t minutes = int64_t{group.hours} * 60 + group.minutes;
    int64_t picture = (minutes * 60 + group.seconds) * nominal + group.pictures;
    if (group.dropFrame && nominal % 30 == 0)
        picture -= (2 * nominal / 30) * (minutes - minutes / 10);
    return picture;
}

// Walks start codes chunk by chunk, keeping the tail of each chunk so that a start code or the
// bytes after it split across two reads are still seen whole.
class Scanner {
public:
    // A scanner for a stretch that begins anywhere in the stream counts the pictures after the
    // stretch's first group header; one for the stream's start, those after its sequence header.
    explicit Scanner(bool fromAnywhere = false) : m_fromAnywhere(fromAnywhere) {}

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
        if (m_cadence.IsFilm()) {
            m_info.frameRate = m_cadence.FilmRate();
            m_info.pulldown = true;
        }
        return m_info;
    }

    // After Result: the stretch's group headers, in stream order, and its pictures in fields.
    const std::vector<GroupOfPictures>& Groups() const { return m_groups; }
    int64_t Fields() const { return m_fieldPictures + 2 * m_framePictures; }
    int64_t Pictures() const { return m_fieldPictures / 2 + m_framePictures; }

private:
    void OnStartCode(uint8_t code, const uint8_t* after, int64_t available)
    {
        if (code == kSequenceHeader && !m_sawSequence && available >= 4) {
            m_sawSequence = true;
            m_info.width = (after[0] << 4) | (after[1] >> 4);
            m_info.height = ((after[1] & 0x0F) << 8) | after[2];
            m_info.frameRate = FrameRateFromCode(after[3] & 0x0F);
            m_cadence.OnSequenceHeader(after);
        } else if (code == kGroupHeader && (m_sawSequence || m_fromAnywhere) && available >= 4) {
            FinishPicture();
            m_sawGroup = true;
            GroupOfPictures group;
            group.dropFrame = (after[0] & 0x80) != 0;
            group.hours = (after[0] >> 2) & 0x1F;
            group.minutes = ((after[0] & 0x03) << 4) | (after[1] >> 4);
            group.seconds = ((after[1] & 0x07) << 3) | (after[2] >> 5);
            group.pictures = ((after[2] & 0x1F) << 1) | (after[3] >> 7);
            group.fieldsBefore = Fields();
            m_groups.push_back(group);
        } else if (code == kPictureStart && (m_sawSequence || (m_fromAnywhere && m_sawGroup))) {
            FinishPicture();
            m_inPicture = true;
            m_pictureStructure = kFrameStructure;
        } else if (code == kExtensionStart && m_inPicture && available >= 5 &&
                   (after[0] >> 4) == kPictureCodingExtension) {
            m_pictureStructure = after[2] & 0x03;
            m_cadence.OnPictureCodingExtension(after);
        } else if (code == kExtensionStart && available >= 2 && (after[0] >> 4) == kSequenceExtension) {
            m_cadence.OnSequenceExtension(after);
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
    bool m_fromAnywhere = false;
    bool m_sawGroup = false;
    std::vector<GroupOfPictures> m_groups;
    bool m_sawSequence = false;
    bool m_inPicture = false;
    int m_pictureStructure = kFrameStructure;
    int64_t m_framePictures = 0;
    int64_t m_fieldPictures = 0;
    mpegvideo::PulldownCadence m_cadence;
};

bool StartsWithSequenceHeader(const uint8_t* data, int64_t size)
{
    return size >= 4 && data[0] == 0 && data[1] == 0 && data[2] == 1 && data[3] == kSequenceHeader;
}

// Whether the time codes of a stretch's groups count its pictures: each group's time code is the
// one before it plus the pictures coded between them. Streams whose time codes stand still, jump,
// or count shown frames rather than coded pictures (repeated fields) fail here.
bool TimeCodesCountPictures(const std::vector<GroupOfPictures>& groups, double frameRate)
{
    if (groups.size() < 2)
        return false;
    for (size_t i = 1; i < groups.size(); ++i) {
        const int64_t coded = (groups[i].fieldsBefore - groups[i - 1].fieldsBefore) / 2;
        if (TimeCodePicture(groups[i], frameRate) - TimeCodePicture(groups[i - 1], frameRate) != coded)
            return false;
    }
    return true;
}

std::unique_ptr<uint8_t[]> ReadStretch(const ElementaryStreamIndex::ReadAt& read, int64_t offset, int64_t bytes,
                                       int64_t& got)
{
    auto buffer = std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(bytes));
    got = read(offset, reinterpret_cast<char*>(buffer.get()), bytes);
    return buffer;
}

// Every picture of the stream, read from its start in pieces; nothing when the reading takes
// longer than `budget` (storage too slow to read the file whole).
std::optional<ElementaryStreamInfo> CountAll(const ElementaryStreamIndex::ReadAt& read, int64_t size,
                                             std::optional<std::chrono::milliseconds> budget = std::nullopt)
{
    constexpr int64_t kPiece = int64_t{64} << 10;
    const auto start = std::chrono::steady_clock::now();
    std::vector<uint8_t> chunk(kPiece);
    Scanner scanner;
    for (int64_t offset = 0;;) {
        if (budget && std::chrono::steady_clock::now() - start > *budget)
            return std::nullopt;
        const int64_t got = read(offset, reinterpret_cast<char*>(chunk.data()), kPiece);
        if (got < 0)
            return std::nullopt;
        if (offset == 0 && !StartsWithSequenceHeader(chunk.data(), got))
            return std::nullopt;
        offset += got;
        const bool last = got < kPiece || offset >= size;
        scanner.Feed(chunk.data(), got, last);
        if (last)
            break;
    }
    return scanner.Result();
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

std::optional<ElementaryStreamInfo> ElementaryStreamIndex::Measure(const ReadAt& read, int64_t size)
{
    if (size <= 0)
        return std::nullopt;
    if (size <= 2 * kEndBytes)
        return CountAll(read, size);
    // Where the storage is quick, every picture is counted.
    if (size <= kMaxCountedBytes) {
        if (auto all = CountAll(read, size, kCountBudget))
            return all;
    }
    int64_t headBytes = 0;
    const auto head = ReadStretch(read, 0, kEndBytes, headBytes);
    if (headBytes <= 0 || !StartsWithSequenceHeader(head.get(), headBytes))
        return std::nullopt;
    Scanner start;
    start.Feed(head.get(), headBytes, true);
    const std::optional<ElementaryStreamInfo> info = start.Result();
    if (!info || info->frameRate <= 0 || start.Pictures() == 0)
        return info;

    int64_t tailBytes = 0;
    const auto tail = ReadStretch(read, size - kEndBytes, kEndBytes, tailBytes);
    if (tailBytes < 0)
        return std::nullopt;
    Scanner end(true);
    end.Feed(tail.get(), tailBytes, true);
    end.Result();

    // The first group's time code to the last one's, plus the pictures before the first group and
    // those of the last: believed when the time codes count the pictures at both ends, and the
    // film they give fits the file's size.
    const double headPerPicture = static_cast<double>(headBytes) / static_cast<double>(start.Pictures());
    const double tailPerPicture =
        end.Pictures() > 0 ? static_cast<double>(tailBytes) / static_cast<double>(end.Pictures()) : headPerPicture;
    const double sizeHolds = static_cast<double>(size) / std::min(headPerPicture, tailPerPicture);
    if (TimeCodesCountPictures(start.Groups(), info->frameRate) &&
        TimeCodesCountPictures(end.Groups(), info->frameRate)) {
        const GroupOfPictures& first = start.Groups().front();
        const GroupOfPictures& last = end.Groups().back();
        const int64_t count = TimeCodePicture(last, info->frameRate) - TimeCodePicture(first, info->frameRate) +
                              first.fieldsBefore / 2 + (end.Fields() - last.fieldsBefore) / 2;
        if (count > 0 && static_cast<double>(count) <= kPicturesBeyondSize * sizeHolds + kMarginSeconds * info->frameRate) {
            ElementaryStreamInfo measured = *info;
            measured.frameCount = count;
            return measured;
        }
    }
    // Too large or too slow to read whole: the count the file's size holds at the bytes per picture
    // of its ends.
    ElementaryStreamInfo estimated = *info;
    const double perPicture = static_cast<double>(headBytes + tailBytes) /
                              static_cast<double>(start.Pictures() + end.Pictures());
    estimated.frameCount = std::max<int64_t>(1, std::llround(static_cast<double>(size) / perPicture));
    return estimated;
}

std::optional<ElementaryStreamInfo> ElementaryStreamIndex::Measure(const QString& path)
{
    ReadProgress progress;
    FileFactReader file(path, std::stop_token(), progress);
    if (!file.IsOpen())
        return std::nullopt;
    return Measure([&file](int64_t offset, char* buffer, int64_t bytes) { return file.ReadAt(offset, buffer, bytes); },
                   file.Size());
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
