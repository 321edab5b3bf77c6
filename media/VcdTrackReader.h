#pragma once
// Reader for a Video CD track straight from the disc's device (or a disc image libcdio can open,
// such as a .cue sheet), for when the mounted file system cannot read the track's form-2 sectors.
//
// The track is a file of the disc's ISO 9660 file system ("/MPEGAV/AVSEQ01.DAT" on a Video CD,
// "/MPEG2/AVSEQ01.MPG" on a Super Video CD, any form-2 file alike) recorded in
// mode 2 form 2: each raw sector holds an 8-byte subheader, 2324 bytes of MPEG program stream and
// 4 bytes of error check. The reader hands out the data of the sectors from the first to the last
// one whose subheader marks video, audio or data, back to back; the empty sectors of the track's
// front and rear margins are left out, so the demuxer sees the MPEG stream the disc was made from.
// Only the margins are looked at when opening (a Video CD track has no empty sectors between its
// MPEG sectors), so opening a track of a real disc reads a few dozen sectors, not the whole track.
//
// Threading: an instance is used by one thread at a time (libmpv's demuxer thread) and owns its
// own handle on the device. The static queries open and close a handle of their own.

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

typedef struct _CdIo CdIo_t;

namespace td {

class VcdTrackReader {
public:
    static constexpr int64_t kRawSectorSize = 2352;
    static constexpr int64_t kDataSize = 2324;
    // A copy of a form-2 file taken from the disc starts with a RIFF/CDXA header of this size.
    static constexpr int64_t kRiffHeaderSize = 44;

    // Where a form-2 file lies on the disc.
    struct Extent {
        int32_t firstSector = 0;  // logical sector number
        int64_t sectors = 0;
    };

    // The extent of a mode 2 form 2 file on the disc in device; nothing when the device cannot be
    // opened or the path names no such file. The path is looked up as given, then in upper case
    // with the version ";1", so both the names a mount shows ("/mpegav/avseq01.dat") and the
    // disc's own ("/MPEGAV/AVSEQ01.DAT;1") are found.
    static std::optional<Extent> Find(const QString& device, const QString& pathOnDisc);

    // The length of the file as a copy from the disc has it (the RIFF/CDXA header and every sector
    // of the file in raw form); nothing when Find finds no form-2 file.
    static std::optional<int64_t> FileLength(const QString& device, const QString& pathOnDisc);
    // The same for a file already found.
    static int64_t FileLength(const Extent& extent) { return kRiffHeaderSize + extent.sectors * kRawSectorSize; }

    VcdTrackReader();
    ~VcdTrackReader();
    VcdTrackReader(const VcdTrackReader&) = delete;
    VcdTrackReader& operator=(const VcdTrackReader&) = delete;

    // Opens the track; false when it is not a form-2 file, cannot be read or holds no MPEG sector.
    bool Open(const QString& device, const QString& pathOnDisc);
    void Close();

    int64_t Size() const { return m_sectors * kDataSize; }  // bytes of MPEG data
    int64_t Position() const { return m_pos; }
    // Moves to a data byte position; false (position unchanged) outside 0..Size().
    bool Seek(int64_t pos);
    // Reads up to maxBytes data bytes from the position; returns the count, 0 at the end, -1 on a
    // read error (a damaged or ejected disc).
    int64_t Read(char* buffer, int64_t maxBytes);

private:
    bool LoadBlock(int64_t sector);
    std::optional<int32_t> FirstMediaSector(int32_t from, int32_t to, int step);

    CdIo_t* m_cd = nullptr;
    int32_t m_first = 0;       // logical sector number of the first MPEG sector
    int64_t m_sectors = 0;     // sectors from the first to the last MPEG sector
    int64_t m_pos = 0;
    std::vector<char> m_block;   // raw mode-2 sectors (2336 bytes each) of the cached block
    int64_t m_blockStart = -1;   // index (from m_first) of the cached block's first sector
    int64_t m_blockCount = 0;
};

}  // namespace td
