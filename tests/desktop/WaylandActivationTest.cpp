// The Wayland activation as a native client of sway (run through with_sway.sh), which offers
// xdg-activation-v1 and is told to give activated windows the focus: a window behind another one
// gets the focus; a window hidden before the compositor's token arrives is left alone and the
// connection stays usable; a window not shown yet asks nothing.

#include "platform/WaylandActivation.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QRasterWindow>

#include <functional>
#include <memory>

namespace td {
namespace {

bool WaitFor(const std::function<bool()>& condition, int ms = 5000) {
    QDeadlineTimer deadline(ms);
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Lets the compositor's answers to what was sent so far arrive and be handled.
void Drain() {
    QDeadlineTimer deadline(300);
    while (!deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

class Activation : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("wayland")) << "run through with_sway.sh";
        ASSERT_EQ(QProcess::execute(QStringLiteral("swaymsg"), {QStringLiteral("focus_on_window_activation"), QStringLiteral("focus")}), 0);
        m_behind = ShowWindow();
        m_front = ShowWindow();
        ASSERT_TRUE(m_behind && m_front);
        // sway gives a new window the focus.
        ASSERT_TRUE(WaitFor([&] { return m_front->isActive() && !m_behind->isActive(); }));
    }
    static std::unique_ptr<QRasterWindow> ShowWindow() {
        auto window = std::make_unique<QRasterWindow>();
        window->resize(320, 240);
        window->show();
        if (!WaitFor([&] { return window->isExposed(); })) return nullptr;
        return window;
    }
    void FocusFront() {
        std::unique_ptr<WaylandActivation> front = WaylandActivation::ForWindow(m_front.get());
        ASSERT_TRUE(front && front->Activate());
        ASSERT_TRUE(WaitFor([&] { return m_front->isActive() && !m_behind->isActive(); }));
    }
    std::unique_ptr<QRasterWindow> m_behind;
    std::unique_ptr<QRasterWindow> m_front;
};

TEST_F(Activation, TheWindowBehindGetsTheFocus) {
    std::unique_ptr<WaylandActivation> activation = WaylandActivation::ForWindow(m_behind.get());
    ASSERT_TRUE(activation);
    ASSERT_TRUE(activation->Activate());
    EXPECT_TRUE(WaitFor([&] { return m_behind->isActive() && !m_front->isActive(); }));
    EXPECT_TRUE(activation->Offered());
    // Asked twice before the first token has come: the window is activated all the same.
    FocusFront();
    ASSERT_TRUE(activation->Activate());
    ASSERT_TRUE(activation->Activate());
    EXPECT_TRUE(WaitFor([&] { return m_behind->isActive() && !m_front->isActive(); }));
}

TEST_F(Activation, AWindowHiddenBeforeItsTokenComesIsLeftAlone) {
    std::unique_ptr<WaylandActivation> activation = WaylandActivation::ForWindow(m_behind.get());
    ASSERT_TRUE(activation && activation->Activate());
    m_behind->hide();
    Drain();
    EXPECT_TRUE(m_front->isActive());
    // The connection is still in order: the window shown again is activated on request.
    m_behind->show();
    ASSERT_TRUE(WaitFor([&] { return m_behind->isExposed(); }));
    ASSERT_TRUE(WaitFor([&] { return m_behind->isActive(); }));  // sway focuses what shows
    FocusFront();
    ASSERT_TRUE(activation->Activate());
    EXPECT_TRUE(WaitFor([&] { return m_behind->isActive() && !m_front->isActive(); }));
}

TEST_F(Activation, AWindowNotShownAsksNothing) {
    QRasterWindow unshown;
    std::unique_ptr<WaylandActivation> activation = WaylandActivation::ForWindow(&unshown);
    ASSERT_TRUE(activation);
    EXPECT_FALSE(activation->Activate());
    Drain();
    EXPECT_TRUE(m_front->isActive());
}

}  // namespace
}  // namespace td

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
