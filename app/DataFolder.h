#pragma once
// Where the program's own files are: the logo clip (example/Logo256.avi) and help (decoder.chm).
//
// They are looked up in the working folder first, as the program always has; when the working
// folder lacks them (started from a desktop menu, say) the installed copies are used, in the
// data folder <prefix>/share/tesaly-decoder found from the executable at <prefix>/bin.

#include <QString>

namespace td {

// <executableFolder>/../share/tesaly-decoder, cleaned.
QString InstalledDataFolder(const QString& executableFolder);

// The folder to load example/Logo256.avi from: the working folder when it has the clip, else the
// installed data folder when that has it, else the working folder (whose missing clip is then
// reported as always).
QString LogoFolder(const QString& workingFolder, const QString& executableFolder);

// The help file: decoder.chm in the working folder, else the installed one, else the working
// folder's name (help then does nothing, as it does for a missing file).
QString HelpFile(const QString& workingFolder, const QString& executableFolder);

}  // namespace td
