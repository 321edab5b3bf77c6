#pragma once
// libmpv's software renderer: pictures drawn by the CPU into memory we own (a QImage of 32-bit
// pixels), scaled to the target with the aspect kept and black bars around.
//
// Threading: the GUI thread only (the engine renders there).

#include "media/MpvCore.h"

class QImage;

namespace td {

// A software render context on the core; null with libmpv's error code in `error` on failure.
MpvRenderContext CreateSoftwareRenderContext(mpv_handle* mpv, int& error);

// Draws the current picture into target (Format_RGB32). Never blocks waiting for the picture's
// display time (blocking would hold the GUI thread about 30 ms a picture).
bool RenderSoftware(mpv_render_context* render, QImage& target);

// Takes the current picture without drawing it: libmpv counts it as shown and goes on, and no
// conversion is set up for a picture nobody sees.
void SkipPicture(mpv_render_context* render);

}  // namespace td
