/*
 * Reconciles a wish for the screen to stay on with what the window can support at the moment.
 * Inhibit and Release only record the wish in m_wanted, and Apply then creates or destroys the
 * protocol object to match. The event filter runs Apply again when the window is shown or exposed,
 * and drops the inhibitor on hide or before the surface goes, leaving the wish in place so that it
 * takes effect again later. The manager is bound at the first real need and kept until DropAll.
 */
#include "platform/WaylandIdleInhibitor.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPlatformSurfaceEvent>
#include <QWindow>

#ifdef TD_HAVE_WAYLAND_IDLE_INHIBIT
#include "platform/WaylandClient.h"

#include "idle-inhibit-unstable-v1-client-protocol.h"
#endif

namespace td {

QWindow* WaylandIdleInhibitor::Window() const { return m_window; }

#ifdef TD_HAVE_WAYLAND_IDLE_INHIBIT

using wayland::SurfaceOf;

std::unique_ptr<WaylandIdleInhibitor> WaylandIdleInhibitor::ForWindow(QWindow* window) {
    if (!window || !QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) return nullptr;
    // The constructor is private, so std::make_unique could not reach it.
    return std::unique_ptr<WaylandIdleInhibitor>(new WaylandIdleInhibitor(window));
}

WaylandIdleInhibitor::WaylandIdleInhibitor(QWindow* window) : m_window(window) {
    window->installEventFilter(this);
    // A window going away takes its surface with it: nothing is left to inhibit on.
    connect(window, &QObject::destroyed, this, [this] { DropAll(); });
}

WaylandIdleInhibitor::~WaylandIdleInhibitor() {
    // m_window is a QPointer and reads null if the window was destroyed first.
    if (m_window) m_window->removeEventFilter(this);
    DropAll();
}

void WaylandIdleInhibitor::Inhibit() {
    m_wanted = true;
    Apply();
}

void WaylandIdleInhibitor::Release() {
    m_wanted = false;
    Apply();
}

bool WaylandIdleInhibitor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::PlatformSurface:
            // The inhibitor goes before the surface it names; a new surface gets a new one.
            if (static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() ==
                QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed)
                DropInhibitor();
            break;
        case QEvent::Hide:
            DropInhibitor();
            break;
        case QEvent::Show:
        case QEvent::Expose:
            Apply();
            break;
        default:
            break;
        }
    }
    // The events are only observed: the base filter returns false, so the window still handles
    // them itself.
    return QObject::eventFilter(watched, event);
}

void WaylandIdleInhibitor::Apply() {
    if (!m_wanted) {
        DropInhibitor();
        return;
    }
    // An inhibitor already held ends the call here, so a Show followed by an Expose creates just
    // one.
    if (m_inhibitor || m_notOffered || !m_window || !m_window->isVisible()) return;
    wl_surface* surface = SurfaceOf(m_window);
    wl_display* display = wayland::Display();
    if (!surface || !display) return;  // asked again when the window is shown
    if (!m_manager && !BindManager(display)) return;
    m_inhibitor = zwp_idle_inhibit_manager_v1_create_inhibitor(m_manager, surface);
    wl_display_flush(display);
}

bool WaylandIdleInhibitor::BindManager(wl_display* display) {
    // The manager and its inhibitors have no events.
    bool answered = false;
    auto* manager =
        wayland::BindGlobal<zwp_idle_inhibit_manager_v1>(display, zwp_idle_inhibit_manager_v1_interface, answered);
    if (!manager) {
        // Only an answer without the protocol is remembered for good. A failure with no answer
        // leaves m_notOffered false, so the next Apply tries to bind again.
        if (answered) m_notOffered = true;
        return false;
    }
    m_display = display;
    m_manager = manager;
    return true;
}

void WaylandIdleInhibitor::DropInhibitor() {
    if (!m_inhibitor) return;
    zwp_idle_inhibitor_v1_destroy(m_inhibitor);
    m_inhibitor = nullptr;
    // m_display is set here whenever an inhibitor exists, because Apply creates one only after
    // BindManager has stored both. The flush sends the buffered request now.
    wl_display_flush(m_display);
}

// May run twice, once when the window is destroyed and again from the destructor: the nulled
// pointers make the second run do nothing.
void WaylandIdleInhibitor::DropAll() {
    DropInhibitor();
    if (m_manager) {
        zwp_idle_inhibit_manager_v1_destroy(m_manager);
        m_manager = nullptr;
        wl_display_flush(m_display);
    }
    m_display = nullptr;
}

#else  // built without the protocol: there is no Wayland way to ask

// With ForWindow returning null and the constructor private, the empty members below only satisfy
// the class declaration.
std::unique_ptr<WaylandIdleInhibitor> WaylandIdleInhibitor::ForWindow(QWindow*) { return nullptr; }
WaylandIdleInhibitor::WaylandIdleInhibitor(QWindow* window) : m_window(window) {}
WaylandIdleInhibitor::~WaylandIdleInhibitor() = default;
void WaylandIdleInhibitor::Inhibit() {}
void WaylandIdleInhibitor::Release() {}
bool WaylandIdleInhibitor::eventFilter(QObject* watched, QEvent* event) { return QObject::eventFilter(watched, event); }
void WaylandIdleInhibitor::Apply() {}
bool WaylandIdleInhibitor::BindManager(wl_display*) { return false; }
void WaylandIdleInhibitor::DropInhibitor() {}
void WaylandIdleInhibitor::DropAll() {}

#endif

}  // namespace td
