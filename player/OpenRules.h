#pragma once
// Rules of the Open command that need no window: which names it accepts and the information line.

#include <QString>

#include <cstdint>

namespace td {

// True when one of the playable extensions ("m1v", "dat", "mpg", "avi") appears in the name from
// its fourth character from the end on. Letter case is ignored: track names on a Video CD and files
// from cameras are often upper case. A name shorter than four characters matches none.
bool HasPlayableExtension(const QString& fileName);

// "<name> /<width> X <height>/ <length>byte / <path>***"
QString BuildInfoLine(const QString& name, int width, int height, int64_t length, const QString& path);

}  // namespace td
