#pragma once
// CTrackSlider: a horizontal slider that reports presses and releases of the left mouse button
// to its window (see SliderReport.h for the reports).
//
// The window sets the range, page step and value through QSlider and reads the value back; the
// slider keeps no position of its own. Behaviour under the mouse:
//   - a left press beside the thumb moves the thumb one page step towards the press (once, no
//     auto-repeat, never a jump to the press point); a press on the thumb takes hold of it;
//   - while the thumb is held, it follows the mouse; the volume slider (1087) reports each move
//     so that the volume follows live, other sliders report nothing until the release;
//   - any other mouse move (no button, or a button pressed beside the thumb) is ignored;
//   - the release sets m_bReleased, then reports.
// Keyboard and wheel input move the thumb through QSlider's own handling and report nothing.
// The slider paints itself from its palette: the Window background of the current dialog colours,
// a sunken channel and a raised thumb, a dotted frame while it has the keyboard focus.
// GUI thread only.

#include "platform/DirectPainter.h"

#include <QSlider>

namespace td {

class CTrackSlider : public QSlider {
    Q_OBJECT
public:
    static constexpr int kVolumeSliderId = 1087;

    explicit CTrackSlider(QWidget* parent = nullptr);
    ~CTrackSlider() override;

    // False until the first release of the left button over the slider, then true for good.
    // Set before the release is reported; the window reads it while handling a position report.
    bool m_bReleased = false;

    // The thumb's rectangle in the slider's coordinates, where it is drawn now.
    QRect ThumbRect() const;
    // The channel the thumb runs in.
    QRect ChannelRect() const;
    // Whether the thumb is held by the mouse.
    bool IsTracking() const { return m_bTracking; }

    // From now on the slider is put on its own X11 window, past Qt's repaint, and a thumb moved
    // by a new value is put at once, in the same pass of the event loop as whatever moved it (the
    // picture of a playing film). Call before it is first shown. Does nothing where the display
    // cannot take pixels that way.
    void PaintDirectly() { m_direct.Start(); }
    bool PaintsDirectly() const { return m_direct.IsOn(); }

    QPaintEngine* paintEngine() const override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void sliderChange(SliderChange change) override;

private:
    void Draw(QPainter& painter);
    void PutDirectly();
    int ThumbWidth() const;
    bool UpsideDown() const;
    int ThumbLeftForValue(int value) const;
    int ValueForThumbLeft(int left) const;
    // Calls the window's OnSld with this slider's number; nothing of this object is touched after.
    void Report(long lParam);

    bool m_bTracking = false;  // the thumb is held and follows the mouse
    int m_grabOffset = 0;      // mouse x minus thumb left at the moment the thumb was taken
    int m_trackValue = 0;      // where the held thumb is drawn
    QRect m_paintedThumb;      // where the last paint put the thumb
    DirectPainter m_direct{*this};
};

}  // namespace td
