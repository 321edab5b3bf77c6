#pragma once
// A program stream file read with its damaged video time stamps taken out.
//
// A time stamp the length reader leaves out as damaged (ProgramStreamLength::strayStamps: one that
// none of its neighbours agrees with, as a flipped high bit leaves it) would also mislead libmpv's
// exact seeks: libmpv shows the first picture whose time is at or after the target, and a picture
// stamped hours late passes for every later target, so seeks past it showed it instead. With the
// stamp taken out, libavformat times that picture from its neighbours like any unstamped one.
//
// A stamp is taken out of its packet's header in place, the header keeping its length: in an
// MPEG-2 packet the stamp flags are cleared and the stamp bytes become stuffing; in an MPEG-1
// packet the stamp field becomes stuffing and the "no time stamp" mark. Packets whose headers
// carry further fields after the stamps are left as they are.
//
// Thread: an instance is used by one thread at a time (libmpv's demuxer thread); it owns its file.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>
#include <vector>

namespace td {

class MendedProgramStream {
public:
    // Opens the file and finds the stamps to take out; false when it cannot be read.
    bool Open(const QString& path);
    // The same with the packets already known (ProgramStreamLength::strayStamps).
    bool Open(const QString& path, const std::vector<int64_t>& strayStamps);

    int64_t Size() const { return m_size; }
    bool Seek(int64_t pos);
    int64_t Read(char* buffer, int64_t maxBytes);

    // How many packet headers are rewritten.
    int Mended() const { return static_cast<int>(m_patches.size()); }

    // The header of the packet `header` (from its start code, 32 bytes or fewer at the file's
    // end) with its video time stamps taken out; empty when it carries none or cannot be mended.
    static QByteArray WithoutTimeStamps(const QByteArray& header);

private:
    struct Patch {
        int64_t offset;
        QByteArray bytes;
    };

    QFile m_file;
    std::vector<Patch> m_patches;
    int64_t m_size = 0;
    int64_t m_pos = 0;
};

}  // namespace td
