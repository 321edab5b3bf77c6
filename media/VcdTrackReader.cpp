/*
 * Presents the sectors of one Mode 2 Form 2 file on a disc as a continuous run of data bytes. Open
 * looks the file up in the ISO 9660 directory and trims sectors without media from both ends;
 * positions then count from the first sector kept. Read maps a position to a sector and an offset,
 * has LoadBlock fetch a block when the cached one doesn't hold that sector, and copies the bytes
 * behind the subheader. The device handle stays open from a successful Open until Close.
 */
#include "media/VcdTrackReader.h"

#include <QFile>

#include <cdio/bytesex.h>
#include <cdio/cdio.h>
#include <cdio/iso9660.h>
#include <cdio/xa.h>

#include <algorithm>
#include <cstring>

namespace td {

namespace {

constexpr int64_t kMode2SectorSize = 2336;  // raw sector without sync and header
constexpr int64_t kSubheaderSize = 8;
// Submode bits of the subheader that mark a sector carrying video, audio or data.
constexpr uint8_t kMediaSubmode = 0x02 | 0x04 | 0x08;
// Sectors read from the device at a time while playing.
constexpr int64_t kBlockSectors = 16;

CdIo_t* OpenDevice(const QString& device)
{
    if (device.isEmpty())
        return nullptr;
    return cdio_open(QFile::encodeName(device).constData(), DRIVER_UNKNOWN);
}

// Tries the path as given, then in upper case with the ";1" version suffix ISO 9660 names carry:
// "mpegav/avseq01.dat" becomes "MPEGAV/AVSEQ01.DAT;1". A null device or empty path finds nothing.
std::optional<VcdTrackReader::Extent> FindOnDisc(CdIo_t* cd, const QString& pathOnDisc)
{
    if (!cd || pathOnDisc.isEmpty())
        return std::nullopt;
    const QByteArray asGiven = pathOnDisc.toLatin1();
    const QByteArray withVersion = pathOnDisc.toUpper().toLatin1() + ";1";
    for (const QByteArray& path : {asGiven, withVersion}) {
        iso9660_stat_t* stat = iso9660_fs_stat(cd, path.constData());
        if (!stat)
            continue;
        // XA attributes are stored big-endian, hence the conversion before the bit test.
        const bool form2 = stat->type == iso9660_stat_s::_STAT_FILE && stat->b_xa &&
                           (uint16_from_be(stat->xa.attributes) & XA_ATTR_MODE2FORM2);
        const VcdTrackReader::Extent extent{stat->lsn, static_cast<int64_t>(stat->secsize)};
        iso9660_stat_free(stat);
        if (form2 && extent.sectors > 0)
            return extent;
        // The first name that exists decides: an entry of another kind ends the search.
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

std::optional<VcdTrackReader::Extent> VcdTrackReader::Find(const QString& device, const QString& pathOnDisc)
{
    CdIo_t* cd = OpenDevice(device);
    const auto extent = FindOnDisc(cd, pathOnDisc);
    if (cd)
        cdio_destroy(cd);
    return extent;
}

std::optional<int64_t> VcdTrackReader::FileLength(const QString& device, const QString& pathOnDisc)
{
    const auto extent = Find(device, pathOnDisc);
    if (!extent)
        return std::nullopt;
    return FileLength(*extent);
}

VcdTrackReader::VcdTrackReader() = default;

VcdTrackReader::~VcdTrackReader()
{
    Close();
}

bool VcdTrackReader::Open(const QString& device, const QString& pathOnDisc)
{
    Close();
    m_cd = OpenDevice(device);
    const auto extent = FindOnDisc(m_cd, pathOnDisc);
    if (!extent) {
        Close();
        return false;
    }
    // The last sector is inclusive. If the file covers 1000 to 1009 and media lies in 1002 to
    // 1007, m_first becomes 1002 and m_sectors 6.
    const int32_t last = extent->firstSector + static_cast<int32_t>(extent->sectors) - 1;
    const auto firstMedia = FirstMediaSector(extent->firstSector, last, +1);
    const auto lastMedia = firstMedia ? FirstMediaSector(last, *firstMedia, -1) : std::nullopt;
    if (!firstMedia || !lastMedia) {
        Close();
        return false;
    }
    m_first = *firstMedia;
    m_sectors = *lastMedia - *firstMedia + 1;
    m_pos = 0;
    return true;
}

void VcdTrackReader::Close()
{
    if (m_cd)
        cdio_destroy(m_cd);
    m_cd = nullptr;
    m_first = 0;
    m_sectors = 0;
    m_pos = 0;
    m_block.clear();
    // -1 marks the block as empty, so sectors cached from one disc can't be served after another
    // is opened.
    m_blockStart = -1;
    m_blockCount = 0;
}

// Walks from one sector to the other, both included, in the direction of step; to must lie on that
// path, as it ends the loop. A read error gives up at once, which makes Open fail.
std::optional<int32_t> VcdTrackReader::FirstMediaSector(int32_t from, int32_t to, int step)
{
    char sector[kMode2SectorSize];
    for (int32_t lsn = from;; lsn += step) {
        if (cdio_read_mode2_sectors(m_cd, sector, lsn, true, 1) != DRIVER_OP_SUCCESS)
            return std::nullopt;
        // Byte 2 of the subheader is the submode.
        if (static_cast<uint8_t>(sector[2]) & kMediaSubmode)
            return lsn;
        if (lsn == to)
            return std::nullopt;
    }
}

bool VcdTrackReader::Seek(int64_t pos)
{
    if (pos < 0 || pos > Size())
        return false;
    m_pos = pos;
    return true;
}

// Expects a sector below m_sectors. A block starts at the sector asked for and is cut at the
// track's end: with 100 sectors, asking for 90 loads 10.
bool VcdTrackReader::LoadBlock(int64_t sector)
{
    if (m_blockStart >= 0 && sector >= m_blockStart && sector < m_blockStart + m_blockCount)
        return true;
    const int64_t count = std::min(kBlockSectors, m_sectors - sector);
    m_block.resize(static_cast<size_t>(count * kMode2SectorSize));
    if (cdio_read_mode2_sectors(m_cd, m_block.data(), static_cast<lsn_t>(m_first + sector), true,
                                static_cast<uint32_t>(count)) != DRIVER_OP_SUCCESS) {
        // The failed read may have overwritten part of the buffer, so the old block is forgotten
        // too.
        m_blockStart = -1;
        m_blockCount = 0;
        return false;
    }
    m_blockStart = sector;
    m_blockCount = count;
    return true;
}

int64_t VcdTrackReader::Read(char* buffer, int64_t maxBytes)
{
    if (!m_cd)
        return -1;
    int64_t done = 0;
    while (done < maxBytes && m_pos < Size()) {
        const int64_t sector = m_pos / kDataSize;
        const int64_t within = m_pos % kDataSize;
        if (!LoadBlock(sector))
            return done > 0 ? done : -1;
        // A copy stops at the sector's data end, since the next sector's subheader lies between
        // the two runs of data.
        const int64_t count = std::min(maxBytes - done, kDataSize - within);
        const char* data = m_block.data() + (sector - m_blockStart) * kMode2SectorSize + kSubheaderSize;
        std::memcpy(buffer + done, data + within, static_cast<size_t>(count));
        done += count;
        m_pos += count;
    }
    return done;
}

}  // namespace td
