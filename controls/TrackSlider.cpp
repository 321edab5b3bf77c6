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

QPaintEngine* CTrackSlider::paintEngine() const {
    // Drawn directly, the widget has no paint engine of its own: Qt then leaves its window alone.
    return m_direct.IsOn() ? nullptr : QSlider::paintEngine();
}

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
    // A grab or render() redirects the painting into its own device even when drawn directly.
    if (m_direct.IsOn() && !redirected(nullptr)) {
        PutDirectly();
        return;
    }
    QPainter painter(this);
    Draw(painter);
}

void CTrackSlider::PutDirectly() {
    if (width() <= 0 || height() <= 0) return;
    if (QPainter* painter = m_direct.Begin()) {
        painter->fillRect(m_direct.Area(), palette().window());
        Draw(*painter);
        // False: this window cannot take pixels directly after all, and Qt paints it from now on.
        m_direct.Put();
    }
}

void CTrackSlider::Draw(QPainter& painter) {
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
    // Drawn directly, a moved thumb is put now rather than in a repaint Qt posts.
    if (change == SliderValueChange && m_direct.IsOn() && isVisible()) {
        PutDirectly();
        return;
    }
    QSlider::sliderChange(change);
}

}  // namespace td
