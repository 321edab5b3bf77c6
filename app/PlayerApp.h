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

    // Runs the program; returns the process's exit status. The files named on the command line
    // (absolute paths) are handed to the window once it runs, as a drop would be.
    int InitInstance(const QStringList& files = {});

    // The folder the program was started in: help is looked up there, since opening a file
    // changes the working directory.
    QString StartFolder() const { return m_startFolder; }

private:
    QString m_startFolder;
};

}  // namespace td
