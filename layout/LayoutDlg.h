#pragma once
// CLayoutDlg: a dialog that owns a layout tree and re-lays its controls on every resize, keeps
// the window from being sized below the tree's minimum, and names the player's buttons with
// tooltips.
//
// A derived class builds its tree in its OnInitDialog, after calling this class's OnInitDialog
// (which registers the tooltips), hands the root over with SetLayoutRoot and calls UpdateLayout
// once. It places the tree in its override of ArrangeControls; this class itself never moves the
// tree, so size changes before the tree exists place nothing and limit nothing.
//
// The tree refers to the dialog's controls, so it is deleted before they are: by DestroyLayout,
// or at the latest when this class's destructor runs, before the QWidget children go.
// Everything here runs on the GUI thread.

#include "layout/LayoutItem.h"
#include "platform/Dialog.h"

namespace td {

class CLayoutDlg : public CDialog {
    Q_OBJECT
public:
    explicit CLayoutDlg(DialogTemplate dialogTemplate, QWidget* parent = nullptr, bool sizingBorder = false);
    ~CLayoutDlg() override;

    // Takes ownership of the root of the layout tree (deleting a previous one) and limits the
    // window's size to the tree's minimum plus the frame. Null removes the tree.
    void SetLayoutRoot(CLayoutItem* pRoot);
    CLayoutItem* LayoutRoot() const { return m_pLayoutRoot; }
    // Deletes the tree, as closing the window for good does; afterwards size changes touch no
    // node and the window has no minimum size of its own any more.
    void DestroyLayout();

    // Re-lays the controls: reads the client rectangle and calls ArrangeControls with it while
    // the client area's painting is switched off, then repaints the client area once.
    void UpdateLayout();

protected:
    // Names the player's buttons with tooltips (VcdOpen, Open, Play, ...); controls the dialog
    // does not have are skipped, and no other control gets one.
    bool OnInitDialog() override;
    // Re-lays the controls after every size change (also when minimised: the client rectangle is
    // empty then and ArrangeControls is expected to skip it), then lets the events that are
    // waiting run once, so the moved controls repaint during a live resize. A size change that
    // arrives from inside that pass re-lays without pumping again, so the nesting stops there.
    void OnSize(int type, int cx, int cy) override;
    // Places the controls into the client rectangle. This version does nothing.
    virtual void ArrangeControls(QRect* pRect);

    // The root node of the layout tree, owned by the dialog; null while there is no tree.
    CLayoutItem* m_pLayoutRoot = nullptr;

private:
    void ApplyMinimumSize();

    bool m_pumping = false;
};

}  // namespace td
