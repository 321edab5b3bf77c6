#pragma once
// How many slots of its video stream an AVI file really holds, from its own chunks.
//
// libmpv's length of an AVI is that of its longest stream (sound a few hundredths of a second
// longer than the video makes a picture that does not exist), and a file cut short (an
// interrupted download) keeps its header's length while its index is gone or names chunks past
// the end. The count is the video stream's chunks (empty ones included: each is a slot) that the
// file holds: taken from its idx1 index where the index is whole, halving to the last chunk that is
// really there when the index names chunks past the end or over zeros; otherwise by walking the
// chunk headers of the file's 'movi' lists, the first RIFF's and those of the AVIX RIFFs that
// continue a large file: a seek and an 8-byte read for each chunk, never its data, and no more
// than a bound of chunks. A chunk cut short is no picture.
//
// Thread: any; nothing is kept between calls.

#include <QString>

#include <cstdint>
#include <optional>

namespace td {

// Chunks walked at most while counting without an index: nearly four hours of film at
// 25 pictures a second with about two sound chunks for each. Measured here on a warm file, the
// walk took 129 ms for the 76,000 chunks of 30 minutes (MPEG-4 and MP2) cut at 60 %, about 1.7 us
// a chunk, so the bound holds a walk to about 2 s; a file past it keeps libmpv's length.
inline constexpr int64_t kMaxWalkedAviChunks = int64_t{1} << 20;

// The slots of the file's first video stream that lie wholly within the file; nothing when it is
// no AVI, has no video stream or 'movi' list, or has more than maxWalked chunks to walk.
std::optional<int64_t> CountAviVideoChunks(const QString& path, int64_t maxWalked = kMaxWalkedAviChunks);

}  // namespace td
