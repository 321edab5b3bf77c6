/*
 * Turns a dialog template into a Qt window with numbered controls and passes clicks, timers,
 * resizes and background presses on to virtual handlers. The constructor sets up only the window
 * and its client widget; InitDialog then creates the controls, so a lookup by number finds nothing
 * before it has run. Resizes come together in SizeChanged, which lays out the client widget and
 * uses m_lastReportedClient to avoid reporting the same size twice. Mouse input takes two paths:
 * the event filter handles the client widget, while the dialog's own mouse handlers deal with the
 * sizing border around it.
 */
#include "platform/Dialog.h"

#include "platform/StaticText.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTimerEvent>
#include <QWindow>

namespace td {

// The number travels with the widget as a dynamic property. A widget that never got one reads as
// 0, the same as an unnumbered control.
static const char* const kControlIdProperty = "td_control_id";

// The base units are computed from m_template, not from the parameter, which has been moved from
// by then. This relies on m_template being declared before m_baseUnits.
CDialog::CDialog(DialogTemplate dialogTemplate, QWidget* parent, bool sizingBorder)
    : QDialog(parent),
      m_template(std::move(dialogTemplate)),
      m_baseUnits(BaseUnitsOf(m_template)),
      m_sizingBorder(sizingBorder),
      m_client(new QWidget(this)) {
    m_client->setObjectName(QStringLiteral("client"));
    m_client->setAutoFillBackground(true);
    m_client->installEventFilter(this);
    setFont(TemplateFont(m_template));
    setWindowTitle(m_template.caption);
    if (m_sizingBorder) {
        // Without a window manager frame the dialog must offer its own resize border. Mouse
        // tracking delivers moves with no button held, which mouseMoveEvent needs to change the
        // cursor over that border.
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        setMouseTracking(true);
    }
    // The dialog paints its own frame area in the scheme's background too.
    setAutoFillBackground(true);
    // This reaches OnSize while the base class is still being constructed, so a subclass's
    // override does not run. The size is nevertheless noted as reported; a subclass that needs it
    // calls SendSizeMessage.
    SetClientSize(m_baseUnits.ToPixels(m_template.size));
}

CDialog::~CDialog() = default;

bool CDialog::InitDialog() {
    // The flag is set before the work, so a nested call from OnInitDialog returns at once, and
    // SetWindowRect called from there already shows the window. Later calls return true whatever
    // OnInitDialog returned.
    if (m_initialised) return true;
    m_initialised = true;
    CreateControls();
    return OnInitDialog();
}

int CDialog::DoModal() {
    // On a second modal run this does nothing, so the controls keep their state from the run
    // before.
    InitDialog();
    return exec();
}

void CDialog::EndDialog(int result) {
    done(result);
}

void CDialog::CreateControls() {
    for (const auto& control : m_template.controls) {
        QWidget* widget = CreateControl(control, m_client);
        // A kind for which CreateControl gives no widget is left out, and its number then finds
        // nothing.
        if (!widget) continue;
        SetControlId(widget, control.id);
        widget->setGeometry(m_baseUnits.ToPixels(control.rect));
        widget->setVisible(control.styles & StyleVisible);
        widget->setFocusPolicy((control.styles & StyleTabStop) ? Qt::StrongFocus : Qt::NoFocus);
        // Unnumbered controls are not entered, since 0 cannot tell them apart. If a number occurs
        // twice, the later control replaces the earlier one in the lookup, though both widgets
        // exist.
        if (control.id != 0) m_controls.insert(control.id, widget);
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            const int id = control.id;
            connect(button, &QAbstractButton::clicked, this, [this, id] { OnCommand(id); });
        }
    }
}

// An override can supply its own widget for a control; CreateControls then applies number,
// rectangle, visibility and focus policy to it, and connects the click if it is a button. The
// widget must be a child of parent, which places it in client coordinates and owns it.
QWidget* CDialog::CreateControl(const ControlTemplate& control, QWidget* parent) {
    switch (control.kind) {
    case ControlKind::Button: {
        auto* button = new QPushButton(control.caption, parent);
        button->setDefault(control.styles & StyleDefaultButton);
        return button;
    }
    case ControlKind::Trackbar: {
        auto* slider = new QSlider(Qt::Horizontal, parent);
        slider->setAccessibleName(control.caption);
        return slider;
    }
    case ControlKind::StaticText: {
        const bool wrap = control.styles & StyleWordWrap;
        auto* label = wrap ? new QLabel(control.caption, parent) : new CStaticText(control.caption, parent);
        label->setWordWrap(wrap);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // Plain text keeps a caption that contains markup characters from being rendered as rich
        // text.
        label->setTextFormat(Qt::PlainText);
        return label;
    }
    case ControlKind::Icon:
    case ControlKind::MediaPlayer:
        // These kinds get an empty widget that only holds their place and number.
        return new QWidget(parent);
    }
    return nullptr;
}

QWidget* CDialog::GetDlgItem(int id) const {
    return m_controls.value(id, nullptr);
}

