#pragma once
// The program's dialog templates and menus, held as data.

#include "platform/DialogTemplate.h"
#include "platform/Prompts.h"

#include <vector>

namespace td {

// Template 102: the player window, 37 controls in template order.
const DialogTemplate& PlayerDialogTemplate();
// Template 312: the notice dialog.
const DialogTemplate& NoticeDialogTemplate();
// Menu 313: the context menu of the picture (its first popup).
const std::vector<MenuItem>& ContextMenuItems();

}  // namespace td
