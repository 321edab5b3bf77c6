/*
 * Turns size rules into pixel positions in two directions. Minimum sizes flow up: a box asks its
 * children, combines their answers and passes the result to its parent. Rectangles flow down: each
 * box cuts the one it is given into a rectangle per child, and the leaves at the bottom move the
 * real widgets. Leaf sizes, and the lengths AddBox takes from a box's minimum, are recorded while
 * the tree is built, so it has to be filled from the inside outwards.
 */
#include "layout/LayoutItem.h"

#include "platform/Dialog.h"

#include <algorithm>

namespace td {

// ---- CLayoutCtrl ----------------------------------------------------------------------------

CLayoutCtrl::CLayoutCtrl(QWidget* pWnd, unsigned nFlags, int nWidth, int nHeight)
    : m_nWidth(nWidth), m_nHeight(nHeight), m_pWnd(pWnd) {
    m_nFlags = nFlags;
    // The size is read once, here. Resizing the control later does not change the leaf, so it must
    // have its intended size by now.
    if (pWnd) {
        // Only the control's size is taken, never its position.
        if (m_nWidth == 0) m_nWidth = pWnd->width();
        if (m_nHeight == 0) m_nHeight = pWnd->height();
    }
}

CLayoutCtrl::CLayoutCtrl(int nID, CDialog* pParent, unsigned nFlags, int nWidth, int nHeight)
    : CLayoutCtrl(pParent ? pParent->GetDlgItem(nID) : nullptr, nFlags, nWidth, nHeight) {}

int CLayoutCtrl::GetWidth(int nAvailable) {
    if (m_nFlags & LAYOUT_FIXED_WIDTH) return m_nWidth;
    // With 250 available and 33 percent this is 8250 / 100 = 82.
    if (m_nFlags & LAYOUT_PERCENT_WIDTH) return nAvailable * m_nWidth / 100;
    return 0;
}

int CLayoutCtrl::GetHeight(int nAvailable) {
    if (m_nFlags & LAYOUT_FIXED_HEIGHT) return m_nHeight;
    if (m_nFlags & LAYOUT_PERCENT_HEIGHT) return nAvailable * m_nHeight / 100;
    return 0;
}

int CLayoutCtrl::GetMinWidth() {
    // Percentage and flexible leaves count as 0, so they can shrink to nothing at the minimum
    // window size.
    return (m_nFlags & LAYOUT_FIXED_WIDTH) ? m_nWidth : 0;
}

int CLayoutCtrl::GetMinHeight() {
    return (m_nFlags & LAYOUT_FIXED_HEIGHT) ? m_nHeight : 0;
}

bool CLayoutCtrl::MoveTo(QRect* pRect) {
    if (m_pWnd && pRect) {
        // A widget cannot have a negative size; a negative length shows as an empty control.
        const QRect target(pRect->left(), pRect->top(), std::max(0, pRect->width()),
                           std::max(0, pRect->height()));
        // An unchanged control is left alone, which spares it needless geometry calls on every
        // re-layout.
        if (m_pWnd->geometry() != target) m_pWnd->setGeometry(target);
    }
    return true;
}

// ---- CLayoutBox -----------------------------------------------------------------------------

CLayoutBox::CLayoutBox(int nOrientation, int nMargin) : m_nOrientation(nOrientation), m_nMargin(nMargin) {
    m_nFlags = 0;
}

CLayoutBox::~CLayoutBox() {
    // The explicit loop fixes the deletion order, because the standard does not say in which order
    // a vector destroys its elements.
    for (auto& child : m_arrChildren) child.reset();
    m_arrChildren.clear();
}

bool CLayoutBox::AddItem(CLayoutItem* pItem) {
    if (!pItem) return false;
    m_arrChildren.emplace_back(pItem);
    return true;
}

bool CLayoutBox::AddBox(CLayoutBox* pBox, unsigned nFlags, int nSize) {
    // Refusal comes before any write, and ownership passes only at emplace_back below, so a
    // refused box is still intact for its owner.
    if (!pBox || pBox->m_nOrientation == m_nOrientation) return false;
    pBox->m_nFlags = nFlags;
    const bool row = m_nOrientation == LAYOUT_HORIZONTAL;
    const unsigned fixedFlag = row ? LAYOUT_FIXED_WIDTH : LAYOUT_FIXED_HEIGHT;
    const unsigned percentFlag = row ? LAYOUT_PERCENT_WIDTH : LAYOUT_PERCENT_HEIGHT;
    if (nFlags & fixedFlag)
        // The minimum is asked now, after the flags are set: a snapshot of the box as filled so far.
        pBox->m_nSize = nSize != 0 ? nSize : (row ? pBox->GetMinWidth() : pBox->GetMinHeight());
    else if (nFlags & percentFlag)
        pBox->m_nSize = nSize;
    m_arrChildren.emplace_back(pBox);
    return true;
}

int CLayoutBox::GetWidth(int nAvailable) {
    if (m_nFlags & LAYOUT_PERCENT_WIDTH) return nAvailable * m_nSize / 100;
    if (m_nFlags & LAYOUT_FIXED_WIDTH) return m_nSize;
    return 0;
}

int CLayoutBox::GetHeight(int nAvailable) {
    if (m_nFlags & LAYOUT_PERCENT_HEIGHT) return nAvailable * m_nSize / 100;
    if (m_nFlags & LAYOUT_FIXED_HEIGHT) return m_nSize;
    return 0;
}

int CLayoutBox::GetMinWidth() {
    if (m_nOrientation == LAYOUT_HORIZONTAL) {
        // Lengths add up along the axis. Children with minimums 40, 0 and 60, spacing 5 and margin
        // 10 give 100 + 10 + 20 = 130.
        int sum = 0;
        for (const auto& child : m_arrChildren) sum += child->GetMinWidth();
        return sum + (GetCount() - 1) * m_nSpacing + 2 * m_nMargin;
    }
    // Across the axis a recorded fixed length wins over the children; without one the widest child
    // decides, since all of them share the same width.
    if ((m_nFlags & LAYOUT_FIXED_WIDTH) && m_nSize != 0) return m_nSize + 2 * m_nMargin;
    int largest = 0;
    for (const auto& child : m_arrChildren) largest = std::max(largest, child->GetMinWidth());
    return largest + 2 * m_nMargin;
}

int CLayoutBox::GetMinHeight() {
    if (m_nOrientation == LAYOUT_VERTICAL) {
        int sum = 0;
        for (const auto& child : m_arrChildren) sum += child->GetMinHeight();
        return sum + (GetCount() - 1) * m_nSpacing + 2 * m_nMargin;
    }
    if ((m_nFlags & LAYOUT_FIXED_HEIGHT) && m_nSize != 0) return m_nSize + 2 * m_nMargin;
    int largest = 0;
    for (const auto& child : m_arrChildren) largest = std::max(largest, child->GetMinHeight());
    return largest + 2 * m_nMargin;
}

bool CLayoutBox::MoveTo(QRect* pRect) {
    if (!pRect) return true;
    const bool row = m_nOrientation == LAYOUT_HORIZONTAL;
    const unsigned fixedFlag = row ? LAYOUT_FIXED_WIDTH : LAYOUT_FIXED_HEIGHT;
    const unsigned percentFlag = row ? LAYOUT_PERCENT_WIDTH : LAYOUT_PERCENT_HEIGHT;
    const int count = GetCount();
    std::vector<int> lengths(count, 0);

    // For example, a row 400 wide with spacing 5 and margin 10 holds a fixed 100, a 50 percent
    // child and two flexible ones. 400 - 15 - 20 leaves 365, the fixed child leaves 265, the
    // percentage takes 132 and each flexible child gets 133 / 2 = 66.
    int remaining = (row ? pRect->width() : pRect->height()) - (count - 1) * m_nSpacing - 2 * m_nMargin;

    // Across the axis the margin is taken off the caller's rectangle itself.
    if (row) {
        pRect->setTop(pRect->top() + m_nMargin);
        pRect->setBottom(pRect->bottom() - m_nMargin);
    } else {
        pRect->setLeft(pRect->left() + m_nMargin);
        pRect->setRight(pRect->right() - m_nMargin);
    }

    int flexibleCount = 0;
    for (int i = 0; i < count; ++i) {
        CLayoutItem* child = m_arrChildren[i].get();
        const unsigned flags = child->GetFlags();
        // A fixed rule beats a percentage when both are set, and the later passes test the flags
        // the same way, so no child is measured twice.
        if (flags & fixedFlag) {
            lengths[i] = row ? child->GetWidth(0) : child->GetHeight(0);
            remaining -= lengths[i];
        }
        if (!(flags & (fixedFlag | percentFlag))) ++flexibleCount;
    }

    // Fixed children wider than the box keep their lengths and run past its edge; the others then
    // share 0 instead of a negative length.
    if (remaining < 0) remaining = 0;
    // Keeping the base apart makes the result independent of child order: two 50 percent children
    // of 265 both get 132, where a running remainder would give the second only 66.
    const int base = remaining;

    // Every percentage is of the same base; remaining may go below 0 here and is left so.
    for (int i = 0; i < count; ++i) {
        CLayoutItem* child = m_arrChildren[i].get();
        const unsigned flags = child->GetFlags();
        if ((flags & percentFlag) && !(flags & fixedFlag)) {
            lengths[i] = row ? child->GetWidth(base) : child->GetHeight(base);
            remaining -= lengths[i];
        }
    }

    // The test also prevents a division by zero. Percentages of 80 and 50 on a base of 200 leave
    // -60, so two flexible children get -30 each.
    if (flexibleCount > 0) {
        const int share = remaining / flexibleCount;
        for (int i = 0; i < count; ++i)
            if (!(m_arrChildren[i]->GetFlags() & (fixedFlag | percentFlag))) lengths[i] = share;
    }

    // Along the axis the margin is applied here and the caller's rectangle keeps its extent. In
    // the example above the children start at 10, 115, 252 and 323.
    int position = (row ? pRect->left() : pRect->top()) + m_nMargin;
    for (int i = 0; i < count; ++i) {
        // Each child gets its own rectangle, because a child box narrows the one it receives and
        // would otherwise shrink its later siblings.
        QRect childRect = row ? QRect(position, pRect->top(), lengths[i], pRect->height())
                              : QRect(pRect->left(), position, pRect->width(), lengths[i]);
        m_arrChildren[i]->MoveTo(&childRect);
        position += lengths[i] + m_nSpacing;
    }
    return true;
}

}  // namespace td
