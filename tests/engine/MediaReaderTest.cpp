// The readers the engine puts in front of libmpv (Video CD sector files, the picture index of
// elementary MPEG video) and the file classifier that chooses between them. Built from bytes made
// here, including files that lie about themselves.

#include "media/AviChunks.h"
#include "media/CdxaStream.h"
#include "media/ElementaryStreamIndex.h"
#include "media/FileClassifier.h"
#include "media/FilmStream.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using td::CdxaStream;
using td::ElementaryStreamIndex;

namespace {

QByteArray Le32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// A sector whose data bytes all equal `fill`, with sync, header, subheader and check bytes set to
// values a reader must never pass on.
QByteArray Sector(char fill)
{
    QByteArray sector;
    sector += QByteArray("\x00\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\x00", 12);
    sector += QByteArray("\x00\x02\x00\x02", 4);
    sector += QByteArray("\x01\x01\x62\x0f\x01\x01\x62\x0f", 8);
    sector += QByteArray(CdxaStream::kDataSize, fill);
    sector += QByteArray("\xEE\xEE\xEE\xEE", 4);
    return sector;
}

QByteArray CdxaFile(const QByteArray& sectors, quint32 riffSize, quint32 dataSize,
                    quint32 fmtSize = 16)
{
    QByteArray file = "RIFF" + Le32(riffSize) + "CDXA";
    file += "fmt " + Le32(fmtSize) + QByteArray(16, '\0');
    file += "data" + Le32(dataSize);
    return file + sectors;
}

class ReaderTest : public testing::Test {
protected:
    QString Write(const char* name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    QTemporaryDir dir;
};

TEST_F(ReaderTest, CdxaHandsOutOnlyTheDataBytesOfEachSector)
{
    const QByteArray sectors = Sector('a') + Sector('b') + Sector('c');
    const QString path = Write("ok.dat", CdxaFile(sectors, 36 + sectors.size(), sectors.size()));
    ASSERT_TRUE(CdxaStream::IsCdxaFile(path));
    CdxaStream stream;
    ASSERT_TRUE(stream.Open(path));
    EXPECT_EQ(stream.Size(), 3 * CdxaStream::kDataSize);
    QByteArray all(stream.Size() + 100, '\0');
    ASSERT_EQ(stream.Read(all.data(), all.size()), stream.Size());
    all.truncate(stream.Size());
    EXPECT_EQ(all, QByteArray(2324, 'a') + QByteArray(2324, 'b') + QByteArray(2324, 'c'));
    EXPECT_EQ(stream.Read(all.data(), 10), 0) << "at the end";

    // A read across a sector boundary from a seek.
    ASSERT_TRUE(stream.Seek(2324 - 3));
    char buffer[6];
    ASSERT_EQ(stream.Read(buffer, 6), 6);
    EXPECT_EQ(QByteArray(buffer, 6), "aaabbb");
    EXPECT_EQ(stream.Position(), 2324 + 3);
    EXPECT_FALSE(stream.Seek(-1));
    EXPECT_FALSE(stream.Seek(stream.Size() + 1));
    EXPECT_TRUE(stream.Seek(stream.Size()));
}

TEST_F(ReaderTest, CdxaSizesComeFromTheFileNotFromItsHeader)
{
    const QByteArray sectors = Sector('x') + Sector('y') + Sector('z').left(1000);  // cut short
    struct Case {
        const char* name;
        quint32 riff;
        quint32 data;
    } cases[] = {
        {"huge.dat", 0xFFFFFFFFu, 0xFFFFFFFFu},
        {"zero.dat", 0, 0},
        {"small.dat", 40, 2352},
    };
    for (const Case& c : cases) {
        CdxaStream stream;
        ASSERT_TRUE(stream.Open(Write(c.name, CdxaFile(sectors, c.riff, c.data)))) << c.name;
        EXPECT_EQ(stream.SectorCount(), 2) << c.name << ": the partial sector is dropped";
        QByteArray all(3 * 2324, '\0');
        EXPECT_EQ(stream.Read(all.data(), all.size()), 2 * 2324) << c.name;
    }
}

TEST_F(ReaderTest, CdxaRejectsWhatIsNotOne)
{
    const QByteArray sector = Sector('q');
    struct Case {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"empty.dat", {}},
        {"short.dat", "RIFF\x10\x00"},
        {"avi.dat", "RIFF" + Le32(100) + "AVI " + QByteArray(100, '\0')},
        {"mpeg.dat", QByteArray("\x00\x00\x01\xba", 4) + QByteArray(5000, '\0')},
        // A format chunk whose size jumps past the end of the file: no data chunk.
        {"lyingfmt.dat", CdxaFile(sector, 100, 2352, 0xFFFFFFF0u)},
        // Header only.
        {"nodata.dat", QByteArray("RIFF") + Le32(4) + "CDXA"},
    };
    for (const Case& c : cases) {
        const QString path = Write(c.name, c.bytes);
        CdxaStream stream;
        EXPECT_FALSE(stream.Open(path)) << c.name;
        EXPECT_EQ(stream.Size(), 0) << c.name;
    }
    EXPECT_FALSE(CdxaStream::IsCdxaFile(dir.filePath("mpeg.dat")));
    EXPECT_FALSE(CdxaStream::IsCdxaFile(dir.filePath("missing.dat")));
}

// --- Elementary stream index -------------------------------------------------------------------

// A sequence header for 352x240 at the given frame rate code.
QByteArray SequenceHeader(int rateCode)
{
    QByteArray bytes("\x00\x00\x01\xb3\x16\x00\xf0", 7);
    bytes += static_cast<char>(0x10 | rateCode);
    bytes += QByteArray("\xff\xff\xe0\x00", 4);
    return bytes;
}

QByteArray Picture(int structure = 0, int payload = 40)
{
    QByteArray bytes("\x00\x00\x01\x00\x00\x10\xff\xf8", 8);
    if (structure) {  // MPEG-2 picture coding extension
        bytes += QByteArray("\x00\x00\x01\xb5\x8f\xff", 6);
        bytes += static_cast<char>(0xf0 | structure);
        bytes += QByteArray("\x80\x00", 2);
    }
    bytes += QByteArray("\x00\x00\x01\x01", 4) + QByteArray(payload, '\x55');
    return bytes;
}

TEST(ElementaryStreamIndexTest, CountsPicturesAndReadsTheSequenceHeader)
{
    QByteArray stream = SequenceHeader(4);
    for (int i = 0; i < 7; ++i)
        stream += Picture();
    stream += SequenceHeader(4);  // repeated headers are not pictures
    for (int i = 0; i < 5; ++i)
        stream += Picture();
    const auto info = ElementaryStreamIndex::Scan(reinterpret_cast<const uint8_t*>(stream.constData()),
                                                  stream.size());
    ASSERT_TRUE(info);
    EXPECT_EQ(info->width, 352);
    EXPECT_EQ(info->height, 240);
    EXPECT_NEAR(info->frameRate, 29.97, 0.001);
    EXPECT_EQ(info->frameCount, 12);
    EXPECT_NEAR(info->DurationSeconds(), 12 / (30000.0 / 1001), 1e-9);
}

TEST(ElementaryStreamIndexTest, TwoFieldPicturesMakeOneFrame)
{
    QByteArray stream = SequenceHeader(3);
    for (int i = 0; i < 4; ++i)
        stream += Picture(1) + Picture(2);  // top and bottom fields
    stream += Picture(3) + Picture(3);      // two frame pictures
    const auto info = ElementaryStreamIndex::Scan(reinterpret_cast<const uint8_t*>(stream.constData()),
                                                  stream.size());
    ASSERT_TRUE(info);
    EXPECT_EQ(info->frameRate, 25);
    EXPECT_EQ(info->frameCount, 6);
}

TEST(ElementaryStreamIndexTest, RejectsStreamsWithoutASequenceHeaderAndBadRates)
{
    const QByteArray program = QByteArray("\x00\x00\x01\xba", 4) + Picture();
    EXPECT_FALSE(ElementaryStreamIndex::Scan(reinterpret_cast<const uint8_t*>(program.constData()),
                                             program.size()));
    EXPECT_FALSE(ElementaryStreamIndex::Scan(nullptr, 0));
    const QByteArray cut = SequenceHeader(4).left(6);  // header cut short: no size, no rate
    const auto info = ElementaryStreamIndex::Scan(reinterpret_cast<const uint8_t*>(cut.constData()),
                                                  cut.size());
    EXPECT_TRUE(!info || (info->frameRate == 0 && info->DurationSeconds() == 0));
    const QByteArray badRate = SequenceHeader(15) + Picture();
    const auto bad = ElementaryStreamIndex::Scan(reinterpret_cast<const uint8_t*>(badRate.constData()),
                                                 badRate.size());
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->frameRate, 0);
    EXPECT_EQ(bad->DurationSeconds(), 0);
}

