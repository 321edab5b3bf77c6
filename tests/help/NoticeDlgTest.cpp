/*
 * Tests CNoticeDlg by setting m_strText, initialising the dialog through InitDialog or DoModal,
 * and then examining its controls, its rendered pixels or its modal result. Indentation and
 * colours are judged from grabbed images, with helpers that compare pixels to the expected
 * background or text colour. The dialog colours are shared state that outlives a dialog, so the
 * fixture sets them again before each test.
 */
#include "app/NoticeDlg.h"

#include "app/NoticeText.h"
#include "platform/DialogColors.h"
#include "res/ControlIds.h"
#include "res/art/ArtResources.h"
#include "tests/help/QtPrinters.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <functional>

#include <gtest/gtest.h>

namespace td {
namespace {

const QString kLogoNotice = QStringLiteral("\tCan't find Logo256.avi\n\tFinish this program");

// Sums the differences of the three channels, so that faint anti-aliasing does not count as ink.
// On the background (255, 42, 104), white differs by 0 + 213 + 151 = 364 and is ink, while a pixel
// blended a quarter of the way to white differs by about 91 and is not.
bool IsInk(QRgb pixel, QColor background) {
    const QColor c(pixel);
    return std::abs(c.red() - background.red()) + std::abs(c.green() - background.green()) +
               std::abs(c.blue() - background.blue()) > 96;
}

// The leftmost inked column in rows [top, bottom) of an image, or -1 when the rows are blank.
int LeftmostInk(const QImage& image, int top, int bottom, QColor background) {
    int leftmost = -1;
    // Rows outside the image are clipped, so callers may pass a range that runs past its edge; an
    // empty range gives -1, like blank rows.
    for (int y = std::max(0, top); y < std::min(bottom, image.height()); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (IsInk(image.pixel(x, y), background) && (leftmost < 0 || x < leftmost)) leftmost = x;
    return leftmost;
}

// The match is exact, so the blended pixels at the edges of letters are left out.
int CountPixels(const QImage& image, QColor colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (QColor(image.pixel(x, y)) == colour) ++count;
    return count;
}

class NoticeDlgTest : public ::testing::Test {
protected:
    void SetUp() override { SetDialogBkColor(QColor(255, 42, 104), QColor(255, 255, 255)); }
};

TEST_F(NoticeDlgTest, ShowsTheTextFromItsTemplate) {
    CNoticeDlg notice;
    EXPECT_TRUE(notice.m_strText.isEmpty());
    notice.m_strText = kLogoNotice;
    notice.InitDialog();
    EXPECT_EQ(notice.windowTitle(), "TessalyDecoder");
    EXPECT_EQ(notice.GetDlgItemText(IDC_NOTICE_TEXT), kLogoNotice);
    EXPECT_EQ(notice.GetDlgItemText(IDOK_BUTTON), "OK");

    // The unnumbered icon control shows the program's icon.
    const QList<QLabel*> labels = notice.Client()->findChildren<QLabel*>();
    const auto icon = std::find_if(labels.begin(), labels.end(), [](QLabel* label) { return CDialog::ControlId(label) == 0; });
    ASSERT_NE(icon, labels.end());
    const QImage shown = (*icon)->pixmap().toImage();
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(shown, ProgramIcon().pixmap(32, 32).toImage());
}

// Both lines of the logo notice start one tab stop in; the same text without tabs starts at the
// left edge; and neither wraps in the template's text box.
TEST_F(NoticeDlgTest, TabLedLinesAreIndentedByATab) {
    const QColor background(255, 42, 104);
    const auto render = [&](const QString& text, qreal* tabStop, qreal* lineHeight) {
        auto notice = std::make_unique<CNoticeDlg>();
        notice->m_strText = text;
        notice->InitDialog();
        notice->show();
        auto* control = qobject_cast<CNoticeText*>(notice->GetDlgItem(IDC_NOTICE_TEXT));
        // A non-fatal check is used because the lambda returns a value; the null image returned
        // next is what stops the test in the caller.
        EXPECT_NE(control, nullptr);
        if (!control) return QImage();
        *tabStop = control->TabStopDistance();
        *lineHeight = QFontMetricsF(control->font()).height();
        return control->grab().toImage();
    };

    qreal tabStop = 0;
    qreal lineHeight = 0;
    // Rows of text line n, with a pixel to spare for anti-aliasing at the edges.
    const auto top = [&](int line) { return int(std::floor(line * lineHeight)); };
    const auto bottom = [&](int line) { return int(std::ceil((line + 1) * lineHeight)); };
    const QImage tabbed = render(kLogoNotice, &tabStop, &lineHeight);
    ASSERT_FALSE(tabbed.isNull());
    // A stop wider than 20 pixels keeps the tabbed range below clear of the 0 to 3 accepted for
    // plain text, so the two results cannot be confused.
    ASSERT_GT(tabStop, 20);
    for (int line = 0; line < 2; ++line) {
        const int left = LeftmostInk(tabbed, top(line), bottom(line), background);
        // With a tab stop of 40, the first ink must fall in columns 39 to 43, which allows for the
        // blank margin beside a letter.
        EXPECT_GE(left, tabStop - 1) << "line " << line;
        EXPECT_LT(left, tabStop + 4) << "line " << line;
    }
    EXPECT_EQ(LeftmostInk(tabbed, bottom(1) + 1, tabbed.height(), background), -1) << "a third line: the text wrapped";

    const QImage plain = render(QStringLiteral("Can't find Logo256.avi\nFinish this program"), &tabStop, &lineHeight);
    for (int line = 0; line < 2; ++line) {
        const int left = LeftmostInk(plain, top(line), bottom(line), background);
        // A blank line gives -1, which would pass the upper limit alone.
        EXPECT_GE(left, 0);
        EXPECT_LT(left, 4) << "line " << line;
    }
}

TEST_F(NoticeDlgTest, OkEscapeAndCloseBoxAllEndTheModalRun) {
    const struct {
        const char* how;
        std::function<void(CNoticeDlg&)> end;
        int result;
    } cases[] = {
        {"OK button",
         [](CNoticeDlg& notice) { QTest::mouseClick(notice.GetDlgItem(IDOK_BUTTON), Qt::LeftButton); },
         CDialog::IDOK},
        {"Enter on the default button",
         [](CNoticeDlg& notice) {
             // Keys go to the focused widget, as they would from a keyboard, or to the dialog
             // itself when nothing has the focus.
             QTest::keyClick(notice.focusWidget() ? notice.focusWidget() : &notice, Qt::Key_Return);
         },
         CDialog::IDOK},
        {"Escape",
         [](CNoticeDlg& notice) {
             QTest::keyClick(notice.focusWidget() ? notice.focusWidget() : &notice, Qt::Key_Escape);
         },
         QDialog::Rejected},
        {"close box", [](CNoticeDlg& notice) { notice.close(); }, QDialog::Rejected},
    };
    // Differs from the results expected in the table, so a dialog that ignored its input shows up
    // as a mismatch and not as a stuck test.
    constexpr int kHung = 99;
    for (const auto& testCase : cases) {
        CNoticeDlg notice;
        notice.m_strText = kLogoNotice;
        // DoModal blocks until the dialog ends, so the action is queued beforehand and fires once
        // the modal loop runs.
        QTimer::singleShot(0, &notice, [&] { testCase.end(notice); });
        // Having the notice as context drops this timer when the notice is destroyed, so it cannot
        // fire during a later case.
        QTimer::singleShot(5000, &notice, [&] { notice.done(kHung); });
        EXPECT_EQ(notice.DoModal(), testCase.result) << testCase.how;
        EXPECT_FALSE(notice.isVisible()) << testCase.how;
    }
}

TEST_F(NoticeDlgTest, PaintsInTheCurrentDialogColours) {
    const struct {
        QColor background;
        QColor text;
    } schemes[] = {
        {QColor(7, 146, 255), QColor(255, 255, 255)},
        {QColor(250, 247, 152), QColor(0, 0, 0)},
    };
    CNoticeDlg notice;
    notice.m_strText = kLogoNotice;
    notice.InitDialog();
    notice.show();
    // Changed while the notice is open, the colours apply to it at once.
    for (const auto& scheme : schemes) {
        SetDialogBkColor(scheme.background, scheme.text);
        QCoreApplication::processEvents();  // the palette change reaches widgets as an event
        const QImage window = notice.grab().toImage();
        // Samples just inside two opposite corners show that the new background fills the whole
        // window and not just the text control.
        EXPECT_EQ(QColor(window.pixel(2, 2)), scheme.background);
        EXPECT_EQ(QColor(window.pixel(window.width() - 3, window.height() - 3)), scheme.background);

        const QImage text = notice.GetDlgItem(IDC_NOTICE_TEXT)->grab().toImage();
        EXPECT_EQ(QColor(text.pixel(text.width() - 1, text.height() - 1)), scheme.background);
        // Requiring more than 20 exact matches shows that letters were drawn in the new text
        // colour, beyond a few stray pixels.
        EXPECT_GT(CountPixels(text, scheme.text), 20) << "text in " << scheme.text.name().toStdString();
    }
}

}  // namespace
}  // namespace td
