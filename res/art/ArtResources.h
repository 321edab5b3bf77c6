#pragma once
// The program's artwork as Qt resources, drawn at build time by td_artgen (artgen.cpp):
//   ":/bitmaps/<n>.bmp"     button picture n, 24 bits per pixel, 20 x 20 (15 x 15 for 278, 279,
//                           292 and 293);
//   ":/bitmaps/<n>@2x.png"  the same picture drawn at twice the resolution for high-density
//                           screens (a pixmap loaded from it has device pixel ratio 2);
//   ":/icons/td-<size>.png" the program icon, sizes 16, 24, 32, 48, 64, 128 and 256.
// Call from the GUI thread.

#include <QIcon>
#include <QString>

namespace td {

// Registers the embedded resources; safe to call any number of times. Every helper below calls
// it, so callers that only use them need not.
void EnsureArtResources();

// Resource paths of button picture `number` at 1x and at 2x.
QString BitmapPath(int number);
QString BitmapPath2x(int number);

// The program icon (resource 128) with every size it comes in.
QIcon ProgramIcon();

}  // namespace td
