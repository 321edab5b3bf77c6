// The event pump between libmpv's event thread and the GUI thread, driven by a scripted source in
// place of libmpv: a burst of events costs the GUI thread one wake-up, the events arrive whole and
// in order, and a waiting load sees pictures and events as they come.

#include "media/EventPump.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

using td::EventPump;
using td::MpvEvent;

namespace {

MpvEvent Start(int64_t entry)
{
    MpvEvent event;
    event.kind = MpvEvent::Kind::StartFile;
    event.entry = entry;
    return event;
}

// A source that hands over the events it is given, one per call, and otherwise blocks until it
// is given more or woken to end.
class ScriptedSource {
public:
    void Give(std::vector<MpvEvent> events)
    {
        {
            std::lock_guard lock(m_lock);
            m_events.insert(m_events.end(), events.begin(), events.end());
        }
        m_signal.notify_all();
    }
    EventPump::Source Source()
    {
        return [this] {
            std::unique_lock lock(m_lock);
            m_signal.wait(lock, [this] { return m_quit || !m_events.empty(); });
            EventPump::Pulled pulled;
            if (m_quit) {
                pulled.shutdown = true;
                return pulled;
            }
            pulled.event = m_events.front();
            m_events.erase(m_events.begin());
            return pulled;
        };
    }
    std::function<void()> Wake()
    {
        return [this] {
            {
                std::lock_guard lock(m_lock);
                m_quit = true;
            }
            m_signal.notify_all();
        };
    }

    std::mutex m_lock;
    std::condition_variable m_signal;
    std::vector<MpvEvent> m_events;
    bool m_quit = false;
};

}  // namespace

// Many events pushed from another thread before the GUI thread looks: one queued call takes them
// all, oldest first; the next event after that wakes the GUI thread again.
TEST(EventPumpTest, CoalescesWakeUpsAndHandsEventsOverInOrder)
{
    QObject context;
    int wakeUps = 0;
    std::vector<int64_t> taken;
    EventPump* pumpPtr = nullptr;
    EventPump pump(&context, [&] {
        ++wakeUps;
        for (const MpvEvent& event : pumpPtr->Take())
            taken.push_back(event.entry);
    });
    pumpPtr = &pump;

    std::thread producer([&] {
        for (int i = 0; i < 200; ++i)
            pump.Push(Start(i));
    });
    producer.join();
    EXPECT_EQ(wakeUps, 0) << "the GUI thread's call runs only from its own event loop";
    QCoreApplication::processEvents();
    ASSERT_EQ(wakeUps, 1);
    ASSERT_EQ(taken.size(), 200u);
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(taken[i], i);

    std::thread([&] { pump.Push(Start(200)); }).join();
    QCoreApplication::processEvents();
    EXPECT_EQ(wakeUps, 2);
    EXPECT_EQ(taken.back(), 200);
}

// The pump's own thread reads the source until woken; what it reads reaches the GUI thread in
// the source's order, and Stop ends the thread even while the source blocks.
TEST(EventPumpTest, ThreadCarriesTheSourcesEventsAndStopsWhenWoken)
{
    QObject context;
    std::vector<int64_t> taken;
    EventPump* pumpPtr = nullptr;
    EventPump pump(&context, [&] {
        for (const MpvEvent& event : pumpPtr->Take())
            taken.push_back(event.entry);
    });
    pumpPtr = &pump;
    ScriptedSource source;
    pump.Start(source.Source(), source.Wake());
    source.Give({Start(1), Start(2), Start(3)});
    EXPECT_TRUE(QTest::qWaitFor([&] { return taken.size() == 3; }, 5000));
    EXPECT_EQ(taken, (std::vector<int64_t>{1, 2, 3}));
    pump.Stop();  // the source is blocked waiting for more: the wake-up must end it
    pump.Stop();
}

// A load takes its events itself, one at a time in order, while the event loop runs: the batch's
// call still wakes the loop, and an event pushed from another thread wakes it too.
TEST(EventPumpTest, TakeOneHandsEventsOverInOrderAndTheirCallWakesTheLoop)
{
    QObject context;
    int calls = 0;
    EventPump pump(&context, [&calls] { ++calls; });
    EXPECT_FALSE(pump.TakeOne().has_value());

    pump.Push(Start(7));
    pump.Push(Start(8));
    EXPECT_EQ(pump.TakeOne()->entry, 7);
    EXPECT_EQ(pump.TakeOne()->entry, 8);
    EXPECT_FALSE(pump.TakeOne().has_value());

    std::thread late([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        pump.Push(Start(9));
    });
    std::optional<MpvEvent> woken;
    EXPECT_TRUE(QTest::qWaitFor([&] { return (woken = pump.TakeOne()).has_value(); }, 10000));
    late.join();
    EXPECT_EQ(woken->entry, 9);
    EXPECT_TRUE(QTest::qWaitFor([&] { return calls == 2; }, 5000));
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
