#include "platform/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace td {

void MoveAndRaise(QWidget* control, const QRect& rect, Visibility visibility) {
    if (!control) return;
    if (control->geometry() != rect) control->setGeometry(rect);
    control->raise();
    if (visibility == Visibility::Show) control->show();
    else if (visibility == Visibility::Hide) control->hide();
}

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

bool CompositorOwnsWindowState() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

}  // namespace td
