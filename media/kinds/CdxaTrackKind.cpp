// A Video CD track file (RIFF/CDXA of raw 2352-byte sectors, as a copy from a disc has it): read
// through the sector reader, which hands libmpv only the 2324 data bytes of each sector, so that
// the MPEG demuxer sees the program stream the disc was made from; its length is that stream's.

#include "media/CdxaStream.h"
#include "media/MpvStreamAdapter.h"
#include "media/InterlaceHint.h"
#include "media/kinds/FileKinds.h"
#include "media/kinds/ProgramStreamTrack.h"

namespace td {

namespace {

bool IsCdxa(const FileSource& source)
{
    return CdxaStream::IsCdxaFile(source.path);
}

bool PlanCdxa(const FileSource& source, OpenPlan& plan)
{
    // The raw sectors of the file's start hold the stream's first headers whole.
    plan.mayInterlace = MpegMayHoldInterlacedPictures(FirstBytesForInterlaceHint(source.path));
    plan.url = CdxaUrl(source.path);
    plan.readByLibmpv = false;
    CdxaStream track;
    if (track.Open(source.path))
        TakeProgramStreamLength(MeasureProgramStream(track, source), plan);
    return true;
}

}  // namespace

// Read as the program stream its sectors carry.
const FileKindRules kCdxaTrackKind{FileKind::CdxaTrack, &IsCdxa, "mpeg", "mpeg", true, &PlanCdxa};

}  // namespace td