// A group of pictures' header whose time code names picture `number` at `nominal` pictures a
// second; drop-frame numbering (29.97) skips two numbers each minute except every tenth.
QByteArray GroupHeader(int64_t number, int nominal, bool dropFrame)
{
    if (dropFrame) {
        const int64_t tens = number / 17982, rest = number % 17982;
        number += 18 * tens + (rest > 1 ? 2 * ((rest - 2) / 1798) : 0);
    }
    const int pictures = static_cast<int>(number % nominal);
    const int64_t seconds = number / nominal;
    const int s = static_cast<int>(seconds % 60), m = static_cast<int>(seconds / 60 % 60),
              h = static_cast<int>(seconds / 3600 % 24);
    QByteArray bytes("\x00\x00\x01\xb8", 4);
    bytes += static_cast<char>((dropFrame ? 0x80 : 0) | (h << 2) | (m >> 4));
    bytes += static_cast<char>(((m & 0x0F) << 4) | 0x08 | (s >> 3));
    bytes += static_cast<char>(((s & 0x07) << 5) | (pictures >> 1));
    bytes += static_cast<char>(((pictures & 1) << 7) | 0x40);
    return bytes;
}

// Storage in memory that tells how much was read, and reads slower than the index's budget for a
// whole count allows when asked to.
struct Storage {
    QByteArray bytes;
    bool slow = false;
    int64_t read = 0;
    ElementaryStreamIndex::ReadAt Reads()
    {
        return [this](int64_t offset, char* buffer, int64_t count) -> int64_t {
            if (offset < 0 || offset > bytes.size())
                return -1;
            if (slow)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            const int64_t n = std::min<int64_t>(count, bytes.size() - offset);
            std::memcpy(buffer, bytes.constData() + offset, static_cast<size_t>(n));
            read += n;
            return n;
        };
    }
};

