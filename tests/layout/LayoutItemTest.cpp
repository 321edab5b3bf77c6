// Layout nodes: distribution along a box's axis, minimum sizes, AddBox rules, leaves for controls.
#include "layout/LayoutItem.h"
#include "platform/Dialog.h"
#include "res/ControlIds.h"
#include "res/Templates.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

namespace td {

void PrintTo(const QRect& r, std::ostream* os) {
    *os << "QRect(" << r.x() << ", " << r.y() << ", " << r.width() << ", " << r.height() << ")";
}

namespace {

// Short forms for the case tables. A child with neither flag for the box's axis is flexible and
// shares what the fixed and percentage children leave.
constexpr unsigned FW = LAYOUT_FIXED_WIDTH, PW = LAYOUT_PERCENT_WIDTH;
constexpr unsigned FH = LAYOUT_FIXED_HEIGHT, PH = LAYOUT_PERCENT_HEIGHT;

// A gap leaf that remembers every rectangle it was moved to.
class RecordingLeaf : public CLayoutCtrl {
public:
    // Without a widget the leaf is a pure gap, so the given lengths stay as they are, zeros
    // included.
    RecordingLeaf(unsigned flags, int width, int height, std::vector<QRect>* log)
        : CLayoutCtrl(static_cast<QWidget*>(nullptr), flags, width, height), m_log(log) {}
    bool MoveTo(QRect* pRect) override {
        // Logged before the base class handles it, so the test sees the rectangle exactly as the
        // box passed it, negative lengths included.
        m_log->push_back(*pRect);
        return CLayoutCtrl::MoveTo(pRect);
    }

private:
    // Not owned. One log is shared by several leaves, so its order is also the order in which they
    // were moved.
    std::vector<QRect>* m_log;
};

struct Child {
    unsigned flags;
    int length;  // along the box's axis: pixels or percent
};

struct DistributionCase {
    const char* name;
    int orientation;
    int margin;
    QRect rect;
    std::vector<Child> children;
    std::vector<QRect> expected;  // one rectangle per child; QRect(x, y, length, across)
    QRect narrowed;               // the caller's rectangle afterwards
};

// Fixed lengths come off first, percentages apply to what is left, and flexible children split the
// rest, each step rounding down. In the first case 300 - 50 = 250, half of that is 125, and the
// other 125 gives 62 twice, so x = 299 stays empty. With margin 2 in 105, 101 is left: 33 percent
// gives 33, and the remaining 68 gives 34 twice. Two 60 percent children in 100 leave -20 for the
// flexible one, which moves the next child back from 60 to 40.
const DistributionCase kDistributionCases[] = {
    {"fixed 50, percent 50, two flexible in 300: last column empty", LAYOUT_HORIZONTAL, 0, QRect(0, 0, 300, 20),
     {{FW, 50}, {PW, 50}, {0, 0}, {0, 0}},
     {QRect(0, 0, 50, 20), QRect(50, 0, 125, 20), QRect(175, 0, 62, 20), QRect(237, 0, 62, 20)},
     QRect(0, 0, 300, 20)},
    {"three flexible in 100 get 33 each", LAYOUT_HORIZONTAL, 0, QRect(0, 0, 100, 10),
     {{0, 0}, {0, 0}, {0, 0}},
     {QRect(0, 0, 33, 10), QRect(33, 0, 33, 10), QRect(66, 0, 33, 10)},
     QRect(0, 0, 100, 10)},
    {"fixed longer than the box: the rest get 0, fixed run past the edge", LAYOUT_HORIZONTAL, 0,
     QRect(0, 0, 100, 10),
     {{FW, 80}, {FW, 60}, {PW, 50}, {0, 0}},
     {QRect(0, 0, 80, 10), QRect(80, 0, 60, 10), QRect(140, 0, 0, 10), QRect(140, 0, 0, 10)},
     QRect(0, 0, 100, 10)},
    {"percentages over 100: flexible negative, later child shifted back", LAYOUT_HORIZONTAL, 0,
     QRect(0, 0, 100, 10),
     {{PW, 60}, {0, 0}, {PW, 60}},
     {QRect(0, 0, 60, 10), QRect(60, 0, -20, 10), QRect(40, 0, 60, 10)},
     QRect(0, 0, 100, 10)},
    {"a gap takes its share between fixed leaves", LAYOUT_HORIZONTAL, 0, QRect(5, 7, 100, 10),
     {{FW, 10}, {0, 0}, {FW, 10}},
     {QRect(5, 7, 10, 10), QRect(15, 7, 80, 10), QRect(95, 7, 10, 10)},
     QRect(5, 7, 100, 10)},
    {"percentages of what the fixed leave, in a column", LAYOUT_VERTICAL, 0, QRect(0, 0, 50, 107),
     {{FH, 7}, {PH, 50}, {0, 0}},
     {QRect(0, 0, 50, 7), QRect(0, 7, 50, 50), QRect(0, 57, 50, 50)},
     QRect(0, 0, 50, 107)},
    {"margin narrows the column across its axis and insets along it", LAYOUT_VERTICAL, 5, QRect(10, 20, 100, 200),
     {{FH, 30}, {0, 0}},
     {QRect(15, 25, 90, 30), QRect(15, 55, 90, 160)},
     QRect(15, 20, 90, 200)},
    {"margin in a row with truncated percentage", LAYOUT_HORIZONTAL, 2, QRect(0, 0, 105, 30),
     {{PW, 33}, {0, 0}, {0, 0}},
     {QRect(2, 2, 33, 26), QRect(35, 2, 34, 26), QRect(69, 2, 34, 26)},
     QRect(0, 2, 105, 26)},
};

TEST(LayoutBoxTest, DistributesLengthsAlongItsAxis) {
    for (const DistributionCase& c : kDistributionCases) {
        SCOPED_TRACE(c.name);
        std::vector<QRect> log;
        CLayoutBox box(c.orientation, c.margin);
        for (const Child& child : c.children) {
            const bool row = c.orientation == LAYOUT_HORIZONTAL;
            // The length goes to the box's own axis; the other one is 0, as the box sets the size
            // across from its rectangle.
            box.AddItem(new RecordingLeaf(child.flags, row ? child.length : 0, row ? 0 : child.length, &log));
        }
        // MoveTo writes the narrowed rectangle back to its argument, so it gets a copy and the
        // table stays unchanged.
        QRect rect = c.rect;
        EXPECT_TRUE(box.MoveTo(&rect));
        EXPECT_EQ(log, c.expected);
        EXPECT_EQ(rect, c.narrowed);
    }
}

TEST(LayoutBoxTest, MinimumSizes) {
    CLayoutBox emptyRow(LAYOUT_HORIZONTAL, 3);
    QRect rect(0, 0, 50, 50);
    EXPECT_TRUE(emptyRow.MoveTo(&rect));
    // With no children only the margin on both sides remains: 2 * 3 = 6.
    EXPECT_EQ(emptyRow.GetMinWidth(), 6);
    EXPECT_EQ(emptyRow.GetMinHeight(), 6);

    // Along the axis only fixed children count; across it the largest fixed one.
    std::vector<QRect> log;
    CLayoutBox row(LAYOUT_HORIZONTAL, 2);
    row.AddItem(new RecordingLeaf(FW | FH, 50, 20, &log));
    row.AddItem(new RecordingLeaf(PW | FH, 30, 40, &log));
    row.AddItem(new RecordingLeaf(0, 70, 90, &log));
    // 50 from the fixed child plus 2 * 2 margin. The 30 is a percentage and the 70 belongs to a
    // flexible child, so neither counts.
    EXPECT_EQ(row.GetMinWidth(), 54);
    // The larger fixed height, 40, plus 4 for the margins; the flexible child's 90 is ignored.
    EXPECT_EQ(row.GetMinHeight(), 44);

    CLayoutBox column(LAYOUT_VERTICAL, 1);
    column.AddItem(new RecordingLeaf(FH, 0, 10, &log));
    column.AddItem(new RecordingLeaf(FW | FH, 70, 15, &log));
    column.AddItem(new RecordingLeaf(PW | PH, 90, 90, &log));
    // 10 + 15 + 2 * 1. Across the axis only the second child has a fixed width, which gives 70 + 2
    // = 72 below.
    EXPECT_EQ(column.GetMinHeight(), 27);
    EXPECT_EQ(column.GetMinWidth(), 72);
}

TEST(LayoutBoxTest, AddBoxRefusesTheSameOrientation) {
    CLayoutBox column(LAYOUT_VERTICAL, 0);
    column.AddItem(new CLayoutCtrl(static_cast<QWidget*>(nullptr), FH, 0, 10));
    // Held by a unique_ptr because a refused box is not taken over by the column and still belongs
    // to the caller.
    auto inner = std::make_unique<CLayoutBox>(LAYOUT_VERTICAL, 0);
    EXPECT_FALSE(column.AddBox(inner.get(), FH, 0));
    EXPECT_EQ(column.GetCount(), 1);
    // A refusal must leave the box as it was, without the rule or a recorded size.
    EXPECT_EQ(inner->GetFlags(), 0u);
    EXPECT_EQ(inner->m_nSize, 0);
}

TEST(LayoutBoxTest, AddBoxRecordsTheChildsMinimumAtThatMoment) {
    std::vector<QRect> log;
    CLayoutBox column(LAYOUT_VERTICAL, 0);
    auto* row = new CLayoutBox(LAYOUT_HORIZONTAL, 0);
    row->AddItem(new RecordingLeaf(FW | FH, 40, 20, &log));
    // The length argument is 0; for a fixed rule the recorded size comes from the row's own
    // minimum, here 20.
    ASSERT_TRUE(column.AddBox(row, FH, 0));
    EXPECT_EQ(row->GetFlags(), FH);
    EXPECT_EQ(row->m_nSize, 20);

    // A taller child added later changes neither the recorded height nor the placement.
    row->AddItem(new RecordingLeaf(FW | FH, 10, 50, &log));
    EXPECT_EQ(row->m_nSize, 20);
    // Once a fixed height is recorded it answers this query in place of the children, so the new
    // 50 pixel leaf does not show. Children therefore have to be added before the box is put into
    // its parent.
    EXPECT_EQ(row->GetMinHeight(), 20);
    EXPECT_EQ(column.GetMinHeight(), 20);
    column.AddItem(new RecordingLeaf(0, 0, 0, &log));
    QRect rect(0, 0, 100, 100);
    column.MoveTo(&rect);
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0], QRect(0, 0, 40, 20));
    // Cut to the row's 20 pixels although this leaf asked for 50.
    EXPECT_EQ(log[1], QRect(40, 0, 10, 20));
    // The flexible gap gets the 100 - 20 = 80 pixels below the row.
    EXPECT_EQ(log[2], QRect(0, 20, 100, 80));

