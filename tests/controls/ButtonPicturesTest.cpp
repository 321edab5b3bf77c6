// LoadButtonPictures on a dialog built from the player window's template: every button gets its
// pictures, the sized ones measure 20 x 20 where they stood, the two counter buttons keep their
// template size.

#include "PlayerTemplateDialog.h"

#include "controls/ButtonPictures.h"
#include "res/ControlIds.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace td::test {
namespace {

TEST(ButtonPictures, TableCoversEveryButtonOfThePlayerTemplateOnce) {
    std::set<int> templateButtons, tableButtons;
    for (const ControlTemplate& control : PlayerDialogTemplate().controls)
        if (control.kind == ControlKind::Button) templateButtons.insert(control.id);
    int sized = 0;
    for (const ButtonPicture& row : ButtonPictureTable()) {
        EXPECT_TRUE(tableButtons.insert(row.control).second) << row.control;
        sized += row.sized;
        if (row.control != IDC_VOLUME_ICON) {
            EXPECT_EQ(row.disabled, row.selected) << row.control;
        }
    }
    EXPECT_EQ(tableButtons, templateButtons);
    EXPECT_EQ(sized, 28);
}

TEST(ButtonPictures, LoadsEveryButtonAndSizesTheMarkedOnes) {
    PlayerTemplateDialog dialog;
    std::map<int, QRect> before;
    for (const ButtonPicture& row : ButtonPictureTable()) before[row.control] = dialog.GetItemRect(row.control);

    LoadButtonPictures(&dialog);

    for (const ButtonPicture& row : ButtonPictureTable()) {
        SCOPED_TRACE(row.control);
        CBitmapButton* button = dialog.Button(row.control);
        ASSERT_TRUE(button);
        EXPECT_EQ(button->BitmapId(CBitmapButton::SlotNormal), row.normal);
        EXPECT_EQ(button->BitmapId(CBitmapButton::SlotSelected), row.selected);
        EXPECT_EQ(button->BitmapId(CBitmapButton::SlotFocus), 0);
        EXPECT_EQ(button->BitmapId(CBitmapButton::SlotDisabled), row.disabled);
        const QRect rect = dialog.GetItemRect(row.control);
        EXPECT_EQ(rect.topLeft(), before[row.control].topLeft());
        if (row.sized) EXPECT_EQ(rect.size(), QSize(20, 20));
        else EXPECT_EQ(rect.size(), before[row.control].size());
        // the caption stays the button's text, for assistive tools
        EXPECT_EQ(button->text(), PlayerDialogTemplate().Find(row.control)->caption);
    }
    // the counter buttons keep the pixel size of 7 x 8 and 8 x 7 dialog units
    EXPECT_EQ(dialog.GetItemRect(IDC_FRAMES).size(), dialog.BaseUnits().ToPixels(QSize(7, 8)));
    EXPECT_EQ(dialog.GetItemRect(IDC_SECONDS).size(), dialog.BaseUnits().ToPixels(QSize(8, 7)));
}

TEST(ButtonPictures, SkipsMissingAndForeignControls) {
    // A plain dialog from the same template: its buttons are not CBitmapButtons.
    CDialog plain(PlayerDialogTemplate());
    plain.InitDialog();
    const QRect before = plain.GetItemRect(IDC_PLAY);
    LoadButtonPictures(&plain);
    LoadButtonPictures(nullptr);
    EXPECT_EQ(plain.GetItemRect(IDC_PLAY), before);
}

}  // namespace
}  // namespace td::test
