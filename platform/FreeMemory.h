#pragma once
// Handing memory the program has freed back to the system. The C library keeps freed blocks in
// its heaps for reuse; where a big one-off need comes next (libmpv clears a 10 MB probe buffer on
// every open), what it kept would be stacked under that need in the program's peak memory.

namespace td {

// Returns the free pages of every heap to the system. Cheap (a walk over the free lists); a no-op
// where the C library cannot do it.
void ReleaseFreeMemory();

}  // namespace td
