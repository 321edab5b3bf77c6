// What a screen reader hears: every control of the player window read back through Qt's
// accessibility interface, the way an assistive tool would find it.

#include "tests/window/PlayerFixture.h"

#include <QAccessible>
#include <QAccessibleInterface>

namespace td::test {

namespace {
QAccessibleInterface* Accessible(QWidget* widget) { return QAccessible::queryAccessibleInterface(widget); }

// What each button does, with the template caption and tooltip it keeps. Tooltips are empty
// where the window has none.
struct SpokenButton {
    int id;
    const char* caption;
    const char* name;
    const char* tooltip;
};
const SpokenButton kButtons[] = {
    {IDC_FR, "FR", "Fast rewind", "FastRewind"},
    {IDC_FF, "FF", "Fast forward", "FastForward"},
    {IDC_PREV, "Pre", "Step back", "PreviousFrame"},
    {IDC_NEXT, "Next", "Step forward", "NextFrame"},
    {IDC_OPEN, "Open", "Open", "Open"},
    {IDC_PLAY, "Play", "Play", "Play"},
    {IDC_STOP, "Stop", "Stop", "Stop"},
    {IDC_PAUSE, "Pause", "Pause", "Pause"},
    {IDC_EXIT, "Exit", "Exit", "Exit"},
    {IDC_SPEED_HALF, "0.5", "Half speed", "SlowSpeed"},
    {IDC_SPEED1, "1", "Normal speed", "NomalSpeed"},
    {IDC_SPEED2, "2", "Double speed", "FastSpeed"},
    {IDC_SIZE1, "x 1", "Size 1", "NomalSize"},
    {IDC_SIZE2, "x 2", "Size 2", "DobleSize"},
    {IDC_FULL, "full", "Full screen", "FullSize"},
    {IDC_VCD, "VCD", "Video CD", "VcdOpen"},
    {IDC_MINIMIZE, "-", "Minimise", "Minimize"},
    {IDC_ABOUT, "about", "Help", "About"},
    {IDC_VOLUME_ICON, "V", "Volume", ""},
    {IDC_FRAMES, "frame", "Count frames", "ViewFrame"},
    {IDC_SECONDS, "Button1", "Count seconds", "ViewTime"},
    {IDC_LOOP, "noLoop", "Loop on", "Loop"},
    {IDC_LOOP_OFF, "Button2", "Loop off", "NoLoop"},
    {IDC_THEME1, "빨", "Red theme", ""},
    {IDC_THEME2, "주", "Orange theme", ""},
    {IDC_THEME3, "노", "Yellow theme", ""},
    {IDC_THEME4, "초", "Green theme", ""},
    {IDC_THEME5, "파", "Blue theme", ""},
    {IDC_THEME6, "남", "Indigo theme", ""},
    {IDC_THEME7, "보", "Violet theme", ""},
};
}  // namespace

class Accessibility : public PlayerFixture {};

TEST_F(Accessibility, EveryButtonIsNamedByWhatItDoesAndDescribedByItsTooltip) {
    Start();
    for (const SpokenButton& expected : kButtons) {
        SCOPED_TRACE(expected.name);
        QWidget* button = dialog->GetDlgItem(expected.id);
        ASSERT_NE(button, nullptr);
        QAccessibleInterface* spoken = Accessible(button);
        ASSERT_NE(spoken, nullptr);
        EXPECT_EQ(spoken->role(), QAccessible::Button);
        EXPECT_EQ(spoken->text(QAccessible::Name), QString::fromUtf8(expected.name));
        EXPECT_EQ(spoken->text(QAccessible::Description), QString::fromUtf8(expected.tooltip));
        // The caption and the tooltip the window shows are unchanged.
        EXPECT_EQ(dialog->GetDlgItemText(expected.id), QString::fromUtf8(expected.caption));
        EXPECT_EQ(button->toolTip(), QString::fromUtf8(expected.tooltip));
    }
}

TEST_F(Accessibility, SlidersAreNamedAndTheTextsAreReadAsTheyStand) {
    Start();
    OpenClip(QStringLiteral("clip.mpg"), FakeMedia{352, 240, 25.0, 100});
    QAccessibleInterface* position = Accessible(dialog->GetDlgItem(IDC_POSITION_SLIDER));
    QAccessibleInterface* volume = Accessible(dialog->GetDlgItem(IDC_VOLUME_SLIDER));
    ASSERT_NE(position, nullptr);
    ASSERT_NE(volume, nullptr);
    EXPECT_EQ(position->role(), QAccessible::Slider);
    EXPECT_EQ(position->text(QAccessible::Name), QStringLiteral("Position"));
    EXPECT_EQ(volume->text(QAccessible::Name), QStringLiteral("Volume level"));
    // A slider's value is what a screen reader reads after its name.
    ASSERT_NE(volume->valueInterface(), nullptr);
    EXPECT_EQ(volume->valueInterface()->currentValue().toInt(), dialog->VolumeSlider().value());

    dialog->OnTimer(CPlayerDlg::kMarqueeTimer);  // the information line shows its first step
    for (int id : {IDC_COUNTER, IDC_INFO}) {
        QAccessibleInterface* text = Accessible(dialog->GetDlgItem(id));
        ASSERT_NE(text, nullptr);
        EXPECT_FALSE(dialog->GetDlgItemText(id).isEmpty());
        EXPECT_EQ(text->text(QAccessible::Name), dialog->GetDlgItemText(id));
    }
    EXPECT_EQ(Accessible(dialog->GetDlgItem(IDC_COUNTER))->text(QAccessible::Name), QStringLiteral("0/100 Frame"));
}

}  // namespace td::test
