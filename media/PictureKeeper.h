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
// The keeper costs nothing while the window keeps up: each hand-over arms a timer, each picture
// taken disarms it, and the keeper's thread sleeps until a timer runs out.
//
// Threading: Handed from libmpv's video thread (the render-update callback); a Taking on any thread
// that takes or draws a picture; `take` runs on the keeper's thread with the render lock held.

#include <chrono>
#include <cstdint>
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

    // Held around a call that may take the waiting picture: the render lock, and the hand-overs
    // counted before it. Done says the picture was taken; one handed over since still waits.
    class Taking {
    public:
        explicit Taking(PictureKeeper& keeper)
            : m_keeper(keeper), m_render(keeper.m_renderLock), m_handedBefore(keeper.HandedSoFar()) {}
        void Done() { m_keeper.Taken(m_handedBefore); }

    private:
        PictureKeeper& m_keeper;
        std::lock_guard<std::mutex> m_render;
        const uint64_t m_handedBefore;
    };

    // libmpv has handed something over to be drawn.
    void Handed();

    // How many pictures the keeper has taken, for tests.
    int TakenByKeeper() const;

private:
    uint64_t HandedSoFar() const;
    // The waiting picture was taken, with the render lock held: a picture handed over since
    // `handedBefore` was counted still waits.
    void Taken(uint64_t handedBefore);
    void Run();
    // Sets the timer to run out after `after` (zero: disarms it).
    void Arm(std::chrono::nanoseconds after);

    const std::chrono::milliseconds m_patience;
    const std::function<bool()> m_take;
    std::mutex m_renderLock;  // taken before m_lock when both are held

    mutable std::mutex m_lock;
    bool m_quitting = false;
    bool m_waiting = false;       // something was handed over and not taken
    uint64_t m_handed = 0;        // hand-overs so far
    Clock::time_point m_since;    // when the waiting began
    int m_takenByKeeper = 0;
    int m_timer = -1;             // a timerfd; none if the system would not give one
    std::thread m_thread;         // last: starts once everything above is set up
};

}  // namespace td
