#pragma once
// Carries libmpv's events from a thread of its own to the GUI thread.
//
// The pump's thread blocks in the event source (libmpv's event wait) and copies each event it is
// given into a queue. The first event put into an empty hand-over posts one queued call to the
// GUI thread; every event that arrives before the GUI thread has run that call joins the same
// batch, so a burst of events costs one wake-up of the GUI thread, not one each. The GUI thread
// takes the queue whole, in the order the events came.
//
// A load waits for its events with the GUI thread's event loop running, but leaves the batches'
// calls without taking anything: it takes the events itself, one by one, as it needs them.
//
// Threading: Push from any thread; everything else on the GUI thread. The
// callbacks it is given never run on the pump's thread.

#include "media/MpvEvent.h"

#include <QObject>

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace td {

class EventPump {
public:
    // What the source gives the pump's thread each time it returns.
    struct Pulled {
        bool shutdown = false;          // the source is finished: the thread ends
        std::optional<MpvEvent> event;  // an event to hand over (none: one the engine ignores)
    };
    // Blocks until the source has something; `wake` makes a blocked call return soon.
    using Source = std::function<Pulled()>;

    // onEvents runs on context's thread each time a batch of events is ready to be taken.
    EventPump(QObject* context, std::function<void()> onEvents);
    ~EventPump();
    EventPump(const EventPump&) = delete;
    EventPump& operator=(const EventPump&) = delete;

    void Start(Source source, std::function<void()> wake);
    // Ends the thread (waking the source) and waits for it; safe to call twice.
    void Stop();

    // Queues one event and posts the GUI thread's call unless one is already on its way.
    void Push(const MpvEvent& event);
    // Every queued event, oldest first; the queue is left empty.
    std::deque<MpvEvent> Take();
    // Shows each queued event, oldest first, to `visit`, leaving them queued.
    void ForEachQueued(const std::function<void(const MpvEvent&)>& visit) const;

    // The oldest queued event, taken off the queue; nothing when none is queued.
    std::optional<MpvEvent> TakeOne();

private:
    void Run(const Source& source);

    QObject* m_context;
    std::function<void()> m_onEvents;
    std::function<void()> m_wake;
    std::thread m_thread;
    std::atomic<bool> m_quitting{false};

    mutable std::mutex m_lock;
    std::deque<MpvEvent> m_queue;   // events not yet taken by the GUI thread
    bool m_posted = false;          // a queued call to take them is on its way
};

}  // namespace td
