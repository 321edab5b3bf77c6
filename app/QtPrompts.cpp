/*
 * Puts questions and messages to the user through Qt widgets that are built for one call and gone
 * when it returns. A file dialog or menu closed without a choice yields an empty optional or 0.
 */
#include "app/QtPrompts.h"

#include "app/NoticeDlg.h"

#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>

namespace td {

void QtPrompts::MessageBox(QWidget* owner, const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Tesaly Decoder"), text, QMessageBox::Ok, owner);
    // Without this Qt guesses the format, and text that looks like markup would lose its tags.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

std::optional<QString> QtPrompts::OpenFileDialog(QWidget* owner, const FileDialogSpec& settings) {
    QFileDialog dialog(owner, QStringLiteral("Open"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilters(FilterToNameFilters(settings.filter));
    dialog.setDefaultSuffix(settings.defaultExtension.toLower());
    if (!settings.initialDirectory.isEmpty()) dialog.setDirectory(settings.initialDirectory);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().first();
}

int QtPrompts::TrackPopupMenu(QWidget* owner, const std::vector<MenuItem>& items, const QPoint& screenPos) {
    QMenu menu(owner);
    for (const auto& item : items) {
        // Command 0 marks a separator, whose text is ignored; a selectable entry needs another
        // number, since 0 also means nothing was chosen.
        if (item.command == 0) {
            menu.addSeparator();
        } else {
            menu.addAction(item.text)->setData(item.command);
        }
    }
    // An entry stored with command 7 returns 7; Escape gives null, hence 0.
    const QAction* chosen = menu.exec(screenPos);
    return chosen ? chosen->data().toInt() : 0;
}

void QtPrompts::Notice(QWidget* owner, const QString& text) {
    Q_UNUSED(owner);
    CNoticeDlg notice;
    notice.m_strText = text;
    notice.DoModal();
}

}  // namespace td
