#pragma once
// A one-line static text (a dialog's "Static" control without word wrap).
//
// It is a QLabel in every way but its painting: a text that changes many times a second (the
// frame counter while a film plays) would otherwise be laid out and shaped anew on every change.
// Here a plain Latin text whose characters the label's own font holds is drawn as a run of glyphs
// looked up once per character and placed by their advances and the font's kerning, as the text
// engine places them; anything else (another script, a combining mark, a control character, a
// character only a fallback font holds, a rich text, wrapping) is left to QLabel.

#include <QHash>
#include <QLabel>
#include <QRawFont>

namespace td {

class CStaticText : public QLabel {
    Q_OBJECT
public:
    explicit CStaticText(const QString& text, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Glyph {
        quint32 index = 0;   // 0: this character is not drawn here
        qreal advance = 0;
        qreal baseline = 0;  // from the top of the line
    };

    bool PaintGlyphs();
    Glyph LookUp(QChar c);
    qreal Kerning(QChar left, QChar right);

    QRawFont m_rawFont;             // the font the label's characters come in; set by the first
    QHash<char16_t, Glyph> m_glyphs;
    QHash<quint32, qreal> m_kerning;  // (left << 16 | right) -> change of the left one's advance
};

}  // namespace td
