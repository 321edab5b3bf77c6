#pragma once
// Keeping the desktop from blanking the screen while a film plays.
//
// IScreenSaverInhibit is what the player window uses: Inhibit when playback starts, Release when
// it pauses, stops, reaches the end or the program ends. ScreenSaverInhibitor is the real one,
// over the session bus. It asks the desktop's screen saver first (the freedesktop interface
// org.freedesktop.ScreenSaver, Inhibit and UnInhibit, found on GNOME and KDE); where that is
// missing or refuses, as on wlroots compositors and in sandboxes, it asks the XDG desktop
// portal (org.freedesktop.portal.Inhibit with the idle flag; the inhibition lasts until its
// request object is closed). Where both are missing and the program runs on Wayland, it asks the
// compositor itself over idle-inhibit-unstable-v1 on the window's surface (WaylandIdleInhibitor),
// as on wlroots compositors, whose portal has no Inhibit. Without any of the three, both calls do
// nothing.
//
// The bus calls are asynchronous, so a slow or missing service never stalls the window; calls
// made while an answer is outstanding are reconciled when it arrives. GUI thread only.

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

class QDBusPendingCallWatcher;
class QWindow;

namespace td {

class IScreenSaverInhibit {
public:
    virtual ~IScreenSaverInhibit() = default;
    // Keeps the screen on until Release. Calling it again while held changes nothing.
    virtual void Inhibit() = 0;
    // Lets the screen blank again. Calling it while nothing is held changes nothing.
    virtual void Release() = 0;
    // The window whose surface shows the film, for a compositor that is asked directly (Wayland).
    // Null, or a window other than the last, drops what was asked of the compositor for the old.
    virtual void SetWindow(QWindow* window) { (void)window; }
};

class WaylandIdleInhibitor;

class ScreenSaverInhibitor : public QObject, public IScreenSaverInhibit {
    Q_OBJECT
public:
    static constexpr const char* kService = "org.freedesktop.ScreenSaver";
    static constexpr const char* kPath = "/org/freedesktop/ScreenSaver";
    static constexpr const char* kInterface = "org.freedesktop.ScreenSaver";

    static constexpr const char* kPortalService = "org.freedesktop.portal.Desktop";
    static constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
    static constexpr const char* kPortalInterface = "org.freedesktop.portal.Inhibit";
    static constexpr const char* kPortalRequestInterface = "org.freedesktop.portal.Request";
    static constexpr uint32_t kPortalIdleFlag = 8;

    // applicationName and reason are shown by desktops that list who keeps the screen on.
    explicit ScreenSaverInhibitor(QString applicationName, QString reason, QObject* parent = nullptr);
    // Gives back a held inhibition, waiting briefly for the bus so that it is not lost at exit.
    ~ScreenSaverInhibitor() override;

    void Inhibit() override;
    void Release() override;
    void SetWindow(QWindow* window) override;

    // True while a service on the bus has granted an inhibition and it has not been given back.
    bool IsHeld() const { return m_held.has_value(); }
    // True while the Wayland compositor has been asked directly, the bus having neither service.
    bool IsHeldByCompositor() const;

private:
    // Who granted the inhibition and the token to hand back to it.
    struct Held {
        uint32_t cookie = 0;      // the screen saver's
        QString portalRequest;    // the portal's request object; empty when the screen saver's
    };
    enum class Asked { ScreenSaver, Portal };

    void Reconcile();
    // Asks the compositor (or stops asking it) where there is one to ask.
    void UseCompositor(bool use);
    void Ask(Asked service);
    void Answered(QDBusPendingCallWatcher* watcher);
    std::optional<Held> TakeGrant(QDBusPendingCallWatcher& watcher) const;
    void GiveBack(bool waitForAnswer);

    QString m_applicationName;
    QString m_reason;
    bool m_wanted = false;                   // what the player last asked for
    std::optional<Held> m_held;              // the inhibition granted and not yet given back
    QDBusPendingCallWatcher* m_pending = nullptr;  // an Inhibit call awaiting its answer
    Asked m_asked = Asked::ScreenSaver;      // whom m_pending asked
    std::unique_ptr<WaylandIdleInhibitor> m_compositor;  // null: not on Wayland, or no window yet
    bool m_usingCompositor = false;          // the compositor is asked in place of the bus
};

}  // namespace td
