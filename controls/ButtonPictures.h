#pragma once
// The pictures of the player window's thirty buttons, and their loading at start.

#include <array>

namespace td {

class CDialog;

struct ButtonPicture {
    int control;       // control number
    const char* member;  // the player window's member for the button
    const char* role;
    int normal;        // picture numbers; 0 = none
    int selected;
    int disabled;
    bool sized;        // takes the size of its picture at start
};

// One row per button of the player window, in control-number order.
const std::array<ButtonPicture, 30>& ButtonPictureTable();

// For every row: finds the CBitmapButton with that number in `dialog`, loads its normal,
// selected and disabled pictures (no focus picture) and, for the rows marked sized, sizes it to
// its picture. Rows whose control is missing or is not a CBitmapButton are skipped; load results
// are ignored, as the pictures are the program's own resources.
void LoadButtonPictures(CDialog* dialog);

}  // namespace td