// A stream of 6 MiB and more, beyond what is read whole on slow storage, is measured from its two
// ends by its time codes where they count its pictures; where they count something else (shown
// frames of repeated fields), its length comes from its size. Quick storage counts every picture.
TEST(ElementaryStreamIndexTest, LongStreamOnSlowStorageIsMeasuredFromItsEnds)
{
    struct Case {
        const char* name;
        int rateCode;
        int nominal;
        bool dropFrame;
        int timeCodeStep;  // time code pictures for every 12 coded pictures
        bool slow;
        bool exact;        // the count is the true one; otherwise within 5 %
    };
    const Case cases[] = {
        {"time codes at 25", 3, 25, false, 12, true, true},
        {"drop-frame time codes at 29.97 across minutes", 4, 30, true, 12, true, true},
        {"time codes of shown frames", 4, 30, true, 15, true, false},
        {"quick storage", 4, 30, true, 15, false, true},
    };
    for (const Case& c : cases) {
        Storage storage;
        storage.slow = c.slow;
        storage.bytes = SequenceHeader(c.rateCode);
        int64_t pictures = 0;
        for (int group = 0; storage.bytes.size() < 6 << 20; ++group) {
            storage.bytes += GroupHeader(int64_t{group} * c.timeCodeStep, c.nominal, c.dropFrame);
            for (int i = 0; i < 12; ++i, ++pictures)
                storage.bytes += Picture(0, 2500);
        }
        const auto info = ElementaryStreamIndex::Measure(storage.Reads(), storage.bytes.size());
        ASSERT_TRUE(info) << c.name;
        EXPECT_GT(pictures, 2000) << c.name;  // more than a minute at 29.97
        if (c.exact) {
            EXPECT_EQ(info->frameCount, pictures) << c.name;
        } else {
            EXPECT_NEAR(static_cast<double>(info->frameCount), static_cast<double>(pictures), pictures * 0.05) << c.name;
        }
        if (c.slow) {
            EXPECT_LT(storage.read, storage.bytes.size() / 2) << c.name;
        }
    }
}

