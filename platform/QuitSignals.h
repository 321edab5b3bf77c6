#pragma once
// QuitSignals: the requests to end the program that arrive as signals (SIGTERM from the session
// or a service manager, SIGINT from Ctrl+C in a terminal), handed to the GUI thread as a Qt
// signal, so that the program can end the way its Exit button ends it: playback stopped, the
// screen saver's inhibit given back, exit status 0.
//
// The signal handler only writes the signal's number into a pipe; a socket notifier reads it on
// the GUI thread, so nothing runs inside the handler that is not safe there. The handlers are
// installed with SA_RESTART, as libmpv asks of every handler in its process.
//
// One instance at a time; construct and destroy on the GUI thread. The destructor puts the
// default handling back.
//
// Before an event loop runs there is nobody to read the pipe: until then EndAtOnce makes the two
// signals end the process on the spot.

#include <QObject>

class QSocketNotifier;

namespace td {

class QuitSignals : public QObject {
    Q_OBJECT
public:
    explicit QuitSignals(QObject* parent = nullptr);
    ~QuitSignals() override;
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

    // False when the pipe or the handlers could not be set up; the signals then end the program
    // as they would without it.
    bool IsActive() const { return m_notifier != nullptr; }

    // SIGTERM and SIGINT end the process at once with status 128 + the signal's number, whatever
    // handling or blocking it inherited; a QuitSignals constructed later takes them over. Called
    // first thing in main, so that a start that waits (for a thread, a library, a dialog nobody
    // answers) can always be ended.
    static void EndAtOnce();

signals:
    // A SIGTERM or SIGINT has arrived (its number). Emitted on the GUI thread, from its event loop.
    void Received(int signalNumber);

private:
    void ReadPipe();

    QSocketNotifier* m_notifier = nullptr;
};

}  // namespace td
