#pragma once
// Reader for Video CD track files (MPEGAV/AVSEQnn.DAT as a file system shows them): a RIFF file of
// form type "CDXA" whose data chunk holds raw 2352-byte CD sectors. Each sector carries 24 bytes
// of sync, header and subheader, 2324 bytes of MPEG program stream and 4 bytes of error check.
// The reader hands out only the 2324 data bytes of each sector, back to back, so the demuxer sees
// the plain MPEG stream the disc was made from.
//
// The RIFF sizes are never trusted: the sector count comes from the file's real length, and a
// header that lies or is cut short only makes the file "not CDXA" or shorter.
//
// Thread: an instance is used by one thread at a time (libmpv's demuxer thread); it owns its file.

#include <QFile>
#include <QString>

#include <cstdint>

namespace td {

class CdxaStream {
public:
    static constexpr int64_t kSectorSize = 2352;
    static constexpr int64_t kDataOffset = 24;  // sync 12, header 4, subheader 8
    static constexpr int64_t kDataSize = 2324;  // followed by 4 bytes of error check

    // True when the file starts with a RIFF header of form type "CDXA".
    static bool IsCdxaFile(const QString& path);

    // Opens the file; false when it cannot be read or is not a CDXA file with a data chunk.
    bool Open(const QString& path);
    void Close();

    int64_t Size() const { return m_sectors * kDataSize; }  // bytes of MPEG data
    int64_t SectorCount() const { return m_sectors; }
    int64_t Position() const { return m_pos; }
    // Moves to a data byte position; false (position unchanged) outside 0..Size().
    bool Seek(int64_t pos);
    // Reads up to maxBytes data bytes from the position; returns the count, 0 at the end, -1 on a
    // read error.
    int64_t Read(char* buffer, int64_t maxBytes);

private:
    QFile m_file;
    int64_t m_dataStart = 0;  // file offset of the first sector
    int64_t m_sectors = 0;
    int64_t m_pos = 0;
};

}  // namespace td