TEST_F(ReaderTest, IndexSeesStartCodesSplitAcrossItsReads)
{
    // The file is read in 1 MiB pieces: put picture start codes across every split position of
    // the first boundary.
    const int piece = 1 << 20;
    QByteArray stream = SequenceHeader(4);
    int expected = 0;
    for (int split = 0; split <= 12; ++split) {
        const int target = piece * (split + 1) - split;  // start code begins `split` bytes early
        stream += QByteArray(target - stream.size(), '\x55');
        stream += Picture();
        ++expected;
    }
    const QString path = Write("split.m1v", stream);
    ASSERT_TRUE(ElementaryStreamIndex::IsElementaryVideo(path));
    const auto info = ElementaryStreamIndex::Measure(path);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->frameCount, expected);
    EXPECT_FALSE(ElementaryStreamIndex::IsElementaryVideo(dir.filePath("missing.m1v")));
}

// --- Soft pulldown -------------------------------------------------------------------------------

// A sequence extension (Main profile at Main level, 4:2:0), progressive_sequence as given.
QByteArray SequenceExtension(bool progressive)
{
    QByteArray bytes("\x00\x00\x01\xb5\x14", 5);
    bytes += static_cast<char>(progressive ? 0x8a : 0x82);
    return bytes + QByteArray("\x00\x01\x00\x00", 4);
}

// A frame picture, top field first, with or without repeat_first_field.
QByteArray FramePicture(bool repeatFirstField)
{
    QByteArray bytes("\x00\x00\x01\x00\x00\x10\xff\xf8", 8);
    bytes += QByteArray("\x00\x00\x01\xb5\x8f\xff\xf3", 7);
    bytes += static_cast<char>(repeatFirstField ? 0x82 : 0x80);
    bytes += QByteArray("\x80\x00", 2);
    return bytes + QByteArray("\x00\x00\x01\x01", 4) + QByteArray(40, '\x55');
}

// A stream at the rate code given whose pictures repeat their first field as `cadence` says
// ('3' yes, '2' no), with a sequence header before every fourth picture.
QByteArray CadenceStream(int rateCode, const std::string& cadence, bool progressive = false)
{
    QByteArray stream;
    for (size_t i = 0; i < cadence.size(); ++i) {
        if (i % 4 == 0)
            stream += SequenceHeader(rateCode) + SequenceExtension(progressive);
        stream += FramePicture(cadence[i] == '3');
    }
    return stream;
}

