// The MPRIS service without a bus: when it announces a jump of the position (Seeked), which file
// URIs name a file of this machine, what OpenUri does with the player, and the loop status.

#include "platform/MprisService.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <vector>

namespace td {

namespace {

// Records the commands it gets, in order.
class FakePlayer : public IMprisPlayer {
public:
    // What the service sees at its next Snapshot; the tests edit it directly.
    MprisSnapshot state;
    QStringList calls;
    bool opens = true;  // whether Open loads the file
    MprisSnapshot Snapshot() const override { return state; }
    void Play() override { calls << QStringLiteral("Play"); }
    void Pause() override {}
    void Stop() override {}
    void SetPosition(qint64) override {}
    bool SetRate(double) override { return false; }
    void SetVolume(double) override {}
    void SetLoop(bool loop) override {
        calls << QStringLiteral("SetLoop %1").arg(loop);
        state.loop = loop;
    }
    // The path is recorded before the answer is given, so a refused file shows in calls as well.
    bool Open(const QString& path) override {
        calls << QStringLiteral("Open ") + path;
        return opens;
    }
    void Raise() override {}
    void Quit() override {}
};

// The queued commands need an event loop.
void RunQueuedCommands() {
    // QCoreApplication keeps references to argc and argv, so these must live as long as it does,
    // hence static.
    static int argc = 1;
    static char name[] = "desktop_unit_tests";
    static char* argv[] = {name, nullptr};
    // Made on the first call only, and only if there is no application yet; it is not deleted, so
    // later calls can use it.
    static QCoreApplication* app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    Q_UNUSED(app);
    QCoreApplication::processEvents();
}

// One reading of the player. The defaults let a row name just status and position; a different
// track stands for a different file.
struct Sample {
    const char* status;
    qint64 positionUs;
    double rate = 1.0;
    int track = 1;
};

// The position is in microseconds but the time between the samples in milliseconds: 250 ms at rate
// 1.0 is worth 250000 of position.
struct Case {
    const char* what;
    Sample before;
    qint64 elapsedMs;  // between the two samples
    Sample after;
    bool seeked;
};

}  // namespace

TEST(MprisSeekedTest, OnlyJumpsOfThePositionAreAnnounced) {
    // While playing, the position may land anywhere from the old one up to where the elapsed time
    // leads: from 767433, 250 ms reach 1017433, so a pause at 1001000 is no jump. While paused any
    // move is one, even a frame's 33367. The rate scales the reach: 1000 ms at 2.0 cover 2000000,
    // which at 1.0 is a jump. A new track is not announced, although its position falls back to 0.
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
        // The service reads this variable as its clock, so time passes by adding to it and the
        // test need not wait. The starting value is arbitrary.
        qint64 clock = 5000;
        auto set = [&player](const Sample& sample) {
            player.state.loaded = true;
            player.state.status = QString::fromLatin1(sample.status);
            player.state.positionUs = sample.positionUs;
            player.state.rate = sample.rate;
            player.state.track = sample.track;
        };
        set(c.before);
        // Must come after the before sample is set: nothing refreshes the service until the clock
        // has moved, so what it finds at construction is what the later state is compared with.
        MprisService service(player, QStringLiteral("test"), QStringLiteral("test"), nullptr, [&clock] { return clock; });
        std::vector<qlonglong> seeked;
        QObject::connect(&service, &MprisService::Seeked, [&seeked](qlonglong position) { seeked.push_back(position); });
        clock += c.elapsedMs;
        set(c.after);
        // Stands in for the poll. The lambda is called directly from the signal, so seeked is
        // complete when this returns.
        service.Refresh();
        // Exactly one signal, carrying the new position and not the distance: the paused seek from
        // 1001000 to 2002000 gives 2002000.
        if (c.seeked) EXPECT_EQ(seeked, std::vector<qlonglong>{c.after.positionUs});
        else EXPECT_TRUE(seeked.empty()) << "announced " << seeked.front();
    }
}

