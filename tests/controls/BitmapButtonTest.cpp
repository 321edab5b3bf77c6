// CBitmapButton: which picture it paints in which state (checked on the painted pixels against
// the picture resources, at the screen's device pixel ratio), the picture-choice rule with every
// slot combination, loading, sizing, and that a disabled button takes no click.

#include "PlayerTemplateDialog.h"

#include "controls/ButtonPictures.h"
#include "res/ControlIds.h"
#include "res/art/ArtResources.h"

#include <gtest/gtest.h>

#include <QTest>

namespace td::test {
namespace {

// The picture resource as it should appear on this screen.
QImage ExpectedPicture(int number, qreal dpr) {
    // From a ratio of 1.5 up the 2x picture is expected, so a screen at 1.25 still compares with
    // the plain one.
    const QString path = dpr >= 1.5 ? BitmapPath2x(number) : BitmapPath(number);
    return QImage(path).convertToFormat(QImage::Format_RGB32);
}

// Grabs the widget at its real pixels and brings it to the same format as ExpectedPicture, since
// images of different formats don't compare equal.
QImage Painted(QWidget* widget) {
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Each test gets a fresh dialog with its pictures loaded, shown and active. The active window
// matters to the tests that set the focus, because a widget has hasFocus() only in an active
// window.
class BitmapButtonPaint : public ::testing::Test {
protected:
    void SetUp() override {
        LoadButtonPictures(&dialog);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }
    // Compares the whole image, size included, so it suits only buttons that are exactly as large
    // as their picture. The counter buttons, which keep their template size, are compared by a
    // common part instead.
    bool Shows(int id, int picture) {
        QWidget* button = dialog.GetDlgItem(id);
        return Painted(button) == ExpectedPicture(picture, button->devicePixelRatioF());
    }
    PlayerTemplateDialog dialog;
};

TEST_F(BitmapButtonPaint, HeldDownOrDisabledShowsSelectedElseNormalAndFocusChangesNothing) {
    struct Row { int id, normal, selected; };
    for (const Row& row : {Row{IDC_PLAY, 272, 271}, Row{IDC_THEME3, 234, 233}, Row{IDC_LOOP_OFF, 299, 307}}) {
        SCOPED_TRACE(row.id);
        CBitmapButton* button = dialog.Button(row.id);
        ASSERT_TRUE(button);
        EXPECT_TRUE(Shows(row.id, row.normal));
        // setDown changes the look without a mouse press, so no command reaches the dialog.
        button->setDown(true);
        EXPECT_TRUE(Shows(row.id, row.selected));
        button->setDown(false);
        EXPECT_TRUE(Shows(row.id, row.normal));
        button->setEnabled(false);
        // The disabled state picks the disabled slot. It looks pressed because the table puts the
        // selected picture's number in that slot too.
        EXPECT_TRUE(Shows(row.id, row.selected)) << "a disabled button looks pressed";
        button->setEnabled(true);
        EXPECT_TRUE(Shows(row.id, row.normal));
        // Focus that arrives by Tab is the kind for which styles usually draw a focus mark, so it
        // is the stricter case.
        button->setFocus(Qt::TabFocusReason);
        // Without the focus really set, the next check would pass without testing anything.
        ASSERT_TRUE(button->hasFocus());
        EXPECT_TRUE(Shows(row.id, row.normal)) << "no focus picture, no focus mark";
    }
}

TEST_F(BitmapButtonPaint, VolumeIconShowsItsPictureInEveryState) {
    CBitmapButton* icon = dialog.Button(IDC_VOLUME_ICON);
    ASSERT_TRUE(icon);
    EXPECT_TRUE(Shows(IDC_VOLUME_ICON, 298));
    icon->setDown(true);
    EXPECT_TRUE(Shows(IDC_VOLUME_ICON, 298));
    icon->setDown(false);
    icon->setEnabled(false);
    EXPECT_TRUE(Shows(IDC_VOLUME_ICON, 298));
    // Down and disabled together, as the slot choice depends on the combination of states and not
    // just on each one alone.
    icon->setDown(true);
    EXPECT_TRUE(Shows(IDC_VOLUME_ICON, 298));
    icon->setDown(false);
    icon->setEnabled(true);
    icon->setFocus();
    ASSERT_TRUE(icon->hasFocus());
    EXPECT_TRUE(Shows(IDC_VOLUME_ICON, 298));
}

TEST_F(BitmapButtonPaint, PictureIsCopiedUnscaledAndClippedToTheButton) {
    // The counter buttons keep their template size; their 15 x 15 pictures sit at the top-left.
    CBitmapButton* frames = dialog.Button(IDC_FRAMES);
    ASSERT_TRUE(frames);
    const QImage painted = Painted(frames);
    const qreal dpr = frames->devicePixelRatioF();
    const QImage expected = ExpectedPicture(279, dpr);
    // The button may be larger or smaller than the picture in either direction, so only the shared
    // rectangle is compared. Both sizes are in real pixels, as the grab and the chosen picture
    // follow the screen's ratio.
    const QRect common = QRect(QPoint(0, 0), painted.size()).intersected(QRect(QPoint(0, 0), expected.size()));
    // Two empty copies would be equal and hide a button that painted nothing.
    ASSERT_FALSE(common.isEmpty());
    EXPECT_EQ(painted.copy(common), expected.copy(common));

    // A button smaller than its picture shows the picture's top-left part.
    CBitmapButton* play = dialog.Button(IDC_PLAY);
    // At a ratio of 1 this compares the top-left 12 x 9 pixels of the 20 x 20 picture, at 2 the
    // top-left 24 x 18 of the 40 x 40 one.
    play->resize(12, 9);
    const QImage clipped = Painted(play);
    EXPECT_EQ(clipped, ExpectedPicture(272, dpr).copy(QRect(QPoint(0, 0), clipped.size())));
}

TEST_F(BitmapButtonPaint, DisabledButtonTakesNoClick) {
    CBitmapButton* play = dialog.Button(IDC_PLAY);
    play->setEnabled(false);
    QTest::mouseClick(play, Qt::LeftButton);
    QTest::mouseClick(dialog.Button(IDC_VOLUME_ICON), Qt::LeftButton);
    dialog.EnableDlgItem(IDC_VOLUME_ICON, false);
    QTest::mouseClick(dialog.Button(IDC_VOLUME_ICON), Qt::LeftButton);
    play->setEnabled(true);
    QTest::mouseClick(play, Qt::LeftButton);
    // Of the four clicks only the second and the last hit an enabled button. Comparing the whole
    // list also checks their order and that neither is reported twice.
    EXPECT_EQ(dialog.commands, (std::vector<int>{IDC_VOLUME_ICON, IDC_PLAY}));
}

TEST(BitmapButtonRule, ChoosesPictureBySlotsLoadedAndState) {
    using B = CBitmapButton;
    struct Row { int selected, focus, disabled; unsigned state; B::Slot expected; };
    // The rows fix the order of preference: selected, then focus, then disabled, each only if its
    // state is set and its picture loaded, else normal. With slots 271/0/277 and focused plus
    // disabled, the empty focus slot is passed over and the disabled one wins; with 0/256/277 and
    // only selected set, nothing fits and normal remains.
    const Row rows[] = {
        {271, 256, 277, 0, B::SlotNormal},
        {271, 256, 277, B::StateSelected | B::StateFocused | B::StateDisabled, B::SlotSelected},
        {271, 256, 277, B::StateFocused | B::StateDisabled, B::SlotFocus},
        {271, 256, 277, B::StateDisabled, B::SlotDisabled},
        {0, 256, 277, B::StateSelected, B::SlotNormal},
        {0, 256, 277, B::StateSelected | B::StateFocused, B::SlotFocus},
        {271, 0, 277, B::StateFocused, B::SlotNormal},
        {271, 0, 277, B::StateFocused | B::StateDisabled, B::SlotDisabled},
        {271, 0, 0, B::StateDisabled, B::SlotNormal},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.selected << "/" << row.focus << "/" << row.disabled << " state "
                                        << row.state);
        // A new button for each row, so no picture of an earlier row can fill a slot.
        CBitmapButton button;
        ASSERT_TRUE(button.LoadBitmaps(272, row.selected, row.focus, row.disabled));
        EXPECT_EQ(button.SlotForState(row.state), row.expected);
    }
}

TEST(BitmapButtonLoad, ReportsFailuresAndReplacesEarlierPictures) {
    CBitmapButton button(QStringLiteral("Play"));
    EXPECT_EQ(button.text(), QStringLiteral("Play"));
    EXPECT_TRUE(button.LoadBitmaps(272, 271, 0, 271));
    EXPECT_EQ(button.BitmapId(CBitmapButton::SlotSelected), 271);
    EXPECT_EQ(button.Bitmap(CBitmapButton::SlotNormal).size(), QSize(20, 20));

    // The slots left out of the call are emptied, not kept from the load before.
    EXPECT_TRUE(button.LoadBitmaps(256));
    EXPECT_EQ(button.BitmapId(CBitmapButton::SlotNormal), 256);
    EXPECT_TRUE(button.Bitmap(CBitmapButton::SlotSelected).isNull()) << "earlier pictures are freed";

    // A false result does not mean that nothing changed: the pictures that exist are loaded, and
    // only the missing one's slot reads 0.
    EXPECT_FALSE(button.LoadBitmaps(272, 99999, 0, 271)) << "a missing selected picture";
    EXPECT_EQ(button.BitmapId(CBitmapButton::SlotNormal), 272);
    EXPECT_EQ(button.BitmapId(CBitmapButton::SlotDisabled), 271);
    EXPECT_EQ(button.BitmapId(CBitmapButton::SlotSelected), 0);

    // Zero is fine for the other slots, where it means no picture, but not for the normal one.
    EXPECT_FALSE(button.LoadBitmaps(0, 271)) << "the normal picture is required";
    EXPECT_FALSE(button.LoadBitmaps(-5));
}

TEST(BitmapButtonLoad, SizeToContentTakesTheNormalPictureSizeWithoutMoving) {
    // Declared before the button so that it is destroyed after it. The button then leaves its
    // parent first; the other way round, the parent would delete a child that lives on the stack.
    QWidget parent;
    CBitmapButton button(QStringLiteral("frame"), &parent);
    button.setGeometry(30, 40, 7, 9);
    button.SizeToContent();
    EXPECT_EQ(button.geometry(), QRect(30, 40, 7, 9)) << "nothing loaded, nothing to size to";
    button.LoadBitmaps(279, 293, 0, 293);
    button.SizeToContent();
    EXPECT_EQ(button.geometry(), QRect(30, 40, 15, 15));
    EXPECT_EQ(button.sizeHint(), QSize(15, 15));
}

}  // namespace
}  // namespace td::test
