// The Video CD sector reader on arbitrary file contents: opening must refuse or accept without
// reading outside the file, and every read and seek must stay inside the data it reports.

#include "media/CdxaStream.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first bytes steer the reads; the rest is the file.
    FuzzedDataProvider steer(data, std::min<size_t>(size, 16));
    const size_t skip = std::min<size_t>(size, 16);
    const int fd = memfd_create("cdxa", 0);
    if (fd < 0) std::abort();
    if (size > skip && write(fd, data + skip, size - skip) != static_cast<ssize_t>(size - skip)) std::abort();
    const int64_t fileSize = static_cast<int64_t>(size - skip);

    td::CdxaStream stream;
    if (stream.Open(QStringLiteral("/proc/self/fd/%1").arg(fd))) {
        if (stream.SectorCount() < 0 || stream.SectorCount() * td::CdxaStream::kSectorSize > fileSize) std::abort();
        if (stream.Size() != stream.SectorCount() * td::CdxaStream::kDataSize) std::abort();
        std::vector<char> buffer(steer.ConsumeIntegralInRange<int>(1, 9000));
        int64_t total = 0;
        for (int64_t got; (got = stream.Read(buffer.data(), static_cast<int64_t>(buffer.size()))) > 0;) {
            if (got > static_cast<int64_t>(buffer.size())) std::abort();
            total += got;
        }
        if (total != stream.Size()) std::abort();
        for (int i = 0; i < 4 && steer.remaining_bytes() > 0; ++i) {
            const int64_t pos = steer.ConsumeIntegralInRange<int64_t>(-10, stream.Size() + 10);
            const bool inside = pos >= 0 && pos <= stream.Size();
            if (stream.Seek(pos) != inside) std::abort();
            const int64_t got = stream.Read(buffer.data(), static_cast<int64_t>(buffer.size()));
            if (inside && got != std::min<int64_t>(static_cast<int64_t>(buffer.size()), stream.Size() - pos)) std::abort();
        }
    }
    close(fd);
    return 0;
}
