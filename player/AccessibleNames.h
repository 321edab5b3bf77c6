#pragma once
// Names that a screen reader speaks for the player window's controls.
//
// The buttons' captions are the template's ("빨", "-", "Button1", "noLoop" on the button that turns
// loop on) and say little or the wrong thing when spoken, so each button is named by what it
// does. The description stays the tooltip, which Qt's accessibility layer reports by itself; the
// captions, tooltips and pictures are left as they are. The two sliders get names of their own;
// the counter and the information line are read by their texts.

namespace td {

class CDialog;

// Gives each button and slider of the player window that exists in the dialog its spoken name.
void ApplyAccessibleNames(CDialog& dialog);

}  // namespace td
