// The real screen-saver inhibitor over D-Bus. With a session bus (the test runs under
// dbus-run-session) a fake org.freedesktop.ScreenSaver, served from its own thread so that the
// inhibitor's waiting calls get their answers, records every call. Without a bus nothing fails.

#include "platform/ScreenSaverInhibitor.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>

#include <functional>
#include <memory>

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

}  // namespace

class SessionBus : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "run under dbus-run-session"; }
    void TearDown() override {
        if (!m_fake) return;
        QDBusConnection service = QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_name);
        service.unregisterService(QString::fromLatin1(ScreenSaverInhibitor::kService));
        service.unregisterObject(QString::fromLatin1(ScreenSaverInhibitor::kPath));
        QDBusConnection::disconnectFromBus(m_name);
        m_thread.quit();
        m_thread.wait();
        m_fake.reset();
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
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

#include "ScreenSaverTest.moc"