TEST(ElementaryStreamIndexTest, FilmWithSoftPulldownIsCountedAtTheFilmRate)
{
    const struct {
        const char* what;
        int rateCode;
        std::string cadence;
        bool progressive;
        double fps;
    } cases[] = {
        {"3:2 at 30000/1001", 4, "323232323232", false, 24000.0 / 1001},
        {"2:3 at 30000/1001", 4, "232323232323", false, 24000.0 / 1001},
        {"3:2 at 30", 5, "323232323232", false, 24},
        {"pulldown after three television pictures", 4, "2223232323232323", false, 24000.0 / 1001},
        {"a cut in the cadence", 4, "3232233232323", false, 24000.0 / 1001},
        {"television pictures only", 4, "222222222222", false, 30000.0 / 1001},
        {"an odd repeated field", 4, "223222222322", false, 30000.0 / 1001},
        {"repeats in a progressive sequence", 4, "323232323232", true, 30000.0 / 1001},
        {"repeats at 25", 3, "323232323232", false, 25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray stream = CadenceStream(c.rateCode, c.cadence, c.progressive);
        const auto info = ElementaryStreamIndex::Scan(reinterpret_cast<const uint8_t*>(stream.constData()),
                                                      stream.size());
        ASSERT_TRUE(info);
        EXPECT_EQ(info->frameCount, static_cast<int64_t>(c.cadence.size()));
        EXPECT_NEAR(info->frameRate, c.fps, 1e-9);
        EXPECT_EQ(info->pulldown, c.fps < 24.5);
    }
}

// The film served to libmpv is the stream as if coded at the film's rate without repeated
// fields, byte for byte, however the reads fall: flags whose start code a read before cut off
// are found by looking back.
TEST_F(ReaderTest, FilmStreamServesThePicturesWithoutTheirPulldown)
{
    const std::string cadence = "32323232323232323232";
    const QByteArray expected = CadenceStream(1, std::string(cadence.size(), '2'));
    const QString path = Write("film.m2v", CadenceStream(4, cadence));
    for (int chunk : {1, 2, 3, 5, 7, 8, 13, 64, 4096}) {
        SCOPED_TRACE(chunk);
        td::FilmStream<td::LocalFile> film;
        ASSERT_TRUE(film.Open(path));
        ASSERT_EQ(film.Size(), expected.size());
        QByteArray served;
        QByteArray buffer(chunk, '\0');
        for (int64_t got; (got = film.Read(buffer.data(), chunk)) > 0;)
            served += buffer.left(static_cast<int>(got));
        EXPECT_EQ(served.toHex().toStdString(), expected.toHex().toStdString());
    }
    td::FilmStream<td::LocalFile> film;
    ASSERT_TRUE(film.Open(path));
    for (const int64_t at : {int64_t{40}, int64_t{3}, int64_t{expected.size()} - 5, int64_t{0}, int64_t{101}}) {
        ASSERT_TRUE(film.Seek(at));
        QByteArray buffer(9, '\0');
        const int64_t got = film.Read(buffer.data(), buffer.size());
        EXPECT_EQ(buffer.left(static_cast<int>(got)).toHex().toStdString(),
                  expected.mid(static_cast<int>(at), 9).toHex().toStdString())
            << "after a seek to " << at;
    }
    EXPECT_FALSE(film.Seek(expected.size() + 1));
    EXPECT_FALSE(film.Seek(-1));
    ASSERT_TRUE(film.Seek(expected.size()));
    char byte = 0;
    EXPECT_EQ(film.Read(&byte, 1), 0);
    EXPECT_FALSE(td::FilmStream<td::LocalFile>().Open(dir.filePath("missing.m2v")));
}

}  // namespace

