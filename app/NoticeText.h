#pragma once
// CNoticeText: a static text that expands tabs and wraps words, as the notice's text control
// does. A QLabel paints a tab as a single space; this one lays the text out with tab stops every
// eight average character widths of its font. It is still a QLabel, so the text is set and read
// with setText()/text() and the colours are the palette's WindowText on the parent's Window.

#include <QLabel>

namespace td {

class CNoticeText : public QLabel {
    Q_OBJECT
public:
    explicit CNoticeText(QWidget* parent = nullptr);

    // Distance between tab stops in pixels for the current font.
    qreal TabStopDistance() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace td
