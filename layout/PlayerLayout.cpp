/*
 * Builds the player window's layout tree and applies it to a rectangle. The tree is one column of
 * single controls and three rows, and the caller owns the root it gets back. The dialog's controls
 * must already exist at their intended sizes when it is built, because the leaves copy those
 * sizes.
 */
#include "layout/PlayerLayout.h"

#include "platform/Dialog.h"
#include "res/ControlIds.h"

#include <QRect>

namespace td {

namespace {

constexpr unsigned kFixed = LAYOUT_FIXED_WIDTH | LAYOUT_FIXED_HEIGHT;
// Enough for a child of the column, which gives it the full width anyway; a leaf with this rule
// adds nothing to the minimum width.
constexpr unsigned kFixedHeight = LAYOUT_FIXED_HEIGHT;
constexpr unsigned kFlexible = 0;

// The two zeros make the leaf adopt the control's current size.
void AddControl(CLayoutBox* box, CDialog* dialog, int id, unsigned flags) {
    box->AddItem(new CLayoutCtrl(id, dialog, flags, 0, 0));
}

void AddGap(CLayoutBox* box) {
    box->AddItem(new CLayoutCtrl(static_cast<QWidget*>(nullptr), kFlexible, 0, 0));
}

}  // namespace

CLayoutItem* BuildPlayerLayout(CDialog* dialog) {
    // The rows are filled completely before they go into the column: the column records each
    // row's height at the moment it is added.
    auto* statusRow = new CLayoutBox(LAYOUT_HORIZONTAL, 0);
    auto* optionsRow = new CLayoutBox(LAYOUT_HORIZONTAL, 0);
    auto* transportRow = new CLayoutBox(LAYOUT_HORIZONTAL, 0);

    AddControl(statusRow, dialog, IDC_FRAMES, kFixed);
    AddControl(statusRow, dialog, IDC_SECONDS, kFixed);
    AddControl(statusRow, dialog, IDC_COUNTER, kFixed);
    AddControl(statusRow, dialog, IDC_INFO, kFlexible);  // the information line takes the rest

    // The four gaps of this row share the spare width equally: 202 spare pixels give 50 each, and
    // the last 2 stay empty at the right.
    AddGap(optionsRow);
    for (int id : {IDC_SPEED_HALF, IDC_SPEED1, IDC_SPEED2}) AddControl(optionsRow, dialog, id, kFixed);
    AddGap(optionsRow);
    for (int id : {IDC_THEME1, IDC_THEME2, IDC_THEME3, IDC_THEME4, IDC_THEME5, IDC_THEME6, IDC_THEME7})
        AddControl(optionsRow, dialog, id, kFixed);
    AddGap(optionsRow);
    for (int id : {IDC_SIZE1, IDC_SIZE2, IDC_FULL}) AddControl(optionsRow, dialog, id, kFixed);
    AddGap(optionsRow);

    // Equal gaps at both ends keep the buttons centred.
    AddGap(transportRow);
    for (int id : {IDC_VCD, IDC_OPEN, IDC_LOOP, IDC_LOOP_OFF, IDC_PLAY, IDC_PAUSE, IDC_STOP, IDC_FR, IDC_PREV,
                   IDC_NEXT, IDC_FF, IDC_EXIT, IDC_MINIMIZE, IDC_ABOUT, IDC_VOLUME_ICON, IDC_VOLUME_SLIDER})
        AddControl(transportRow, dialog, id, kFixed);
    AddGap(transportRow);

    auto* root = new CLayoutBox(LAYOUT_VERTICAL, 0);
    AddControl(root, dialog, IDC_PLAYER, kFlexible);  // the picture takes the height that is left
    AddControl(root, dialog, IDC_POSITION_SLIDER, kFixedHeight);
    // Size 0 records the row's tallest fixed control as its height, so heights 20, 24 and 18 give
    // 24.
    root->AddBox(statusRow, kFixedHeight, 0);
    // Unlike the gaps inside the rows, this is a dialog control with a fixed height, so it does
    // not stretch with the window.
    AddControl(root, dialog, IDC_GAP1, kFixedHeight);
    root->AddBox(optionsRow, kFixedHeight, 0);
    AddControl(root, dialog, IDC_GAP2, kFixedHeight);
    root->AddBox(transportRow, kFixedHeight, 0);
    return root;
}

void ArrangePlayerControls(CLayoutItem* root, QRect* rect) {
    // With an empty rectangle, as when minimised, the controls keep their last positions instead
    // of being squeezed to nothing.
    if (!rect || rect->height() == 0 || rect->width() == 0) return;
    if (root) root->MoveTo(rect);
}

}  // namespace td