// The engine opens each kind of file its own way; the kind comes from the first bytes, never from
// the name, and what cannot be played at all is refused with a reason before libmpv sees it.
TEST_F(ReaderTest, ClassifierTellsKindsByTheirFirstBytes)
{
    using td::FileKind;
    const struct {
        const char* name;
        QByteArray bytes;
        FileKind kind;
        const char* demuxer;  // libavformat's demuxer named, or null to probe
    } cases[] = {
        {"pack.dat", QByteArray("\x00\x00\x01\xba\x44", 5), FileKind::MpegProgram, "mpeg"},
        {"track.mpg", CdxaFile(Sector('\x11'), 4 + 24 + 8 + 2352, 2352), FileKind::CdxaTrack, "mpeg"},
        {"video.avi", QByteArray("\x00\x00\x01\xb3\x16\x00\xf0\x15", 8), FileKind::ElementaryVideo, nullptr},
        {"film.mpg", QByteArray("RIFF\x10\x00\x00\x00" "AVI LIST", 16), FileKind::Avi, "avi"},
        {"sound.avi", QByteArray("RIFF\x10\x00\x00\x00" "WAVEfmt ", 16), FileKind::Other, nullptr},
        {"riff.avi", QByteArray("RIFF\x10\x00\x00\x00" "AV", 10), FileKind::Other, nullptr},
        {"short.mpg", QByteArray("\x00\x00\x01", 3), FileKind::Other, nullptr},
        {"empty.mpg", QByteArray(), FileKind::Other, nullptr},
    };
    for (const auto& c : cases) {
        const QString path = Write(c.name, c.bytes);
        EXPECT_EQ(td::ClassifyFile(path), c.kind) << c.name;
        const bool mpeg = c.kind == FileKind::MpegProgram || c.kind == FileKind::CdxaTrack ||
                          c.kind == FileKind::ElementaryVideo;
        EXPECT_EQ(td::NeedsDemuxerOffset(c.kind), mpeg) << c.name;
        EXPECT_STREQ(td::DemuxerFormat(c.kind), c.demuxer) << c.name;
        EXPECT_FALSE(td::UnplayableReason(path)) << c.name;
    }
}

TEST_F(ReaderTest, ClassifierRefusesWhatIsNotAReadableFile)
{
    const QString file = Write("locked.mpg", QByteArray("\x00\x00\x01\xba", 4));
    QFile::setPermissions(file, QFileDevice::WriteOwner);
    const bool canStillRead = QFile(file).open(QIODevice::ReadOnly);  // true when run as root
    const struct {
        QString path;
        const char* reason;
    } cases[] = {
        {dir.filePath("missing.mpg"), "file not found"},
        {dir.path(), "this is a folder, not a file"},
        {QStringLiteral("/dev/null"), "not a regular file (a pipe, socket or device)"},
        {file, canStillRead ? nullptr : "no permission to read the file"},
    };
    for (const auto& c : cases) {
        const auto reason = td::UnplayableReason(c.path);
        if (c.reason)
            EXPECT_EQ(reason.value_or(QString()), QString::fromLatin1(c.reason)) << c.path.toStdString();
        else
            EXPECT_FALSE(reason) << c.path.toStdString();
    }
}

// --- AVI files of our own making, for the count of the pictures a file really holds ----------

// A chunk: its code, its size and its data, padded to an even length.
QByteArray RiffChunk(const char* code, const QByteArray& data)
{
    QByteArray chunk = QByteArray(code, 4) + Le32(data.size()) + data;
    if (data.size() & 1)
        chunk += '\0';
    return chunk;
}

QByteArray RiffList(const char* type, const QByteArray& body)
{
    return "LIST" + Le32(4 + body.size()) + QByteArray(type, 4) + body;
}

struct AviChunk {
    const char* code;  // "00dc", "01wb"...
    int bytes;
};

struct AviLayout {
    QByteArrayList streams{"vids", "auds"};  // stream header types, in order
    std::vector<AviChunk> chunks;
    bool index = true;
    bool absoluteOffsets = false;  // idx1 offsets from the file's start, not from 'movi'
    bool recLists = false;         // every two chunks grouped in a 'rec ' list
};

