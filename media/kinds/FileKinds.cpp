#include "media/kinds/FileKinds.h"

#include <array>

namespace td {

namespace {

// In the order they are tried: where the file lies first (a track of a mounted disc is read from
// the disc, whatever the mount shows), then the kinds with a signature of their own, then the
// program stream, which may also be found after bytes of something else.
const std::array<const FileKindRules*, 5> kKinds = {
    &kDiscTrackKind, &kCdxaTrackKind, &kElementaryVideoKind, &kAviKind, &kProgramStreamKind,
};

}  // namespace

std::span<const FileKindRules* const> FileKinds()
{
    return kKinds;
}

const FileKindRules* RulesOf(FileKind kind)
{
    for (const FileKindRules* rules : kKinds)
        if (rules->kind == kind)
            return rules;
    return nullptr;
}

}  // namespace td
