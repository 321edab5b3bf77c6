// The real screen-saver inhibitor over D-Bus. With a session bus (the test runs under
// dbus-run-session) a fake org.freedesktop.ScreenSaver, served from its own thread so that the
// inhibitor's waiting calls get their answers, and a fake XDG desktop portal record every call.
// Without a bus nothing fails. Under a Wayland compositor that offers idle-inhibit-unstable-v1
// (Compositor.*, run through with_sway.sh) the compositor is asked only where both are missing.

#include "platform/ScreenSaverInhibitor.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QRasterWindow>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>

#include <functional>
#include <memory>
#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
QT_END_NAMESPACE

namespace td {

namespace {

class FakeScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    QStringList Calls() const {
        QMutexLocker lock(&m_mutex);
        return m_calls;
    }

public slots:
    uint Inhibit(const QString& application, const QString& reason) {
        QMutexLocker lock(&m_mutex);
        m_calls << QStringLiteral("Inhibit %1 / %2").arg(application, reason);
        return ++m_lastCookie;
    }
    void UnInhibit(uint cookie) {
        QMutexLocker lock(&m_mutex);
        m_calls << QStringLiteral("UnInhibit %1").arg(cookie);
    }

private:
    mutable QMutex m_mutex;
    QStringList m_calls;
    uint m_lastCookie = 40;
};

// The desktop portal's Inhibit: each call gets a request object under the portal's path, and the
// inhibition ends when that object's Close is called. Answers from the bus's own thread.
class FakePortal : public QDBusVirtualObject {
public:
    QStringList Calls() const {
        QMutexLocker lock(&m_mutex);
        return m_calls;
    }
    QString introspect(const QString&) const override { return QString(); }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        QMutexLocker lock(&m_mutex);
        if (message.interface() == QLatin1String(ScreenSaverInhibitor::kPortalInterface) &&
            message.member() == QLatin1String("Inhibit") && message.signature() == QLatin1String("sua{sv}")) {
            const QVariantMap options = qdbus_cast<QVariantMap>(message.arguments()[2]);
            m_calls << QStringLiteral("Inhibit '%1' flags %2 reason %3")
                           .arg(message.arguments()[0].toString())
                           .arg(message.arguments()[1].toUInt())
                           .arg(options.value(QStringLiteral("reason")).toString());
            const QString request = QStringLiteral("%1/request/fake/t%2")
                                        .arg(QLatin1String(ScreenSaverInhibitor::kPortalPath))
                                        .arg(++m_requests);
            return connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(request))));
        }
        if (message.interface() == QLatin1String(ScreenSaverInhibitor::kPortalRequestInterface) &&
            message.member() == QLatin1String("Close")) {
            m_calls << QStringLiteral("Close %1").arg(message.path());
            return connection.send(message.createReply());
        }
        m_calls << QStringLiteral("unexpected %1.%2").arg(message.interface(), message.member());
        return connection.send(message.createErrorReply(QDBusError::UnknownMethod, message.member()));
    }

private:
    mutable QMutex m_mutex;
    QStringList m_calls;
    int m_requests = 0;
};

// Runs the event loop until the condition holds or two seconds have passed.
bool WaitFor(const std::function<bool()>& condition) {
    QDeadlineTimer deadline(2000);
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Lets the bus traffic of the last calls settle, for checks that nothing more arrives.
void Drain() {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 200) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

const QString kInhibit = QStringLiteral("Inhibit tesaly-decoder / Playing a film");
// The portal is asked with no parent window and the idle flag (8).
const QString kPortalInhibit = QStringLiteral("Inhibit '' flags 8 reason Playing a film");
const QString kRequest = QStringLiteral("/org/freedesktop/portal/desktop/request/fake/t");

}  // namespace

