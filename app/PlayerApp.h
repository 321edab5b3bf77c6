#pragma once
// CPlayerApp: the application object. It sets the dialog colours, builds the real services (the
// libmpv engine, the Qt prompts, the volume, help) and runs the player window modally; the program
// ends when that run ends.

#include <QString>
#include <QStringList>

namespace td {

class CPlayerApp {
public:
    // Applies colour scheme 1 to 8 to every dialog of the program; other numbers change nothing.
    static void SetColorScheme(int scheme);

    // Settings of the whole process, made first thing in main() before any thread starts. The C
    // allocator keeps at most two arenas: otherwise each of libmpv's and FFmpeg's threads gets
    // one of its own and memory freed there stays with it, so the resident size climbs with every
    // film opened (measured with tests/soak: 105 MB to 180 MB in 400 opens, against 85 to 110 MB
    // and no upward trend with two arenas). Large blocks get mappings of their own (HeapPolicy.h).
    static void PrepareProcess();

    // The exit status of a start that could not have what it needs.
    static constexpr int kStartFailedStatus = 3;

    // Empty when the threads, the address space and the memory that the start and a first film
    // take can be had; otherwise why not, as one line. Asked in main before
    // QApplication: Qt's X11 connection, libmpv's core creation and Qt's session bus connection
    // each wait for ever when a thread of theirs cannot start, so a start that lacks them ends
    // here instead. Takes nothing it keeps.
    static QString StartShortfall();

    // Says on stderr, in one line, that the program cannot start and why; returns
    // kStartFailedStatus. Nothing else is shown: a window would need what is missing.
    static int StartFailed(const QString& what);

    // Runs the program; returns the process's exit status. The files named on the command line
    // (absolute paths) are handed to the window once it runs, as a drop would be. A thread that
    // cannot be started or a libmpv that cannot start after StartShortfall has passed still ends
    // the start through StartFailed.
    int InitInstance(const QStringList& files = {});

    // The folder the program was started in: help is looked up there, since opening a file
    // changes the working directory.
    QString StartFolder() const { return m_startFolder; }

private:
    QString m_startFolder;
};

}  // namespace td
