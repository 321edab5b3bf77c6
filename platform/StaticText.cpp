#include "platform/StaticText.h"

#include <QEvent>
#include <QGlyphRun>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

#include <utility>

namespace td {

CStaticText::CStaticText(const QString& text, QWidget* parent)
    : QLabel(text, parent), m_listened(QAccessible::isActive()) {
    QAccessible::installActivationObserver(this);
}

CStaticText::~CStaticText() { QAccessible::removeActivationObserver(this); }

void CStaticText::accessibilityActiveChanged(bool active) {
    m_listened = active;
    // What a screen reader starting now reads is the text on the screen.
    if (active) CatchUp();
}

void CStaticText::SetText(const QString& text) {
    if (text == Text()) return;
    if (m_direct.IsOn() && !m_listened) {
        m_ahead = text;
        // A label not on the screen yet is put by its first paint; its window is made then too.
        if (isVisible()) PutDirectly();
        return;
    }
    m_ahead = QString();
    setText(text);
    // The update setText posted finds nothing left to paint.
    if (m_direct.IsOn()) repaint();
}

void CStaticText::CatchUp() {
    if (m_ahead.isNull()) return;
    setText(std::exchange(m_ahead, QString()));
}

QPaintEngine* CStaticText::paintEngine() const {
    // Drawn directly, the widget has no paint engine of its own: Qt then leaves its window alone.
    return m_direct.IsOn() ? nullptr : QLabel::paintEngine();
}

void CStaticText::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) {
        m_rawFont = QRawFont();
        m_lineHeight = -1;
        m_glyphs.clear();
        m_kerning.clear();
    }
    QLabel::changeEvent(event);
}

void CStaticText::paintEvent(QPaintEvent* event) {
    // A grab or render() redirects the painting into its own device even when drawn directly.
    if (m_direct.IsOn() && !redirected(nullptr)) {
        PutDirectly();
        return;
    }
    {
        QPainter painter(this);
        if (PaintGlyphs(painter)) return;
    }
    CatchUp();
    QLabel::paintEvent(event);
}

void CStaticText::PutDirectly() {
    // What Qt would show: the window's background behind the label (its palette's, as the
    // dialog fills it), then the text.
    if (width() <= 0 || height() <= 0) return;
    if (QPainter* painter = m_direct.Begin()) {
        painter->setCompositionMode(QPainter::CompositionMode_Source);
        painter->fillRect(m_direct.Area(), palette().color(backgroundRole()));
        painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
        if (!PaintGlyphs(*painter)) {
            style()->drawItemText(painter, contentsRect(), QStyle::visualAlignment(layoutDirection(), alignment()),
                                  palette(), isEnabled(), Text(), foregroundRole());
        }
        if (m_direct.Put()) return;
    }
    // This window cannot take pixels directly after all: Qt paints it from now on, QLabel's text.
    CatchUp();
}

bool CStaticText::PaintGlyphs(QPainter& painter) {
    const QString content = Text();
    if (wordWrap() || textFormat() != Qt::PlainText || frameWidth() != 0 || margin() != 0 || indent() > 0 ||
        content.isEmpty())
        return false;

    QList<quint32> glyphs;
    QList<QPointF> positions;
    glyphs.reserve(content.size());
    positions.reserve(content.size());
    qreal x = 0;
    for (qsizetype i = 0; i < content.size(); ++i) {
        const QChar c = content.at(i);
        auto glyph = m_glyphs.constFind(c.unicode());
        if (glyph == m_glyphs.cend()) glyph = m_glyphs.insert(c.unicode(), LookUp(c));
        if (!glyph->index) return false;  // another font, or no glyph of its own: QLabel does that
        glyphs.append(glyph->index);
        positions.append(QPointF(x, glyph->baseline));
        x += glyph->advance;
        if (i + 1 < content.size()) x += Kerning(c, content.at(i + 1));
    }

    // Placed as QLabel places a line: aligned in the contents rectangle to the fraction of a pixel.
    const QRectF area = contentsRect();
    const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment());
    if (m_lineHeight < 0) m_lineHeight = QFontMetricsF(font()).height();
    const qreal height = m_lineHeight;
    QPointF origin = area.topLeft();
    if (align & Qt::AlignRight) origin.rx() += area.width() - x;
    else if (align & Qt::AlignHCenter) origin.rx() += (area.width() - x) / 2;
    if (align & Qt::AlignBottom) origin.ry() += area.height() - height;
    else if (align & Qt::AlignVCenter) origin.ry() += (area.height() - height) / 2;
    QGlyphRun run;
    run.setRawFont(m_rawFont);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);

    const QPalette& colours = palette();
    painter.setPen(isEnabled() ? colours.color(foregroundRole()) : colours.color(QPalette::Disabled, foregroundRole()));
    painter.drawGlyphRun(origin, run);
    return true;
}

CStaticText::Glyph CStaticText::LookUp(QChar c) {
    // Laid out once by Qt's own text engine, so the glyph, its font, its place on the line and
    // its advance are exactly those a label's layout would use.
    // Only Latin letters, digits and signs: other scripts may join or reorder their letters, and
    // marks combine with the letter before, which a character-by-character layout cannot know.
    if (c.unicode() >= 0x250 || c.isMark() || c.category() == QChar::Other_Control || c == QLatin1Char('&'))
        return {};
    QTextLayout layout(QString(c), font());
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    if (!line.isValid() || runs.size() != 1 || runs.first().glyphIndexes().size() != 1) return {};
    const QGlyphRun& run = runs.first();
    if (!m_rawFont.isValid()) m_rawFont = run.rawFont();
    else if (run.rawFont() != m_rawFont) return {};
    return {run.glyphIndexes().first(), line.horizontalAdvance(), run.positions().first().y()};
}

qreal CStaticText::Kerning(QChar left, QChar right) {
    // How much closer (or further) the text engine sets this pair than their own advances say.
    const quint32 key = (quint32(left.unicode()) << 16) | right.unicode();
    auto kerning = m_kerning.constFind(key);
    if (kerning == m_kerning.cend()) {
        const QFontMetricsF metrics(font());
        const qreal pair = metrics.horizontalAdvance(QString(left) + right);
        kerning = m_kerning.insert(key, pair - m_glyphs.value(left.unicode()).advance -
                                            metrics.horizontalAdvance(right));
    }
    return *kerning;
}

}  // namespace td