class SessionBus : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "run under dbus-run-session"; }
    void TearDown() override {
        if (m_portal) {
            QDBusConnection service = QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_portalName);
            service.unregisterService(QString::fromLatin1(ScreenSaverInhibitor::kPortalService));
            service.unregisterObject(QString::fromLatin1(ScreenSaverInhibitor::kPortalPath), QDBusConnection::UnregisterTree);
            QDBusConnection::disconnectFromBus(m_portalName);
        }
        if (m_fake) {
            QDBusConnection service = QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_name);
            service.unregisterService(QString::fromLatin1(ScreenSaverInhibitor::kService));
            service.unregisterObject(QString::fromLatin1(ScreenSaverInhibitor::kPath));
            QDBusConnection::disconnectFromBus(m_name);
        }
        m_thread.quit();
        m_thread.wait();
        m_portal.reset();
        m_fake.reset();
    }
    // Puts the fake desktop portal on the bus.
    FakePortal& ServePortal() {
        static int serial = 0;
        m_portalName = QStringLiteral("fake-portal-%1").arg(++serial);
        m_portal = std::make_unique<FakePortal>();
        m_portal->moveToThread(&m_thread);
        m_thread.start();
        QDBusConnection service = QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_portalName);
        EXPECT_TRUE(service.registerVirtualObject(QString::fromLatin1(ScreenSaverInhibitor::kPortalPath), m_portal.get(),
                                                  QDBusConnection::SubPath));
        EXPECT_TRUE(service.registerService(QString::fromLatin1(ScreenSaverInhibitor::kPortalService)));
        return *m_portal;
    }
    // Puts the fake screen saver on the bus, answering from its own thread.
    FakeScreenSaver& Serve() {
        static int serial = 0;
        m_name = QStringLiteral("fake-screensaver-%1").arg(++serial);
        m_fake = std::make_unique<FakeScreenSaver>();
        m_fake->moveToThread(&m_thread);
        m_thread.start();
        QDBusConnection service = QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_name);
        EXPECT_TRUE(service.registerObject(QString::fromLatin1(ScreenSaverInhibitor::kPath), m_fake.get(),
                                           QDBusConnection::ExportAllSlots));
        EXPECT_TRUE(service.registerService(QString::fromLatin1(ScreenSaverInhibitor::kService)));
        return *m_fake;
    }
    static ScreenSaverInhibitor* Make() {
        return new ScreenSaverInhibitor(QStringLiteral("tesaly-decoder"), QStringLiteral("Playing a film"));
    }

    QString m_name;
    QThread m_thread;
    std::unique_ptr<FakeScreenSaver> m_fake;
    QString m_portalName;
    std::unique_ptr<FakePortal> m_portal;
};

TEST_F(SessionBus, InhibitOnceAndGiveTheCookieBackOnRelease) {
    FakeScreenSaver& fake = Serve();
    std::unique_ptr<ScreenSaverInhibitor> inhibitor(Make());
    inhibitor->Inhibit();
    ASSERT_TRUE(WaitFor([&] { return inhibitor->IsHeld(); }));
    inhibitor->Inhibit();  // held already: no second call
    Drain();
    EXPECT_EQ(fake.Calls(), QStringList{kInhibit});

    inhibitor->Release();
    EXPECT_FALSE(inhibitor->IsHeld());
    ASSERT_TRUE(WaitFor([&] { return fake.Calls().size() == 2; }));
    EXPECT_EQ(fake.Calls()[1], QStringLiteral("UnInhibit 41"));
    inhibitor->Release();  // nothing held: no call
    // Playing again asks again and gets a new cookie.
    inhibitor->Inhibit();
    ASSERT_TRUE(WaitFor([&] { return inhibitor->IsHeld(); }));
    inhibitor->Release();
    ASSERT_TRUE(WaitFor([&] { return fake.Calls().size() == 4; }));
    Drain();
    EXPECT_EQ(fake.Calls(), (QStringList{kInhibit, "UnInhibit 41", kInhibit, "UnInhibit 42"}));
}

TEST_F(SessionBus, ReleaseWhileTheAnswerIsOnItsWayStillGivesTheCookieBack) {
    FakeScreenSaver& fake = Serve();
    std::unique_ptr<ScreenSaverInhibitor> inhibitor(Make());
    inhibitor->Inhibit();
    inhibitor->Release();
    inhibitor->Inhibit();  // still one call on the way: nothing new is sent
    inhibitor->Release();
    ASSERT_TRUE(WaitFor([&] { return fake.Calls().size() == 2; }));
    Drain();
    EXPECT_EQ(fake.Calls(), (QStringList{kInhibit, "UnInhibit 41"}));
    EXPECT_FALSE(inhibitor->IsHeld());
}