    // A percentage rule records the given percentage; a fixed width records the minimum width.
    auto* percentRow = new CLayoutBox(LAYOUT_HORIZONTAL, 0);
    ASSERT_TRUE(column.AddBox(percentRow, PH, 25));
    EXPECT_EQ(percentRow->m_nSize, 25);
    // A percentage is taken of the length passed in and rounded down: 25 percent of 202 is 50.5,
    // so 50.
    EXPECT_EQ(percentRow->GetHeight(202), 50);

    CLayoutBox outerRow(LAYOUT_HORIZONTAL, 0);
    auto* innerColumn = new CLayoutBox(LAYOUT_VERTICAL, 4);
    innerColumn->AddItem(new RecordingLeaf(FW, 30, 0, &log));
    ASSERT_TRUE(outerRow.AddBox(innerColumn, FW, 0));
    // The child's 30 plus a margin of 4 on both sides.
    EXPECT_EQ(innerColumn->m_nSize, 38);
    EXPECT_EQ(innerColumn->GetWidth(0), 38);
    // The minimum adds the margins to the recorded size, 38 + 8 = 46, while GetWidth above returns
    // the recorded 38 alone.
    EXPECT_EQ(innerColumn->GetMinWidth(), 46);
}

class LeafForControlTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dialog.InitDialog()); }
    // A plain dialog without a layout tree, so only the leaves under test move its controls.
    CDialog m_dialog{PlayerDialogTemplate()};
};

