// The layout dialog base and the player window's tree, on a dialog built from template 102 the
// way the player window builds it: buttons sized to their 20x20 pictures (the two counter buttons
// keep their template size), then the tree, then one re-layout.
#include "layout/LayoutDlg.h"
#include "layout/PlayerLayout.h"
#include "res/ControlIds.h"
#include "res/Templates.h"

#include <QCoreApplication>
#include <QEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>

namespace td {

void PrintTo(const QRect& r, std::ostream* os) {
    *os << "QRect(" << r.x() << ", " << r.y() << ", " << r.width() << ", " << r.height() << ")";
}

namespace {

// Stands in for the player window. While initialising it notes each control's size before the
// first re-layout, and the fixture computes its expected rectangles from those notes.
// ArrangeControls and OnSize are the hooks through which the base class reaches the player's tree
// and the recorder.
class PlayerLayoutDialog : public CLayoutDlg {
public:
    explicit PlayerLayoutDialog(DialogTemplate dialogTemplate = PlayerDialogTemplate())
        : CLayoutDlg(std::move(dialogTemplate), nullptr, true) {}

    std::map<int, QSize> builtSizes;  // each control's size when the tree was built
    int sizeCalls = 0;
    // Stays -1 until the first OnSize.
    int lastSizeType = -1;

protected:
    bool OnInitDialog() override {
        if (!CLayoutDlg::OnInitDialog()) return false;
        for (const ControlTemplate& control : Template().controls) {
            QWidget* widget = GetDlgItem(control.id);
            // A template may lack a control the player normally has, so only the widgets that
            // exist are sized and recorded.
            if (!widget) continue;
            if (control.kind == ControlKind::Button && control.id != IDC_FRAMES && control.id != IDC_SECONDS)
                widget->resize(20, 20);
            // Must be read before UpdateLayout below, which gives the controls the tree's sizes
            // instead of their own.
            builtSizes[control.id] = widget->size();
        }
        // The buttons need their final size by now: a leaf created with a zero length copies its
        // control's current size and does not look again later.
        SetLayoutRoot(BuildPlayerLayout(this));
        UpdateLayout();
        return true;
    }
    void ArrangeControls(QRect* pRect) override { ArrangePlayerControls(m_pLayoutRoot, pRect); }
    void OnSize(int type, int cx, int cy) override {
        ++sizeCalls;
        lastSizeType = type;
        CLayoutDlg::OnSize(type, cx, cy);
    }
};

class PlayerLayoutTest : public ::testing::Test {
protected:
    // The first size events only arrive once the dialog is shown and the queue has run, so the
    // tests start from a settled window. A failed ASSERT here skips the test body.
    void SetUp() override {
        ASSERT_TRUE(m_dialog.InitDialog());
        m_dialog.show();
        QCoreApplication::processEvents();
    }

    // at() throws for a control that was not there when the tree was built, so a missing one
    // cannot pass as zero pixels wide.
    int W(int id) { return m_dialog.builtSizes.at(id).width(); }
    int H(int id) { return m_dialog.builtSizes.at(id).height(); }
    QRect At(int id) { return m_dialog.GetItemRect(id); }

    // Heights of the root's fixed children, top to bottom after the picture.
    int StatusHeight() { return std::max({H(IDC_FRAMES), H(IDC_SECONDS), H(IDC_COUNTER)}); }
    // The buttons are 20 high, so the slider decides the row's height only when it is taller than
    // that.
    int TransportHeight() { return std::max(20, H(IDC_VOLUME_SLIDER)); }
    // The lone 20 is the options row. The picture is left out because it has no height of its own
    // and takes whatever remains.
    int FixedHeight() {
        return H(IDC_POSITION_SLIDER) + StatusHeight() + H(IDC_GAP1) + 20 + H(IDC_GAP2) + TransportHeight();
    }
    int StatusMinWidth() { return W(IDC_FRAMES) + W(IDC_SECONDS) + W(IDC_COUNTER); }
    int TransportBlock() { return 15 * 20 + W(IDC_VOLUME_SLIDER); }
    // The widest row decides. The transport block is at least 15 * 20 = 300 wide, so the options
    // row's 13 * 20 = 260 is never the one that limits.
    QSize MinClient() { return QSize(std::max({StatusMinWidth(), 13 * 20, TransportBlock()}), FixedHeight()); }

    void ResizeClient(QSize client) {
        m_dialog.SetClientSize(client);
        QCoreApplication::processEvents();
    }