TEST_F(SessionBus, TheEndOfTheProgramGivesBackWhatIsHeld) {
    FakeScreenSaver& fake = Serve();
    {
        std::unique_ptr<ScreenSaverInhibitor> inhibitor(Make());
        inhibitor->Inhibit();
        ASSERT_TRUE(WaitFor([&] { return inhibitor->IsHeld(); }));
    }
    // The release is delivered before the destructor returns, without the event loop.
    EXPECT_EQ(fake.Calls(), (QStringList{kInhibit, "UnInhibit 41"}));
    {
        // Ended while the Inhibit is still unanswered: the answer is awaited and handed back.
        std::unique_ptr<ScreenSaverInhibitor> inhibitor(Make());
        inhibitor->Inhibit();
    }
    EXPECT_EQ(fake.Calls(), (QStringList{kInhibit, "UnInhibit 41", kInhibit, "UnInhibit 42"}));
}

TEST_F(SessionBus, NoScreenSaverOnTheBusIsNoFailure) {
    ASSERT_FALSE(QDBusConnection::sessionBus().interface()->isServiceRegistered(
        QString::fromLatin1(ScreenSaverInhibitor::kService)));
    std::unique_ptr<ScreenSaverInhibitor> inhibitor(Make());
    inhibitor->Inhibit();
    Drain();
    EXPECT_FALSE(inhibitor->IsHeld());
    inhibitor->Release();
    // A screen saver that comes later is asked on the next Play.
    FakeScreenSaver& fake = Serve();
    inhibitor->Inhibit();
    ASSERT_TRUE(WaitFor([&] { return inhibitor->IsHeld(); }));
    EXPECT_EQ(fake.Calls(), QStringList{kInhibit});
}

TEST_F(SessionBus, WithoutAScreenSaverThePortalInhibitsIdleUntilTheRequestIsClosed) {
    FakePortal& portal = ServePortal();
    std::unique_ptr<ScreenSaverInhibitor> inhibitor(Make());
    inhibitor->Inhibit();
    ASSERT_TRUE(WaitFor([&] { return inhibitor->IsHeld(); }));
    inhibitor->Inhibit();  // held already: no second call
    inhibitor->Release();
    EXPECT_FALSE(inhibitor->IsHeld());
    ASSERT_TRUE(WaitFor([&] { return portal.Calls().size() == 2; }));
    // Playing again takes a new request, and the end of the program closes it.
    inhibitor->Inhibit();
    ASSERT_TRUE(WaitFor([&] { return inhibitor->IsHeld(); }));
    inhibitor.reset();
    EXPECT_EQ(portal.Calls(), (QStringList{kPortalInhibit, "Close " + kRequest + "1", kPortalInhibit,
                                           "Close " + kRequest + "2"}));
}

TEST_F(SessionBus, TheScreenSaverIsPreferredWhereBothExist) {
    FakeScreenSaver& fake = Serve();
    FakePortal& portal = ServePortal();
    std::unique_ptr<ScreenSaverInhibitor> inhibitor(Make());
    inhibitor->Inhibit();
    ASSERT_TRUE(WaitFor([&] { return inhibitor->IsHeld(); }));
    inhibitor->Release();
    ASSERT_TRUE(WaitFor([&] { return fake.Calls().size() == 2; }));
    Drain();
    EXPECT_EQ(fake.Calls(), (QStringList{kInhibit, "UnInhibit 41"}));
    EXPECT_TRUE(portal.Calls().isEmpty());
}

TEST_F(SessionBus, APauseBeforeTheScreenSaverIsFoundMissingAsksThePortalNothing) {
    FakePortal& portal = ServePortal();
    std::unique_ptr<ScreenSaverInhibitor> inhibitor(Make());
    inhibitor->Inhibit();
    inhibitor->Release();
    Drain();
    EXPECT_TRUE(portal.Calls().isEmpty());
    EXPECT_FALSE(inhibitor->IsHeld());
    // Ended while the portal's answer is still on its way: the request it grants is closed.
    inhibitor->Inhibit();
    ASSERT_TRUE(WaitFor([&] { return !portal.Calls().isEmpty(); }));
    inhibitor.reset();
    EXPECT_EQ(portal.Calls(), (QStringList{kPortalInhibit, "Close " + kRequest + "1"}));
}

