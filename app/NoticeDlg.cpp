#include "app/NoticeDlg.h"

#include "app/NoticeText.h"
#include "platform/ControlIds.h"
#include "res/Templates.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QLabel>
#include <QStyle>

namespace td {
namespace {

constexpr int kIconSize = 32;

// Icon 128, the program's icon: the artwork when it is built in, else the application's window
// icon, else the platform's information icon, so the notice never shows an empty square.
QPixmap ProgramIcon() {
    static const QString artwork = QStringLiteral(":/icons/td-32.png");
    if (QFile::exists(artwork)) return QIcon(artwork).pixmap(kIconSize, kIconSize);
    const QIcon windowIcon = QApplication::windowIcon();
    if (!windowIcon.isNull()) return windowIcon.pixmap(kIconSize, kIconSize);
    return QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(kIconSize, kIconSize);
}

}  // namespace

CNoticeDlg::CNoticeDlg(QWidget* parent)
    : CDialog(NoticeDialogTemplate(), parent ? parent : QApplication::activeWindow()) {
    setFixedSize(size());
}

QWidget* CNoticeDlg::CreateControl(const ControlTemplate& control, QWidget* parent) {
    if (control.id == IDC_NOTICE_TEXT) return new CNoticeText(parent);
    if (control.kind == ControlKind::Icon) {
        auto* icon = new QLabel(parent);
        icon->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        icon->setPixmap(ProgramIcon());
        return icon;
    }
    return CDialog::CreateControl(control, parent);
}

bool CNoticeDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_NOTICE_TEXT, m_strText);
    return true;
}

void CNoticeDlg::OnCommand(int id) {
    if (id == IDOK) EndDialog(IDOK);
}

}  // namespace td
