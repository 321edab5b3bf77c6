#include "platform/ScreenSaverInhibitor.h"

#include "platform/WaylandIdleInhibitor.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

#include <utility>

namespace td {

namespace {
// Long enough for any live desktop, short enough that a wedged bus does not hold up the exit.
constexpr int kCallTimeoutMs = 2000;

QDBusMessage Call(const char* service, const char* path, const char* interface, const char* method) {
    return QDBusMessage::createMethodCall(QString::fromLatin1(service), QString::fromLatin1(path),
                                          QString::fromLatin1(interface), QString::fromLatin1(method));
}
}  // namespace

ScreenSaverInhibitor::ScreenSaverInhibitor(QString applicationName, QString reason, QObject* parent)
    : QObject(parent), m_applicationName(std::move(applicationName)), m_reason(std::move(reason)) {}

ScreenSaverInhibitor::~ScreenSaverInhibitor() {
    m_wanted = false;
    if (m_pending) {
        // An Inhibit still on its way may yet be granted: wait for it, so it can be handed back
        // rather than leaving the screen on after the program has gone. A refused one needs no
        // second try now that nothing is wanted.
        QDBusPendingCallWatcher* pending = std::exchange(m_pending, nullptr);
        pending->waitForFinished();
        m_held = TakeGrant(*pending);
        delete pending;
    }
    if (m_held) GiveBack(true);
    UseCompositor(false);
}

void ScreenSaverInhibitor::Inhibit() {
    m_wanted = true;
    Reconcile();
}

void ScreenSaverInhibitor::Release() {
    m_wanted = false;
    Reconcile();
}

void ScreenSaverInhibitor::SetWindow(QWindow* window) {
    if (m_compositor && m_compositor->Window() == window) return;
    const bool used = m_usingCompositor;
    UseCompositor(false);
    m_compositor = WaylandIdleInhibitor::ForWindow(window);
    UseCompositor(used);
}

bool ScreenSaverInhibitor::IsHeldByCompositor() const {
    return m_usingCompositor && m_compositor && m_compositor->IsHeld();
}

void ScreenSaverInhibitor::UseCompositor(bool use) {
    m_usingCompositor = use && m_compositor;
    if (!m_compositor) return;
    if (m_usingCompositor) m_compositor->Inhibit();
    else m_compositor->Release();
}

void ScreenSaverInhibitor::Reconcile() {
    if (m_pending) return;  // settled once the answer is in
    if (m_wanted && !m_held && !m_usingCompositor) Ask(Asked::ScreenSaver);
    else if (!m_wanted && m_held) GiveBack(false);
    else if (!m_wanted && m_usingCompositor) UseCompositor(false);
}

void ScreenSaverInhibitor::Ask(Asked service) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        // No session bus: the compositor is the only one left to ask.
        UseCompositor(true);
        return;
    }
    QDBusMessage call;
    if (service == Asked::ScreenSaver) {
        call = Call(kService, kPath, kInterface, "Inhibit");
        call << m_applicationName << m_reason;
    } else {
        // No parent window identifier: the program does not export one, and the portal accepts
        // an empty one.
        call = Call(kPortalService, kPortalPath, kPortalInterface, "Inhibit");
        call << QString() << kPortalIdleFlag << QVariantMap{{QStringLiteral("reason"), m_reason}};
    }
    m_asked = service;
    m_pending = new QDBusPendingCallWatcher(bus.asyncCall(call, kCallTimeoutMs), this);
    connect(m_pending, &QDBusPendingCallWatcher::finished, this, &ScreenSaverInhibitor::Answered);
}

std::optional<ScreenSaverInhibitor::Held> ScreenSaverInhibitor::TakeGrant(QDBusPendingCallWatcher& watcher) const {
    if (m_asked == Asked::ScreenSaver) {
        const QDBusPendingReply<uint32_t> reply = watcher;
        if (reply.isError()) return std::nullopt;
        return Held{reply.value(), QString()};
    }
    const QDBusPendingReply<QDBusObjectPath> reply = watcher;
    if (reply.isError() || reply.value().path().isEmpty()) return std::nullopt;
    return Held{0, reply.value().path()};
}

void ScreenSaverInhibitor::Answered(QDBusPendingCallWatcher* watcher) {
    if (watcher != m_pending) return;
    m_pending = nullptr;
    watcher->deleteLater();
    m_held = TakeGrant(*watcher);
    if (!m_held) {
        // No screen saver on the bus (or it refused): the portal is the other way, and only
        // worth asking while the film still plays. With neither, the Wayland compositor is
        // asked directly; elsewhere keep quiet. Each Play asks the bus again, for services that
        // come later.
        if (!m_wanted) return;
        if (m_asked == Asked::ScreenSaver) Ask(Asked::Portal);
        else UseCompositor(true);
        return;
    }
    // Playback may have stopped while the answer was on its way.
    Reconcile();
}

void ScreenSaverInhibitor::GiveBack(bool waitForAnswer) {
    const Held held = *std::exchange(m_held, std::nullopt);
    QDBusMessage call;
    if (held.portalRequest.isEmpty()) {
        call = Call(kService, kPath, kInterface, "UnInhibit");
        call << held.cookie;
    } else {
        call = QDBusMessage::createMethodCall(QString::fromLatin1(kPortalService), held.portalRequest,
                                              QString::fromLatin1(kPortalRequestInterface), QStringLiteral("Close"));
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    if (waitForAnswer) bus.call(call, QDBus::Block, kCallTimeoutMs);
    else bus.asyncCall(call, kCallTimeoutMs);
}

}  // namespace td
