#include "controls/TrackSlider.h"

#include "controls/SliderReport.h"
#include "platform/Dialog.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <qdrawutil.h>

namespace td {

CTrackSlider::CTrackSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
    setTickPosition(QSlider::NoTicks);
}

CTrackSlider::~CTrackSlider() = default;

int CTrackSlider::ThumbWidth() const {
    // About half as wide as the slider is high, as a trackbar thumb is.
    return qBound(5, height() / 2 + 1, 11);
}

bool CTrackSlider::UpsideDown() const {
    return invertedAppearance() != (layoutDirection() == Qt::RightToLeft);
}

int CTrackSlider::ThumbLeftForValue(int value) const {
    const int span = qMax(0, width() - ThumbWidth());
    return QStyle::sliderPositionFromValue(minimum(), maximum(), value, span, UpsideDown());
}

int CTrackSlider::ValueForThumbLeft(int left) const {
    const int span = qMax(0, width() - ThumbWidth());
    return QStyle::sliderValueFromPosition(minimum(), maximum(), qBound(0, left, span), span, UpsideDown());
}

QRect CTrackSlider::ThumbRect() const {
    const int margin = height() >= 8 ? 1 : 0;
    const int value = m_bTracking ? m_trackValue : sliderPosition();
    return QRect(ThumbLeftForValue(value), margin, ThumbWidth(), qMax(1, height() - 2 * margin));
}

QRect CTrackSlider::ChannelRect() const {
    const int half = ThumbWidth() / 2;
    const int channelHeight = qMin(4, height());
    return QRect(half, (height() - channelHeight) / 2, qMax(0, width() - 2 * half), channelHeight);
}

void CTrackSlider::Report(long lParam) {
    const int id = CDialog::ControlId(this);
    if (auto* sink = dynamic_cast<ISliderReportSink*>(window())) sink->OnSld(id, lParam);
}

void CTrackSlider::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->accept();  // other buttons do nothing on a trackbar
        return;
    }
    event->accept();
    // The slider's own handling: take hold of the thumb, or move it one page towards the press.
    const QPoint pos = event->position().toPoint();
    const QRect thumb = ThumbRect();
    if (thumb.contains(pos)) {
        m_bTracking = true;
        m_grabOffset = pos.x() - thumb.left();
        m_trackValue = sliderPosition();
        setSliderDown(true);
    } else if (pos.x() < thumb.left() || pos.x() > thumb.right()) {
        const bool towardsLeft = pos.x() < thumb.left();
        // On screen, left is the low end unless the slider is drawn upside down.
        const bool add = towardsLeft == UpsideDown();
        triggerAction(add ? SliderPageStepAdd : SliderPageStepSub);
    }
    if (CDialog::ControlId(this) == kVolumeSliderId) Report(0);
}

void CTrackSlider::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    if (!m_bTracking || !(event->buttons() & Qt::LeftButton)) return;  // consumed
    const int x = event->position().toPoint().x();
    // The thumb is drawn where the mouse holds it, even if the window moves the value meanwhile.
    m_trackValue = ValueForThumbLeft(x - m_grabOffset);
    setSliderPosition(m_trackValue);
    update();
    if (CDialog::ControlId(this) == kVolumeSliderId) Report(x);
}

void CTrackSlider::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() != Qt::LeftButton) return;
    if (m_bTracking) {
        m_bTracking = false;
        setSliderDown(false);
    }
    m_bReleased = true;
    const long lParam = CDialog::ControlId(this) == kVolumeSliderId
                            ? long(event->modifiers().toInt())
                            : long(event->position().toPoint().x());
    Report(lParam);
}

void CTrackSlider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPalette& pal = palette();
    painter.fillRect(rect(), pal.window());
    qDrawShadePanel(&painter, ChannelRect(), pal, true, 1, &pal.base());
    const QRect thumb = ThumbRect();
    qDrawWinPanel(&painter, thumb, pal, m_bTracking, &pal.button());
    m_paintedThumb = thumb;
    if (hasFocus()) {
        QPen pen(pal.color(QPalette::WindowText), 1, Qt::DotLine);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void CTrackSlider::sliderChange(SliderChange change) {
    // A film's position changes with every picture, but the thumb moves a pixel only every so
    // many pictures: a new value that leaves the thumb where it is drawn needs no repaint.
    if (change == SliderValueChange && !m_paintedThumb.isNull() && ThumbRect() == m_paintedThumb) return;
    QSlider::sliderChange(change);
}

}  // namespace td
