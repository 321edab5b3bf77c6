#include "media/AviSlots.h"

#include "media/AviChunks.h"

#include <QFile>

#include <algorithm>

extern "C" {
#include <libavformat/avformat.h>
}

namespace td {

namespace {

bool IsAviFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(12);
    return head.size() == 12 && head.startsWith("RIFF") && head.mid(8, 4) == "AVI ";
}

}  // namespace

AviVideo AviSlots::Read(const QString& path)
{
    AviVideo video;
    std::vector<int64_t>& found = video.realSlots;
    // Only files that say they are AVI go to libavformat: nothing else needs a slot map.
    if (!IsAviFile(path))
        return video;
    AVFormatContext* context = nullptr;
    const AVInputFormat* avi = av_find_input_format("avi");
    if (!avi || avformat_open_input(&context, QFile::encodeName(path).constData(), avi, nullptr) < 0)
        return video;
    // Opening reads the index. Its entries are the chunks that hold data; their time stamps count
    // every chunk of the stream, empty ones included, so they are slot numbers.
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        AVStream* stream = context->streams[i];
        if (stream->codecpar->codec_type != AVMEDIA_TYPE_VIDEO)
            continue;
        // The stream format chunk's own size; a header that gives none, or a negative one,
        // leaves the size unknown.
        if (stream->codecpar->width > 0 && stream->codecpar->height > 0) {
            video.width = stream->codecpar->width;
            video.height = stream->codecpar->height;
        }
        if (stream->avg_frame_rate.num > 0 && stream->avg_frame_rate.den > 0)
            video.frameRate = av_q2d(stream->avg_frame_rate);
        const int count = avformat_index_get_entries_count(stream);
        for (int k = 0; k < count; ++k)
            if (const AVIndexEntry* entry = avformat_index_get_entry(stream, k))
                found.push_back(entry->timestamp);
        break;
    }
    avformat_close_input(&context);
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    video.slotCount = CountAviVideoChunks(path).value_or(0);
    // Slots beyond the file's end hold nothing to show.
    if (video.slotCount > 0)
        found.erase(std::lower_bound(found.begin(), found.end(), video.slotCount), found.end());
    // A lead-in of empty slots after the first picture, then a picture in every slot: at most half a
    // second of them, as a sound's or an encoder's delay is.
    const int64_t maxLeadIn = std::max<int64_t>(1, static_cast<int64_t>(video.frameRate / 2));
    if (found.size() >= 2 && found[0] == 0 && found[1] > 1 && found[1] - 1 <= maxLeadIn &&
        found.back() - found[1] + 1 == static_cast<int64_t>(found.size()) - 1)
        video.leadInSlots = found[1] - 1;
    // A picture in every slot: nothing to map.
    if (!found.empty() && found.front() == 0 && found.back() == static_cast<int64_t>(found.size()) - 1)
        found.clear();
    return video;
}

int64_t AviSlots::ShownSlot(const std::vector<int64_t>& realSlots, int64_t slot)
{
    if (realSlots.empty())
        return slot;
    const auto after = std::upper_bound(realSlots.begin(), realSlots.end(), slot);
    return after == realSlots.begin() ? realSlots.front() : *std::prev(after);
}

}  // namespace td
