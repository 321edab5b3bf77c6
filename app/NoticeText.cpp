/*
 * Lays out and draws the label's text afresh on each paint, so line breaks and tab stops follow
 * the current width and font.
 */
#include "app/NoticeText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

namespace td {

CNoticeText::CNoticeText(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

qreal CNoticeText::TabStopDistance() const {
    return 8 * QFontMetricsF(font()).averageCharWidth();
}

void CNoticeText::paintEvent(QPaintEvent*) {
    QString shown = text();
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // QTextLayout does not break lines at "\n", only at the separator character; CRLF pairs are
    // reduced first so that no "\r" remains.
    shown.replace(u'\n', QChar::LineSeparator);

    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTabStopDistance(TabStopDistance());

    QTextLayout layout(shown, font());
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    // createLine gives an invalid line once the text is used up. The width is set before the
    // height is read, since it decides which text the line holds.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width());
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();

    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    painter.setClipRect(rect());
    layout.draw(&painter, QPointF(0, 0));
}

}  // namespace td
