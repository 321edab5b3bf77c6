// The length of program streams read from their own packets, on the generated films: those of
// our encoder and those packed with time stamps left off, ends read without reading the whole,
// and the same films with their time stamps damaged or their clock jumping.

#include "media/CdxaStream.h"
#include "media/ElementaryStreamIndex.h"
#include "media/MendedProgramStream.h"
#include "media/ProgramStreamLength.h"
#include "media/ProgramStreamVideo.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

namespace {

using td::ProgramStreamLengthReader;

QString Media(const char* name)
{
    return QDir(qEnvironmentVariable("TD_TEST_MEDIA")).filePath(QString::fromLatin1(name));
}

TEST(ProgramStreamLength, CountsEveryPictureShown)
{
    const struct {
        const char* name;
        double fps;
        int64_t frames;
        bool timeStamped;
    } cases[] = {
        {"clip352.mpg", 30000.0 / 1001, 150, true},  // MPEG-1 packets, with sound
        {"clip320.mpg", 30000.0 / 1001, 90, true},
        {"clip640.mpg", 25, 75, true},
        {"vob25.mpg", 25, 190, true},                 // B-pictures: the last stored is not the last shown
        {"vob2997.mpg", 30000.0 / 1001, 249, true},   // read at its two ends only
        {"tailnopts.mpg", 30000.0 / 1001, 29, true},  // the last two pictures without time stamps
        {"nopts.mpg", 30, 24, false},                 // none with one: counted
        {"truncated.mpg", 30000.0 / 1001, 75, true},  // cut in the middle of a picture
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile file(Media(c.name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        int64_t bytesRead = 0;
        const auto length = ProgramStreamLengthReader::Measure(
            [&](int64_t offset, char* buffer, int64_t bytes) -> int64_t {
                const int64_t got = file.seek(offset) ? file.read(buffer, bytes) : -1;
                bytesRead += std::max<int64_t>(got, 0);
                return got;
            },
            file.size());
        ASSERT_TRUE(length.has_value());
        EXPECT_NEAR(length->frameRate, c.fps, 1e-6);
        EXPECT_NEAR(length->frameCount, c.frames, c.frames == 75 ? 1 : 0);
        EXPECT_EQ(length->timeStamped, c.timeStamped);
        EXPECT_LE(bytesRead, std::min<int64_t>(file.size(), 2 * ProgramStreamLengthReader::kEndBytes));
    }
}

// A video packet's presentation time stamp in a program stream of MPEG-2 packs: where it lies and
// what it reads (90 kHz ticks).
struct Stamp {
    qsizetype at = 0;
    int64_t ticks = 0;
};

constexpr int64_t kWrap = int64_t{1} << 33;  // the stamps' clock runs round at 33 bits
constexpr int64_t kTicks = 90000;            // a second

std::vector<Stamp> VideoStamps(const QByteArray& stream)
{
    const auto* d = reinterpret_cast<const uint8_t*>(stream.constData());
    std::vector<Stamp> stamps;
    qsizetype i = 0;
    while (i + 14 <= stream.size()) {
        if (d[i] != 0 || d[i + 1] != 0 || d[i + 2] != 1) {
            ++i;
            continue;
        }
        const uint8_t id = d[i + 3];
        if (id == 0xBA) {
            i += 14 + (d[i + 13] & 0x07);
        } else if (id < 0xBB) {
            i += 4;
        } else {
            if (id >= 0xE0 && id <= 0xEF && (d[i + 7] & 0x80)) {
                const uint8_t* p = d + i + 9;
                stamps.push_back({i + 9, (int64_t{(p[0] >> 1) & 7} << 30) | (int64_t{p[1]} << 22) |
                                             (int64_t{p[2] >> 1} << 15) | (int64_t{p[3]} << 7) | (p[4] >> 1)});
            }
            i += 6 + ((d[i + 4] << 8) | d[i + 5]);
        }
    }
    return stamps;
}

void WriteStamps(QByteArray& stream, const std::vector<Stamp>& stamps)
{
    for (const Stamp& s : stamps) {
        const int64_t v = ((s.ticks % kWrap) + kWrap) % kWrap;
        auto* p = reinterpret_cast<uint8_t*>(stream.data()) + s.at;
        p[0] = static_cast<uint8_t>((p[0] & 0xF0) | ((v >> 29) & 0x0E) | 1);
        p[1] = static_cast<uint8_t>(v >> 22);
        p[2] = static_cast<uint8_t>(((v >> 14) & 0xFE) | 1);
        p[3] = static_cast<uint8_t>(v >> 7);
        p[4] = static_cast<uint8_t>(((v << 1) & 0xFE) | 1);
    }
}

QByteArray ReadMedia(const char* name)
{
    QFile file(Media(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(ProgramStreamLength, TimeStampsThatThePicturesDoNotBearOutSetNoLength)
{
    using Damage = std::function<void(std::vector<Stamp>&, qsizetype size)>;
    const auto fromOn = [](size_t first, int64_t by) {
        return [first, by](std::vector<Stamp>& s, qsizetype) {
            for (size_t i = first; i < s.size(); ++i)
                s[i].ticks += by;
        };
    };
    const struct {
        const char* what;
        const char* name;
        Damage damage;
        int64_t frames;
        bool endsOnly;  // read at its two ends only
    } cases[] = {
        {"damaged as made", "badlastpts.mpg", [](std::vector<Stamp>&, qsizetype) {}, 29, true},
        {"last stamp far beyond", "tailnopts.mpg", [](std::vector<Stamp>& s, qsizetype) { s.back().ticks += kWrap / 2; }, 29, true},
        {"first stamp far beyond", "tailnopts.mpg", [](std::vector<Stamp>& s, qsizetype) { s.front().ticks += kWrap / 2; }, 29, true},
        {"first stamp hours before", "tailnopts.mpg", fromOn(1, int64_t{1} << 30), 29, true},
        {"the clock runs round mid-film", "tailnopts.mpg", fromOn(0, kWrap - kTicks / 2 - 45000), 29, true},
        {"the clock jumps on and stays", "tailnopts.mpg", fromOn(10, kWrap / 2), 29, true},
        {"the clock jumps back", "tailnopts.mpg", fromOn(10, -1000 * kTicks), 29, true},
        {"last stamp far beyond, long film", "vob2997.mpg", [](std::vector<Stamp>& s, qsizetype) { s.back().ticks += kWrap / 2; }, 249, true},
        {"every stamp of the last stretch far beyond", "vob2997.mpg",
         [](std::vector<Stamp>& s, qsizetype size) {
             for (Stamp& stamp : s)
                 if (stamp.at >= size - ProgramStreamLengthReader::kEndBytes)
                     stamp.ticks += kWrap / 2;
         },
         249, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray stream = ReadMedia(c.name);
        ASSERT_FALSE(stream.isEmpty()) << c.name;
        std::vector<Stamp> stamps = VideoStamps(stream);
        ASSERT_GT(stamps.size(), 10u);
        c.damage(stamps, stream.size());
        WriteStamps(stream, stamps);
        int64_t bytesRead = 0;
        const auto length = ProgramStreamLengthReader::Measure(
            [&](int64_t offset, char* buffer, int64_t bytes) -> int64_t {
                const int64_t n = std::clamp<int64_t>(stream.size() - offset, 0, bytes);
                std::copy_n(stream.constData() + offset, n, buffer);
                bytesRead += n;
                return n;
            },
            stream.size());
        ASSERT_TRUE(length.has_value());
        EXPECT_EQ(length->frameCount, c.frames);
        EXPECT_TRUE(length->timeStamped);
        if (c.endsOnly) {
            EXPECT_LE(bytesRead, std::min<int64_t>(stream.size(), 2 * ProgramStreamLengthReader::kEndBytes));
        }
    }
}

TEST(ProgramStreamLength, AStreamTooLargeToCountIsHeldToWhatItsSizeHolds)
{
    // A film of 256 MB made of vob2997.mpg's two ends (5 Mbit/s, 249 pictures in 5.3 MB) with
    // nothing between them that the reader may read.
    const QByteArray film = ReadMedia("vob2997.mpg");
    ASSERT_GT(film.size(), 2 * ProgramStreamLengthReader::kEndBytes);
    const int64_t size = int64_t{256} << 20;
    ASSERT_GT(size, ProgramStreamLengthReader::kMaxCountedBytes);
    const double fps = 30000.0 / 1001;
    const double bytesPerPicture = film.size() / 249.0;
    const auto measure = [&](int64_t tailShift, int64_t& bytesRead) {
        QByteArray tail = film.right(ProgramStreamLengthReader::kEndBytes);
        std::vector<Stamp> stamps = VideoStamps(tail);
        for (Stamp& s : stamps)
            s.ticks += tailShift;
        WriteStamps(tail, stamps);
        const QByteArray head = film.left(ProgramStreamLengthReader::kEndBytes);
        bytesRead = 0;
        return ProgramStreamLengthReader::Measure(
            [&](int64_t offset, char* buffer, int64_t bytes) -> int64_t {
                const int64_t n = std::clamp<int64_t>(size - offset, 0, bytes);
                for (int64_t k = 0; k < n; ++k) {
                    const int64_t at = offset + k;
                    const int64_t inTail = at - (size - tail.size());
                    buffer[k] = at < head.size() ? head.constData()[at] : inTail >= 0 ? tail.constData()[inTail] : '\0';
                }
                bytesRead += n;
                return n;
            },
            size);
    };
    int64_t bytesRead = 0;
    // Its middle holds fewer bytes a picture than its ends, as a film of varying rate may: the
    // stamps' length (about 1,000 s where the ends' rate gives 400 s) is believed.
    const auto varying = measure(1000 * kTicks, bytesRead);
    ASSERT_TRUE(varying.has_value());
    EXPECT_NEAR(varying->frameCount, 249 + 1000 * fps, 1);
    // The last stretch's stamps 13 hours on: the size at the ends' rate tells the length.
    const auto damaged = measure(kWrap / 2, bytesRead);
    ASSERT_TRUE(damaged.has_value());
    EXPECT_NEAR(damaged->frameCount, size / bytesPerPicture, size / bytesPerPicture / 10);
    EXPECT_LE(bytesRead, 2 * ProgramStreamLengthReader::kEndBytes);
}

// Film on an NTSC DVD as mjpegtools' mpeg2enc -p codes it (72 pictures of a 24000/1001 film, every
// other one repeating a field at 30000/1001), multiplexed by mplex and authored by dvdauthor: each
// reader counts the film's pictures at the film's rate. Streams without repeated fields keep the
// rate their header names.
TEST(ProgramStreamLength, FilmWithSoftPulldownIsCountedInItsOwnPictures)
{
    const struct {
        const char* name;
        double fps;
        int64_t frames;
        bool pulldown;
    } programs[] = {
        {"pulldown.mpg", 24000.0 / 1001, 72, true},
        {"pulldown.vob", 24000.0 / 1001, 72, true},  // navigation packs between the video
        {"vob2997.mpg", 30000.0 / 1001, 249, false},
        {"clip640.mpg", 25, 75, false},
    };
    for (const auto& c : programs) {
        SCOPED_TRACE(c.name);
        const auto length = ProgramStreamLengthReader::Measure(Media(c.name));
        ASSERT_TRUE(length.has_value());
        EXPECT_NEAR(length->frameRate, c.fps, 1e-9);
        EXPECT_EQ(length->frameCount, c.frames);
        EXPECT_EQ(length->pulldown, c.pulldown);
    }
    const struct {
        const char* name;
        double fps;
        int64_t frames;
        bool pulldown;
    } elementary[] = {
        {"pulldown.m2v", 24000.0 / 1001, 72, true},
        // 12 television pictures, then 84 of film: timed as film throughout.
        {"pulldownmixed.m2v", 24000.0 / 1001, 96, true},
        {"clip.m1v", 30000.0 / 1001, 120, false},
    };
    for (const auto& c : elementary) {
        SCOPED_TRACE(c.name);
        const auto info = td::ElementaryStreamIndex::Measure(Media(c.name));
        ASSERT_TRUE(info.has_value());
        EXPECT_NEAR(info->frameRate, c.fps, 1e-9);
        EXPECT_EQ(info->frameCount, c.frames);
        EXPECT_EQ(info->pulldown, c.pulldown);
    }
}

TEST(ProgramStreamLength, VideoCdTrackThroughItsSectorReader)
{
    td::CdxaStream track;
    ASSERT_TRUE(track.Open(Media("clip.dat")));
    const auto length = ProgramStreamLengthReader::Measure(
        [&](int64_t offset, char* buffer, int64_t bytes) -> int64_t {
            return track.Seek(offset) ? track.Read(buffer, bytes) : -1;
        },
        track.Size());
    ASSERT_TRUE(length.has_value());
    EXPECT_EQ(length->frameCount, 150);
    EXPECT_EQ(length->width, 352);
    EXPECT_EQ(length->height, 240);
}

TEST(ProgramStreamLength, PictureSizeFromTheFirstSequenceHeader)
{
    const struct {
        const char* name;
        int width;
        int height;
    } cases[] = {{"clip352.mpg", 352, 240}, {"clip640.mpg", 640, 480}, {"nopts.mpg", 320, 240}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto length = ProgramStreamLengthReader::Measure(Media(c.name));
        ASSERT_TRUE(length.has_value());
        EXPECT_EQ(length->width, c.width);
        EXPECT_EQ(length->height, c.height);
    }
}

TEST(ProgramStreamLength, WhatIsNoProgramStreamHasNoLength)
{
    for (const char* name : {"empty.mpg", "random.mpg", "text.mpg", "clip.m1v", "clip.avi"})
        EXPECT_FALSE(ProgramStreamLengthReader::Measure(Media(name)).has_value()) << name;
    // A first fragment of a film: at most the one picture it begins.
    if (const auto fragment = ProgramStreamLengthReader::Measure(Media("fragment.mpg"))) {
        EXPECT_LE(fragment->frameCount, 1);
    }
    const QByteArray packHeaderOnly("\x00\x00\x01\xba\x44", 5);
    EXPECT_FALSE(ProgramStreamLengthReader::Measure(reinterpret_cast<const uint8_t*>(packHeaderOnly.data()),
                                                    packHeaderOnly.size()));
}

// A stream without time stamps is counted whole, but only where the storage reads it quickly: on
// slow storage its length is not told (libmpv's stands) rather than the whole file read.
TEST(ProgramStreamLength, AStreamWithoutTimeStampsIsCountedWholeOnlyOnQuickStorage)
{
    const QByteArray piece = ReadMedia("nopts.mpg");
    ASSERT_FALSE(piece.isEmpty());
    QByteArray stream;
    int copies = 0;
    for (; stream.size() <= 3 * ProgramStreamLengthReader::kEndBytes; ++copies)
        stream += piece;
    const int64_t pictures = ProgramStreamLengthReader::Measure(reinterpret_cast<const uint8_t*>(piece.constData()),
                                                                piece.size())->frameCount;
    for (const bool slow : {false, true}) {
        int64_t bytesRead = 0;
        const auto length = ProgramStreamLengthReader::Measure(
            [&](int64_t offset, char* buffer, int64_t bytes) -> int64_t {
                if (slow)
                    std::this_thread::sleep_for(std::chrono::milliseconds(800));
                const int64_t n = std::clamp<int64_t>(stream.size() - offset, 0, bytes);
                std::copy_n(stream.constData() + offset, n, buffer);
                bytesRead += n;
                return n;
            },
            stream.size());
        if (slow) {
            EXPECT_FALSE(length.has_value());
            EXPECT_LT(bytesRead, stream.size() * 2);  // the start, and of the whole no more than began in time
        } else {
            ASSERT_TRUE(length.has_value());
            EXPECT_FALSE(length->timeStamped);
            EXPECT_EQ(length->frameCount, pictures * copies);
        }
    }
}

TEST(ProgramStreamVideo, HandsOutTheBareVideoStreamOfAStreamWithoutTimeStamps)
{
    td::ProgramStreamVideo video;
    ASSERT_TRUE(video.Open(Media("nopts.mpg")));
    QByteArray bytes(video.Size(), '\0');
    ASSERT_EQ(video.Read(bytes.data(), bytes.size()), bytes.size());
    EXPECT_EQ(video.Read(bytes.data(), 1), 0);
    const auto stream =
        td::ElementaryStreamIndex::Scan(reinterpret_cast<const uint8_t*>(bytes.constData()), bytes.size());
    ASSERT_TRUE(stream.has_value()) << "starts with a sequence header";
    EXPECT_EQ(stream->frameCount, 24);
    EXPECT_EQ(stream->width, 320);
    // Reads from anywhere, across the packets' seams, give the same bytes.
    for (int64_t at : {int64_t{0}, int64_t{2000}, int64_t{bytes.size() / 2}, int64_t{bytes.size() - 7}}) {
        ASSERT_TRUE(video.Seek(at));
        QByteArray part(5000, '\0');
        const int64_t got = video.Read(part.data(), part.size());
        EXPECT_EQ(got, std::min<int64_t>(5000, bytes.size() - at));
        EXPECT_EQ(part.left(got), bytes.mid(at, got)) << at;
    }
    EXPECT_FALSE(video.Seek(bytes.size() + 1));
    EXPECT_FALSE(td::ProgramStreamVideo().Open(Media("empty.mpg")));
    EXPECT_FALSE(td::ProgramStreamVideo().Open(Media("text.mpg")));
}

TEST(MendedProgramStream, TakesTheDamagedTimeStampOutAndLeavesEveryOtherByte)
{
    // badlastpts.mpg: its picture 26's stamp reads about 47,723 s. The length reader leaves it
    // out; the mended stream hands out the file with that one packet's stamp taken out.
    const QByteArray original = ReadMedia("badlastpts.mpg");
    ASSERT_FALSE(original.isEmpty());
    const auto length = ProgramStreamLengthReader::Measure(Media("badlastpts.mpg"));
    ASSERT_TRUE(length.has_value());
    ASSERT_EQ(length->strayStamps.size(), 1u);
    const std::vector<Stamp> stamps = VideoStamps(original);
    const auto damaged = std::find_if(stamps.begin(), stamps.end(), [](const Stamp& s) { return s.ticks > kWrap / 4; });
    ASSERT_NE(damaged, stamps.end());
    EXPECT_EQ(length->strayStamps.front(), damaged->at - 9) << "the packet of the damaged stamp";

    td::MendedProgramStream mended;
    ASSERT_TRUE(mended.Open(Media("badlastpts.mpg")));
    EXPECT_EQ(mended.Mended(), 1);
    ASSERT_EQ(mended.Size(), original.size());
    QByteArray bytes(mended.Size(), '\0');
    ASSERT_EQ(mended.Read(bytes.data(), bytes.size()), bytes.size());
    std::vector<Stamp> left = stamps;
    left.erase(left.begin() + (damaged - stamps.begin()));
    const std::vector<Stamp> read = VideoStamps(bytes);
    ASSERT_EQ(read.size(), left.size());
    for (size_t i = 0; i < read.size(); ++i)
        EXPECT_EQ(read[i].ticks, left[i].ticks) << i;
    // Only the stamp's header differs, and it keeps its length.
    for (qsizetype i = 0; i < bytes.size(); ++i)
        if (bytes[i] != original[i])
            EXPECT_TRUE(i >= damaged->at - 2 && i < damaged->at + 5) << "byte " << i;
    // Reads starting anywhere, across the mended header, give the same bytes.
    for (int64_t at : {int64_t{0}, int64_t{damaged->at - 3}, int64_t{damaged->at + 2}, int64_t{bytes.size() - 4}}) {
        ASSERT_TRUE(mended.Seek(at));
        QByteArray part(7, '\0');
        const int64_t got = mended.Read(part.data(), part.size());
        EXPECT_EQ(part.left(got), bytes.mid(at, got)) << at;
    }
    // A film without damage reads as it is.
    td::MendedProgramStream whole;
    ASSERT_TRUE(whole.Open(Media("vob25.mpg")));
    EXPECT_EQ(whole.Mended(), 0);
}

TEST(MendedProgramStream, TakesTheStampsOutOfEachKindOfPacketHeader)
{
    const auto header = [](std::initializer_list<int> bytes) {
        QByteArray h;
        for (int b : bytes)
            h.append(static_cast<char>(b));
        return h;
    };
    const struct {
        const char* what;
        QByteArray header;
        QByteArray mended;  // empty: left as it is
    } cases[] = {
        {"MPEG-2, PTS", header({0, 0, 1, 0xE0, 0, 20, 0x81, 0x80, 5, 0x21, 1, 1, 1, 1, 0xAA}),
         header({0, 0, 1, 0xE0, 0, 20, 0x81, 0x00, 5, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xAA})},
        {"MPEG-2, PTS and DTS",
         header({0, 0, 1, 0xE0, 0, 20, 0x80, 0xC0, 10, 0x31, 1, 1, 1, 1, 0x11, 1, 1, 1, 1, 0xAA}),
         header({0, 0, 1, 0xE0, 0, 20, 0x80, 0x00, 10, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                 0xAA})},
        {"MPEG-2, PTS and more fields", header({0, 0, 1, 0xE0, 0, 20, 0x80, 0x81, 8, 0x21, 1, 1, 1, 1, 0, 0, 0}), {}},
        {"MPEG-2, no stamp", header({0, 0, 1, 0xE0, 0, 20, 0x80, 0x00, 0, 0xAA}), {}},
        {"MPEG-1, buffer size and PTS", header({0, 0, 1, 0xE0, 0, 20, 0xFF, 0x60, 0x2E, 0x21, 1, 1, 1, 1, 0xAA}),
         header({0, 0, 1, 0xE0, 0, 20, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x60, 0x2E, 0x0F, 0xAA})},
        {"MPEG-1, PTS and DTS", header({0, 0, 1, 0xE0, 0, 20, 0x31, 1, 1, 1, 1, 0x11, 1, 1, 1, 1, 0xAA}),
         header({0, 0, 1, 0xE0, 0, 20, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 0xAA})},
        {"MPEG-1, no stamp", header({0, 0, 1, 0xE0, 0, 20, 0x0F, 0xAA}), {}},
        {"not a video packet", header({0, 0, 1, 0xC0, 0, 20, 0x81, 0x80, 5, 0x21, 1, 1, 1, 1, 0xAA}), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(td::MendedProgramStream::WithoutTimeStamps(c.header).toHex().toStdString(),
                  c.mended.toHex().toStdString());
    }
}

}  // namespace
