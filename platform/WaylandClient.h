#pragma once
// What the program's own Wayland protocol clients (the idle inhibitor, the activation request)
// share: Qt's connection and a window's surface, which Qt 6.4 gives only through its private
// platform native interface, and binding one of the compositor's globals on that connection.
//
// Include only where wayland-client and Qt's private GUI headers are there (the files that speak
// a protocol include it inside their protocol's #ifdef). Threading: the GUI thread only.

#include <QGuiApplication>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>
#include <wayland-client.h>

#include <cstring>

namespace td::wayland {

inline QPlatformNativeInterface* Native() { return QGuiApplication::platformNativeInterface(); }

// Qt's connection to the compositor; null off Wayland.
inline wl_display* Display() {
    return Native() ? static_cast<wl_display*>(Native()->nativeResourceForIntegration("wl_display")) : nullptr;
}

// Qt's wl_surface of the window; null until the platform window and its surface exist.
inline wl_surface* SurfaceOf(QWindow* window) {
    if (!window || !window->handle() || !Native()) return nullptr;
    return static_cast<wl_surface*>(Native()->nativeResourceForWindow("surface", window));
}

namespace detail {
struct Wanted {
    const wl_interface* interface;
    wl_proxy* bound = nullptr;
};
inline void Global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    auto* wanted = static_cast<Wanted*>(data);
    if (wanted->bound || std::strcmp(interface, wanted->interface->name) != 0) return;
    wanted->bound = static_cast<wl_proxy*>(wl_registry_bind(registry, name, wanted->interface, 1));
}
inline void GlobalRemove(void*, wl_registry*, uint32_t) {}
inline const wl_registry_listener kRegistryListener = {Global, GlobalRemove};
}  // namespace detail

// The compositor's global of `interface`, bound at version 1; null where it is not offered.
// `answered` says whether the compositor answered at all (false: the connection failed, and
// asking again later may find it). The registry is read on a queue of its own, so that Qt's
// handlers never see it and the round trip dispatches nothing of Qt's; the global bound goes to
// Qt's default queue, which Qt dispatches on the GUI thread, so that its events (and those of
// the objects made from it) arrive there.
template <typename Global>
Global* BindGlobal(wl_display* display, const wl_interface& interface, bool& answered) {
    wl_event_queue* queue = wl_display_create_queue(display);
    auto* wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), queue);
    wl_registry* registry = wl_display_get_registry(wrapper);
    wl_proxy_wrapper_destroy(wrapper);
    detail::Wanted wanted{&interface};
    wl_registry_add_listener(registry, &detail::kRegistryListener, &wanted);
    answered = wl_display_roundtrip_queue(display, queue) >= 0;
    wl_registry_destroy(registry);
    if (wanted.bound) wl_proxy_set_queue(wanted.bound, nullptr);
    wl_event_queue_destroy(queue);
    return reinterpret_cast<Global*>(wanted.bound);
}

}  // namespace td::wayland
