#include "tests/soak/ActionLog.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace td::soak {

namespace {

// What the crash report needs, set up before any crash can come: the handler only reads these.
std::atomic<long long> g_lastAction{0};
static_assert(std::atomic<long long>::is_always_lock_free, "read from a signal handler");
char g_crashTail[4200];  // "; the actions up to it are in PATH\n"
size_t g_crashTailSize = 0;
// A stack of its own for the GUI thread's handler, so that a stack overflow is reported too.
alignas(16) char g_crashStack[64 * 1024];

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGABRT, SIGILL, SIGFPE};

const char* SignalName(int signal)
{
    switch (signal) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGABRT: return "SIGABRT";
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    default: return "a signal";
    }
}

// Async-signal-safe: no allocation, no stdio, no locks. The line is put together in a buffer of
// the handler's own (the action number in digits by hand) and written with one write(2).
extern "C" void ReportCrash(int signal)
{
    char line[sizeof g_crashTail + 96];
    size_t size = 0;
    const auto put = [&](const char* text, size_t length) {
        for (size_t i = 0; i < length && size < sizeof line; ++i) line[size++] = text[i];
    };
    const auto putText = [&](const char* text) { put(text, std::strlen(text)); };
    putText("\nsoak: ");
    putText(SignalName(signal));
    putText(" at action #");
    char digits[24];
    int count = 0;
    unsigned long long number = static_cast<unsigned long long>(g_lastAction.load());
    do {
        digits[count++] = static_cast<char>('0' + number % 10);
        number /= 10;
    } while (number != 0);
    while (count > 0) put(&digits[--count], 1);
    put(g_crashTail, g_crashTailSize);
    (void)!write(STDERR_FILENO, line, size);
    // SA_RESETHAND gave the signal its default action back on entry, and SA_NODEFER leaves it
    // unblocked: raised again, it ends the process as it would have without this report.
    raise(signal);
}

}  // namespace

ActionLog::ActionLog(const QString& path) : m_path(path), m_start(std::chrono::steady_clock::now())
{
    m_fd = open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (m_fd < 0)
        m_error = QStringLiteral("cannot write the action log %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
}

ActionLog::~ActionLog()
{
    if (m_fd >= 0)
        close(m_fd);
}

QString ActionLog::DefaultPath(unsigned long long seed)
{
    return QDir::temp().filePath(QStringLiteral("tesaly-soak-%1-%2.log").arg(seed).arg(getpid()));
}

void ActionLog::Action(long long number, const QString& text)
{
    Write(text.toUtf8());
    // After the line: the number a crash names is always one whose line is in the file.
    g_lastAction.store(number);
}

void ActionLog::Note(const QString& text)
{
    Write("(" + text.toUtf8() + ")");
}

void ActionLog::Write(const QByteArray& text)
{
    if (m_fd < 0)
        return;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
    char elapsed[32];
    std::snprintf(elapsed, sizeof elapsed, "%.3f ", seconds);
    QByteArray line = elapsed + QByteArray(text).replace('\n', "\\n").replace('\r', "\\r") + '\n';
    const char* data = line.constData();
    qsizetype left = line.size();
    while (left > 0) {
        const ssize_t written = write(m_fd, data, static_cast<size_t>(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            std::fprintf(stderr, "soak: writing the action log %s failed: %s; it stops here\n",
                         qPrintable(m_path), std::strerror(errno));
            close(m_fd);
            m_fd = -1;
            return;
        }
        data += written;
        left -= written;
    }
}

void ActionLog::ReportCrashes()
{
    const QByteArray tail = "; the actions up to it are in " + QFile::encodeName(m_path) + "\n";
    g_crashTailSize = std::min(static_cast<size_t>(tail.size()), sizeof g_crashTail);
    std::memcpy(g_crashTail, tail.constData(), g_crashTailSize);

    stack_t stack{};
    stack.ss_sp = g_crashStack;
    stack.ss_size = sizeof g_crashStack;
    sigaltstack(&stack, nullptr);
    struct sigaction action{};
    action.sa_handler = ReportCrash;
    action.sa_flags = SA_RESETHAND | SA_NODEFER | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int signal : kCrashSignals)
        sigaction(signal, &action, nullptr);
}

}  // namespace td::soak
