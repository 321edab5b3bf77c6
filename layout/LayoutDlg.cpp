#include "layout/LayoutDlg.h"

#include "platform/MessagePump.h"
#include "res/ControlIds.h"

#include <QPointer>

#include <utility>

namespace td {

namespace {

// The player window's buttons and the names their tooltips show.
const std::pair<int, const char*> kTooltips[] = {
    {IDC_VCD, "VcdOpen"},
    {IDC_OPEN, "Open"},
    {IDC_PLAY, "Play"},
    {IDC_PAUSE, "Pause"},
    {IDC_STOP, "Stop"},
    {IDC_FR, "FastRewind"},
    {IDC_PREV, "PreviousFrame"},
    {IDC_NEXT, "NextFrame"},
    {IDC_FF, "FastForward"},
    {IDC_MINIMIZE, "Minimize"},
    {IDC_EXIT, "Exit"},
    {IDC_ABOUT, "About"},
    {IDC_SPEED1, "NomalSpeed"},
    {IDC_SPEED2, "FastSpeed"},
    {IDC_SPEED_HALF, "SlowSpeed"},
    {IDC_SIZE1, "NomalSize"},
    {IDC_SIZE2, "DobleSize"},
    {IDC_FULL, "FullSize"},
    {IDC_FRAMES, "ViewFrame"},
    {IDC_SECONDS, "ViewTime"},
    {IDC_LOOP, "Loop"},
    {IDC_LOOP_OFF, "NoLoop"},
};

}  // namespace

CLayoutDlg::CLayoutDlg(DialogTemplate dialogTemplate, QWidget* parent, bool sizingBorder)
    : CDialog(std::move(dialogTemplate), parent, sizingBorder) {}

CLayoutDlg::~CLayoutDlg() {
    // The controls are QWidget children and go after this destructor; the tree goes first.
    DestroyLayout();
}

bool CLayoutDlg::OnInitDialog() {
    if (!CDialog::OnInitDialog()) return false;
    for (const auto& [id, text] : kTooltips)
        if (QWidget* control = GetDlgItem(id)) control->setToolTip(QString::fromLatin1(text));
    return true;
}

void CLayoutDlg::SetLayoutRoot(CLayoutItem* pRoot) {
    if (pRoot == m_pLayoutRoot) return;
    delete m_pLayoutRoot;
    m_pLayoutRoot = pRoot;
    ApplyMinimumSize();
}

void CLayoutDlg::DestroyLayout() {
    if (!m_pLayoutRoot) return;
    delete m_pLayoutRoot;
    m_pLayoutRoot = nullptr;
    ApplyMinimumSize();
}

void CLayoutDlg::ApplyMinimumSize() {
    if (!m_pLayoutRoot) {
        setMinimumSize(0, 0);
        return;
    }
    // setMinimumSize does nothing when the value is unchanged, so this is cheap on every re-layout.
    const QSize frame = FrameSize();
    setMinimumSize(m_pLayoutRoot->GetMinWidth() + frame.width(), m_pLayoutRoot->GetMinHeight() + frame.height());
}

void CLayoutDlg::UpdateLayout() {
    // A derived class may have set m_pLayoutRoot directly; the minimum follows the tree.
    ApplyMinimumSize();
    QRect client = GetClientRect();
    QWidget* area = Client();
    area->setUpdatesEnabled(false);
    ArrangeControls(&client);
    area->setUpdatesEnabled(true);
    area->update();
}

void CLayoutDlg::OnSize(int type, int cx, int cy) {
    CDialog::OnSize(type, cx, cy);
    UpdateLayout();
    if (m_pumping) return;
    m_pumping = true;
    const QPointer<CLayoutDlg> alive(this);
    PumpWaitingEvents();
    if (alive) m_pumping = false;
}

void CLayoutDlg::ArrangeControls(QRect*) {}

}  // namespace td
