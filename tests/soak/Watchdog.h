#pragma once
// A heartbeat for the GUI thread, sent from a thread of its own: every 50 ms it posts a call to
// an object living on the GUI thread and notes when that call runs. The time from posting to
// running is how long the event loop (whichever loop runs, the play loop included) kept events
// waiting. When a call has waited longer than the limit, the watchdog prints the reason, the
// actions logged last and a backtrace of every thread (gdb in batch mode, when installed) to
// stderr and ends the process with status 3: a hung window is a failure that must leave its
// evidence behind.
//
// Construct and destroy on the GUI thread. Log may be called from any thread.

#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace td::soak {

class Watchdog {
public:
    explicit Watchdog(std::chrono::milliseconds limit);
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    // Notes an action about to be done; the last few are printed with a failure.
    void Log(const QString& action);
    QStringList LastActions() const;

    // The longest wait of a heartbeat so far, and the action logged last when it began.
    std::chrono::milliseconds LongestStall() const;
    QString LongestStallDuring() const;

    // What the run is doing between actions (a check's own opens), printed with a failure.
    void Note(const QString& doing);

    // Extra lines printed with a failure (the seed, so that the run can be replayed).
    void SetFailureHeader(const QString& header);

private:
    using Clock = std::chrono::steady_clock;
    void Run();
    [[noreturn]] void Fail(std::chrono::milliseconds waited);

    const std::chrono::milliseconds m_limit;
    std::unique_ptr<QObject> m_receiver;  // lives on the GUI thread; runs the heartbeat calls
    std::atomic<long long> m_answeredBeat{0};
    std::atomic<bool> m_quit{false};

    mutable std::mutex m_lock;
    std::deque<QString> m_actions;
    long long m_logged = 0;  // actions logged since the start
    QString m_header;
    QString m_doing;
    std::chrono::milliseconds m_longest{0};
    QString m_longestDuring;

    // The GUI thread's id for the kernel, to read how long it waited for a processor.
    const int m_guiThread;

    std::thread m_thread;
};

}  // namespace td::soak
