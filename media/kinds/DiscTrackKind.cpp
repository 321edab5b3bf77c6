// A Video CD track (MPEGAV/AVSEQnn.DAT) or a Super Video CD track (MPEG2/AVSEQnn.MPG) on a mounted
// CD-ROM: a file of the disc in form-2 sectors, which the mounted file system often cannot read
// (I/O errors or garbage). It is read from the disc's device through the track reader, which hands
// libmpv the MPEG program stream the sectors carry; its length is that stream's own.

#include "media/MpvStreamAdapter.h"
#include "media/VcdTrackReader.h"
#include "media/kinds/FileKinds.h"
#include "media/kinds/ProgramStreamTrack.h"

namespace td {

namespace {

bool OnDisc(const FileSource& source)
{
    return source.onDisc.has_value();
}

bool PlanDiscTrack(const FileSource& source, OpenPlan& plan)
{
    const CdromFile& file = *source.onDisc;
    const auto extent = VcdTrackReader::Find(file.device, file.pathOnDisc);
    if (!extent)
        return false;  // no form-2 file there: a plain file on a data disc
    plan.url = VcdUrl(file);
    plan.readByLibmpv = false;
    plan.bytes = VcdTrackReader::FileLength(*extent);
    VcdTrackReader track;
    if (track.Open(file.device, file.pathOnDisc))
        TakeProgramStreamLength(MeasureProgramStream(track, source), plan);
    return true;
}

}  // namespace

const FileKindRules kDiscTrackKind{FileKind::DiscTrack, &OnDisc, "mpeg", "mpeg", true, &PlanDiscTrack};

}  // namespace td
