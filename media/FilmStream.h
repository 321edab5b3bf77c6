#pragma once
// An MPEG-2 video stream with soft pulldown (MpegVideoSyntax.h) handed to libmpv as the film it
// carries: every sequence header names the film's rate (24000/1001 for 30000/1001) and no picture
// asks for a repeated field. Nothing else changes, byte for byte.
//
// Why: an elementary stream has no time stamps, so libavformat times its pictures from their
// fields, and with B-pictures it hands the 3- and 2-field durations out in stored order, not in
// the order the pictures are shown. libmpv then gives neighbouring pictures times out of order
// (measured: 0.100 s, then 0.083 s), an exact seek cannot reach some of them, and no frame rate
// maps its times to pictures. As the film, every picture lasts 1/24000/1001 s: picture n is shown
// at n over the film's rate, the whole lasts as long as before, and the pictures are the same.
//
// Both flags sit at fixed places after their start codes, so a read patches them in the bytes it
// hands out, looking back far enough to see a start code that the read before cut off.
//
// Thread: an instance is used by one thread at a time (libmpv's demuxer thread); it owns its
// source.

#include <QFile>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace td {

// Rewrites the pulldown flags whose bytes lie in data[from, size), for start codes anywhere in
// data (those that begin before `from` are the look-back of a read).
void RemovePulldownFlags(uint8_t* data, int64_t size, int64_t from);

// How many bytes before a flag its start code begins.
inline constexpr int64_t kPulldownFlagReach = 7;

// A plain file, read as it stands.
class LocalFile {
public:
    bool Open(const QString& path);
    int64_t Size() const { return m_file.size(); }
    bool Seek(int64_t pos) { return m_file.seek(pos); }
    int64_t Read(char* buffer, int64_t maxBytes) { return m_file.read(buffer, maxBytes); }

private:
    QFile m_file;
};

// The video of a Source (with Open(path), Size, Seek and Read), served without its pulldown.
template <class Source>
class FilmStream {
public:
    bool Open(const QString& path) { return m_source.Open(path); }
    int64_t Size() const { return m_source.Size(); }

    bool Seek(int64_t pos)
    {
        if (pos < 0 || pos > Size())
            return false;
        m_pos = pos;
        return true;
    }

    // Reads up to maxBytes bytes from the position; the count, 0 at the end, -1 on an error.
    int64_t Read(char* buffer, int64_t maxBytes)
    {
        const int64_t back = std::min(m_pos, kPulldownFlagReach);
        m_window.resize(static_cast<size_t>(back + maxBytes));
        if (!m_source.Seek(m_pos - back))
            return -1;
        int64_t got = 0;
        while (got < back + maxBytes) {
            const int64_t n = m_source.Read(reinterpret_cast<char*>(m_window.data()) + got, back + maxBytes - got);
            if (n < 0 && got <= back)
                return -1;
            if (n <= 0)
                break;
            got += n;
        }
        if (got <= back)
            return got == back ? 0 : -1;
        RemovePulldownFlags(m_window.data(), got, back);
        std::memcpy(buffer, m_window.data() + back, static_cast<size_t>(got - back));
        m_pos += got - back;
        return got - back;
    }

private:
    Source m_source;
    int64_t m_pos = 0;
    std::vector<uint8_t> m_window;
};

}  // namespace td
