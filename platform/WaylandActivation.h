#pragma once
// Bringing the window to the front on Wayland, where only the compositor hands out focus: the
// xdg-activation-v1 protocol (xdg_activation_v1, xdg_activation_token_v1). A request from the
// desktop's media controls comes while another program has the focus; Qt 6.4 asks for activation
// only with a launcher's token or while a window of its own has the focus, so it would not ask.
//
// The token is the one the launcher left in XDG_ACTIVATION_TOKEN while nobody has used it yet
// (it is good once, and taken out of the environment as Qt does; Qt 6.4 spends it itself when the
// window first shows), otherwise a new one asked of the compositor for the window's surface and
// the program's desktop name, without the serial of an input event: the request comes from
// another program, and the program has no recent input of its own to show. Whether the window then
// gets the focus, is marked as wanting attention, or nothing happens is the compositor's policy
// (sway, for one, marks it urgent unless told `focus_on_window_activation focus`).
//
// It talks over Qt's own Wayland connection, since a token can only name surfaces of the
// connection that asked for it; Qt 6.4 hands out that connection and the window's wl_surface only
// through its platform native interface. The token's answer is dispatched by Qt on the GUI thread.
//
// GUI thread only.

#include <QObject>
#include <QPointer>

#include <memory>

class QWindow;
struct wl_display;
struct xdg_activation_v1;
struct xdg_activation_token_v1;

namespace td {

class WaylandActivation : public QObject {
public:
    // The activation of the window's surface; null when the program does not run on Wayland, or
    // was built without the protocol. Whether the compositor offers the protocol is learnt on the
    // first Activate.
    static std::unique_ptr<WaylandActivation> ForWindow(QWindow* window);
    ~WaylandActivation() override;

    // Asks the compositor to activate the window, at once with the launcher's unused token or
    // once the compositor has given a new one. False where the compositor does not offer the
    // protocol or the window has no surface yet: nothing was asked. A second call while a token is
    // awaited gives up the first one.
    bool Activate();

    // False once the compositor is known not to offer the protocol.
    bool Offered() const { return !m_notOffered; }

private:
    explicit WaylandActivation(QWindow* window);
    bool BindActivation(wl_display* display);
    void DropToken();
    static void TokenDone(void* data, xdg_activation_token_v1* token, const char* name);

    QPointer<QWindow> m_window;
    bool m_notOffered = false;
    wl_display* m_display = nullptr;  // Qt's connection, not owned
    xdg_activation_v1* m_activation = nullptr;
    xdg_activation_token_v1* m_token = nullptr;  // asked for and not yet answered
};

}  // namespace td
