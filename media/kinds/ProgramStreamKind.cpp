// An MPEG program stream (.mpg, .vob, .dat copied as plain MPEG): read by libavformat's MPEG
// demuxer with the demuxer offset for exact seeks. Its length comes from its own first and last
// time stamps (libmpv's is short of its last pictures, or missing); one without any time stamp is
// played as its bare video stream, timed by its pictures like an elementary stream (and, carrying a
// film with soft pulldown, without its pulldown, as an elementary stream is). One with a damaged
// video time stamp is read with that stamp taken out (MendedProgramStream.h).

#include "media/MpvStreamAdapter.h"
#include "media/ProgramStreamLength.h"
#include "media/InterlaceHint.h"
#include "media/kinds/FileKinds.h"
#include "media/kinds/ProgramStreamTrack.h"

#include <QFile>

#include <cstdint>

namespace td {

namespace {

// How far into a file a program stream's first pack is looked for when the file does not start
// with one: well past a stream cut inside a pack (DVD packs are 2,048 bytes, Video CD packs
// 2,324) or led by a few sectors of zeros. Only files that do not start with a pack read this far.
constexpr qint64 kPackSearchBytes = 1 << 20;

const QByteArray kPackStart("\x00\x00\x01\xba", 4);

// A whole pack header at p, its marker bits set: MPEG-1's 12 bytes ('0010', the clock and the
// rate) or MPEG-2's 14 ('01', the clock, its extension and the rate). The four bytes of the start
// code turn up by chance in other data; these bits as well rarely do.
bool IsPackHeaderAt(const uint8_t* p, qsizetype left)
{
    if (left < 12 || p[0] != 0 || p[1] != 0 || p[2] != 1 || p[3] != 0xBA)
        return false;
    if ((p[4] & 0xF1) == 0x21)
        return (p[6] & 0x01) && (p[8] & 0x01) && (p[9] & 0x80) && (p[11] & 0x01);
    if ((p[4] & 0xC4) == 0x44)
        return left >= 14 && (p[6] & 0x04) && (p[8] & 0x04) && (p[9] & 0x01) && (p[12] & 0x03) == 0x03;
    return false;
}

// A program stream: a pack start code at the very start (the file's signature; the rest of the
// header may be cut short, the demuxer then finds no pictures and says so), or a whole pack header
// within the first stretch.
bool IsProgramStream(const FileSource& source)
{
    QFile file(source.path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    if (file.peek(4) == kPackStart)
        return true;
    const QByteArray stretch = file.read(kPackSearchBytes);
    const auto* bytes = reinterpret_cast<const uint8_t*>(stretch.constData());
    for (qsizetype at = stretch.indexOf(kPackStart); at >= 0; at = stretch.indexOf(kPackStart, at + 1)) {
        if (IsPackHeaderAt(bytes + at, stretch.size() - at))
            return true;
    }
    return false;
}

bool PlanProgramStream(const FileSource& source, OpenPlan& plan)
{
    SourceReader reader(source);
    plan.mayInterlace = MpegMayHoldInterlacedPictures(FirstBytesForInterlaceHint(reader.File()));
    const std::optional<ProgramStreamLength> measured =
        ProgramStreamLengthReader::Measure(ReadsOf(reader.File()), reader.File().Size());
    TakeProgramStreamLength(measured, plan);
    if (measured && !measured->timeStamped) {
        // Without time stamps libmpv can neither time nor seek the packed stream: it plays the
        // bare video, timed by its pictures like any elementary stream.
        plan.url = measured->pulldown ? FilmVideoOnlyUrl(source.path) : VideoOnlyUrl(source.path);
        plan.readByLibmpv = false;
        plan.demuxer = nullptr;  // probed, as every elementary stream is
        plan.stream = ElementaryStreamInfo{0, 0, measured->frameRate, measured->frameCount};
    } else if (measured && !measured->strayStamps.empty()) {
        plan.url = MendedUrl(source.path);
        plan.readByLibmpv = false;
    }
    return true;
}

}  // namespace

const FileKindRules kProgramStreamKind{FileKind::MpegProgram, &IsProgramStream, "mpeg", "mpeg", true,
                                       &PlanProgramStream};

}  // namespace td
