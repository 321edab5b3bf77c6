#include "app/HeapPolicy.h"

#include <malloc.h>

namespace td {

namespace {

constexpr int kOwnMappingBytes = 4 << 20;

}  // namespace

void ApplyHeapPolicy()
{
    mallopt(M_MMAP_THRESHOLD, kOwnMappingBytes);
}

}  // namespace td
