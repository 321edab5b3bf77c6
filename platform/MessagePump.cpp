#include "platform/MessagePump.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace td {

void PumpWaitingEvents() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void WaitForNextEvent(int timeoutMilliseconds) {
    // The single-shot timer bounds the wait: it is itself an event that ends it.
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    wake.start(timeoutMilliseconds);
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

}  // namespace td
