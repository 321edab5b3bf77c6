// The dialog's one-line static text draws glyph runs instead of laying the text out on every
// change; what it shows must be what a QLabel shows, pixel for pixel, in the cases it handles,
// and it must hand every other case to QLabel.
#include "platform/StaticText.h"

#include <QApplication>
#include <QImage>
#include <QLabel>

#include <gtest/gtest.h>

namespace td {
namespace {

QImage Grab(QLabel& label, const QString& text, Qt::Alignment alignment, bool enabled = true)
{
    label.setTextFormat(Qt::PlainText);
    label.setAlignment(alignment);
    label.setAutoFillBackground(true);
    QPalette colours = label.palette();
    colours.setColor(QPalette::Window, QColor(0x20, 0x30, 0x40));
    colours.setColor(QPalette::WindowText, QColor(0xFF, 0xE0, 0x10));
    colours.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    label.setPalette(colours);
    label.setEnabled(enabled);
    label.resize(180, 22);
    label.setText(text);
    return label.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

int DiffPixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return -1;
    int differ = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            differ += a.pixel(x, y) != b.pixel(x, y);
    return differ;
}

int InkPixels(const QImage& image)
{
    int ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ink += image.pixel(x, y) != QColor(0x20, 0x30, 0x40).rgb();
    return ink;
}

TEST(StaticText, PaintsWhatALabelPaints)
{
    struct Case {
        const char* text;
        Qt::Alignment alignment;
        bool enabled;
    };
    const Case cases[] = {
        {"123/4567 Frame", Qt::AlignLeft | Qt::AlignTop, true},
        {"0/0 Sec", Qt::AlignLeft | Qt::AlignTop, true},
        {"000000/000000 Frame", Qt::AlignRight | Qt::AlignVCenter, true},
        {"Moive Logo256.avi 1,234 KB", Qt::AlignHCenter | Qt::AlignBottom, true},
        {"45/90 Frame", Qt::AlignLeft | Qt::AlignTop, false},
    };
    for (const Case& c : cases) {
        CStaticText fast(QString{});
        QLabel plain;
        fast.setFont(plain.font());
        const QImage mine = Grab(fast, QString::fromLatin1(c.text), c.alignment, c.enabled);
        const QImage theirs = Grab(plain, QString::fromLatin1(c.text), c.alignment, c.enabled);
        EXPECT_GT(InkPixels(theirs), 20) << c.text << ": the text is drawn at all";
        EXPECT_EQ(DiffPixels(mine, theirs), 0) << c.text;
    }
}

TEST(StaticText, LeavesTextsItCannotDrawToTheLabel)
{
    // A name in a script the label's font may lack, letters that join, a combining accent, and a
    // control character.
    for (const QString& text : {QStringLiteral("한국어 영화.mpg 12 KB"), QStringLiteral("سلام.mpg"),
                                QStringLiteral("Cafe\u0301.dat"), QStringLiteral("a\tb")}) {
        CStaticText fast(QString{});
        QLabel plain;
        EXPECT_EQ(DiffPixels(Grab(fast, text, Qt::AlignLeft | Qt::AlignTop),
                             Grab(plain, text, Qt::AlignLeft | Qt::AlignTop)),
                  0)
            << text.toStdString();
    }
    // A change of font after a first paint is followed.
    CStaticText fast(QString{});
    QLabel plain;
    Grab(fast, QStringLiteral("12/34 Frame"), Qt::AlignLeft | Qt::AlignTop);
    QFont bigger = plain.font();
    bigger.setPixelSize(17);
    fast.setFont(bigger);
    plain.setFont(bigger);
    EXPECT_EQ(DiffPixels(Grab(fast, QStringLiteral("12/34 Frame"), Qt::AlignLeft | Qt::AlignTop),
                         Grab(plain, QStringLiteral("12/34 Frame"), Qt::AlignLeft | Qt::AlignTop)),
              0);
}

}  // namespace
}  // namespace td
