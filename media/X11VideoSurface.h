#pragma once
// The video surface for X11 desktops: each picture goes from libmpv's software renderer straight
// to the screen, without Qt's repaint.
//
// A native child window (the canvas) covers the whole control. For each new picture it asks the
// engine to draw into an image in memory shared with the X server and puts that image on its
// window at once (X11Pixels). Qt never repaints the picture, so a playing film costs no
// pass over the window's buffer and no X round trip per picture; measured at 352 x 240 this was
// about a fifth of the player's CPU.
//
// Chosen by CreateVideoSurface only where X11Pixels can work (the xcb platform, a 24-bit
// true-colour display, MIT-SHM 1.2). Should anything still fail when the first picture is put
// (a window made with another visual, shared memory refused by a remote server), the surface
// hands over to the software surface for good: the canvas goes and Qt paints the control again.
//
// Around the canvas:
//   - clicks, the wheel and drops pass through it to the control below (it takes none of them);
//   - an expose redraws the picture, since the canvas gets its paint event for it;
//   - a grab of the window (QWidget::grab, render) draws the current picture through the painter
//     it is given, so screenshots taken by Qt show the picture too;
//   - its size follows the control's, in device pixels at the screen's scale factor.
//
// Threading: GUI thread only.

#include "media/SoftwareVideoSurface.h"
#include "media/VideoSurface.h"

#include <memory>

class QWidget;

namespace td {

class X11VideoSurface final : public IVideoSurface {
public:
    // control: the widget the surface draws over (not owned; it owns the surface).
    explicit X11VideoSurface(QWidget& control);
    ~X11VideoSurface() override;

    void SetEngine(IMediaEngine* engine) override;
    void Paint(QPainter& painter) override;
    bool PresentsDirectly() const override { return m_canvas != nullptr; }

private:
    class Canvas;
    friend class Canvas;

    // The canvas's paint event: on the screen, or through a painter (a grab).
    void PaintCanvas(QPainter* painter);
    void FallBack();

    QWidget& m_control;
    IMediaEngine* m_engine = nullptr;
    Canvas* m_canvas = nullptr;  // a child of the control; null once fallen back
    SoftwareVideoSurface m_software;
    QImage m_grab;
};

}  // namespace td
