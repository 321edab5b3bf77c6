#include "app/HeapPolicy.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

extern "C" {
#include <libavutil/mem.h>
}

namespace td {

namespace {

constexpr int kOwnMappingBytes = 4 << 20;
// Blocks from this size on are cleared by handing their whole pages back to the kernel, which
// gives zero-filled pages on first use, instead of writing zeros into every page.
constexpr size_t kClearByKernelBytes = 1 << 20;

}  // namespace

void ApplyHeapPolicy()
{
    mallopt(M_MMAP_THRESHOLD, kOwnMappingBytes);
}

void ClearAllocatedBlock(void* block, size_t size)
{
    auto* const begin = static_cast<unsigned char*>(block);
    if (size >= kClearByKernelBytes) {
        const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
        const std::uintptr_t first = (reinterpret_cast<std::uintptr_t>(begin) + page - 1) & ~(page - 1);
        const std::uintptr_t last = (reinterpret_cast<std::uintptr_t>(begin) + size) & ~(page - 1);
        auto* const pagesBegin = reinterpret_cast<unsigned char*>(first);
        auto* const pagesEnd = reinterpret_cast<unsigned char*>(last);
        // Memory from the allocator is private and anonymous: once dropped, its pages read as
        // zeros. Should the kernel refuse, the block is cleared the ordinary way.
        if (madvise(pagesBegin, pagesEnd - pagesBegin, MADV_DONTNEED) == 0) {
            std::memset(begin, 0, pagesBegin - begin);
            std::memset(pagesEnd, 0, begin + size - pagesEnd);
            return;
        }
    }
    std::memset(begin, 0, size);
}

}  // namespace td

// libavutil's zeroing allocator, the same contract, for every library of the process: the
// executable's own definition is the one the dynamic linker binds libmpv's and libavcodec's calls
// to (it is exported, see app/CMakeLists.txt). libmpv's demuxer asks it for a 10 MiB probe buffer
// on every open, of which it reads a few kilobytes: cleared with memset, every page of it became
// resident for the moment of the open, and the program's peak memory was that open.
extern "C" void* av_mallocz(size_t size)
{
    void* const block = av_malloc(size);
    if (block) td::ClearAllocatedBlock(block, size);
    return block;
}
