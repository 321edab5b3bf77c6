#pragma once
// Rules of the Open command that need no window: which names it accepts and the information line.

#include <QString>
#include <QStringList>

#include <cstdint>

namespace td {

// True when the name is one of a film the program plays, in any letter case:
//  - "m1v", "dat", "mpg" or "avi" appears from its fourth character from the end on (so "a.mpgx"
//    is taken too, as it always was); a name shorter than four characters matches none;
//  - or it ends in one of the other names MPEG and AVI files go by: ".mpeg", ".mpe", ".m2v",
//    ".vob", ".mp2", ".vdr" (MPEG program and elementary streams, DVD and recorder files),
//    ".divx", ".avf" (AVI files).
// These are all the names the desktop entry claims through its MIME types, so that a file a
// file manager hands to the program is one it opens.
bool HasPlayableExtension(const QString& fileName);

// Every extension HasPlayableExtension accepts, lower case, without the dot, the usual ones first.
QStringList PlayableExtensions();

// "<name> /<width> X <height>/ <length>byte / <path>***"
QString BuildInfoLine(const QString& name, int width, int height, int64_t length, const QString& path);

}  // namespace td
