#pragma once
// The player window's layout tree.
//
// A column: the picture (1019) on top takes all the height the others leave; below it the
// position slider, the status row (counter buttons, counter text, information line), a hidden
// text as a gap, the options row (speed, colour and size groups spread by four flexible gaps), a
// second hidden text as a gap, and the transport row (its 16 controls centred by two flexible
// gaps). Every row spans the client width and keeps the height it had when the tree was built.
//
// Every control leaf takes the size its control has when the tree is built, so build the tree
// after the buttons have been given their picture sizes.

#include "layout/LayoutItem.h"

class QRect;

namespace td {

class CDialog;

// Builds the player window's tree from the controls of `dialog` (template 102) and returns its
// root, which the caller owns (hand it to CLayoutDlg::SetLayoutRoot). Missing controls become gaps.
CLayoutItem* BuildPlayerLayout(CDialog* dialog);

// The player window's ArrangeControls rule: an empty client rectangle (width 0 or height 0, as
// while minimised) places nothing; otherwise the root, if any, is moved to the rectangle.
void ArrangePlayerControls(CLayoutItem* root, QRect* rect);

}  // namespace td
