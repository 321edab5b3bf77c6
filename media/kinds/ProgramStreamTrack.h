#pragma once
// The length of the MPEG program stream a track reader hands out (a Video CD track file's sector
// reader, a disc's track reader), for the kinds whose files carry one.

#include "media/FileFactReader.h"
#include "media/OpenPlan.h"
#include "media/ProgramStreamLength.h"
#include "media/kinds/FileKinds.h"

#include <optional>

namespace td {

// A film with soft pulldown is counted in its own pictures (at the film's rate), and its time
// stamps are 3 and 2 fields apart in turn: picture n is shown up to a fifth of a picture after or
// before n / rate. A seek to it aims halfway between the latest picture n - 1 and the earliest
// picture n can be shown, 0.3 pictures (12 ms) from either; the nearest picture time names the
// picture shown, as in any file.
inline constexpr double kPulldownSeekLead = 0.5;

// A program stream's own length as the plan takes it, with its picture size.
inline void TakeProgramStreamLength(const std::optional<ProgramStreamLength>& measured, OpenPlan& plan)
{
    if (!measured)
        return;
    plan.length = FilmLength{measured->frameRate, measured->frameCount, measured->pulldown ? kPulldownSeekLead : 0};
    plan.width = measured->width;
    plan.height = measured->height;
}

// Its reads end once the open the source is read for is given up, and mark their progress.
template <typename Track>
std::optional<ProgramStreamLength> MeasureProgramStream(Track& track, const FileSource& source)
{
    return ProgramStreamLengthReader::Measure(
        [&track, &source](int64_t offset, char* buffer, int64_t bytes) -> int64_t {
            if (source.stop.stop_requested())
                return -1;
            const int64_t got = track.Seek(offset) ? track.Read(buffer, bytes) : -1;
            if (source.progress)
                source.progress->Arrived();
            return got;
        },
        track.Size());
}

// The positioned reads of a plain file's facts, ending once the open is given up.
inline ProgramStreamLengthReader::ReadAt ReadsOf(FileFactReader& file)
{
    return [&file](int64_t offset, char* buffer, int64_t bytes) { return file.ReadAt(offset, buffer, bytes); };
}

// The reader of a plain file for the open the source is read for.
class SourceReader {
public:
    explicit SourceReader(const FileSource& source)
        : m_file(source.path, source.stop, source.progress ? *source.progress : m_ownProgress)
    {
    }
    FileFactReader& File() { return m_file; }

private:
    ReadProgress m_ownProgress;
    FileFactReader m_file;
};

}  // namespace td
