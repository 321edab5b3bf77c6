#pragma once
// The soak run's record of what it did, kept in a file as it goes: one line per action, written
// with write(2) before the action runs, so that a run that dies (a crash, abort, the kernel's OOM
// killer, SIGKILL) leaves every action up to the one it died in. Nothing waits in the process's
// own buffers; the kernel keeps what was written whatever becomes of the process.
//
// A line is the seconds since the start, then the text the walk gave the watchdog:
//
//     12.345 #57 open /path/to/file.mpg
//
// Notes (what the run does between actions, such as a check's own opens) follow the seconds with
// a parenthesis instead of an action number. Line breaks inside a text are written as \n, so a
// line is always one action or one note.
//
// ReportCrashes() makes SIGSEGV, SIGBUS, SIGABRT, SIGILL and SIGFPE write one line to stderr,
// naming the signal, the number of the last action logged and the log's path, and then end the
// process by the same signal with its default action (the exit status still says crash).
//
// GUI thread only, the crash report apart. One log per process.

#include <QString>

#include <chrono>

namespace td::soak {

class ActionLog {
public:
    // Creates (or empties) the file at path; IsOpen() says whether that worked.
    explicit ActionLog(const QString& path);
    ~ActionLog();
    ActionLog(const ActionLog&) = delete;
    ActionLog& operator=(const ActionLog&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    QString Error() const { return m_error; }
    const QString& Path() const { return m_path; }

    // The line of action number (its text already carries the number, as the watchdog keeps it).
    void Action(long long number, const QString& text);
    void Note(const QString& text);

    // From now on, a crash names this log on stderr (see above).
    void ReportCrashes();

    // The file the run writes when no path is given: in the system's temporary folder, named
    // with the seed and the process id.
    static QString DefaultPath(unsigned long long seed);

private:
    void Write(const QByteArray& text);

    QString m_path;
    QString m_error;
    int m_fd = -1;
    std::chrono::steady_clock::time_point m_start;
};

}  // namespace td::soak