TEST(MprisUriTest, FileUrisNamingThisMachineGiveTheirPath) {
    // Hosts are compared without regard to case, and the whole of 127.x.x.x is this machine, but a
    // name that merely begins like a local one is not. Escapes are decoded after the URI is split:
    // %23 becomes a # in the file name, while a bare # starts a fragment, which is dropped.
    const struct {
        const char* uri;
        const char* path;  // nullptr: refused
    } cases[] = {
        {"file:///home/ann/film.mpg", "/home/ann/film.mpg"},
        {"file:/home/ann/film.mpg", "/home/ann/film.mpg"},
        {"file://localhost/home/ann/film.mpg", "/home/ann/film.mpg"},
        {"file://LocalHost/home/ann/film.mpg", "/home/ann/film.mpg"},
        {"file://127.0.0.1/home/ann/film.mpg", "/home/ann/film.mpg"},
        {"file://127.1.2.3/home/ann/film.mpg", "/home/ann/film.mpg"},
        {"file://[::1]/home/ann/film.mpg", "/home/ann/film.mpg"},
        {"file://studio7/home/ann/film.mpg", "/home/ann/film.mpg"},  // the machine's own name
        {"file://STUDIO7/home/ann/film.mpg", "/home/ann/film.mpg"},
        {"FILE:///home/ann/film.mpg", "/home/ann/film.mpg"},
        {"file:///home/ann/My%20Film%20%2350%25.mpg", "/home/ann/My Film #50%.mpg"},
        {"file:///home/ann/%C3%A9t%C3%A9.mpg", "/home/ann/\u00e9t\u00e9.mpg"},
        {"file://localhost/home/ann/film.mpg#t=10", "/home/ann/film.mpg"},
        {"file://otherhost/home/ann/film.mpg", nullptr},  // a share on another machine
        {"file://127.0.0.1.example.com/film.mpg", nullptr},
        {"file://128.0.0.1/film.mpg", nullptr},
        {"file://127.0.0.256/film.mpg", nullptr},
        {"file://localhost.example.com/film.mpg", nullptr},
        {"file:film.mpg", nullptr},  // relative: to no folder the caller knows
        {"http://localhost/film.mpg", nullptr},
        {"/home/ann/film.mpg", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.uri);
        // The host name is passed in, so the result does not depend on the machine the test runs
        // on.
        const auto path = MprisService::LocalPathOfUri(QString::fromUtf8(c.uri), QStringLiteral("studio7"));
        if (!c.path) {
            // The message is built only when the check fails, that is, when there is a path to
            // print.
            EXPECT_FALSE(path) << path->toStdString();
            continue;
        }
        // ASSERT and not EXPECT, since the next line reads the value.
        ASSERT_TRUE(path);
        EXPECT_EQ(*path, QString::fromUtf8(c.path));
    }
}

TEST(MprisOpenUriTest, AFileOfThisMachineIsOpenedAndPlayedAnythingElseLeavesThePlayerAlone) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString film = folder.filePath(QStringLiteral("film.mpg"));
    QFile file(film);
    // Opening for writing creates the file. It can stay empty because the fake player does not
    // read it.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    // There are two kinds of refusal. A URI of another machine or scheme, a missing file and a
    // folder are turned down with an error name and the player is not asked. A file that only the
    // player's Open refuses has no error name, and Play does not follow.
    const struct {
        QString uri;
        bool opens;           // what the player's Open answers
        QStringList calls;    // what the player is asked
        QString refusedWith;  // the error name, empty when taken
    } cases[] = {
        {QUrl::fromLocalFile(film).toString(), true, {"Open " + film, "Play"}, {}},
        {"file://localhost" + film, true, {"Open " + film, "Play"}, {}},
        {"file://127.0.0.1" + film, true, {"Open " + film, "Play"}, {}},
        // Refused by the window (not a film after all): nothing is played.
        {"file://localhost" + film, false, {"Open " + film}, {}},
        {"file://localhost" + folder.filePath(QStringLiteral("gone.mpg")), true, {},
         QStringLiteral("org.freedesktop.DBus.Error.FileNotFound")},
        {"file://localhost" + folder.path(), true, {}, QStringLiteral("org.freedesktop.DBus.Error.FileNotFound")},
        {"file://elsewhere.example.com" + film, true, {}, QStringLiteral("org.freedesktop.DBus.Error.NotSupported")},
        {"http://example.com/film.mpg", true, {}, QStringLiteral("org.freedesktop.DBus.Error.NotSupported")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.uri.toStdString());
        FakePlayer player;
        player.opens = c.opens;
        MprisService service(player, QStringLiteral("test"), QStringLiteral("test"));
        // Gives its verdict on the URI at once; the commands to the player are only queued, so
        // what Open answers cannot be part of it.
        const auto refusal = service.CommandOpenUri(c.uri);
        // Without this the queued Open and Play would not have reached the player when calls is
        // compared.
        RunQueuedCommands();
        // No refusal becomes an empty string, which matches the empty name in the table.
        EXPECT_EQ(refusal ? refusal->errorName : QString(), c.refusedWith);
        EXPECT_EQ(player.calls, c.calls);
    }
}

TEST(MprisLoopTest, LoopStatusNoneOrTrackSetsTheLoopModeAndNothingElseDoes) {
    FakePlayer player;
    MprisService service(player, QStringLiteral("test"), QStringLiteral("test"));
    // Five writes, two commands: Playlist, the lower-case track and the empty text are dropped
    // without touching the player. The commands arrive during the call, so no event loop is run
    // here.
    for (const char* status : {"Track", "Playlist", "None", "track", ""}) service.WriteLoopStatus(QString::fromLatin1(status));
    EXPECT_EQ(player.calls, (QStringList{QStringLiteral("SetLoop 1"), QStringLiteral("SetLoop 0")}));
}

}  // namespace td
