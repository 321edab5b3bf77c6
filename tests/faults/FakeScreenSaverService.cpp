// A stand-in for the desktop's screen saver on the session bus (org.freedesktop.ScreenSaver):
// prints "ready" once it owns the name, then one line for every Inhibit and UnInhibit, for the
// scripts that check that the program gives its inhibit back when it is told to end.

#include <QCoreApplication>
#include <QDBusConnection>

#include <cstdio>

class FakeScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public slots:
    uint Inhibit(const QString& application, const QString& reason)
    {
        std::printf("Inhibit %u %s / %s\n", ++m_cookie, qPrintable(application), qPrintable(reason));
        std::fflush(stdout);
        return m_cookie;
    }
    void UnInhibit(uint cookie)
    {
        std::printf("UnInhibit %u\n", cookie);
        std::fflush(stdout);
    }

private:
    uint m_cookie = 0;
};

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    FakeScreenSaver screenSaver;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &screenSaver, QDBusConnection::ExportAllSlots) ||
        !bus.registerService(QStringLiteral("org.freedesktop.ScreenSaver"))) {
        std::fprintf(stderr, "fake screen saver: no session bus or the name is taken\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return application.exec();
}

#include "FakeScreenSaverService.moc"
