#pragma once
// How the C library's allocator keeps memory for this program: called once, first thing in main
// (through CPlayerApp::PrepareProcess), before any thread exists.
//
// Each open makes libmpv's demuxer allocate and clear a 10 MB probe buffer, used for a moment and
// freed. By default glibc serves blocks of that size from fresh mappings, but after freeing one it
// raises its threshold and serves the next from the heap of the thread that asks, where the freed
// pages stay resident: the player's second open (its first film after the logo) kept 10 MB it
// never used again. A fixed threshold keeps every block of 4 MB and more in its own mapping,
// returned when freed; smaller blocks (pictures up to 1280 x 800 in 32 bits) are served as before.
//
// The buffer is still cleared on every open, and clearing writes every page: the open of a film
// was the program's peak memory. The program therefore brings its own av_mallocz (HeapPolicy.cpp),
// which clears large blocks through the kernel: their pages become resident only when used.

#include <cstddef>

namespace td {

void ApplyHeapPolicy();

// Sets the block, just taken from the allocator, to zeros; from 1 MiB on, its whole pages are
// dropped rather than written, so the kernel supplies zero-filled pages on first use.
void ClearAllocatedBlock(void* block, std::size_t size);

}  // namespace td