// A shown window of a Wayland compositor that offers idle-inhibit-unstable-v1.
class Compositor : public SessionBus {
protected:
    void SetUp() override {
        SessionBus::SetUp();
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("wayland")) << "run through with_sway.sh";
        m_window = ShowWindow();
        ASSERT_TRUE(m_window);
    }
    static std::unique_ptr<QRasterWindow> ShowWindow() {
        auto window = std::make_unique<QRasterWindow>();
        window->resize(320, 240);
        window->show();
        if (!WaitFor([&] { return window->isExposed(); })) return nullptr;
        return window;
    }
    // The inhibitor as the player window uses it: the window named before each Inhibit.
    std::unique_ptr<ScreenSaverInhibitor> Playing(QWindow* window) {
        std::unique_ptr<ScreenSaverInhibitor> inhibitor(Make());
        inhibitor->SetWindow(window);
        inhibitor->Inhibit();
        return inhibitor;
    }
    std::unique_ptr<QRasterWindow> m_window;
};

TEST_F(Compositor, WithNeitherServiceTheCompositorKeepsTheScreenOnUntilRelease) {
    std::unique_ptr<ScreenSaverInhibitor> inhibitor = Playing(m_window.get());
    ASSERT_TRUE(WaitFor([&] { return inhibitor->IsHeldByCompositor(); }));
    EXPECT_FALSE(inhibitor->IsHeld());
    inhibitor->Inhibit();  // held already
    inhibitor->Release();
    EXPECT_FALSE(inhibitor->IsHeldByCompositor());
    // Each play asks the bus again first: a screen saver that has come since is the one asked.
    FakeScreenSaver& fake = Serve();
    inhibitor->Inhibit();
    ASSERT_TRUE(WaitFor([&] { return inhibitor->IsHeld(); }));
    EXPECT_FALSE(inhibitor->IsHeldByCompositor());
    EXPECT_EQ(fake.Calls(), QStringList{kInhibit});
}

TEST_F(Compositor, TheBusServicesComeBeforeTheCompositor) {
    struct Case {
        const char* what;
        bool screenSaver;
        bool portal;
    };
    for (const Case& c : {Case{"screen saver", true, false}, Case{"portal", false, true}, Case{"both", true, true}}) {
        SCOPED_TRACE(c.what);
        if (c.screenSaver) Serve();
        if (c.portal) ServePortal();
        std::unique_ptr<ScreenSaverInhibitor> inhibitor = Playing(m_window.get());
        ASSERT_TRUE(WaitFor([&] { return inhibitor->IsHeld(); }));
        Drain();
        EXPECT_FALSE(inhibitor->IsHeldByCompositor());
        inhibitor.reset();
        TearDown();
    }
}

TEST_F(Compositor, APauseBeforeTheBusHasAnsweredNeverAsksTheCompositor) {
    std::unique_ptr<ScreenSaverInhibitor> inhibitor = Playing(m_window.get());
    inhibitor->Release();
    Drain();
    EXPECT_FALSE(inhibitor->IsHeldByCompositor());
    EXPECT_FALSE(inhibitor->IsHeld());
}

TEST_F(Compositor, TheInhibitorFollowsTheWindowAndGoesWithIt) {
    std::unique_ptr<ScreenSaverInhibitor> inhibitor = Playing(m_window.get());
    ASSERT_TRUE(WaitFor([&] { return inhibitor->IsHeldByCompositor(); }));
    // The window going while held takes its inhibitor with it; a window named while the film
    // still plays gets one on its own surface.
    std::unique_ptr<QRasterWindow> other = ShowWindow();
    ASSERT_TRUE(other);
    m_window.reset();
    EXPECT_FALSE(inhibitor->IsHeldByCompositor());
    inhibitor->SetWindow(other.get());
    EXPECT_TRUE(inhibitor->IsHeldByCompositor());
    // With no window left, playing again asks nothing of the compositor.
    other.reset();
    EXPECT_FALSE(inhibitor->IsHeldByCompositor());
    inhibitor->Release();
    inhibitor->Inhibit();
    Drain();
    EXPECT_FALSE(inhibitor->IsHeldByCompositor());
}

TEST(NoBus, InhibitAndReleaseDoNothingWithoutASessionBus) {
    ASSERT_FALSE(QDBusConnection::sessionBus().isConnected());
    {
        ScreenSaverInhibitor inhibitor(QStringLiteral("tesaly-decoder"), QStringLiteral("Playing a film"));
        inhibitor.Inhibit();
        Drain();
        EXPECT_FALSE(inhibitor.IsHeld());
        inhibitor.Release();
        inhibitor.Inhibit();
    }
}

}  // namespace td

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

#include "ScreenSaverTest.moc"
