#include "platform/ScreenSaverInhibitor.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include <utility>

namespace td {

namespace {
// Long enough for any live desktop, short enough that a wedged bus does not hold up the exit.
constexpr int kCallTimeoutMs = 2000;

QDBusMessage ScreenSaverCall(const char* method) {
    return QDBusMessage::createMethodCall(QString::fromLatin1(ScreenSaverInhibitor::kService),
                                          QString::fromLatin1(ScreenSaverInhibitor::kPath),
                                          QString::fromLatin1(ScreenSaverInhibitor::kInterface),
                                          QString::fromLatin1(method));
}
}  // namespace

ScreenSaverInhibitor::ScreenSaverInhibitor(QString applicationName, QString reason, QObject* parent)
    : QObject(parent), m_applicationName(std::move(applicationName)), m_reason(std::move(reason)) {}

ScreenSaverInhibitor::~ScreenSaverInhibitor() {
    m_wanted = false;
    if (m_pending) {
        // An Inhibit still on its way may yet be granted: wait for it, so its cookie can be
        // handed back rather than leaving the screen on after the program has gone.
        QDBusPendingCallWatcher* pending = std::exchange(m_pending, nullptr);
        pending->waitForFinished();
        const QDBusPendingReply<uint32_t> reply = *pending;
        if (!reply.isError()) m_cookie = reply.value();
        delete pending;
    }
    if (m_cookie) SendUnInhibit(true);
}

void ScreenSaverInhibitor::Inhibit() {
    m_wanted = true;
    Reconcile();
}

void ScreenSaverInhibitor::Release() {
    m_wanted = false;
    Reconcile();
}

void ScreenSaverInhibitor::Reconcile() {
    if (m_pending) return;  // settled once the answer is in
    if (m_wanted && !m_cookie) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) return;  // no session bus: nothing to ask
        QDBusMessage call = ScreenSaverCall("Inhibit");
        call << m_applicationName << m_reason;
        m_pending = new QDBusPendingCallWatcher(bus.asyncCall(call, kCallTimeoutMs), this);
        connect(m_pending, &QDBusPendingCallWatcher::finished, this, &ScreenSaverInhibitor::InhibitAnswered);
    } else if (!m_wanted && m_cookie) {
        SendUnInhibit(false);
    }
}

void ScreenSaverInhibitor::InhibitAnswered(QDBusPendingCallWatcher* watcher) {
    if (watcher != m_pending) return;
    m_pending = nullptr;
    const QDBusPendingReply<uint32_t> reply = *watcher;
    watcher->deleteLater();
    // No screen saver on the bus (or it refused): keep quiet, and try again on the next Play.
    if (reply.isError()) return;
    m_cookie = reply.value();
    // Playback may have stopped while the answer was on its way.
    Reconcile();
}

void ScreenSaverInhibitor::SendUnInhibit(bool waitForAnswer) {
    QDBusMessage call = ScreenSaverCall("UnInhibit");
    call << *m_cookie;
    m_cookie.reset();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    if (waitForAnswer) bus.call(call, QDBus::Block, kCallTimeoutMs);
    else bus.asyncCall(call, kCallTimeoutMs);
}

}  // namespace td
