// An AVI file: read by libavformat's AVI demuxer. Its true length is the video chunks its data
// holds, not libmpv's (the longest stream's, or a cut file's header's), and its playback ends on
// its last picture; in a sparse AVI (empty index chunks) frame N shows the last real picture at or
// before slot N (AviSlots.h).

#include "media/AviSlots.h"
#include "media/kinds/FileKinds.h"

#include <QFile>

namespace td {

namespace {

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
    AviVideo avi = AviSlots::Read(source.path);
    plan.realSlots = std::move(avi.realSlots);
    if (avi.slotCount > 0) {
        plan.length = FilmLength{0, avi.slotCount};  // at the rate of the stream's header
        plan.endAtLastPicture = true;
    }
    plan.width = avi.width;
    plan.height = avi.height;
    return true;
}

}  // namespace

const FileKindRules kAviKind{FileKind::Avi, &IsAvi, "avi", "avi", false, &PlanAvi};

}  // namespace td
