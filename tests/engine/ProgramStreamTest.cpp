// The length of program streams read from their own packets, on the generated films: those of
// our encoder and those packed with time stamps left off, ends read without reading the whole.

#include "media/CdxaStream.h"
#include "media/ElementaryStreamIndex.h"
#include "media/ProgramStreamLength.h"
#include "media/ProgramStreamVideo.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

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

}  // namespace
