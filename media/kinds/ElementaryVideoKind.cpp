// An MPEG-1/2 elementary video stream (.m1v, .m2v): no time stamps, and libmpv's length is a
// guess from the bit rate, so the engine counts the pictures itself (the stream's picture index)
// and times them by their number. A film with soft pulldown (MpegVideoSyntax.h) is counted and
// timed in its own pictures, at the film's rate.

#include "media/ElementaryStreamIndex.h"
#include "media/InterlaceHint.h"
#include "media/MpvStreamAdapter.h"
#include "media/kinds/FileKinds.h"
#include "media/kinds/ProgramStreamTrack.h"

namespace td {

namespace {

bool IsElementary(const FileSource& source)
{
    return ElementaryStreamIndex::IsElementaryVideo(source.path);
}

bool PlanElementary(const FileSource& source, OpenPlan& plan)
{
    SourceReader reader(source);
    plan.mayInterlace = MpegMayHoldInterlacedPictures(FirstBytesForInterlaceHint(reader.File()));
    plan.stream = ElementaryStreamIndex::Measure(ReadsOf(reader.File()), reader.File().Size());
    if (plan.stream && plan.stream->pulldown) {
        // Timed by its repeated fields, its pictures would get times out of display order: it is
        // played as the film it carries, at the film's rate (FilmStream.h).
        plan.url = FilmUrl(source.path);
        plan.readByLibmpv = false;
    }
    if (plan.stream && plan.stream->frameRate > 0)
        plan.length = FilmLength{plan.stream->frameRate, plan.stream->frameCount};
    if (plan.stream && plan.stream->width > 0) {
        plan.width = plan.stream->width;
        plan.height = plan.stream->height;
    }
    return true;
}

}  // namespace

// Probed, not named: named, libavformat would take a stream without pictures (a bare sequence
// header) that its probe refuses.
const FileKindRules kElementaryVideoKind{FileKind::ElementaryVideo, &IsElementary, nullptr, "mpegvideo", true,
                                         &PlanElementary};

}  // namespace td
