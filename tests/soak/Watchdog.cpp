/*
 * A background thread measures how quickly the GUI event loop responds, and ends the process with
 * a report once it is silent for longer than the limit. Run posts a numbered beat to an object
 * living in the GUI thread, polls until that beat is answered, then pauses before the next, so
 * beats never pile up. Log and Note supply the context that Run attaches to the longest stall and
 * Fail prints; one mutex guards this shared text and the stall record. Construction has to happen
 * on the GUI thread, since both the receiver's thread and the sampled thread id are taken from the
 * constructing thread.
 */
#include "tests/soak/Watchdog.h"

#include <QMetaObject>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <sys/prctl.h>
#include <unistd.h>

namespace td::soak {

namespace {
constexpr auto kBeatInterval = std::chrono::milliseconds(50);
constexpr auto kPollInterval = std::chrono::milliseconds(5);
constexpr size_t kActionsKept = 40;
}  // namespace

namespace {

// Nanoseconds the thread has spent waiting on a run queue (ready, but no processor free), from
// /proc/self/task/TID/schedstat; -1 when the kernel does not say.
long long RunQueueWaitNs(int thread)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/task/%d/schedstat", thread);
    FILE* file = std::fopen(path, "r");
    if (!file)
        return -1;
    long long onCpu = 0, waiting = -1;
    if (std::fscanf(file, "%lld %lld", &onCpu, &waiting) != 2)
        waiting = -1;
    std::fclose(file);
    return waiting;
}

}  // namespace

Watchdog::Watchdog(std::chrono::milliseconds limit)
    : m_limit(limit), m_receiver(std::make_unique<QObject>()), m_guiThread(static_cast<int>(gettid()))
{
    // gdb runs as a child of this process and attaches to it; where Yama restricts ptrace to
    // ancestors, this lets it.
    prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
    // Started last, in the body, because Run uses the receiver and the thread id at once.
    m_thread = std::thread([this] { Run(); });
}

Watchdog::~Watchdog()
{
    // Both loops in Run test this flag. The inner one must: a GUI thread blocked in join cannot
    // answer the beat still pending.
    m_quit = true;
    m_thread.join();
}

void Watchdog::Log(const QString& action)
{
    std::lock_guard lock(m_lock);
    m_actions.push_back(action);
    // Counts on when old actions are dropped, so Run can tell how many arrived during a beat even
    // with the list full.
    ++m_logged;
    if (m_actions.size() > kActionsKept)
        m_actions.pop_front();
}

QStringList Watchdog::LastActions() const
{
    std::lock_guard lock(m_lock);
    return QStringList(m_actions.begin(), m_actions.end());
}

std::chrono::milliseconds Watchdog::LongestStall() const
{
    std::lock_guard lock(m_lock);
    return m_longest;
}

QString Watchdog::LongestStallDuring() const
{
    std::lock_guard lock(m_lock);
    return m_longestDuring;
}

// Log does not clear this text, so a failure report may show a note older than its last action.
void Watchdog::Note(const QString& doing)
{
    std::lock_guard lock(m_lock);
    m_doing = doing;
}

void Watchdog::SetFailureHeader(const QString& header)
{
    std::lock_guard lock(m_lock);
    m_header = header;
}

void Watchdog::Run()
{
    long long beat = 0;
    while (!m_quit) {
        ++beat;
        QString before;
        long long loggedBefore = 0;
        {
            std::lock_guard lock(m_lock);
            before = m_actions.empty() ? QStringLiteral("(start)") : m_actions.back();
            loggedBefore = m_logged;
        }
        const auto sent = Clock::now();
        const long long waitedForCpuBefore = RunQueueWaitNs(m_guiThread);
        // Queued, so the store runs only when the GUI thread's event loop, nested or not, gets
        // round to it.
        QMetaObject::invokeMethod(
            m_receiver.get(), [this, beat] { m_answeredBeat.store(beat); }, Qt::QueuedConnection);
        auto waited = std::chrono::milliseconds(0);
        while (!m_quit && m_answeredBeat.load() < beat) {
            std::this_thread::sleep_for(kPollInterval);
            waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent);
            if (waited > m_limit) {
                // The kernel's figure is cumulative, so only the difference from the reading at
                // the beat's start belongs to this stall.
                const long long after = RunQueueWaitNs(m_guiThread);
                if (after >= 0 && waitedForCpuBefore >= 0)
                    std::fprintf(stderr, "\nWATCHDOG: of that time the GUI thread was ready to run but waited %lld ms for a processor\n",
                                 (after - waitedForCpuBefore) / 1000000);
                Fail(waited);
            }
        }
        {
            std::lock_guard lock(m_lock);
            if (waited > m_longest) {
                // The action running when the beat was sent, and those begun while it waited.
                QStringList during{before};
                // With 10 logged before the beat and 12 now, the last 2 entries are new. The
                // minimum keeps the start index from going below zero when more arrived than are
                // kept.
                const size_t newer = std::min(static_cast<size_t>(m_logged - loggedBefore), m_actions.size());
                for (size_t i = m_actions.size() - newer; i < m_actions.size() && during.size() < 4; ++i)
                    during << m_actions[i];
                m_longest = waited;
                m_longestDuring = during.join(QStringLiteral(" | "));
            }
        }
        std::this_thread::sleep_for(kBeatInterval);
    }
}

void Watchdog::Fail(std::chrono::milliseconds waited)
{
    QStringList actions;
    QString header;
    {
        // Copied under the lock, which is released before the slow printing and the debugger run.
        std::lock_guard lock(m_lock);
        actions = QStringList(m_actions.begin(), m_actions.end());
        header = m_header;
        if (!m_doing.isEmpty())
            header += QStringLiteral("\nlast noted: ") + m_doing;
    }
    std::fprintf(stderr, "\nWATCHDOG: the window's event loop has not answered for %lld ms (limit %lld ms)\n%s\n",
                 static_cast<long long>(waited.count()), static_cast<long long>(m_limit.count()),
                 header.toLocal8Bit().constData());
    std::fprintf(stderr, "last actions, oldest first:\n");
    for (const QString& action : actions)
        std::fprintf(stderr, "  %s\n", action.toLocal8Bit().constData());
    std::fprintf(stderr, "backtrace of every thread:\n");
    std::fflush(stderr);
    char command[200];
    std::snprintf(command, sizeof command,
                  "gdb -batch -nx -p %d -ex 'info threads' -ex 'thread apply all bt' 1>&2 </dev/null "
                  "|| echo 'gdb is not installed or could not attach' 1>&2",
                  static_cast<int>(getpid()));
    (void)std::system(command);
    std::fflush(stderr);
    // Skips destructors and exit handlers, which could wait on the stuck GUI thread or join this
    // very thread.
    _exit(3);
}

}  // namespace td::soak
