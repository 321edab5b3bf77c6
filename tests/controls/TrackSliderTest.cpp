// CTrackSlider: what the window hears of presses, moves, releases and keys on the volume and
// position sliders of the player template, and where the thumb goes.

#include "PlayerTemplateDialog.h"

#include "res/ControlIds.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <optional>
#include <string>
#include <vector>

namespace td::test {
namespace {

constexpr int V = IDC_VOLUME_SLIDER, P = IDC_POSITION_SLIDER;

// Where on the slider an action happens, worked out when it happens.
enum class At {
    Thumb,        // the thumb's centre
    LeftEnd,      // 2 pixels from the left edge (beside the thumb)
    RightEnd,     // 3 pixels from the right edge (beside the thumb)
    OutLeft,      // 7 pixels left of the slider
    OutRight,     // 9 pixels past its right edge
    FarLeft,      // 40 pixels left of it (drags the thumb to the low end)
    FarRight,     // 40 pixels past it (drags the thumb to the high end)
};

int XAt(const CTrackSlider* slider, At at) {
    const int w = slider->width();
    switch (at) {
    case At::Thumb: return slider->ThumbRect().center().x();
    case At::LeftEnd: return 2;
    case At::RightEnd: return w - 3;
    case At::OutLeft: return -7;
    case At::OutRight: return w + 9;
    case At::FarLeft: return -40;
    case At::FarRight: return w + 40;
    }
    return 0;
}

struct Step {
    enum Kind { Press, Drag, Hover, Release, Key } kind;
    int slider;
    At at = At::Thumb;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    Qt::Key key = Qt::Key_unknown;
};

// An expected report; lParam is either a literal or the x of a position, measured on the slider.
struct Expect {
    int wParam;
    long lParam;
    bool released;
    int value;
};

struct Case {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::pair<Expect, std::optional<At>>> reports;  // the At, when given, replaces lParam
    int volume, position;                                       // values at the end
    bool volumeReleased, positionReleased;                      // m_bReleased at the end
};

constexpr long kShift = long(Qt::ShiftModifier);

const Case kCases[] = {
    {"volume press and release beside the thumb: a page down, two reports",
     {{Step::Press, V, At::LeftEnd}, {Step::Release, V, At::LeftEnd}},
     {{{V, 0, false, 6}, {}}, {{V, 0, true, 6}, {}}},
     6, 500, true, false},
    {"volume release reports the modifiers held",
     {{Step::Press, V, At::RightEnd}, {Step::Release, V, At::RightEnd, Qt::ShiftModifier}},
     {{{V, 0, false, 10}, {}}, {{V, kShift, true, 10}, {}}},
     10, 500, true, false},
    {"volume press on the thumb leaves it where it is",
     {{Step::Press, V, At::Thumb}, {Step::Release, V, At::Thumb}},
     {{{V, 0, false, 8}, {}}, {{V, 0, true, 8}, {}}},
     8, 500, true, false},
    {"position press and release: one report at the release, with its x",
     {{Step::Press, P, At::RightEnd}, {Step::Release, P, At::RightEnd}},
     {{{P, 0, true, 600}, At::RightEnd}},
     8, 600, false, true},
    {"position release left of the slider reports a negative x",
     {{Step::Press, P, At::Thumb}, {Step::Release, P, At::OutLeft}},
     {{{P, 0, true, 500}, At::OutLeft}},
     8, 500, false, true},
    {"position release past the slider reports an x beyond its width",
     {{Step::Press, P, At::LeftEnd}, {Step::Release, P, At::OutRight}},
     {{{P, 0, true, 400}, At::OutRight}},
     8, 400, false, true},
    {"volume drag: the thumb follows and each move reports its x",
     {{Step::Press, V, At::Thumb}, {Step::Drag, V, At::FarRight}, {Step::Drag, V, At::FarLeft},
      {Step::Release, V, At::FarLeft}},
     {{{V, 0, false, 8}, {}}, {{V, 0, false, 16}, At::FarRight}, {{V, 0, false, 0}, At::FarLeft},
      {{V, 0, true, 0}, {}}},
     0, 500, true, false},
    {"position drag: the thumb follows, the report waits for the release",
     {{Step::Press, P, At::Thumb}, {Step::Drag, P, At::FarRight}, {Step::Release, P, At::FarRight}},
     {{{P, 0, true, 1000}, At::FarRight}},
     8, 1000, false, true},
    {"moves without a held thumb are ignored",
     {{Step::Hover, V, At::RightEnd}, {Step::Hover, P, At::RightEnd}, {Step::Press, V, At::LeftEnd},
      {Step::Drag, V, At::FarRight}, {Step::Release, V, At::FarRight}},
     {{{V, 0, false, 6}, {}}, {{V, 0, true, 6}, {}}},
     6, 500, true, false},
    {"keys move the thumbs without a report",
     {{Step::Key, V, At::Thumb, Qt::NoModifier, Qt::Key_Right}, {Step::Key, V, At::Thumb, Qt::NoModifier, Qt::Key_PageUp},
      {Step::Key, P, At::Thumb, Qt::NoModifier, Qt::Key_Left}},
     {},
     11, 499, false, false},
};

void SendMove(QWidget* widget, QPoint pos, Qt::MouseButtons buttons) {
    QMouseEvent move(QEvent::MouseMove, pos, widget->mapToGlobal(pos), Qt::NoButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

class TrackSliderReports : public ::testing::TestWithParam<Case> {};

TEST_P(TrackSliderReports, ReportAsTheTableSays) {
    const Case& c = GetParam();
    PlayerTemplateDialog dialog;
    CTrackSlider* volume = dialog.Slider(V);
    CTrackSlider* position = dialog.Slider(P);
    ASSERT_TRUE(volume && position);
    volume->setRange(0, 16);
    volume->setPageStep(2);
    volume->setValue(8);
    position->setRange(0, 1000);
    position->setPageStep(100);
    position->setValue(500);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    ASSERT_FALSE(volume->m_bReleased);
    ASSERT_FALSE(position->m_bReleased);

    std::vector<SliderReport> expected;
    size_t next = 0;
    for (const Step& step : c.steps) {
        CTrackSlider* slider = dialog.Slider(step.slider);
        const QPoint pos(XAt(slider, step.at), slider->height() / 2);
        switch (step.kind) {
        case Step::Press: QTest::mousePress(slider, Qt::LeftButton, step.modifiers, pos); break;
        case Step::Drag: SendMove(slider, pos, Qt::LeftButton); break;
        case Step::Hover: SendMove(slider, pos, Qt::NoButton); break;
        case Step::Release: QTest::mouseRelease(slider, Qt::LeftButton, step.modifiers, pos); break;
        case Step::Key: QTest::keyClick(slider, step.key); break;
        }
        // expected reports so far, with positions measured as they were at this step
        while (next < c.reports.size() && expected.size() < dialog.reports.size()) {
            const auto& [e, at] = c.reports[next++];
            expected.push_back({e.wParam, at ? long(XAt(dialog.Slider(e.wParam), *at)) : e.lParam, e.released, e.value});
        }
    }
    while (next < c.reports.size()) {
        const auto& [e, at] = c.reports[next++];
        expected.push_back({e.wParam, at ? long(XAt(dialog.Slider(e.wParam), *at)) : e.lParam, e.released, e.value});
    }
    EXPECT_EQ(dialog.reports, expected);
    EXPECT_EQ(volume->value(), c.volume);
    EXPECT_EQ(position->value(), c.position);
    EXPECT_EQ(volume->m_bReleased, c.volumeReleased);
    EXPECT_EQ(position->m_bReleased, c.positionReleased);
    EXPECT_FALSE(volume->IsTracking());
    EXPECT_FALSE(position->IsTracking());
}

INSTANTIATE_TEST_SUITE_P(Cases, TrackSliderReports, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return "Case" + std::to_string(info.index);
                         });

TEST(TrackSlider, HeldThumbStaysUnderTheMouseWhileTheWindowMovesTheValue) {
    PlayerTemplateDialog dialog;
    CTrackSlider* position = dialog.Slider(P);
    position->setRange(0, 1000);
    position->setValue(500);
    const QPoint grab(position->ThumbRect().center().x(), position->height() / 2);
    QTest::mousePress(position, Qt::LeftButton, Qt::NoModifier, grab);
    SendMove(position, QPoint(position->width() + 40, grab.y()), Qt::LeftButton);
    const QRect held = position->ThumbRect();
    position->setValue(100);  // the play loop showing the playback position
    EXPECT_EQ(position->ThumbRect(), held);
    QTest::mouseRelease(position, Qt::LeftButton, Qt::NoModifier, QPoint(position->width() + 40, grab.y()));
    position->setValue(100);
    EXPECT_LT(position->ThumbRect().left(), held.left()) << "after the release the thumb shows the value again";
}

TEST(TrackSlider, RepaintsOnlyWhenTheThumbMoves) {
    // A long film moves the position every picture; the thumb moves a pixel every few dozen.
    PlayerTemplateDialog dialog;
    dialog.show();
    CTrackSlider* position = dialog.Slider(P);
    position->setRange(0, 100000);
    position->setValue(0);
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            paints += event->type() == QEvent::Paint;
            return false;
        }
    } counter;
    position->installEventFilter(&counter);
    position->repaint();
    QApplication::processEvents();  // whatever showing the window left to paint
    const QRect first = position->ThumbRect();
    counter.paints = 0;
    position->setValue(10);
    QApplication::processEvents();
    ASSERT_EQ(position->ThumbRect(), first) << "the steps of this test must stay within a pixel";
    EXPECT_EQ(counter.paints, 0) << "the thumb did not move";
    position->setValue(50000);
    QApplication::processEvents();
    EXPECT_NE(position->ThumbRect(), first);
    EXPECT_GE(counter.paints, 1) << "the thumb moved";
    // A change of range that moves the thumb repaints even with the value unchanged.
    counter.paints = 0;
    position->setRange(0, 60000);
    QApplication::processEvents();
    EXPECT_GE(counter.paints, 1);
}

TEST(TrackSlider, ReportsToNobodyOutsideASinkWindow) {
    QWidget window;
    auto* slider = new CTrackSlider(&window);
    CDialog::SetControlId(slider, V);
    slider->setGeometry(0, 0, 60, 14);
    slider->setRange(0, 16);
    slider->setPageStep(2);
    slider->setValue(8);
    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, QPoint(2, 7));
    QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, QPoint(2, 7));
    EXPECT_EQ(slider->value(), 6);
    EXPECT_TRUE(slider->m_bReleased);
}

}  // namespace
}  // namespace td::test
