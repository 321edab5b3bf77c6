#pragma once
// The outer window size for a picture in a display size mode (1 the video's size, 2 double).
// Three picture sizes have sizes of their own; every other picture gets a margin around it.
// A picture width or height of 0 counts as 100.

#include <QRect>
#include <QSize>

namespace td {

QSize WindowSizeForVideo(int videoWidth, int videoHeight, int sizeMode);

// Where a window asked for at `wanted` goes within `available` (the usable area of its screen):
// unchanged when it fits; otherwise a window larger than the area is scaled down to it with its
// aspect kept, and a window reaching past an edge is moved back inside, so that the whole window,
// its transport row included, is on screen. An empty area leaves the window as asked.
QRect FitWindowToArea(const QRect& wanted, const QRect& available);

}  // namespace td
