#pragma once
// Placing child controls and finding the screen.

#include <QRect>
#include <QSize>

#include <functional>

class QWidget;

namespace td {

enum class Visibility { Keep, Show, Hide };

// Moves and sizes a control (rectangle in its parent's coordinates), brings it to the top of its
// siblings and shows or hides it as asked.
void MoveAndRaise(QWidget* control, const QRect& rect, Visibility visibility = Visibility::Keep);

// Width and height of the screen the window is on (the primary screen before it is shown).
QSize ScreenSize(const QWidget* window);
// The full rectangle of that screen in virtual-desktop coordinates.
QRect ScreenRect(const QWidget* window);
// The part of that screen a window may use (without the desktop's panels and docks).
QRect AvailableScreenRect(const QWidget* window);

// Calls `changed` on the GUI thread, once the desktop has settled, whenever the size or the usable
// area of the screen the window is on changes, or a screen comes or goes (the window may then be on
// another one). Several changes reported together give one call. The watch ends with the window.
void WatchScreenGeometry(QWidget* window, std::function<void()> changed);

// True where the compositor alone decides the window's state (Wayland): it ignores a requested
// position, applies full screen and its end in its own time (the size the program sets before
// the compositor's answer is not the one that stays), and never reports a window as minimised
// nor as restored from it.
bool CompositorOwnsWindowState();

}  // namespace td
