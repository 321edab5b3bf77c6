#pragma once
// Layout nodes: a tree that places a dialog's controls inside its client area and answers the
// smallest client size at which every fixed-size node still fits.
//
// A leaf (CLayoutCtrl) stands for one control, or for an empty gap without a control. A box
// (CLayoutBox) lines its children up in a row (left to right) or a column (top to bottom). Each
// node carries a size rule for the axis of the box that holds it:
//  - a fixed length in pixels (LAYOUT_FIXED_WIDTH in a row, LAYOUT_FIXED_HEIGHT in a column);
//  - a percentage of the length the fixed siblings leave over (LAYOUT_PERCENT_WIDTH/HEIGHT);
//  - no rule: the node is flexible and shares what is left equally with its flexible siblings.
// Across the box's axis every child fills the whole box. The rule flags of the other axis only
// matter for the minimum-size answers.
//
// All arithmetic is int arithmetic: a percentage is n * value / 100 (product first, truncating),
// a flexible share is remaining / count (truncating; the remainder stays empty at the far end).
// Lengths may come out negative (percentages adding up to more than 100): a child rectangle then
// has its right edge left of its left edge, and every later child is shifted back by that amount.
// Rectangles are QRects built from position and size, so QRect::width()/height() are the lengths
// computed here, negative ones included.
//
// Ownership: a box owns its children and deletes them in index order; deleting the root deletes
// the whole tree. A leaf never owns, creates, hides or destroys its control. The tree is used on
// the GUI thread only.

#include <QPointer>
#include <QRect>
#include <QWidget>

#include <memory>
#include <vector>

namespace td {

class CDialog;

// Size-rule flags of a node.
enum LayoutFlags : unsigned {
    LAYOUT_FIXED_WIDTH = 1,
    LAYOUT_PERCENT_WIDTH = 2,
    LAYOUT_FIXED_HEIGHT = 4,
    LAYOUT_PERCENT_HEIGHT = 8,
};

// Orientation of a box.
enum LayoutOrientation : int {
    LAYOUT_HORIZONTAL = 0,  // a row
    LAYOUT_VERTICAL = 1,    // a column
};

class CLayoutItem {
public:
    CLayoutItem() = default;
    CLayoutItem(const CLayoutItem&) = delete;
    CLayoutItem& operator=(const CLayoutItem&) = delete;
    virtual ~CLayoutItem() = default;

    unsigned GetFlags() const { return m_nFlags; }

    // The node's width in a row; nAvailable is the width the percentage children take their share
    // of. Asked only of nodes with a fixed or percentage width rule.
    virtual int GetWidth(int nAvailable) = 0;
    // The same for the height in a column.
    virtual int GetHeight(int nAvailable) = 0;
    // The smallest width / height the node needs.
    virtual int GetMinWidth() = 0;
    virtual int GetMinHeight() = 0;
    // Places the node and everything below it into pRect (client coordinates of the dialog that
    // owns the tree). A box narrows pRect in place by its margin across its axis. Returns true.
    virtual bool MoveTo(QRect* pRect) = 0;

    unsigned m_nFlags = 0;
};

// A leaf: one control, or a gap when it has no control.
class CLayoutCtrl : public CLayoutItem {
public:
    // A leaf for pWnd (may be null for a gap). With a control, a width or height of 0 is replaced
    // by the control's current width or height; other values are kept as given.
    CLayoutCtrl(QWidget* pWnd, unsigned nFlags, int nWidth, int nHeight);
    // A leaf for the control numbered nID in pParent. Without such a control (or without a
    // parent) the leaf is a gap that keeps nWidth and nHeight unchanged.
    CLayoutCtrl(int nID, CDialog* pParent, unsigned nFlags, int nWidth, int nHeight);

    int GetWidth(int nAvailable) override;
    int GetHeight(int nAvailable) override;
    int GetMinWidth() override;
    int GetMinHeight() override;
    // Moves the control to the rectangle (a gap moves nothing). A negative width or height, which
    // the arithmetic allows, gives the control a width or height of 0. Returns true.
    bool MoveTo(QRect* pRect) override;

    int m_nWidth = 0;   // fixed width in pixels or width percentage, as the flags say
    int m_nHeight = 0;  // fixed height in pixels or height percentage
    // The control this leaf moves; null for a gap. Guarded, so a control deleted behind the
    // tree's back turns the leaf into a gap instead of a dangling pointer.
    QPointer<QWidget> m_pWnd;
};

// A box: a row or a column of owned children.
class CLayoutBox : public CLayoutItem {
public:
    CLayoutBox(int nOrientation, int nMargin);
    ~CLayoutBox() override;

    // Appends a node, taking ownership; its flags are not touched. A null node is refused (false).
    bool AddItem(CLayoutItem* pItem);
    // Appends a child box with the size rule nFlags, taking ownership. A box of this box's own
    // orientation (or null) is refused with false and stays the caller's, its flags untouched.
    // With a fixed rule for this box's axis and nSize 0, the child's length becomes its own
    // minimum along that axis at this moment (later additions to it do not change it); with a
    // fixed rule and a non-zero nSize, nSize is the length; with a percentage rule, nSize is the
    // percentage; without a rule for this axis the child's m_nSize is left alone.
    bool AddBox(CLayoutBox* pBox, unsigned nFlags, int nSize);

    int GetWidth(int nAvailable) override;
    int GetHeight(int nAvailable) override;
    int GetMinWidth() override;
    int GetMinHeight() override;
    // Distributes the rectangle's length among the children (fixed first, then percentages of
    // what the fixed ones leave, then equal flexible shares) and moves each child there.
    bool MoveTo(QRect* pRect) override;

    int GetCount() const { return static_cast<int>(m_arrChildren.size()); }
    CLayoutItem* GetAt(int index) const { return m_arrChildren.at(index).get(); }

    int m_nOrientation;
    std::vector<std::unique_ptr<CLayoutItem>> m_arrChildren;
    int m_nSize = 0;     // the box's own length in its parent (pixels or percentage)
    int m_nSpacing = 0;  // gap between neighbouring children along the axis
    int m_nMargin;       // kept free inside the rectangle on all four sides
};

}  // namespace td
