#pragma once
// CDialog: a window built from a dialog template, the base of every dialog of the program.
//
// What it gives its subclasses, in the terms the player window is written in:
//  - controls addressed by number (GetDlgItem), created from the template by CreateControl;
//  - a client area: the widget the controls live in, with coordinates starting at its top-left.
//    A dialog with a sizing border keeps a frame of kSizingBorder pixels around the client area;
//    a press there resizes the window through the window manager;
//  - commands: a click on a numbered button calls OnCommand(number);
//  - the size handler OnSize, called on every resize, once with SIZE_MINIMIZED (and an empty
//    client rectangle) when the window is minimised, and on demand by SendSizeMessage;
//  - window timers by number (SetTimer, KillTimer, OnTimer);
//  - a modal run (DoModal) ended by EndDialog, Escape or the window's close.
// Everything here runs on the GUI thread.

#include "platform/DialogTemplate.h"

#include <QDialog>
#include <QHash>
#include <QPoint>

namespace td {

enum SizeType { SIZE_RESTORED = 0, SIZE_MINIMIZED = 1, SIZE_MAXIMIZED = 2 };

class CDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kSizingBorder = 4;
    enum { IDOK = 1, IDCANCEL = 2 };

    explicit CDialog(DialogTemplate dialogTemplate, QWidget* parent = nullptr, bool sizingBorder = false);
    ~CDialog() override;

    // Creates the controls from the template and runs OnInitDialog, once. DoModal calls it;
    // tests call it to get an initialised window without a modal run.
    bool InitDialog();
    // Initialises (if not yet), shows the window and runs it until EndDialog; returns the result.
    int DoModal();
    void EndDialog(int result);

    QWidget* Client() const { return m_client; }
    QWidget* GetDlgItem(int id) const;
    static int ControlId(const QWidget* control);
    static void SetControlId(QWidget* control, int id);

    void EnableDlgItem(int id, bool enable);
    bool IsDlgItemEnabled(int id) const;
    void SetDlgItemText(int id, const QString& text);
    QString GetDlgItemText(int id) const;

    // The client rectangle, (0, 0, width, height); empty while the window is minimised.
    QRect GetClientRect() const;
    // The window's outer rectangle in screen coordinates.
    QRect GetWindowRect() const;
    // A control's rectangle in client coordinates.
    QRect GetItemRect(int id) const;
    // Width and height the frame adds to the client area.
    QSize FrameSize() const;
    // Moves and sizes the window (outer rectangle in screen coordinates) and shows it.
    void SetWindowRect(const QRect& outer);
    // Sizes the window so that its client area has the given size.
    void SetClientSize(const QSize& client);

    const DialogTemplate& Template() const { return m_template; }
    const DialogBaseUnits& BaseUnits() const { return m_baseUnits; }

    // Window timers by number: starting a running timer restarts it; killing a stopped one does nothing.
    void SetTimer(int id, int milliseconds);
    void KillTimer(int id);
    bool IsTimerRunning(int id) const;
    int TimerInterval(int id) const;

    // Calls OnSize directly with the current client size, as a size message sent to oneself.
    void SendSizeMessage(int type = SIZE_RESTORED);

    // Starts dragging the window by its background once the pointer, pressed at clientPoint, has
    // moved the platform's drag distance (a quick click moves nothing).
    void BeginCaptionDrag(const QPoint& clientPoint);

protected:
    virtual QWidget* CreateControl(const ControlTemplate& control, QWidget* parent);
    virtual bool OnInitDialog() { return true; }
    virtual void OnCommand(int id) { Q_UNUSED(id); }
    virtual void OnSize(int type, int cx, int cy);
    virtual void OnTimer(int id) { Q_UNUSED(id); }
    // A left press on the background of the client area (not on a control).
    virtual void OnLButtonDown(Qt::KeyboardModifiers modifiers, const QPoint& clientPoint);
    // The window left the minimised state.
    virtual void OnRestoredFromMinimized() {}

    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    Qt::Edges BorderEdgesAt(const QPoint& pos) const;
    void CreateControls();
    void SizeChanged();

    DialogTemplate m_template;
    DialogBaseUnits m_baseUnits;
    bool m_sizingBorder;
    bool m_initialised = false;
    bool m_wasMinimized = false;
    QWidget* m_client;
    QHash<int, QWidget*> m_controls;
    QSize m_lastReportedClient;
    struct Timer { int qtId; int interval; };
    QHash<int, Timer> m_timers;
    bool m_dragArmed = false;
    QPoint m_dragStartGlobal;
};

}  // namespace td
