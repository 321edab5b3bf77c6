#pragma once
// The video surface: what puts the engine's pictures on the screen inside the media control
// (control 1019). The control owns one surface and talks only to this interface; it never touches
// the window's buffer or the engine's rendering itself.
//
// What any surface must provide:
//   - take the engine's pictures: SetEngine gives it the engine to draw from (null: none), and it
//     registers the engine's frame-ready callback so that each new picture leads to one repaint of
//     the control, asked for on the GUI thread and never drawn inside the callback;
//   - draw the current picture over the whole control on each paint, scaled to fit with its aspect
//     kept and black bars around, or black when there is no picture (no file, a failed load);
//   - opaque pixels: every pixel it leaves on the screen has alpha 255, whatever the scale factor
//     and whichever way it paints, since Wayland compositors blend the window with what lies
//     behind it by that alpha;
//   - never block the GUI thread waiting for a picture's display time.
//
// Two surfaces, both on libmpv's software renderer, which draws into memory:
//   - the software surface (SoftwareVideoSurface) shows the picture with Qt's raster painter, on
//     every platform (X11, Wayland, offscreen);
//   - the X11 surface (X11VideoSurface) puts it straight on a native child window through shared
//     memory, without Qt's repaint, where the display allows (CreateVideoSurface chooses).
// A GPU surface would implement the
// same interface on libmpv's OpenGL render API: it would put an OpenGL widget (QOpenGLWidget) of
// its own over the whole control, create its render context on the engine's core with the
// widget's GL context (MPV_RENDER_API_TYPE_OPENGL, get_proc_address), render into the widget's
// framebuffer in paintGL with the control's size and the screen's scale factor, free the render
// context before the engine's core goes, and clear its framebuffer's alpha to 1. The engine would
// then have to offer that render context alongside RenderFrame, which is the software path.
//
// Threading: GUI thread only.

#include <memory>

class QPainter;
class QWidget;

namespace td {

class IMediaEngine;

class IVideoSurface {
public:
    virtual ~IVideoSurface() = default;

    // The engine to draw from (not owned; null detaches). The previous engine's frame-ready
    // callback is cleared.
    virtual void SetEngine(IMediaEngine* engine) = 0;
    // Draws the current picture over the whole control; called from the control's paint event.
    virtual void Paint(QPainter& painter) = 0;
    // Whether pictures reach the screen without Qt's repaint. The player then draws its frame
    // counter the same way, so that a playing film needs no repaint of the window at all.
    virtual bool PresentsDirectly() const { return false; }
};

// The best surface for this display: the X11 one where pictures can be put directly, otherwise
// the software one. TD_VIDEO_SURFACE=software asks for the software one everywhere.
std::unique_ptr<IVideoSurface> CreateVideoSurface(QWidget& control);

}  // namespace td
