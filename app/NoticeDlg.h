#pragma once
// CNoticeDlg: the program's notice, a small modal window with the program's icon, a few lines of
// text and an OK button, built from dialog template 312 (caption "TessalyDecoder").
//
// The caller constructs it, assigns the whole text to m_strText and runs DoModal(); the text is
// put into control 1116 when the dialog opens. Tab characters in the text move to the next tab
// stop (every eight average character widths) and long lines wrap at word boundaries. OK,
// Escape and the close box all end the modal run; callers ignore the result. Like every dialog
// of the program it is painted in the current dialog colours (SetDialogBkColor).
// GUI thread only.

#include "platform/Dialog.h"

#include <QString>

namespace td {

class CNoticeDlg : public CDialog {
    Q_OBJECT
public:
    // With no parent, the active window of the application (the player window) owns the notice.
    explicit CNoticeDlg(QWidget* parent = nullptr);

    QString m_strText;

protected:
    QWidget* CreateControl(const ControlTemplate& control, QWidget* parent) override;
    bool OnInitDialog() override;
    void OnCommand(int id) override;
};

}  // namespace td