// An AVI file: header, 'movi' list and, when asked, an idx1 index of the chunks.
QByteArray AviFile(const AviLayout& layout)
{
    QByteArray strls;
    for (const QByteArray& type : layout.streams)
        strls += RiffList("strl", RiffChunk("strh", type + QByteArray(52, '\0')) +
                                      RiffChunk("strf", QByteArray(40, '\0')));
    const QByteArray hdrl = RiffList("hdrl", RiffChunk("avih", QByteArray(56, '\0')) + strls);
    // The 'movi' code sits 12 + hdrl + 8 bytes into the file; chunks follow it.
    const qsizetype moviCode = 12 + hdrl.size() + 8;
    QByteArray body, index;
    std::vector<qsizetype> positions;
    for (size_t i = 0; i < layout.chunks.size(); ++i) {
        if (layout.recLists && i % 2 == 0) {
            qsizetype recBytes = 4;
            for (size_t k = i; k < std::min(i + 2, layout.chunks.size()); ++k)
                recBytes += 8 + layout.chunks[k].bytes + (layout.chunks[k].bytes & 1);
            body += "LIST" + Le32(recBytes) + "rec ";
        }
        positions.push_back(moviCode + 4 + body.size());
        body += RiffChunk(layout.chunks[i].code, QByteArray(layout.chunks[i].bytes, 'v'));
    }
    for (size_t i = 0; i < layout.chunks.size(); ++i) {
        const qsizetype offset = layout.absoluteOffsets ? positions[i] : positions[i] - moviCode;
        index += QByteArray(layout.chunks[i].code, 4) + Le32(0x10) + Le32(offset) + Le32(layout.chunks[i].bytes);
    }
    QByteArray rest = hdrl + RiffList("movi", body);
    if (layout.index)
        rest += RiffChunk("idx1", index);
    return "RIFF" + Le32(4 + rest.size()) + "AVI " + rest;
}

// Video and sound chunks in turn: `pictures` video chunks of 300 to 390 bytes (every fourth one
// empty, as a capture program leaves a slot without a picture) with a sound chunk after each.
std::vector<AviChunk> Interleaved(int pictures, const char* video = "00dc", const char* sound = "01wb")
{
    std::vector<AviChunk> chunks;
    for (int i = 0; i < pictures; ++i) {
        chunks.push_back({video, i % 4 == 3 ? 0 : 300 + (i * 7) % 91});
        chunks.push_back({sound, 101});
    }
    return chunks;
}

TEST_F(ReaderTest, AviSlotsAreTheVideoChunksOfAWholeFile)
{
    AviLayout plain;
    plain.chunks = Interleaved(9);
    AviLayout soundFirst;
    soundFirst.streams = {"auds", "vids"};
    soundFirst.chunks = Interleaved(7, "01dc", "00wb");
    AviLayout absolute = plain;
    absolute.absoluteOffsets = true;
    AviLayout grouped = plain;
    grouped.recLists = true;
    grouped.index = false;
    AviLayout unindexed = plain;
    unindexed.index = false;
    AviLayout uncompressed = plain;
    uncompressed.chunks.push_back({"00db", 64});
    uncompressed.chunks.push_back({"00pc", 12});  // a palette change is no picture
    const struct {
        const char* name;
        AviLayout layout;
        int64_t count;
    } cases[] = {
        {"plain.avi", plain, 9},         {"soundfirst.avi", soundFirst, 7}, {"absolute.avi", absolute, 9},
        {"grouped.avi", grouped, 9},     {"unindexed.avi", unindexed, 9},   {"uncompressed.avi", uncompressed, 10},
    };
    for (const auto& c : cases)
        EXPECT_EQ(td::CountAviVideoChunks(Write(c.name, AviFile(c.layout))), c.count) << c.name;

    // A large file goes on in AVIX RIFFs, which the first RIFF's index does not cover: their
    // 'movi' lists are walked, the last one cut short (its last 300 bytes: the last picture and a
    // piece of the sound before it).
    QByteArray more;
    for (int i = 0; i < 4; ++i)
        more += RiffChunk("00dc", QByteArray(200, 'v')) + RiffChunk("01wb", QByteArray(50, 's'));
    const QByteArray avix = "RIFF" + Le32(4 + 12 + more.size()) + "AVIX" + RiffList("movi", more);
    EXPECT_EQ(td::CountAviVideoChunks(Write("avix.avi", AviFile(plain) + avix + avix.left(avix.size() - 300))), 9 + 4 + 3);
}

