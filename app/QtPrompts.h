#pragma once
// The real prompts: Qt message boxes, Qt's own file dialog (its name filters match regardless of
// letter case), popup menus and the program's notice dialog.

#include "platform/Prompts.h"

namespace td {

class QtPrompts : public IPrompts {
public:
    void MessageBox(QWidget* owner, const QString& text) override;
    std::optional<QString> OpenFileDialog(QWidget* owner, const FileDialogSpec& settings) override;
    int TrackPopupMenu(QWidget* owner, const std::vector<MenuItem>& items, const QPoint& screenPos) override;
    void Notice(QWidget* owner, const QString& text) override;
};

}  // namespace td