    // Checks every row's places for the current client size.
    void ExpectPlacesFor(int width, int height) {
        const int picture = height - FixedHeight();
        // The picture absorbs every change in height; at the minimum client size its height is 0.
        EXPECT_EQ(At(IDC_PLAYER), QRect(0, 0, width, picture));
        int y = picture;
        EXPECT_EQ(At(IDC_POSITION_SLIDER), QRect(0, y, width, H(IDC_POSITION_SLIDER)));
        y += H(IDC_POSITION_SLIDER);

        const int status = StatusHeight();
        EXPECT_EQ(At(IDC_FRAMES), QRect(0, y, W(IDC_FRAMES), status));
        EXPECT_EQ(At(IDC_SECONDS), QRect(W(IDC_FRAMES), y, W(IDC_SECONDS), status));
        EXPECT_EQ(At(IDC_COUNTER), QRect(W(IDC_FRAMES) + W(IDC_SECONDS), y, W(IDC_COUNTER), status));
        // The info text gets the width the three fixed status controls leave, down to 0 when the
        // client is exactly as wide as they are.
        EXPECT_EQ(At(IDC_INFO), QRect(StatusMinWidth(), y, width - StatusMinWidth(), status));
        y += status;
        EXPECT_EQ(At(IDC_GAP1), QRect(0, y, width, H(IDC_GAP1)));
        y += H(IDC_GAP1);

        // Options: four equal gaps around and between the speed, colour and size groups.
        const int gap = (width - 13 * 20) / 4;
        int x = gap;
        for (int id : {IDC_SPEED_HALF, IDC_SPEED1, IDC_SPEED2}) { EXPECT_EQ(At(id), QRect(x, y, 20, 20)) << "control " << id; x += 20; }
        x += gap;
        for (int id : {IDC_THEME1, IDC_THEME2, IDC_THEME3, IDC_THEME4, IDC_THEME5, IDC_THEME6, IDC_THEME7})
            { EXPECT_EQ(At(id), QRect(x, y, 20, 20)) << "control " << id; x += 20; }
        x += gap;
        for (int id : {IDC_SIZE1, IDC_SIZE2, IDC_FULL}) { EXPECT_EQ(At(id), QRect(x, y, 20, 20)) << "control " << id; x += 20; }
        // Dividing by four loses up to 3 pixels, which end up at the right edge. In a width of 403
        // the gap is 143 / 4 = 35, the last button ends at 365, and 403 - 365 - 35 leaves 3.
        EXPECT_LE(width - x - gap, 3);
        y += 20;
        EXPECT_EQ(At(IDC_GAP2), QRect(0, y, width, H(IDC_GAP2)));
        y += H(IDC_GAP2);

        // Transport: one block in the middle, as high as the row.
        const int side = (width - TransportBlock()) / 2;
        x = side;
        for (int id : {IDC_VCD, IDC_OPEN, IDC_LOOP, IDC_LOOP_OFF, IDC_PLAY, IDC_PAUSE, IDC_STOP, IDC_FR, IDC_PREV,
                       IDC_NEXT, IDC_FF, IDC_EXIT, IDC_MINIMIZE, IDC_ABOUT, IDC_VOLUME_ICON})
            { EXPECT_EQ(At(id), QRect(x, y, 20, TransportHeight())) << "control " << id; x += 20; }
        EXPECT_EQ(At(IDC_VOLUME_SLIDER), QRect(x, y, W(IDC_VOLUME_SLIDER), TransportHeight()));
        const int rightSpace = width - At(IDC_VOLUME_SLIDER).x() - W(IDC_VOLUME_SLIDER);
        EXPECT_GE(rightSpace - side, 0);
        // An odd remainder puts its extra pixel on the right: a 360 wide block in 401 has 20 on
        // the left and 21 on the right.
        EXPECT_LE(rightSpace - side, 1);
        // The rows must fill the client exactly, with no strip left over at the bottom.
        EXPECT_EQ(y + TransportHeight(), height);
    }

