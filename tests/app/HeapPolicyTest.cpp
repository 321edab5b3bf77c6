// The program's own av_mallocz: the blocks it returns read as zeros whatever the memory held
// before, the libraries' calls reach it, and the pages of a large block are not made resident.

#include "app/HeapPolicy.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" {
#include <libavutil/mem.h>
}

namespace td {

namespace {

bool AllZero(const unsigned char* block, size_t size) {
    return std::all_of(block, block + size, [](unsigned char byte) { return byte == 0; });
}

// How many of the block's pages are resident.
size_t ResidentPages(const void* block, size_t size) {
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(block) & ~(page - 1);
    const std::uintptr_t end = reinterpret_cast<std::uintptr_t>(block) + size;
    std::vector<unsigned char> resident((end - first + page - 1) / page);
    if (mincore(reinterpret_cast<void*>(first), end - first, resident.data()) != 0) return SIZE_MAX;
    return std::count_if(resident.begin(), resident.end(), [](unsigned char flags) { return flags & 1; });
}

}  // namespace

TEST(HeapPolicyTest, ZeroedBlocksAreZerosEvenWhereTheMemoryWasUsedBefore) {
    // Below, at and above the size from which pages are dropped, with ends that fall inside pages.
    const size_t sizes[] = {1, 4095, 4096 * 3 + 17, (1 << 20) - 1, 1 << 20, (1 << 20) + 4097, (3 << 20) + 100,
                            (10 << 20) + 64};
    for (const size_t size : sizes) {
        SCOPED_TRACE(size);
        // Dirty memory of the same size, freed, so that the allocator may hand it out again.
        for (int round = 0; round < 3; ++round) {
            auto* dirty = static_cast<unsigned char*>(av_malloc(size));
            ASSERT_NE(dirty, nullptr);
            std::memset(dirty, 0xAB, size);
            av_free(dirty);
            auto* block = static_cast<unsigned char*>(av_mallocz(size));
            ASSERT_NE(block, nullptr);
            EXPECT_TRUE(AllZero(block, size));
            std::memset(block, 0xCD, size);  // and it can be written, to its last byte
            av_free(block);
        }
    }
}

TEST(HeapPolicyTest, ClearingAPartOfALargerDirtyBlockLeavesTheRestAlone) {
    const size_t size = (2 << 20) + 123;
    std::vector<unsigned char> memory(size + 2 * 8192, 0xAB);
    unsigned char* inside = memory.data() + 8192 + 5;
    ClearAllocatedBlock(inside, size);
    EXPECT_TRUE(AllZero(inside, size));
    EXPECT_TRUE(std::all_of(memory.data(), inside, [](unsigned char byte) { return byte == 0xAB; }));
    EXPECT_TRUE(std::all_of(inside + size, memory.data() + memory.size(), [](unsigned char byte) { return byte == 0xAB; }));
}

TEST(HeapPolicyTest, TheLibrariesAreBoundToTheProgramsOwnDefinition) {
    // Exported from the executable, it comes before libavutil's in the lookup every library makes.
    void* const found = dlsym(RTLD_DEFAULT, "av_mallocz");
    EXPECT_EQ(found, reinterpret_cast<void*>(&av_mallocz));
    Dl_info where{};
    ASSERT_NE(dladdr(found, &where), 0);
    Dl_info program{};
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&AllZero), &program), 0);
    EXPECT_STREQ(where.dli_fname, program.dli_fname);
}

TEST(HeapPolicyTest, ALargeZeroedBlockTakesNoPagesUntilUsed) {
    ApplyHeapPolicy();
    const size_t size = (10 << 20) + 64;  // libmpv's probe buffer
    auto* block = static_cast<unsigned char*>(av_mallocz(size));
    ASSERT_NE(block, nullptr);
    EXPECT_LE(ResidentPages(block, size), 4u);
    block[size / 2] = 1;
    EXPECT_LE(ResidentPages(block, size), 5u);
    av_free(block);
}

}  // namespace td
