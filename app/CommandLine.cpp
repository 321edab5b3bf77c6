/*
 * Sorts the arguments in one pass into a CommandLine value: help and version requests return from
 * inside the loop, while the first error waits until the loop has ended, so a later --help still
 * wins over it.
 */
#include "app/CommandLine.h"

#include <QDir>

#ifndef TD_VERSION
#define TD_VERSION "0"
#endif

namespace td {

CommandLine ParseCommandLine(const QStringList& arguments, const QString& startFolder) {
    CommandLine result;
    const QDir folder(startFolder);
    bool onlyFiles = false;
    QString firstError;
    for (const QString& argument : arguments) {
        if (!onlyFiles && argument == QLatin1String("--")) {
            onlyFiles = true;
        } else if (!onlyFiles && (argument == QLatin1String("--help") || argument == QLatin1String("-h"))) {
            // Starts afresh to drop files gathered so far; a noted error is dropped too, as this
            // return skips the check after the loop.
            result = CommandLine{};
            result.action = CommandLine::Action::Help;
            result.message = QStringLiteral(
                "Usage: tesaly-decoder [FILE]  plays an MPEG-1/2 film, a Video CD track (.dat) or an AVI file; "
                "--help, --version");
            return result;
        } else if (!onlyFiles && argument == QLatin1String("--version")) {
            result = CommandLine{};
            result.action = CommandLine::Action::Version;
            result.message = QStringLiteral("tesaly-decoder " TD_VERSION);
            return result;
        } else if (!onlyFiles && argument.size() > 1 && argument.startsWith(QLatin1Char('-'))) {
            // The size test above lets a lone "-" through as a file name.
            if (firstError.isEmpty())
                firstError = QStringLiteral("tesaly-decoder: unknown option %1 (see --help)").arg(argument);
        } else if (argument.isEmpty()) {
            if (firstError.isEmpty()) firstError = QStringLiteral("tesaly-decoder: empty file name");
        } else {
            // An absolute argument ignores the folder; with startFolder "/home/a", "../b.mpg"
            // becomes "/home/b.mpg".
            result.files << QDir::cleanPath(folder.absoluteFilePath(argument));
        }
    }
    if (!firstError.isEmpty()) {
        result.action = CommandLine::Action::Error;
        result.message = firstError;
        // One bad argument cancels all files, including valid ones.
        result.files.clear();
    }
    return result;
}

}  // namespace td
