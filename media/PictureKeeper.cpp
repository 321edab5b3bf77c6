#include "media/PictureKeeper.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>

namespace td {

PictureKeeper::PictureKeeper(std::chrono::milliseconds patience, std::function<bool()> take)
    : m_patience(patience), m_take(std::move(take)), m_timer(timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC))
{
    // Without a timer the keeper does nothing, and the window waits as it would without one.
    if (m_timer >= 0)
        m_thread = std::thread([this] { Run(); });
}

PictureKeeper::~PictureKeeper()
{
    if (m_timer < 0)
        return;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_quitting = true;
        Arm(std::chrono::nanoseconds(1));
    }
    m_thread.join();
    close(m_timer);
}

void PictureKeeper::Arm(std::chrono::nanoseconds after)
{
    if (m_timer < 0)
        return;
    itimerspec when{};
    when.it_value.tv_sec = static_cast<time_t>(after.count() / 1000000000);
    when.it_value.tv_nsec = static_cast<long>(after.count() % 1000000000);
    timerfd_settime(m_timer, 0, &when, nullptr);
}

void PictureKeeper::Handed()
{
    std::lock_guard<std::mutex> lock(m_lock);
    ++m_handed;
    if (!m_waiting) {
        m_waiting = true;
        m_since = Clock::now();
        Arm(m_patience);
    }
}

uint64_t PictureKeeper::HandedSoFar() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_handed;
}

void PictureKeeper::Taken(uint64_t handedBefore)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_waiting && m_handed == handedBefore) {
        m_waiting = false;
        Arm(std::chrono::nanoseconds(0));
    }
}

int PictureKeeper::TakenByKeeper() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_takenByKeeper;
}

void PictureKeeper::Run()
{
    for (;;) {
        uint64_t expirations = 0;
        if (read(m_timer, &expirations, sizeof expirations) < 0 && errno != EINTR)
            return;
        bool due = false;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            if (m_quitting)
                return;
            if (!m_waiting)
                continue;  // taken just as the timer ran out
            const Clock::duration waited = Clock::now() - m_since;
            due = waited >= m_patience;
            if (!due)
                Arm(m_patience - waited);  // a new wait began after the timer was set
        }
        if (!due)
            continue;
        bool took = false;
        {
            // The render lock comes first; then check again under both, as the window may have
            // taken the picture meanwhile.
            std::lock_guard<std::mutex> render(m_renderLock);
            bool stillWaiting = false;
            {
                std::lock_guard<std::mutex> again(m_lock);
                stillWaiting = m_waiting;
                m_waiting = false;
            }
            // Not under m_lock: libmpv's video thread may hand the next picture over meanwhile.
            took = stillWaiting && m_take();
        }
        if (took) {
            std::lock_guard<std::mutex> lock(m_lock);
            ++m_takenByKeeper;
        }
    }
}

}  // namespace td