    PlayerLayoutDialog m_dialog;
};

TEST_F(PlayerLayoutTest, ControlsStandInTheTreesPlacesForEachClientSize) {
    // Right after initialisation, before any resize of ours.
    {
        SCOPED_TRACE("initial");
        const QRect client = m_dialog.GetClientRect();
        ExpectPlacesFor(client.width(), client.height());
    }
    const QSize min = MinClient();
    // Grows both ways, then gets wider but lower, then shrinks to the minimum, so places are
    // checked after enlarging and after shrinking.
    for (QSize client : {min + QSize(101, 150), min + QSize(403, 37), min}) {
        SCOPED_TRACE(testing::Message() << "client " << client.width() << "x" << client.height());
        ResizeClient(client);
        // The expected places are computed from the requested size, so they mean nothing if the
        // window did not take it.
        ASSERT_EQ(m_dialog.Client()->size(), client);
        ExpectPlacesFor(client.width(), client.height());
    }
}

TEST_F(PlayerLayoutTest, WindowCannotBeSizedBelowTheTreesMinimumPlusFrame) {
    // The tree's minimum is for the client area, while minimumSize() limits the whole window, so
    // the frame is added.
    const QSize minimum = MinClient() + m_dialog.FrameSize();
    EXPECT_EQ(m_dialog.minimumSize(), minimum);
    // Far below the limit in both directions; Qt raises the request to the minimum size.
    m_dialog.resize(40, 30);
    QCoreApplication::processEvents();
    EXPECT_EQ(m_dialog.size(), minimum);
    EXPECT_EQ(At(IDC_PLAYER).height(), 0);
    ExpectPlacesFor(MinClient().width(), MinClient().height());
}

TEST_F(PlayerLayoutTest, MinimisingMovesNothing) {
    ResizeClient(MinClient() + QSize(60, 80));
    std::map<int, QRect> before;
    // builtSizes serves here only as the list of control ids.
    for (const auto& [id, size] : m_dialog.builtSizes) before[id] = At(id);
    m_dialog.showMinimized();
    QCoreApplication::processEvents();
    ASSERT_TRUE(m_dialog.isMinimized());
    EXPECT_EQ(m_dialog.lastSizeType, SIZE_MINIMIZED);
    for (const auto& [id, rect] : before) EXPECT_EQ(At(id), rect) << "control " << id;
}

TEST_F(PlayerLayoutTest, WithoutTheTreeNothingIsPlacedOrLimited) {
    // Gives the picture a height of 50, so the later comparison is not made with an empty
    // rectangle.
    ResizeClient(MinClient() + QSize(50, 50));
    const QRect picture = At(IDC_PLAYER);
    m_dialog.DestroyLayout();
    EXPECT_EQ(m_dialog.LayoutRoot(), nullptr);
    EXPECT_EQ(m_dialog.minimumSize(), QSize(0, 0));
    // Narrower than the 300 pixels the transport row alone needs, so this size is reached only if
    // the old limit has gone.
    ResizeClient(QSize(90, 70));
    EXPECT_EQ(m_dialog.Client()->size(), QSize(90, 70));
    EXPECT_EQ(At(IDC_PLAYER), picture);
}

// An event that posts itself again and re-lays the dialog from inside its own delivery: the
// re-layout's pump must neither loop over new events nor pump again when nested.
class ReentrantEvent : public QObject {
public:
    explicit ReentrantEvent(CDialog* dialog) : m_dialog(dialog) {}
    int delivered = 0;

protected:
    bool event(QEvent* e) override {
        if (e->type() != QEvent::User) return QObject::event(e);
        ++delivered;
        if (delivered < 10) {  // bound the test even when the pump misbehaves
            QCoreApplication::postEvent(this, new QEvent(QEvent::User));
            // Runs while the outer SendSizeMessage is still delivering events, which makes this
            // the nested call. The event posted just above is already waiting, so a nested pump
            // would deliver it at once and raise the count too early.
            m_dialog->SendSizeMessage();
        }
        return true;
    }

private:
    CDialog* m_dialog;
};

TEST_F(PlayerLayoutTest, EachSizeChangeLetsTheWaitingEventsRunOnceWithoutNesting) {
    ReentrantEvent probe(&m_dialog);
    QCoreApplication::postEvent(&probe, new QEvent(QEvent::User));
    m_dialog.SendSizeMessage();
    // The first pump delivers the one waiting event. Its handler queues a second one, which has to
    // wait for the next size change.
    EXPECT_EQ(probe.delivered, 1);
    m_dialog.SendSizeMessage();
    // The second call delivers that event and leaves a third in the queue, which Qt discards when
    // probe is destroyed.
    EXPECT_EQ(probe.delivered, 2);
}

TEST(LayoutDlgTooltipTest, ButtonsAreNamedAndNothingElseIs) {
    const std::map<int, QString> expected = {
        {1084, "VcdOpen"},   {1001, "Open"},       {1002, "Play"},      {1069, "Pause"},
        {1003, "Stop"},      {1008, "FastRewind"}, {1004, "PreviousFrame"}, {1005, "NextFrame"},
        {1007, "FastForward"}, {1091, "Minimize"}, {1070, "Exit"},      {1106, "About"},
        {1073, "NomalSpeed"}, {1074, "FastSpeed"}, {1072, "SlowSpeed"}, {1075, "NomalSize"},
        {1076, "DobleSize"}, {1077, "FullSize"},   {1096, "ViewFrame"}, {1111, "ViewTime"},
        {1097, "Loop"},      {1112, "NoLoop"},
    };
    PlayerLayoutDialog dialog;
    ASSERT_TRUE(dialog.InitDialog());
    for (const ControlTemplate& control : dialog.Template().controls) {
        const auto found = expected.find(control.id);
        // A null QString compares equal to an empty one, so a control not in the map must have no
        // tooltip at all.
        const QString want = found == expected.end() ? QString() : found->second;
        EXPECT_EQ(dialog.GetDlgItem(control.id)->toolTip(), want) << "control " << control.id;
    }

    // A template without Open: the other tooltips are still registered.
    DialogTemplate withoutOpen = PlayerDialogTemplate();
    std::erase_if(withoutOpen.controls, [](const ControlTemplate& c) { return c.id == IDC_OPEN; });
    PlayerLayoutDialog partial(withoutOpen);
    ASSERT_TRUE(partial.InitDialog());
    EXPECT_EQ(partial.GetDlgItem(IDC_OPEN), nullptr);
    EXPECT_EQ(partial.GetDlgItem(IDC_PLAY)->toolTip(), "Play");
    // This control comes after Open in the transport row, so the check would catch a registration
    // that stops at the missing button.
    EXPECT_EQ(partial.GetDlgItem(IDC_LOOP_OFF)->toolTip(), "NoLoop");
}

}  // namespace
}  // namespace td