int CDialog::ControlId(const QWidget* control) {
    return control ? control->property(kControlIdProperty).toInt() : 0;
}

void CDialog::SetControlId(QWidget* control, int id) {
    control->setProperty(kControlIdProperty, id);
}

void CDialog::EnableDlgItem(int id, bool enable) {
    if (QWidget* item = GetDlgItem(id)) item->setEnabled(enable);
}

// An unknown number counts as disabled. So does a control whose dialog is disabled, because Qt
// disables children along with their parent.
bool CDialog::IsDlgItemEnabled(int id) const {
    const QWidget* item = GetDlgItem(id);
    return item && item->isEnabled();
}

void CDialog::SetDlgItemText(int id, const QString& text) {
    QWidget* item = GetDlgItem(id);
    // CStaticText is a QLabel too, so it must be tried first or its own SetText would be bypassed.
    // GetDlgItemText keeps the same order, so that a text is read back the way it was set.
    if (auto* line = qobject_cast<CStaticText*>(item)) line->SetText(text);
    else if (auto* label = qobject_cast<QLabel*>(item)) label->setText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(item)) button->setText(text);
    else if (item) item->setWindowTitle(text);
}

QString CDialog::GetDlgItemText(int id) const {
    const QWidget* item = GetDlgItem(id);
    if (auto* line = qobject_cast<const CStaticText*>(item)) return line->Text();
    if (auto* label = qobject_cast<const QLabel*>(item)) return label->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(item)) return button->text();
    return item ? item->windowTitle() : QString();
}

QRect CDialog::GetClientRect() const {
    if (isMinimized()) return QRect();
    return QRect(QPoint(0, 0), m_client->size());
}

QRect CDialog::GetWindowRect() const {
    return QRect(pos(), size());
}

QRect CDialog::GetItemRect(int id) const {
    const QWidget* item = GetDlgItem(id);
    return item ? item->geometry() : QRect();
}

QSize CDialog::FrameSize() const {
    const int border = m_sizingBorder ? 2 * kSizingBorder : 0;
    return QSize(border, border);
}

void CDialog::SetWindowRect(const QRect& outer) {
    if (isVisible()) {
        // Position and size in one request, the position included even when it is unchanged: Qt
        // hands the window manager its size hints with the last position the program asked for,
        // and a resize alone would pull a window the window manager placed back to the screen's
        // corner.
        if (geometry() != outer) setGeometry(outer);
    } else {
        // Not shown yet: a window not moved by the program is placed by the window manager.
        if (pos() != outer.topLeft()) move(outer.topLeft());
        if (size() != outer.size()) resize(outer.size());
    }
    // A hidden window gets no resize event yet, so the layout is done here. If a resize event
    // follows, SizeChanged finds the size already reported and stays quiet.
    SizeChanged();
    // Before InitDialog the call only sets the geometry, so a window without controls is not
    // shown.
    if (!isVisible() && m_initialised) show();
}

void CDialog::SetClientSize(const QSize& client) {
    resize(client + FrameSize());
    SizeChanged();
}

void CDialog::SizeChanged() {
    // Like the old platform, a change of size is reported at once, also while the window is hidden
    // (Qt would hold the resize event until the window is shown), and only when the size changed.
    // A window that covers its whole screen (full screen) has no sizing border: its client area
    // is the whole screen. Where the compositor places windows, the position Qt reports is not
    // the window's, so a full-screen window counts by its state and size.
    const bool coversScreen =
        screen() && (geometry() == screen()->geometry() ||
                     (isFullScreen() && size() == screen()->geometry().size()));
    const int border = (m_sizingBorder && !coversScreen) ? kSizingBorder : 0;
    // With a border of 4, a 328 x 248 window gets a 320 x 240 client area at (4, 4), the reverse
    // of the sum in SetClientSize.
    m_client->setGeometry(rect().adjusted(border, border, -border, -border));
    if (isMinimized() || m_client->size() == m_lastReportedClient) return;
    // Noted before the call, because OnSize may resize the window and come back here; the nested
    // call then compares with the newest size and the recursion ends once the size settles.
    m_lastReportedClient = m_client->size();
    OnSize(SIZE_RESTORED, m_client->width(), m_client->height());
}

void CDialog::SetTimer(int id, int milliseconds) {
    // Without this the old Qt timer would go on firing under an id that m_timers no longer knows.
    KillTimer(id);
    m_timers.insert(id, Timer{startTimer(milliseconds), milliseconds});
}

void CDialog::KillTimer(int id) {
    auto found = m_timers.find(id);
    if (found == m_timers.end()) return;
    killTimer(found->qtId);
    m_timers.erase(found);
}

bool CDialog::IsTimerRunning(int id) const {
    return m_timers.contains(id);
}

int CDialog::TimerInterval(int id) const {
    return m_timers.value(id, Timer{0, 0}).interval;
}

void CDialog::timerEvent(QTimerEvent* event) {
    for (auto it = m_timers.cbegin(); it != m_timers.cend(); ++it) {
        if (it->qtId == event->timerId()) {
            // The handler may set or kill timers and so change m_timers, which is why the loop is
            // left right after the call and the iterator is not used again.
            OnTimer(it.key());
            return;
        }
    }
    QDialog::timerEvent(event);
}

