#pragma once
// Waiting for a real engine to show a picture, in the engine tests. Header only; needs QtTest.

#include "media/MediaEngine.h"

#include <QTest>

#include <cstdint>
#include <functional>

namespace td::test {

// Waits (pumping the event loop) until the picture drawn (`shown` reads its number) and the
// engine's reported frame are both `frame`, then makes sure the picture stays there. Returns
// `frame`, or the number last seen otherwise (-2: the report moved away, -3: the report never
// matched the picture).
inline int SettleOn(const IMediaEngine& engine, int64_t frame, const std::function<int()>& shown)
{
    int last = -1;
    const bool reached = QTest::qWaitFor([&] {
        last = shown();
        return last == frame && engine.PositionFrame() == frame;
    }, 5000);
    if (!reached)
        return last == frame ? -3 : last;
    QTest::qWait(150);
    return engine.PositionFrame() == frame ? shown() : -2;
}

}  // namespace td::test
