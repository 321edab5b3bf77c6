#pragma once
// Keeping the screen on by asking the Wayland compositor itself: the idle-inhibit-unstable-v1
// protocol (zwp_idle_inhibit_manager_v1, zwp_idle_inhibitor_v1) on the window's surface. This is
// the way left on compositors that have neither the desktop's screen saver nor the portal's
// Inhibit on the session bus (sway, labwc, river with xdg-desktop-portal-wlr). The compositor
// honours the inhibitor while the surface is visible and drops it with the surface.
//
// It talks over Qt's own Wayland connection, since an inhibitor can only name a surface of the
// connection that made it. Qt 6.4 hands out that connection and the window's wl_surface only
// through its platform native interface.
//
// GUI thread only.

#include <QObject>
#include <QPointer>

#include <memory>

class QWindow;
struct wl_display;
struct wl_surface;
struct zwp_idle_inhibit_manager_v1;
struct zwp_idle_inhibitor_v1;

namespace td {

class WaylandIdleInhibitor : public QObject {
public:
    // An inhibitor for the window's surface; null when the program does not run on Wayland, or was
    // built without the protocol. Whether the compositor offers the protocol is learnt on the
    // first Inhibit.
    static std::unique_ptr<WaylandIdleInhibitor> ForWindow(QWindow* window);
    ~WaylandIdleInhibitor() override;

    // Keeps the screen on while the window is shown, until Release. Repeats change nothing.
    void Inhibit();
    void Release();

    // True while the compositor has been sent an inhibitor that has not been destroyed.
    bool IsHeld() const { return m_inhibitor != nullptr; }
    // False once the compositor is known not to offer the protocol (Inhibit then does nothing).
    bool Offered() const { return !m_notOffered; }
    QWindow* Window() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit WaylandIdleInhibitor(QWindow* window);
    void Apply();
    bool BindManager(wl_display* display);
    void DropInhibitor();
    void DropAll();

    QPointer<QWindow> m_window;
    bool m_wanted = false;
    bool m_notOffered = false;
    wl_display* m_display = nullptr;  // Qt's connection, not owned
    zwp_idle_inhibit_manager_v1* m_manager = nullptr;
    zwp_idle_inhibitor_v1* m_inhibitor = nullptr;
};

}  // namespace td
