// The keeper that takes a picture the GUI thread has left waiting, with a counter standing in for
// libmpv's render context.

#include "media/PictureKeeper.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace std::chrono_literals;
using td::PictureKeeper;

namespace {

constexpr auto kPatience = 30ms;

struct Keeper {
    std::atomic<int> calls{0};
    std::atomic<bool> pictureThere{true};  // what the render context would say
    PictureKeeper keeper{kPatience, [this] {
        ++calls;
        return pictureThere.exchange(false);
    }};

    // What the GUI thread does when it draws.
    void Draw()
    {
        PictureKeeper::Taking taking(keeper);
        pictureThere = false;
        taking.Done();
    }
};

}  // namespace

TEST(PictureKeeper, TakesAPictureLeftWaitingAndNoneTheWindowTook)
{
    Keeper k;
    // Taken in time, many times over: the keeper never steps in.
    for (int i = 0; i < 10; ++i) {
        k.pictureThere = true;
        k.keeper.Handed();
        std::this_thread::sleep_for(5ms);
        k.Draw();
    }
    std::this_thread::sleep_for(4 * kPatience);
    EXPECT_EQ(k.calls, 0);
    EXPECT_EQ(k.keeper.TakenByKeeper(), 0);

    // Left waiting: taken once, after its patience and not long after.
    k.pictureThere = true;
    const auto start = PictureKeeper::Clock::now();
    k.keeper.Handed();
    while (k.calls == 0 && PictureKeeper::Clock::now() - start < 2s)
        std::this_thread::sleep_for(1ms);
    const auto waited = PictureKeeper::Clock::now() - start;
    EXPECT_GE(waited, kPatience);
    EXPECT_LT(waited, 3 * kPatience + 100ms);
    std::this_thread::sleep_for(4 * kPatience);
    EXPECT_EQ(k.calls, 1);
    EXPECT_EQ(k.keeper.TakenByKeeper(), 1);
}

TEST(PictureKeeper, APictureHandedOverDuringADrawStillWaits)
{
    // The window draws picture 1; picture 2 is handed over between the draw's start and its end.
    // Picture 2 is not taken by that draw, so the keeper must still take it.
    Keeper k;
    k.keeper.Handed();
    {
        PictureKeeper::Taking draw(k.keeper);
        k.keeper.Handed();  // libmpv's video thread does not take the render lock
        draw.Done();
    }
    k.pictureThere = true;
    const auto start = PictureKeeper::Clock::now();
    while (k.calls == 0 && PictureKeeper::Clock::now() - start < 2s)
        std::this_thread::sleep_for(1ms);
    EXPECT_EQ(k.calls, 1);
    EXPECT_EQ(k.keeper.TakenByKeeper(), 1);
}

TEST(PictureKeeper, SomethingHandedOverThatIsNoPictureIsNotCounted)
{
    // libmpv also asks for a redraw without a new picture: the keeper looks and finds none.
    Keeper k;
    k.pictureThere = false;
    k.keeper.Handed();
    const auto start = PictureKeeper::Clock::now();
    while (k.calls == 0 && PictureKeeper::Clock::now() - start < 2s)
        std::this_thread::sleep_for(1ms);
    std::this_thread::sleep_for(4 * kPatience);
    EXPECT_EQ(k.calls, 1);
    EXPECT_EQ(k.keeper.TakenByKeeper(), 0);
}
