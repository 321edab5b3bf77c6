#include "app/NoticeDlg.h"

#include "app/NoticeText.h"
#include "res/ControlIds.h"
#include "res/Templates.h"
#include "res/art/ArtResources.h"

#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QStyle>

namespace td {
namespace {

constexpr int kIconSize = 32;

// Icon 128, the program's icon; should its artwork be missing, the application's window icon or
// else the platform's information icon, so the notice never shows an empty square.
QPixmap NoticeIcon() {
    const QPixmap artwork = ProgramIcon().pixmap(kIconSize, kIconSize);
    if (!artwork.isNull()) return artwork;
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
        icon->setPixmap(NoticeIcon());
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
