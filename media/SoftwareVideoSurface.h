#pragma once
// The video surface on the engine's software renderer: each paint asks the engine to draw the
// current picture into 32-bit memory and shows it with Qt's raster painter.
//
// Two ways to paint, the same pixels either way:
//   - in place: when the control is painted whole into its window's own buffer (a plain 32-bit
//     image at scale factor 1, the usual case on screen), the picture is drawn straight into that
//     buffer, sparing a copy of every picture (5 MB a picture at 1280 x 960);
//   - through a picture of its own, drawn at the control's size in device pixels and painted,
//     for everything else (a grab into a pixmap, a partial or covered repaint, scaling).
// The renderer leaves the fourth byte of each pixel 0 ("bgr0"); the surface sets it to 255 after
// each render (well under a tenth of the render's own cost), so pictures are opaque on every path.

#include "media/VideoSurface.h"

#include <QImage>

class QWidget;

namespace td {

class SoftwareVideoSurface final : public IVideoSurface {
public:
    // control: the widget the surface draws over (not owned; it owns the surface).
    explicit SoftwareVideoSurface(QWidget& control);
    ~SoftwareVideoSurface() override;

    void SetEngine(IMediaEngine* engine) override;
    void Paint(QPainter& painter) override;

    // Draws the engine's current picture into target (Format_RGB32) with every pixel opaque.
    // False when there is no picture.
    static bool RenderOpaque(IMediaEngine& engine, QImage& target);

private:
    bool PaintInPlace(QPainter& painter);
    bool Render(QImage& target);

    QWidget& m_control;
    IMediaEngine* m_engine = nullptr;
    QImage m_frame;
};

}  // namespace td
