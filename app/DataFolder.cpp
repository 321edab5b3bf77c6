/*
 * Picks between the working folder and the installed data folder by testing for the wanted file on
 * every call, so nothing is remembered between calls.
 */
#include "app/DataFolder.h"

#include <QDir>
#include <QFileInfo>

namespace td {

namespace {
const char* const kLogo = "example/Logo256.avi";
const char* const kHelp = "decoder.chm";

bool Has(const QString& folder, const char* file) {
    return QFileInfo(QDir(folder).filePath(QString::fromLatin1(file))).isFile();
}
}  // namespace

QString InstalledDataFolder(const QString& executableFolder) {
    // "/usr/bin" gives "/usr/share/tesaly-decoder"; only the text is worked on, so the folder need
    // not exist.
    return QDir::cleanPath(QDir(executableFolder).absoluteFilePath(QStringLiteral("../share/tesaly-decoder")));
}

QString LogoFolder(const QString& workingFolder, const QString& executableFolder) {
    if (Has(workingFolder, kLogo)) return workingFolder;
    const QString installed = InstalledDataFolder(executableFolder);
    return Has(installed, kLogo) ? installed : workingFolder;
}

QString HelpFile(const QString& workingFolder, const QString& executableFolder) {
    const QString installed = InstalledDataFolder(executableFolder);
    // With both copies missing this still names a path, which ShowHelp turns down with false.
    const QString folder = !Has(workingFolder, kHelp) && Has(installed, kHelp) ? installed : workingFolder;
    return QDir(folder).filePath(QString::fromLatin1(kHelp));
}

}  // namespace td