TEST_F(LeafForControlTest, ZeroLengthsTakeTheControlsSizeAndMissingControlsStayGaps) {
    QWidget* open = m_dialog.GetDlgItem(IDC_OPEN);
    ASSERT_NE(open, nullptr);
    // Four different numbers, so a mix-up of position and size or of width and height would show.
    open->setGeometry(31, 47, 23, 17);

    CLayoutCtrl sized(IDC_OPEN, &m_dialog, FW | FH, 0, 0);
    EXPECT_EQ(sized.m_pWnd, open);
    EXPECT_EQ(sized.m_nWidth, 23);
    EXPECT_EQ(sized.m_nHeight, 17);

    // Each length is decided separately: the given 5 is kept, and only the zero height is read
    // from the control.
    CLayoutCtrl given(open, PW, 5, 0);
    EXPECT_EQ(given.m_nWidth, 5);
    EXPECT_EQ(given.m_nHeight, 17);

    // No control has this id, so there is no size to copy and the zeros remain.
    CLayoutCtrl missing(4242, &m_dialog, FW | FH, 0, 0);
    EXPECT_EQ(missing.m_pWnd, nullptr);
    EXPECT_EQ(missing.m_nWidth, 0);
    EXPECT_EQ(missing.m_nHeight, 0);
    QRect rect(0, 0, 10, 10);
    EXPECT_TRUE(missing.MoveTo(&rect));
}

TEST_F(LeafForControlTest, MovesItsControlAndShowsNegativeLengthsAsEmpty) {
    QWidget* play = m_dialog.GetDlgItem(IDC_PLAY);
    CLayoutCtrl leaf(IDC_PLAY, &m_dialog, 0, 0, 0);
    QRect rect(12, 14, 30, 9);
    leaf.MoveTo(&rect);
    EXPECT_EQ(play->geometry(), QRect(12, 14, 30, 9));
    // The kind of rectangle a box hands out when percentages exceed 100. The control keeps the
    // position, but its width is raised to 0.
    rect = QRect(60, 3, -20, 9);
    leaf.MoveTo(&rect);
    EXPECT_EQ(play->geometry(), QRect(60, 3, 0, 9));

    // A control deleted behind the tree's back leaves a gap, not a dangling pointer.
    delete play;
    EXPECT_EQ(leaf.m_pWnd, nullptr);
    EXPECT_TRUE(leaf.MoveTo(&rect));
}

}  // namespace
}  // namespace td
