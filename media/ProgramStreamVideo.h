#pragma once
// The video stream of an MPEG program stream, unwrapped from its packs and packets, read as one
// continuous elementary stream.
//
// A program stream whose packets carry no time stamps cannot be timed or seeked by libmpv: it has
// no length, and a seek lands nowhere. Its video alone, handed over as an elementary stream, is
// timed by counting pictures like any .m1v file, so every picture can be reached. Such streams
// have nothing to keep their sound in step with, so only the picture is played.
//
// Open indexes where the video's bytes lie (reading the file once, mapped); reads then go to the
// file. Only files up to ProgramStreamLengthReader::kMaxCountedBytes are taken.
//
// Thread: an instance is used by one thread at a time (libmpv's demuxer thread); it owns its file.

#include <QFile>
#include <QString>

#include <cstdint>
#include <vector>

namespace td {

class ProgramStreamVideo {
public:
    // Opens and indexes the file; false when it cannot be read, is too large or holds no video.
    bool Open(const QString& path);

    int64_t Size() const { return m_size; }  // bytes of video
    // Moves to a byte of the video; false (position unchanged) outside 0..Size().
    bool Seek(int64_t pos);
    // Reads up to maxBytes bytes of video from the position; returns the count, 0 at the end, -1
    // on a read error.
    int64_t Read(char* buffer, int64_t maxBytes);

private:
    struct Piece {
        int64_t start;       // its first byte's place in the video
        int64_t fileOffset;  // and in the file
        int64_t size;
    };

    QFile m_file;
    std::vector<Piece> m_pieces;
    int64_t m_size = 0;
    int64_t m_pos = 0;
};

}  // namespace td