void CDialog::SendSizeMessage(int type) {
    const QRect client = GetClientRect();
    // The size is reported even if unchanged, and noted so that SizeChanged does not repeat it.
    m_lastReportedClient = client.size();
    OnSize(type, client.width(), client.height());
}

void CDialog::OnSize(int, int, int) {}

void CDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    SizeChanged();
}

void CDialog::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange) return;
    // m_wasMinimized limits the report to the actual transition, as other state changes can arrive
    // while the window stays minimised.
    if (isMinimized() && !m_wasMinimized) {
        m_wasMinimized = true;
        // An invalid size equals no real one, so the first SizeChanged after restoring reports the
        // client size even if it is the same as before.
        m_lastReportedClient = QSize();
        OnSize(SIZE_MINIMIZED, 0, 0);
    } else if (!isMinimized() && m_wasMinimized) {
        m_wasMinimized = false;
        OnRestoredFromMinimized();
    }
}

void CDialog::OnLButtonDown(Qt::KeyboardModifiers, const QPoint&) {}

// Only arms the drag; the event filter starts the move. The start is kept in screen coordinates to
// match the positions it is compared with there.
void CDialog::BeginCaptionDrag(const QPoint& clientPoint) {
    m_dragArmed = true;
    m_dragStartGlobal = m_client->mapToGlobal(clientPoint);
}

bool CDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_client) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton) {
                OnLButtonDown(mouse->modifiers(), mouse->position().toPoint());
                // Consuming the press keeps it from travelling up to the dialog's own
                // mousePressEvent.
                return true;
            }
        } else if (event->type() == QEvent::MouseMove && m_dragArmed) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // The button was released without the release being seen here, so the drag is called
            // off.
            if (!(mouse->buttons() & Qt::LeftButton)) {
                m_dragArmed = false;
            } else if ((mouse->globalPosition().toPoint() - m_dragStartGlobal).manhattanLength()
                       >= QApplication::startDragDistance()) {
                // Disarmed first, because the window manager takes over the pointer and the
                // release may not reach this widget. With a drag distance of 10, moving 6 right
                // and 4 down is enough to get here.
                m_dragArmed = false;
                if (QWindow* window = windowHandle()) window->startSystemMove();
            }
            return true;
        } else if (event->type() == QEvent::MouseButtonRelease) {
            m_dragArmed = false;
        }
    }
    return QDialog::eventFilter(watched, event);
}

Qt::Edges CDialog::BorderEdgesAt(const QPoint& pos) const {
    Qt::Edges edges;
    if (!m_sizingBorder || isFullScreen()) return edges;
    // The corners are a little larger than the border, as users expect from window frames.
    const int grip = kSizingBorder * 3;
    const bool nearLeft = pos.x() < kSizingBorder, nearRight = pos.x() >= width() - kSizingBorder;
    const bool nearTop = pos.y() < kSizingBorder, nearBottom = pos.y() >= height() - kSizingBorder;
    // The border decides whether there is a grip at all, the larger grip only which edges it
    // takes. With a border of 4 and a grip of 12, (2, 10) is the top-left corner, (2, 100) the
    // left edge in a tall enough window, and (10, 10) nothing.
    if (!(nearLeft || nearRight || nearTop || nearBottom)) return edges;
    if (pos.x() < grip) edges |= Qt::LeftEdge;
    if (pos.x() >= width() - grip) edges |= Qt::RightEdge;
    if (pos.y() < grip) edges |= Qt::TopEdge;
    if (pos.y() >= height() - grip) edges |= Qt::BottomEdge;
    return edges;
}

void CDialog::mousePressEvent(QMouseEvent* event) {
    const Qt::Edges edges = BorderEdgesAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && edges && windowHandle()) {
        windowHandle()->startSystemResize(edges);
        return;
    }
    QDialog::mousePressEvent(event);
}

void CDialog::mouseMoveEvent(QMouseEvent* event) {
    const Qt::Edges edges = BorderEdgesAt(event->position().toPoint());
    // Corners are compared exactly and first, since the single-edge tests below would match them
    // as well.
    if (edges == (Qt::LeftEdge | Qt::TopEdge) || edges == (Qt::RightEdge | Qt::BottomEdge))
        setCursor(Qt::SizeFDiagCursor);
    else if (edges == (Qt::RightEdge | Qt::TopEdge) || edges == (Qt::LeftEdge | Qt::BottomEdge))
        setCursor(Qt::SizeBDiagCursor);
    else if (edges & (Qt::LeftEdge | Qt::RightEdge))
        setCursor(Qt::SizeHorCursor);
    else if (edges & (Qt::TopEdge | Qt::BottomEdge))
        setCursor(Qt::SizeVerCursor);
    else
        unsetCursor();
    QDialog::mouseMoveEvent(event);
}

void CDialog::leaveEvent(QEvent* event) {
    unsetCursor();
    QDialog::leaveEvent(event);
}

}  // namespace td
