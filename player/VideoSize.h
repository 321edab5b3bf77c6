#pragma once
// The outer window size for a picture in a display size mode (1 the video's size, 2 double).
// Three picture sizes have sizes of their own; every other picture gets a margin around it.
// A picture width or height of 0 counts as 100.

#include <QSize>

namespace td {

QSize WindowSizeForVideo(int videoWidth, int videoHeight, int sizeMode);

}  // namespace td
