/*
 * Turns SIGTERM and SIGINT into a Qt signal through a pipe, since a handler may call only
 * async-signal-safe functions. OnSignal writes the signal number as one byte; the notifier then
 * has ReadPipe emit Received from the event loop. EndAtOnce instead installs a handler that needs
 * no event loop.
 */
#include "platform/QuitSignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace td {

namespace {

// The pipe between the handler and the GUI thread: [0] read, [1] write. -1 while none is set up.
int g_pipe[2] = {-1, -1};

constexpr int kSignals[] = {SIGTERM, SIGINT};

void OnSignal(int signalNumber)
{
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    // A full pipe already holds a request to end; losing this one changes nothing.
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
    errno = savedErrno;
}

// _exit runs no destructors or exit handlers, which are unsafe here; SIGTERM (15) gives status
// 143.
void EndProcess(int signalNumber)
{
    ::_exit(128 + signalNumber);
}

}  // namespace

void QuitSignals::EndAtOnce()
{
    struct sigaction action = {};
    action.sa_handler = EndProcess;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigset_t unblock;
    sigemptyset(&unblock);
    for (int signalNumber : kSignals) {
        sigaction(signalNumber, &action, nullptr);
        sigaddset(&unblock, signalNumber);
    }
    pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);
}

QuitSignals::QuitSignals(QObject* parent) : QObject(parent)
{
    // If another instance holds the pipe, this one gets no notifier, so its destructor leaves pipe
    // and handlers alone.
    if (g_pipe[0] >= 0 || ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        if (g_pipe[0] < 0) g_pipe[0] = g_pipe[1] = -1;
        return;
    }
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitSignals::ReadPipe);
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signalNumber : kSignals) sigaction(signalNumber, &action, nullptr);
}

QuitSignals::~QuitSignals()
{
    if (!m_notifier)
        return;
    // Handlers go first: a later signal would otherwise write to a closed or reused descriptor.
    for (int signalNumber : kSignals) std::signal(signalNumber, SIG_DFL);
    delete m_notifier;
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

void QuitSignals::ReadPipe()
{
    // The non-blocking read fails on an empty pipe, ending the loop.
    unsigned char byte = 0;
    while (::read(g_pipe[0], &byte, 1) == 1) emit Received(byte);
}

}  // namespace td
