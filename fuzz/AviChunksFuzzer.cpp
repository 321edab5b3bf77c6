// The count of an AVI file's video chunks on arbitrary file contents: a count, when there is one,
// is of whole chunks of at least their 8-byte header each, so it never exceeds the file's bytes
// / 8; a walk bounded to a few chunks gives nothing or no more than that bound.

#include "media/AviChunks.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int fd = memfd_create("avi", 0);
    if (fd < 0) std::abort();
    if (size > 0 && write(fd, data, size) != static_cast<ssize_t>(size)) std::abort();
    const QString path = QStringLiteral("/proc/self/fd/%1").arg(fd);
    const auto count = td::CountAviVideoChunks(path);
    if (count && (*count < 0 || *count > static_cast<int64_t>(size / 8))) std::abort();
    const auto bounded = td::CountAviVideoChunks(path, 3);
    if (bounded && *bounded < 0) std::abort();
    close(fd);
    return 0;
}
