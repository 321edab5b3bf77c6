/*
 * Positions child controls and answers questions about the screen a window is on. The size and
 * rectangle queries share one lookup, which falls back to the primary screen and then to a fixed
 * 800 by 600. WatchScreenGeometry joins the signals of all screens into one queued callback tied
 * to the window's lifetime.
 */
#include "platform/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <memory>

namespace td {

void MoveAndRaise(QWidget* control, const QRect& rect, Visibility visibility) {
    if (!control) return;
    // An unchanged rectangle is not set again, but the control is still raised.
    if (control->geometry() != rect) control->setGeometry(rect);
    control->raise();
    if (visibility == Visibility::Show) control->show();
    else if (visibility == Visibility::Hide) control->hide();
}

// Null only when there is no primary screen either, so callers must check.
static QScreen* ScreenOf(const QWidget* window) {
    QScreen* screen = window ? window->screen() : nullptr;
    return screen ? screen : QGuiApplication::primaryScreen();
}

QSize ScreenSize(const QWidget* window) {
    QScreen* screen = ScreenOf(window);
    return screen ? screen->geometry().size() : QSize(800, 600);
}

QRect ScreenRect(const QWidget* window) {
    QScreen* screen = ScreenOf(window);
    return screen ? screen->geometry() : QRect(0, 0, 800, 600);
}

QRect AvailableScreenRect(const QWidget* window) {
    QScreen* screen = ScreenOf(window);
    return screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);
}

void WatchScreenGeometry(QWidget* window, std::function<void()> changed) {
    // A screen reports its new size and its new usable area one after the other: the call waits
    // for the event loop, so that both are in place and reported once.
    auto pending = std::make_shared<bool>(false);
    // The copies of this lambda share one flag through the shared_ptr. If geometryChanged and
    // availableGeometryChanged arrive in a row, the first queues the call and the second returns
    // early.
    auto report = [window, changed = std::move(changed), pending] {
        if (*pending) return;
        *pending = true;
        QMetaObject::invokeMethod(
            window,
            [changed, pending] {
                *pending = false;
                // The flag is already cleared, so a change reported while this runs queues another
                // call.
                changed();
            },
            Qt::QueuedConnection);
    };
    auto watch = [window, report](QScreen* screen) {
        // The window's screen is looked up when the signal arrives, so the watch follows a window
        // that moves between screens.
        auto ifWindowsScreen = [window, report, screen] {
            if (ScreenOf(window) == screen) report();
        };
        QObject::connect(screen, &QScreen::geometryChanged, window, ifWindowsScreen);
        QObject::connect(screen, &QScreen::availableGeometryChanged, window, ifWindowsScreen);
    };
    for (QScreen* screen : QGuiApplication::screens()) watch(screen);
    auto* app = qGuiApp;
    QObject::connect(app, &QGuiApplication::screenAdded, window, [watch, report](QScreen* screen) {
        watch(screen);
        report();
    });
    QObject::connect(app, &QGuiApplication::screenRemoved, window, [report] { report(); });
}

bool CompositorOwnsWindowState() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

}  // namespace td
