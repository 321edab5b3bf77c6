#include "platform/WaylandIdleInhibitor.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPlatformSurfaceEvent>
#include <QWindow>

#ifdef TD_HAVE_WAYLAND_IDLE_INHIBIT
#include <qpa/qplatformnativeinterface.h>
#include <wayland-client.h>

#include "idle-inhibit-unstable-v1-client-protocol.h"

#include <cstring>
#endif

namespace td {

QWindow* WaylandIdleInhibitor::Window() const { return m_window; }

#ifdef TD_HAVE_WAYLAND_IDLE_INHIBIT

namespace {

QPlatformNativeInterface* Native() { return QGuiApplication::platformNativeInterface(); }

// Qt's wl_surface of the window; null until the platform window and its surface exist.
wl_surface* SurfaceOf(QWindow* window) {
    if (!window || !window->handle() || !Native()) return nullptr;
    return static_cast<wl_surface*>(Native()->nativeResourceForWindow("surface", window));
}

void Global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    auto** manager = static_cast<zwp_idle_inhibit_manager_v1**>(data);
    if (*manager || std::strcmp(interface, zwp_idle_inhibit_manager_v1_interface.name) != 0) return;
    *manager = static_cast<zwp_idle_inhibit_manager_v1*>(
        wl_registry_bind(registry, name, &zwp_idle_inhibit_manager_v1_interface, 1));
}
void GlobalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kRegistryListener = {Global, GlobalRemove};

}  // namespace

std::unique_ptr<WaylandIdleInhibitor> WaylandIdleInhibitor::ForWindow(QWindow* window) {
    if (!window || !QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) return nullptr;
    return std::unique_ptr<WaylandIdleInhibitor>(new WaylandIdleInhibitor(window));
}

WaylandIdleInhibitor::WaylandIdleInhibitor(QWindow* window) : m_window(window) {
    window->installEventFilter(this);
    // A window going away takes its surface with it: nothing is left to inhibit on.
    connect(window, &QObject::destroyed, this, [this] { DropAll(); });
}

WaylandIdleInhibitor::~WaylandIdleInhibitor() {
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
    return QObject::eventFilter(watched, event);
}

void WaylandIdleInhibitor::Apply() {
    if (!m_wanted) {
        DropInhibitor();
        return;
    }
    if (m_inhibitor || m_notOffered || !m_window || !m_window->isVisible()) return;
    wl_surface* surface = SurfaceOf(m_window);
    auto* display = static_cast<wl_display*>(Native()->nativeResourceForIntegration("wl_display"));
    if (!surface || !display) return;  // asked again when the window is shown
    if (!m_manager && !BindManager(display)) return;
    m_inhibitor = zwp_idle_inhibit_manager_v1_create_inhibitor(m_manager, surface);
    wl_display_flush(display);
}

bool WaylandIdleInhibitor::BindManager(wl_display* display) {
    // The registry is read on a queue of this object's own, so that Qt's handlers never see it
    // and the round trip dispatches nothing of Qt's.
    wl_event_queue* queue = wl_display_create_queue(display);
    auto* wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), queue);
    wl_registry* registry = wl_display_get_registry(wrapper);
    wl_proxy_wrapper_destroy(wrapper);
    zwp_idle_inhibit_manager_v1* manager = nullptr;
    wl_registry_add_listener(registry, &kRegistryListener, &manager);
    const bool answered = wl_display_roundtrip_queue(display, queue) >= 0;
    wl_registry_destroy(registry);
    // The manager and its inhibitors have no events; they go back to the default queue so that
    // this one can go now.
    if (manager) wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(manager), nullptr);
    wl_event_queue_destroy(queue);
    if (!manager) {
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
    wl_display_flush(m_display);
}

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