TEST_F(ReaderTest, AviSlotsOfAFileCutOrLeftUnfinishedAreTheChunksItHolds)
{
    AviLayout layout;
    layout.chunks = Interleaved(10);
    const QByteArray whole = AviFile(layout);
    // Where the 7th video chunk's data starts: cut 5 bytes into it.
    AviLayout six = layout;
    six.chunks.resize(12);
    six.index = false;
    const qsizetype seventh = AviFile(six).size() + 8;
    // An unfinished download of full length: what came after the cut is zeros, the index is there.
    const qsizetype indexAt = whole.size() - (8 + 16 * 20);
    QByteArray zeroed = whole;
    zeroed.replace(seventh - 8, indexAt - (seventh - 8), QByteArray(indexAt - (seventh - 8), '\0'));
    // A file cut at a chunk's start whose lists a repair tool has closed and whose whole index it
    // has put back: the index names chunks past the file's end.
    QByteArray repaired = whole.left(seventh - 8);
    const qsizetype moviList = repaired.indexOf("movi") - 8;
    qToLittleEndian<quint32>(repaired.size() - moviList - 8, repaired.data() + moviList + 4);
    repaired += whole.mid(indexAt);
    qToLittleEndian<quint32>(repaired.size() - 8, repaired.data() + 4);
    const struct {
        const char* name;
        QByteArray bytes;
        int64_t count;
    } cases[] = {
        {"cut.avi", whole.left(seventh + 5), 6},
        {"cutheader.avi", whole.left(seventh - 4), 6},
        {"cutbeforeindex.avi", whole.left(whole.size() - 100), 10},
        {"zeroed.avi", zeroed, 6},
        {"repaired.avi", repaired, 6},
        {"headeronly.avi", whole.left(12 + 200), -1},  // no 'movi' list: unknown
    };
    for (const auto& c : cases)
        EXPECT_EQ(td::CountAviVideoChunks(Write(c.name, c.bytes)).value_or(-1), c.count) << c.name;
}

TEST_F(ReaderTest, AviSlotWalkIsBoundedAndStopsAtDamage)
{
    AviLayout unindexed;
    unindexed.chunks = Interleaved(20);
    unindexed.index = false;
    const QString path = Write("long.avi", AviFile(unindexed));
    EXPECT_EQ(td::CountAviVideoChunks(path, 40), 20);
    EXPECT_FALSE(td::CountAviVideoChunks(path, 39)) << "more chunks than walked: unknown";
    // A chunk header overwritten with noise: the chunks before it are counted.
    QByteArray damaged = AviFile(unindexed);
    AviLayout five = unindexed;
    five.chunks.resize(10);
    damaged.replace(AviFile(five).size(), 8, QByteArray("\x01\xff\x80\x00\x12\x34\x56\x78", 8));
    EXPECT_EQ(td::CountAviVideoChunks(Write("damaged.avi", damaged)), 5);
    // What has no video stream, or is no AVI, has no count.
    AviLayout sound;
    sound.streams = {"auds"};
    sound.chunks = {{"00wb", 100}};
    EXPECT_FALSE(td::CountAviVideoChunks(Write("sound.avi", AviFile(sound))));
    EXPECT_FALSE(td::CountAviVideoChunks(Write("riff.wav", "RIFF" + Le32(100) + "WAVE" + QByteArray(100, '\0'))));
    EXPECT_FALSE(td::CountAviVideoChunks(dir.filePath("missing.avi")));
}
