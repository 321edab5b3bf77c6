// The engine's reading of libmpv's events: which playback restart ends which exact seek.

#include "media/PlaybackState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using td::MpvEvent;
using td::Playback;
using Kind = MpvEvent::Kind;

MpvEvent Event(Kind kind)
{
    MpvEvent event;
    event.kind = kind;
    return event;
}

// An error of 0 stands for an accepted command; a negative one is a libmpv error code, as the -4
// that refuses seek 2 below.
MpvEvent Reply(uint64_t number, int error = 0)
{
    MpvEvent event = Event(Kind::CommandReply);
    event.reply = number;
    event.error = error;
    return event;
}

const MpvEvent kSeek = Event(Kind::Seek);
const MpvEvent kRestart = Event(Kind::PlaybackRestart);

struct Case {
    std::string name;
    std::vector<MpvEvent> events;  // what libmpv reports after seek 2 (to 2.0 s) was sent
    bool targetStands;             // the position is still seek 2's target
};

// Start and restart events carry no seek number, only replies do, so the order decides: seek 2's
// target ends at a restart that follows both Reply(2) and a later start. In Reply(1), start,
// Reply(2), restart, start, restart, the first restart belongs to seek 1 and the second ends the
// target. A refusal or a failed file ends it without any restart.
TEST(PlaybackState, OnlyTheRestartOfTheSeekAskedLastEndsItsTarget)
{
    const std::vector<Case> cases = {
        {"nothing reported yet", {}, true},
        {"seek 1's restart, taken after seek 2 was sent", {kRestart}, true},
        {"seek 1's reply, start and restart, all late", {Reply(1), kSeek, kRestart}, true},
        {"seek 2 queued while seek 1 finishes", {Reply(2), kRestart}, true},
        {"seek 2 queued and started, not yet shown", {Reply(2), kSeek}, true},
        {"seek 2 shown", {Reply(2), kSeek, kRestart}, false},
        {"seek 1 finishing around seek 2", {Reply(1), kSeek, Reply(2), kRestart, kSeek, kRestart}, false},
        {"seek 2 refused by libmpv", {Reply(2, -4)}, false},
        {"the file failed while seeking",
         {[] { MpvEvent e = Event(Kind::EndFile); e.endReason = MpvEvent::EndReason::Error; return e; }()},
         false},
    };
    for (const Case& c : cases) {
        Playback play;
        play.stopped = false;
        // Both seeks are asked before any event is applied, so even seek 1's own events arrive
        // when seek 2 is the latest.
        play.AskSeek(1.0, 1);
        play.AskSeek(2.0, 2);
        for (const MpvEvent& event : c.events)
            play.Apply(event);
        EXPECT_EQ(std::isfinite(play.seekTarget), c.targetStands) << c.name;
        EXPECT_EQ(play.SeekInFlight(), c.targetStands) << c.name;
        if (c.targetStands)
            EXPECT_EQ(play.seekTarget, 2.0) << c.name;
    }
}

TEST(PlaybackState, PlayAfterTheEndIsNotStoppedByTheEndItLeaves)
{
    Playback play;
    play.stopped = false;
    play.restarting = true;  // libmpv still reports the end until the seek back has been shown
    play.AskSeek(0.0, 7);
    // Reply 7 and a restart with no start between them do not show the seek, so the end reported
    // after each must leave playback running.
    for (const MpvEvent& event : {Reply(7), kRestart}) {
        play.Apply(event);
        MpvEvent end = Event(Kind::EofReached);
        end.flag = true;
        play.Apply(end);
        EXPECT_FALSE(play.stopped);
    }
    // With reply 7 already taken, this start and restart complete the seek and clear restarting,
    // so the next end counts.
    play.Apply(kSeek);
    play.Apply(kRestart);
    EXPECT_FALSE(play.restarting);
    MpvEvent end = Event(Kind::EofReached);
    end.flag = true;
    play.Apply(end);
    EXPECT_TRUE(play.stopped) << "a real end afterwards stops playback";
}

TEST(PlaybackState, ARestartWithNoSeekForgetsThePictureTimeTaken)
{
    Playback play;
    play.frameTime = 3.0;
    play.Apply(kRestart);
    EXPECT_TRUE(std::isnan(play.frameTime));
    EXPECT_FALSE(play.SeekInFlight());
}

}  // namespace
