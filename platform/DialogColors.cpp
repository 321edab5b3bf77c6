/*
 * Keeps the dialog colours in the application palette, so the getters read back what was set
 * there.
 */
#include "platform/DialogColors.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

namespace td {

void SetDialogBkColor(const QColor& background, const QColor& text) {
    QPalette palette = QApplication::palette();
    // Setting all three groups keeps the colours the same when a window loses focus or is
    // disabled; the getters can therefore read Active alone.
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Window, background);
        palette.setColor(group, QPalette::WindowText, text);
    }
    QApplication::setPalette(palette);
    for (QWidget* widget : QApplication::topLevelWidgets()) widget->update();
}

QColor DialogBackgroundColor() {
    return QApplication::palette().color(QPalette::Active, QPalette::Window);
}

QColor DialogTextColor() {
    return QApplication::palette().color(QPalette::Active, QPalette::WindowText);
}

}  // namespace td
