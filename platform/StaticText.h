#pragma once
// A one-line static text (a dialog's "Static" control without word wrap).
//
// It is a QLabel in every way but its painting: a text that changes many times a second (the
// frame counter while a film plays) would otherwise be laid out and shaped anew on every change.
// Here a plain Latin text whose characters the label's own font holds is drawn as a run of glyphs
// looked up once per character and placed by their advances and the font's kerning, as the text
// engine places them; anything else (another script, a combining mark, a control character, a
// character only a fallback font holds, a rich text, wrapping) is left to QLabel.
//
// A text that changes with every picture of a playing film can also be put on the screen
// directly (PaintDirectly): it becomes a native X11 child window that Qt does not repaint, drawn
// into an image of its own and put there (X11Pixels), with the same glyphs and colours. Where
// that is not possible it stays as it is.

#include "platform/DirectPainter.h"

#include <QAccessible>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QRawFont>

namespace td {

class CStaticText : public QLabel, private QAccessible::ActivationObserver {
    Q_OBJECT
public:
    explicit CStaticText(const QString& text, QWidget* parent = nullptr);
    ~CStaticText() override;

    // From now on the text is put on its own X11 window, past Qt's repaint (call before it is
    // first shown). Does nothing where the display cannot take pixels that way.
    void PaintDirectly() { m_direct.Start(); }
    bool PaintsDirectly() const { return m_direct.IsOn(); }

    // Sets the text. Drawn directly, a changed text is put at once, in the same pass of the event
    // loop as whatever changed it (the picture the counter names), not in a repaint Qt posts.
    // While no assistive technology listens, QLabel's own text is then left as it was: its setText
    // posts a repaint of the label and a geometry request to the window, so a counter that
    // changes with every picture would cost the event loop a second pass for each picture. Text()
    // is the text shown; QLabel's catches up when Qt has to draw the label itself and when an
    // assistive technology starts listening. Set the text of a directly drawn label through
    // SetText only.
    void SetText(const QString& text);
    QString Text() const { return m_ahead.isNull() ? text() : m_ahead; }

    QPaintEngine* paintEngine() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Glyph {
        quint32 index = 0;   // 0: this character is not drawn here
        qreal advance = 0;
        qreal baseline = 0;  // from the top of the line
    };

    void accessibilityActiveChanged(bool active) override;
    bool PaintGlyphs(QPainter& painter);
    // Gives QLabel the text shown, if it was set past it.
    void CatchUp();
    void PutDirectly();
    Glyph LookUp(QChar c);
    qreal Kerning(QChar left, QChar right);

    QRawFont m_rawFont;             // the font the label's characters come in; set by the first
    QHash<char16_t, Glyph> m_glyphs;
    QHash<quint32, qreal> m_kerning;  // (left << 16 | right) -> change of the left one's advance
    qreal m_lineHeight = -1;          // the font's line height, once asked for
    DirectPainter m_direct{*this};
    QString m_ahead;  // the text shown when set past QLabel (null: QLabel's text is shown)
    bool m_listened = false;  // an assistive technology listens: QLabel's text is kept
};

}  // namespace td
