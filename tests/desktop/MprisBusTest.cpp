// The MPRIS service on a session bus of the test's own (dbus-run-session), read and written by a
// second connection as a desktop's applet would: a change made in the window (its loop buttons,
// its transport) is announced with PropertiesChanged without any call from the bus, LoopStatus is
// read and written over the bus, and Shuffle is not offered.

#include "platform/MprisService.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QElapsedTimer>

#include <functional>

namespace td {

namespace {

// The window's side of the service. The test changes state directly, as a click in the window
// would, and the service sees it through Snapshot; of the commands only SetLoop has an effect.
class FakePlayer : public IMprisPlayer {
public:
    MprisSnapshot state;
    QStringList calls;
    MprisSnapshot Snapshot() const override { return state; }
    void Play() override {}
    void Pause() override {}
    void Stop() override {}
    void SetPosition(qint64) override {}
    bool SetRate(double) override { return false; }
    void SetVolume(double) override {}
    // Storing the flag is what lets the next snapshot show the loop off, so that the write over
    // the bus is announced in turn. The bool is recorded as 1 or 0.
    void SetLoop(bool loop) override {
        calls << QStringLiteral("SetLoop %1").arg(loop);
        state.loop = loop;
    }
    bool Open(const QString&) override { return false; }
    void Raise() override {}
    void Quit() override {}
};

// Every property of the Player interface announced, in order, as "Name=value".
class Announcements : public QObject {
    Q_OBJECT
public:
    QStringList seen;
public slots:
    // Takes the whole message, since the interface name in its first argument must be checked:
    // PropertiesChanged is shared by all interfaces of the object.
    void Changed(const QDBusMessage& signal) {
        const QList<QVariant> arguments = signal.arguments();
        if (arguments.size() < 2 || arguments[0].toString() != QLatin1String(MprisService::kPlayerInterface)) return;
        // The map may still be in its marshalled form inside the variant; qdbus_cast unpacks it.
        const QVariantMap changed = qdbus_cast<QVariantMap>(arguments[1]);
        // Values with no text form, such as a nested map, are left out.
        for (auto it = changed.begin(); it != changed.end(); ++it)
            if (it.value().canConvert<QString>()) seen << it.key() + QLatin1Char('=') + it.value().toString();
    }
};

// Gives up after three seconds. The events must be run here because the service and the applet's
// slot both live in this thread.
bool WaitFor(const std::function<bool()>& done) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > 3000) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// The name must be the one Register returns in the test below; the caller appends the arguments.
QDBusMessage Properties(const QString& method) {
    return QDBusMessage::createMethodCall(QStringLiteral("org.mpris.MediaPlayer2.test"),
                                          QString::fromLatin1(MprisService::kObjectPath),
                                          QStringLiteral("org.freedesktop.DBus.Properties"), method);
}

}  // namespace

TEST(MprisBus, ChangesInTheWindowAreAnnouncedAndLoopStatusIsReadAndWritten) {
    FakePlayer player;
    player.state.loaded = true;
    player.state.status = QStringLiteral("Paused");
    MprisService service(player, QStringLiteral("test"), QStringLiteral("test"));
    ASSERT_EQ(service.Register(), QStringLiteral("org.mpris.MediaPlayer2.test"));

    // A connection name of its own gives the applet a separate connection, so its calls travel
    // through the bus.
    QDBusConnection applet = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("applet"));
    ASSERT_TRUE(applet.isConnected());
    Announcements announced;
    // The empty service name accepts the signal from whichever sender has this path.
    ASSERT_TRUE(applet.connect(QString(), QString::fromLatin1(MprisService::kObjectPath),
                               QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"),
                               &announced, SLOT(Changed(QDBusMessage))));
    auto get = [&applet](const char* name) {
        QDBusMessage call = Properties(QStringLiteral("Get"));
        call << QString::fromLatin1(MprisService::kPlayerInterface) << QString::fromLatin1(name);
        // The service answers from this same thread, so the wait has to keep the event loop
        // running; a plain blocking call would hold up its own answer until it timed out.
        return applet.call(call, QDBus::BlockWithGui);
    };

    // The window's Loop button, then its Play: no bus call, the poll finds them.
    player.state.loop = true;
    ASSERT_TRUE(WaitFor([&] { return announced.seen.contains(QStringLiteral("LoopStatus=Track")); }))
        << announced.seen.join(QLatin1Char(' ')).toStdString();
    player.state.status = QStringLiteral("Playing");
    ASSERT_TRUE(WaitFor([&] { return announced.seen.contains(QStringLiteral("PlaybackStatus=Playing")); }));
    // Get wraps its result in a variant, which is unwrapped first. An error reply gives an empty
    // text here and fails the comparison.
    EXPECT_EQ(get("LoopStatus").arguments().value(0).value<QDBusVariant>().variant().toString(), QStringLiteral("Track"));

    // Set expects a variant as its third argument; without QDBusVariant the value would go out as
    // a plain string.
    QDBusMessage set = Properties(QStringLiteral("Set"));
    set << QString::fromLatin1(MprisService::kPlayerInterface) << QStringLiteral("LoopStatus")
        << QVariant::fromValue(QDBusVariant(QStringLiteral("None")));
    EXPECT_EQ(applet.call(set, QDBus::BlockWithGui).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(player.calls, QStringList{QStringLiteral("SetLoop 0")});
    ASSERT_TRUE(WaitFor([&] { return announced.seen.contains(QStringLiteral("LoopStatus=None")); }));
    // Counts from the start, so a None announced before the loop was switched on would show up
    // here too.
    EXPECT_EQ(announced.seen.count(QStringLiteral("LoopStatus=None")), 1);

    EXPECT_EQ(get("Shuffle").type(), QDBusMessage::ErrorMessage);
}

}  // namespace td

// The application object must exist before the bus connections are made and events are processed.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

#include "MprisBusTest.moc"
