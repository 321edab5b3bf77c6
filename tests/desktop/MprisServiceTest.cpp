// When the MPRIS service announces a jump of the position (Seeked): a seek or a frame step is one,
// playing on, pausing and starting to play are not.

#include "platform/MprisService.h"

#include <gtest/gtest.h>

#include <vector>

namespace td {

namespace {

class FakePlayer : public IMprisPlayer {
public:
    MprisSnapshot state;
    MprisSnapshot Snapshot() const override { return state; }
    void Play() override {}
    void Pause() override {}
    void Stop() override {}
    void SetPosition(qint64) override {}
    bool SetRate(double) override { return false; }
    void SetVolume(double) override {}
    void Open(const QString&) override {}
    void Raise() override {}
    void Quit() override {}
};

struct Sample {
    const char* status;
    qint64 positionUs;
    double rate = 1.0;
    int track = 1;
};

struct Case {
    const char* what;
    Sample before;
    qint64 elapsedMs;  // between the two samples
    Sample after;
    bool seeked;
};

}  // namespace

TEST(MprisSeekedTest, OnlyJumpsOfThePositionAreAnnounced) {
    const Case cases[] = {
        {"playing on", {"Playing", 1000000}, 250, {"Playing", 1250000}, false},
        {"playing on late, the GUI thread held up", {"Playing", 1000000}, 250, {"Playing", 1100000}, false},
        {"paused after playing on a while", {"Playing", 767433}, 250, {"Paused", 1001000}, false},
        {"paused at once", {"Playing", 767433}, 250, {"Paused", 767433}, false},
        {"play started after a while paused", {"Paused", 1001000}, 250, {"Playing", 1134467}, false},
        {"paused, nothing done", {"Paused", 1001000}, 250, {"Paused", 1001000}, false},
        {"paused, one frame stepped", {"Paused", 1001000}, 250, {"Paused", 1034367}, true},
        {"paused, seek to 2 s", {"Paused", 1001000}, 250, {"Paused", 2002000}, true},
        {"paused, seek back", {"Paused", 2002000}, 250, {"Paused", 1001000}, true},
        {"playing, seek 2 s on", {"Playing", 1000000}, 250, {"Playing", 3250000}, true},
        {"playing, seek 1 s back", {"Playing", 2000000}, 250, {"Playing", 1000000}, true},
        {"paused after a seek while playing", {"Playing", 1000000}, 250, {"Paused", 4000000}, true},
        {"fast, twice the time's worth", {"Playing", 1000000, 2.0}, 1000, {"Playing", 3000000, 2.0}, false},
        {"normal speed, twice the time's worth", {"Playing", 1000000}, 1000, {"Playing", 3000000}, true},
        {"stopped after playing", {"Playing", 3000000}, 250, {"Stopped", 0}, true},
        {"another file", {"Paused", 2002000, 1.0, 1}, 250, {"Paused", 0, 1.0, 2}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakePlayer player;
        qint64 clock = 5000;
        auto set = [&player](const Sample& sample) {
            player.state.loaded = true;
            player.state.status = QString::fromLatin1(sample.status);
            player.state.positionUs = sample.positionUs;
            player.state.rate = sample.rate;
            player.state.track = sample.track;
        };
        set(c.before);
        MprisService service(player, QStringLiteral("test"), QStringLiteral("test"), nullptr, [&clock] { return clock; });
        std::vector<qlonglong> seeked;
        QObject::connect(&service, &MprisService::Seeked, [&seeked](qlonglong position) { seeked.push_back(position); });
        clock += c.elapsedMs;
        set(c.after);
        service.Refresh();
        if (c.seeked) EXPECT_EQ(seeked, std::vector<qlonglong>{c.after.positionUs});
        else EXPECT_TRUE(seeked.empty()) << "announced " << seeked.front();
    }
}

}  // namespace td
