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
