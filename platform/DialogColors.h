#pragma once
// The colours every dialog of the program paints with: its background, the background of its
// texts and the colour of those texts. Changing them repaints every open dialog.

#include <QColor>

namespace td {

void SetDialogBkColor(const QColor& background, const QColor& text);
QColor DialogBackgroundColor();
QColor DialogTextColor();

}  // namespace td
