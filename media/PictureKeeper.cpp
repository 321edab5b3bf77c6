#include "media/PictureKeeper.h"

namespace td {

namespace {

// With no picture handed over for this long, the keeper stops looking until the next one.
constexpr std::chrono::seconds kIdleAfter{1};

}  // namespace

PictureKeeper::PictureKeeper(std::chrono::milliseconds patience, std::function<bool()> take)
    : m_patience(patience), m_take(std::move(take)), m_thread([this] { Run(); })
{
}

PictureKeeper::~PictureKeeper()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_quitting = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void PictureKeeper::Handed()
{
    std::lock_guard<std::mutex> lock(m_lock);
    const Clock::time_point now = Clock::now();
    ++m_handed;
    if (!m_waiting) {
        m_waiting = true;
        m_since = now;
    }
    m_lastHanded = now;
    // Only the first picture after a quiet spell wakes the thread; while pictures keep coming it
    // is already looking on its own.
    if (!m_watching) {
        m_watching = true;
        m_wake.notify_one();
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
    if (m_handed == handedBefore)
        m_waiting = false;
}

int PictureKeeper::TakenByKeeper() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_takenByKeeper;
}

void PictureKeeper::Run()
{
    std::unique_lock<std::mutex> lock(m_lock);
    while (!m_quitting) {
        if (!m_watching) {
            m_wake.wait(lock, [this] { return m_quitting || m_watching; });
            continue;
        }
        m_wake.wait_for(lock, m_patience, [this] { return m_quitting; });
        if (m_quitting)
            break;
        const Clock::time_point now = Clock::now();
        if (m_waiting && now - m_since >= m_patience) {
            // The render lock comes first: release ours, then check again under both.
            lock.unlock();
            bool took = false;
            {
                std::lock_guard<std::mutex> render(m_renderLock);
                bool stillWaiting = false;
                {
                    std::lock_guard<std::mutex> again(m_lock);
                    stillWaiting = m_waiting && Clock::now() - m_since >= m_patience;
                    m_waiting = m_waiting && !stillWaiting;
                }
                // Not under m_lock: libmpv's video thread may hand the next picture over meanwhile.
                took = stillWaiting && m_take();
            }
            lock.lock();
            if (took)
                ++m_takenByKeeper;
        }
        if (!m_waiting && now - m_lastHanded >= kIdleAfter)
            m_watching = false;
    }
}

}  // namespace td
