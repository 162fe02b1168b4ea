// The timer service: starts, stops and events run on the main thread (the loop's), in the order
// the changes were made, also when they were made on other threads.
#include "PortsTesting.h"

#include <gtest/gtest.h>

#include <thread>

namespace halvex {
namespace {

using namespace std::chrono_literals;
using testing::ManualTimers;

// Each test gets a fresh ManualTimers, whose Advance moves time on and fires what is due; fired
// counts the handler calls.
class TimersTest : public ::testing::Test {
protected:
    ManualTimers timers;
    int fired = 0;

    // A timer runs only with a handler, a nonzero interval and enabled set, as
    // NeedsIntervalEnabledAndHandler checks for each one left out.
    void Arm(TTimer& timer, std::uint32_t interval)
    {
        timer.SetOnTimer([this] { ++fired; });
        timer.SetInterval(interval);
        timer.SetEnabled(true);
    }
};

TEST_F(TimersTest, FiresEachIntervalWhileEnabled)
{
    TTimer timer;
    Arm(timer, 1000);
    timers.Advance(999ms);
    EXPECT_EQ(fired, 0);
    timers.Advance(1ms);
    EXPECT_EQ(fired, 1);
    timers.Advance(3000ms);
    // The first tick came at 1000 ms, and 3000 ms more adds ticks at 2000, 3000 and 4000, so there
    // are four in all.
    EXPECT_EQ(fired, 4);
    EXPECT_TRUE(timer.Running());
}

TEST_F(TimersTest, NeedsIntervalEnabledAndHandler)
{
    struct Case {
        const char* name;
        bool enabled;
        std::uint32_t interval;
        bool handler;
    } cases[] = {
        {"disabled", false, 1000, true},
        {"interval 0", true, 0, true},
        {"no handler", true, 1000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture counter is shared by the cases, so it is cleared for each one.
        fired = 0;
        TTimer timer;
        if (c.handler)
            timer.SetOnTimer([this] { ++fired; });
        timer.SetInterval(c.interval);
        timer.SetEnabled(c.enabled);
        timers.Advance(5000ms);
        EXPECT_EQ(fired, 0);
        EXPECT_FALSE(timer.Running());
    }
}

TEST_F(TimersTest, DisableThenEnableStartsTheCountdownAnew)
{
    TTimer timer;
    Arm(timer, 1000);
    timers.Advance(800ms);
    timer.SetEnabled(false);
    timer.SetEnabled(true);
    // Re-enabling at 800 ms restarts the 1000 ms count, so nothing has fired at 1600 ms and the
    // tick comes at 1800 ms.
    timers.Advance(800ms);
    EXPECT_EQ(fired, 0);
    timers.Advance(200ms);
    EXPECT_EQ(fired, 1);
}

TEST_F(TimersTest, DisabledBeforeTheStartWasProcessedNeverRuns)
{
    TTimer timer;
    Arm(timer, 1000);
    timer.SetEnabled(false); // the start is still queued
    timers.Advance(5000ms);
    EXPECT_EQ(fired, 0);
    EXPECT_FALSE(timer.Running());
}

TEST_F(TimersTest, ChangesFromAnotherThreadTakeEffectOnTheMainThread)
{
    TTimer timer;
    timer.SetOnTimer([this] { ++fired; });
    const auto mainThread = std::this_thread::get_id();
    std::thread::id firedOn;
    // This handler replaces the first one: if both were called, fired would reach 2, not 1.
    timer.SetOnTimer([&] {
        firedOn = std::this_thread::get_id();
        ++fired;
    });
    // join ensures both changes were made before the main thread looks at the timer.
    std::thread([&] {
        timer.SetInterval(500);
        timer.SetEnabled(true);
    }).join();
    EXPECT_FALSE(timer.Running()); // nothing runs until the main thread processes the start
    timers.Advance(500ms);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(firedOn, mainThread);
}

TEST_F(TimersTest, DestroyedTimerLeavesTheListAndStops)
{
    // Counting relative to before keeps the check independent of timers already registered.
    const std::size_t before = Timers().Count();
    {
        TTimer timer;
        Arm(timer, 100);
        timers.Advance(100ms);
        EXPECT_EQ(Timers().Count(), before + 1);
    }
    EXPECT_EQ(Timers().Count(), before);
    timers.Advance(1000ms);
    EXPECT_EQ(fired, 1);
    // With no due time left, the destroyed timer has nothing scheduled in the loop.
    EXPECT_FALSE(timers.Loop().NextDue().has_value());
}

} // namespace
} // namespace halvex
