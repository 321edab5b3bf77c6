// An AVI file: read by libavformat's AVI demuxer. Its true length is the video chunks its data
// holds, not libmpv's (the longest stream's, or a cut file's header's), and its playback ends on
// its last picture; in a sparse AVI (empty index chunks) frame N shows the last real picture at or
// before slot N (AviSlots.h). Exact seeks start the demuxer a few pictures early: an AVI times
// its chunks in the order they are stored, so with B-pictures a key picture's index time is
// earlier than the time it is shown.

#include "media/AviSlots.h"
#include "media/InterlaceHint.h"
#include "media/kinds/FileKinds.h"

#include <QFile>

namespace td {

namespace {

// How many pictures a key picture's index time may lead the time it is shown: the B-pictures
// stored after it and shown before it, and the decoder's one picture of delay that libmpv takes
// off every AVI picture's time. An MPEG-4 (Xvid, DivX) stream has at most a few B-pictures in a
// row, an H.264 one at most 16 pictures reordered. Starting this much earlier, a target shortly
// after a key picture's index time is decoded from the key picture before it, and the pictures
// stored after that key picture and shown before it are decoded too; elsewhere nothing changes.
constexpr double kReorderPictures = 16;
// The lead for a stream whose header gives no rate: 16 pictures at 16 a second.
constexpr double kUnknownRateLead = 1.0;

bool IsAvi(const FileSource& source)
{
    QFile file(source.path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray first = file.read(12);
    return first.size() == 12 && first.startsWith("RIFF") && first.mid(8) == "AVI ";
}

bool PlanAvi(const FileSource& source, OpenPlan& plan)
{
    plan.mayInterlace = AviMayHoldInterlacedPictures(FirstBytesForInterlaceHint(source.path));
    AviVideo avi = AviSlots::Read(source.path);
    plan.realSlots = std::move(avi.realSlots);
    plan.leadInSlots = avi.leadInSlots;
    if (avi.slotCount > 0) {
        plan.length = FilmLength{0, avi.slotCount};  // at the rate of the stream's header
        plan.endAtLastPicture = true;
    }
    plan.seekLead = avi.frameRate > 0 ? kReorderPictures / avi.frameRate : kUnknownRateLead;
    plan.width = avi.width;
    plan.height = avi.height;
    return true;
}

}  // namespace

const FileKindRules kAviKind{FileKind::Avi, &IsAvi, "avi", "avi", false, &PlanAvi};

}  // namespace td
