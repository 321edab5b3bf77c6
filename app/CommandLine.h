#pragma once
// The program's command line: `tesaly-decoder [FILE]`, plus --help and --version.
//
// The file is opened at start, after the logo, as if it had been dropped on the window; several
// files are handed over all the same, so that the window gives its usual answer to them.

#include <QString>
#include <QStringList>

namespace td {

struct CommandLine {
    enum class Action { Run, Help, Version, Error };
    Action action = Action::Run;
    QStringList files;  // Run: the files named, as absolute paths
    QString message;    // Help, Version, Error: the one line to print
};

// Reads the arguments (without the program's own name). Relative file names are taken from
// startFolder. --help and --version win wherever they stand before "--"; after "--" every
// argument is a file name. Unknown options and empty names are an Error.
CommandLine ParseCommandLine(const QStringList& arguments, const QString& startFolder);

}  // namespace td
