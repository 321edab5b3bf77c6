#pragma once
// Prompts: every modal question or message the program puts to the user goes through this
// interface, so that window tests can script the answers and record what was shown.
// The real implementation (app/QtPrompts) uses QMessageBox, QFileDialog, QMenu and the notice dialog.

#include <QPoint>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class QWidget;

namespace td {

// An open-file dialog as the program describes it. The filter is written as pairs of a display
// name and a pattern separated by '|', ending with '|': "Moive (*.MPG)|*.MPG|All files(*.*)|*.*|".
struct FileDialogSpec {
    QString defaultExtension;  // added to a typed name that has none
    QString initialFileName;   // "*.mpg"
    QString filter;
    QString initialDirectory;  // empty: the current directory
};

// The filter pairs as Qt name filters ("Moive (*.MPG)"); pattern matching is case-insensitive.
QStringList FilterToNameFilters(const QString& filter);

struct MenuItem {
    int command = 0;   // 0 for a separator
    QString text;
};

class IPrompts {
public:
    virtual ~IPrompts() = default;
    // A message box with the text and an OK button; returns when it is closed.
    virtual void MessageBox(QWidget* owner, const QString& text) = 0;
    // The open-file dialog; the full path of the chosen file, or nothing on Cancel.
    virtual std::optional<QString> OpenFileDialog(QWidget* owner, const FileDialogSpec& settings) = 0;
    // A popup menu at a screen position; the chosen command, or 0 when dismissed.
    virtual int TrackPopupMenu(QWidget* owner, const std::vector<MenuItem>& items, const QPoint& screenPos) = 0;
    // The notice dialog with the program's icon, the text and an OK button.
    virtual void Notice(QWidget* owner, const QString& text) = 0;
};

}  // namespace td
