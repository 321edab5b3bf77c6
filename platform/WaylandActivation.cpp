/*
 * Sends the compositor a request to focus one window, in one step or two. Activate binds the
 * protocol's global on first use and keeps it, then either spends a launcher's token at once or
 * commits a request for a new one. In the second case TokenDone finishes the job later, when Qt
 * dispatches the answer. At most one token is outstanding, held in m_token, and DropToken is the
 * one place that destroys it.
 */
#include "platform/WaylandActivation.h"

#include <QGuiApplication>
#include <QWindow>

#ifdef TD_HAVE_WAYLAND_ACTIVATION
#include "platform/WaylandClient.h"

#include "xdg-activation-v1-client-protocol.h"
#endif

namespace td {

#ifdef TD_HAVE_WAYLAND_ACTIVATION

namespace {

using wayland::SurfaceOf;

constexpr char kLauncherToken[] = "XDG_ACTIVATION_TOKEN";

}  // namespace

std::unique_ptr<WaylandActivation> WaylandActivation::ForWindow(QWindow* window) {
    // A prefix test, so that variants such as "wayland-egl" count as well as plain "wayland".
    if (!window || !QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) return nullptr;
    return std::unique_ptr<WaylandActivation>(new WaylandActivation(window));
}

WaylandActivation::WaylandActivation(QWindow* window) : m_window(window) {}

WaylandActivation::~WaylandActivation() {
    // The token goes first: its listener holds a pointer to this object, which an answer arriving
    // later would still use.
    DropToken();
    if (m_activation) {
        xdg_activation_v1_destroy(m_activation);
        wl_display_flush(m_display);
    }
}

bool WaylandActivation::Activate() {
    if (m_notOffered) return false;
    wl_surface* surface = SurfaceOf(m_window);
    wl_display* display = wayland::Display();
    if (!surface || !display) return false;
    if (!m_activation && !BindActivation(display)) return false;
    // Must come before m_token is overwritten below, or the earlier token object would leak and
    // still deliver its answer here.
    DropToken();
    const QByteArray launcherToken = qgetenv(kLauncherToken);
    if (!launcherToken.isEmpty()) {
        // Good for one activation: later ones ask for tokens of their own.
        qunsetenv(kLauncherToken);
        xdg_activation_v1_activate(m_activation, launcherToken.constData(), surface);
        wl_display_flush(m_display);
        return true;
    }
    m_token = xdg_activation_v1_get_activation_token(m_activation);
    // Static because libwayland keeps the pointer to the listener rather than a copy.
    static const xdg_activation_token_v1_listener kTokenListener = {TokenDone};
    xdg_activation_token_v1_add_listener(m_token, &kTokenListener, this);
    const QByteArray appId = QGuiApplication::desktopFileName().toUtf8();
    if (!appId.isEmpty()) xdg_activation_token_v1_set_app_id(m_token, appId.constData());
    xdg_activation_token_v1_set_surface(m_token, surface);
    // The commit ends the description of the token, so the application id and surface have to be
    // set before it.
    xdg_activation_token_v1_commit(m_token);
    wl_display_flush(m_display);
    return true;
}

void WaylandActivation::TokenDone(void* data, xdg_activation_token_v1* token, const char* name) {
    auto* self = static_cast<WaylandActivation*>(data);
    if (token != self->m_token) return;
    // Destroys the token inside its own event; name belongs to the event being dispatched, so it
    // can still be read below.
    self->DropToken();
    // The surface asked for may have gone since (the window hidden): nothing is left to activate.
    if (wl_surface* surface = SurfaceOf(self->m_window)) {
        xdg_activation_v1_activate(self->m_activation, name, surface);
        wl_display_flush(self->m_display);
    }
}

bool WaylandActivation::BindActivation(wl_display* display) {
    // Tokens made from it answer on Qt's default queue, on the GUI thread.
    bool answered = false;
    auto* activation = wayland::BindGlobal<xdg_activation_v1>(display, xdg_activation_v1_interface, answered);
    if (!activation) {
        // Only a compositor that answered without listing the global settles the matter for good;
        // after a failed round trip the next Activate tries again.
        if (answered) m_notOffered = true;
        return false;
    }
    m_display = display;
    m_activation = activation;
    return true;
}

void WaylandActivation::DropToken() {
    if (!m_token) return;
    xdg_activation_token_v1_destroy(m_token);
    m_token = nullptr;
    wl_display_flush(m_display);
}

#else  // built without the protocol: there is no Wayland way to ask

std::unique_ptr<WaylandActivation> WaylandActivation::ForWindow(QWindow*) { return nullptr; }
WaylandActivation::WaylandActivation(QWindow* window) : m_window(window) {}
WaylandActivation::~WaylandActivation() = default;
bool WaylandActivation::Activate() { return false; }
bool WaylandActivation::BindActivation(wl_display*) { return false; }
void WaylandActivation::DropToken() {}
void WaylandActivation::TokenDone(void*, xdg_activation_token_v1*, const char*) {}

#endif

}  // namespace td
