#pragma once
// Where the playback stands, as the engine's own commands and libmpv's events leave it. Pure: it
// reads only our copies of libmpv's events, so its rules are tested without libmpv.
//
// An exact seek's target stands in for the position until libmpv reports that very seek done.
// libmpv reports a seek done with a playback restart that names no seek, and the restart of an
// earlier seek can arrive after the next seek was asked for: taken for the new one, it would end
// the new target early and the position would be read from where the old seek landed. So every
// seek is sent as an asynchronous command with a number of its own, and its stages are followed
// in libmpv's event order:
//   Asked   - sent; a restart now belongs to an earlier seek (or to the start of the file)
//   Queued  - libmpv's reply: the seek is queued in its core, replacing any seek still queued;
//             a restart now is still that of an earlier seek, finishing before this one starts
//   Running - libmpv began carrying out the queued seek; the next restart is this seek's.

#include "media/MpvEvent.h"

#include <cstdint>
#include <limits>

namespace td {

struct Playback {
    static constexpr double kNoTime = std::numeric_limits<double>::quiet_NaN();
    enum class SeekStage { None, Asked, Queued, Running };

    bool stopped = true;      // Stop, the end or a fresh load hold the state at Stopped until Play
    bool restarting = false;  // Play after the end: seeking back to the start
    // While playing, the time of the picture last taken for drawing, so that the play loop's
    // frequent questions need no round trip into libmpv's core. Not a number: ask libmpv.
    double frameTime = kNoTime;
    // An exact seek asked for and not yet carried out: until libmpv reports the seek done, the
    // position is the seek's target (within a bounded wait).
    double seekTarget = kNoTime;
    SeekStage seekStage = SeekStage::None;
    uint64_t seekNumber = 0;  // the number of the seek asked last

    bool SeekInFlight() const { return seekStage != SeekStage::None; }

    // A seek to `target` was sent to libmpv under the number `number`.
    void AskSeek(double target, uint64_t number)
    {
        seekTarget = target;
        seekNumber = number;
        seekStage = SeekStage::Asked;
        frameTime = kNoTime;
    }

    void Apply(const MpvEvent& event)
    {
        switch (event.kind) {
        case MpvEvent::Kind::CommandReply:
            if (seekStage != SeekStage::Asked || event.reply != seekNumber)
                break;  // an earlier seek's reply, or another command's
            if (event.error < 0)
                EndSeek();  // libmpv refused it: the position is where it was
            else
                seekStage = SeekStage::Queued;
            break;
        case MpvEvent::Kind::Seek:
            if (seekStage == SeekStage::Queued)
                seekStage = SeekStage::Running;
            break;
        case MpvEvent::Kind::PlaybackRestart:
            // Done: the time of the last picture taken is no longer the picture shown. A restart
            // before the seek asked last began running belongs to an earlier one.
            if (seekStage == SeekStage::None || seekStage == SeekStage::Running)
                EndSeek();
            break;
        case MpvEvent::Kind::EofReached:
            if (event.flag && !restarting)
                stopped = true;
            break;
        case MpvEvent::Kind::EndFile:
            // With keep-open only an error ends a file by itself.
            if (event.endReason == MpvEvent::EndReason::Error) {
                stopped = true;
                EndSeek();
            }
            break;
        default:
            break;
        }
    }

private:
    void EndSeek()
    {
        restarting = false;
        seekTarget = frameTime = kNoTime;
        seekStage = SeekStage::None;
    }
};

}  // namespace td
