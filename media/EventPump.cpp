/*
 * Moves events from a blocking source on a worker thread to a callback on the context's thread.
 * Run pulls from the source and Push queues; m_lock guards the queue and m_posted, which lets one
 * posted call cover a burst. Stop ends the loop and joins the thread.
 */
#include "media/EventPump.h"

#include <QMetaObject>

namespace td {

EventPump::EventPump(QObject* context, std::function<void()> onEvents)
    : m_context(context), m_onEvents(std::move(onEvents))
{
}

EventPump::~EventPump()
{
    Stop();
}

void EventPump::Start(Source source, std::function<void()> wake)
{
    m_wake = std::move(wake);
    m_quitting = false;
    m_thread = std::thread([this, source = std::move(source)] { Run(source); });
}

void EventPump::Stop()
{
    if (!m_thread.joinable())
        return;
    // Set before the wake, so that Run sees it once the source returns and does not block again.
    m_quitting = true;
    if (m_wake)
        m_wake();
    m_thread.join();
}

void EventPump::Run(const Source& source)
{
    while (!m_quitting) {
        const Pulled pulled = source();
        if (pulled.shutdown)
            return;
        if (pulled.event)
            Push(*pulled.event);
    }
}

void EventPump::Push(const MpvEvent& event)
{
    bool post = false;
    {
        std::lock_guard lock(m_lock);
        m_queue.push_back(event);
        post = !m_posted;
        m_posted = true;
    }
    if (!post)
        return;
    QMetaObject::invokeMethod(
        m_context,
        [this] {
            {
                std::lock_guard lock(m_lock);
                // Cleared before the callback: an event pushed while it runs then posts a new call
                // instead of waiting unannounced.
                m_posted = false;
            }
            m_onEvents();
        },
        Qt::QueuedConnection);
}

std::deque<MpvEvent> EventPump::Take()
{
    std::deque<MpvEvent> events;
    std::lock_guard lock(m_lock);
    events.swap(m_queue);
    return events;
}

void EventPump::ForEachQueued(const std::function<void(const MpvEvent&)>& visit) const
{
    // The lock is held during visit, so visit must not call Push, Take or TakeOne: the mutex is
    // not recursive.
    std::lock_guard lock(m_lock);
    for (const MpvEvent& event : m_queue)
        visit(event);
}

std::optional<MpvEvent> EventPump::TakeOne()
{
    std::lock_guard lock(m_lock);
    if (m_queue.empty())
        return std::nullopt;
    MpvEvent event = m_queue.front();
    m_queue.pop_front();
    return event;
}

}  // namespace td
