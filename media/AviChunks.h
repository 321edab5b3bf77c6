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

// Chunks walked at most while counting without an index: some hours of film, sound included.
inline constexpr int64_t kMaxWalkedAviChunks = int64_t{1} << 21;

// The slots of the file's first video stream that lie wholly within the file; nothing when it is
// no AVI, has no video stream or 'movi' list, or has more than maxWalked chunks to walk.
std::optional<int64_t> CountAviVideoChunks(const QString& path, int64_t maxWalked = kMaxWalkedAviChunks);

}  // namespace td
