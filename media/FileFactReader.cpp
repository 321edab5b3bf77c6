/*
 * Reads a regular file through a raw descriptor, in pieces between which the work can be given up.
 * The constructor opens and checks the file; on failure m_fd stays -1, and ReadAt then returns -1.
 * ReadAt marks progress after each pread that succeeds.
 */
#include "media/FileFactReader.h"

#include <QFile>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace td {

FileFactReader::FileFactReader(const QString& path, std::stop_token stop, ReadProgress& progress)
    : m_stop(std::move(stop)), m_progress(progress)
{
    const QByteArray name = QFile::encodeName(path);
    m_fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0)
        return;
    struct stat info = {};
    // Asked of the open descriptor, not the path, so the answer concerns the very file that will
    // be read.
    if (::fstat(m_fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(m_fd);
        m_fd = -1;
        return;
    }
    m_size = info.st_size;
}

FileFactReader::~FileFactReader()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

int64_t FileFactReader::ReadAt(int64_t offset, char* buffer, int64_t bytes)
{
    if (m_fd < 0 || offset < 0 || bytes < 0)
        return -1;
    int64_t total = 0;
    while (total < bytes) {
        if (m_stop.stop_requested())
            return -1;
        // With full reads, 150 KiB goes as 64, 64 and 22 KiB.
        const int64_t piece = std::min(bytes - total, kPieceBytes);
        const ssize_t got = ::pread(m_fd, buffer + total, static_cast<size_t>(piece), offset + total);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        m_progress.Arrived();
        if (got == 0)
            break;
        total += got;
    }
    return total;
}

}  // namespace td
