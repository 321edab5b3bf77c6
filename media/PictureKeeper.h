#pragma once
// Takes a picture libmpv has handed over when the GUI thread has not taken it in time.
//
// libmpv's video thread waits for each picture it hands over to be taken before it goes on, and
// gives up only after 200 ms. Its core sometimes waits for the video thread in turn (when the
// decoded pictures change size or format, it asks the video output which formats it takes). The
// GUI thread takes the pictures, and it also makes calls into libmpv that wait for the core: one
// made in that moment held the window and the film still until the 200 ms ran out, once or
// several times in a row. The keeper breaks that circle: a picture left waiting longer than its
// patience is taken on the keeper's own thread, without drawing it. libmpv keeps a taken picture
// as its current one, so the GUI thread draws the same picture when it gets there.
//
// The keeper looks every `patience` while pictures are being handed over, and sleeps without
// waking once none has come for a second, so a paused film costs nothing.
//
// Threading: Handed from libmpv's video thread (the render-update callback); Taken with the render
// lock held; `take` runs on the keeper's thread with the render lock held.

#include <chrono>
#include <cstdint>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace td {

class PictureKeeper {
public:
    using Clock = std::chrono::steady_clock;

    // take: takes the waiting picture if there is one, and says whether it took one.
    PictureKeeper(std::chrono::milliseconds patience, std::function<bool()> take);
    ~PictureKeeper();
    PictureKeeper(const PictureKeeper&) = delete;
    PictureKeeper& operator=(const PictureKeeper&) = delete;

    // Held around every call that takes or draws a picture, on any thread.
    std::mutex& RenderLock() { return m_renderLock; }

    // libmpv has handed something over to be drawn.
    void Handed();
    // How many hand-overs there have been; read it before taking a picture.
    uint64_t HandedSoFar() const;
    // The waiting picture was taken (call with the render lock held). `handedBefore` is
    // HandedSoFar from before the take: a picture handed over since then still waits.
    void Taken(uint64_t handedBefore);

    // How many pictures the keeper has taken, for tests.
    int TakenByKeeper() const;

private:
    void Run();

    const std::chrono::milliseconds m_patience;
    const std::function<bool()> m_take;
    std::mutex m_renderLock;  // taken before m_lock when both are held

    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_quitting = false;
    bool m_watching = false;      // the thread looks every m_patience
    bool m_waiting = false;       // something was handed over and not taken
    uint64_t m_handed = 0;        // hand-overs so far
    Clock::time_point m_since;    // when the waiting began
    Clock::time_point m_lastHanded;
    int m_takenByKeeper = 0;
    std::thread m_thread;         // last: starts once everything above is set up
};

}  // namespace td
