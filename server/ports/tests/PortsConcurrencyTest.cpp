// Ports used from many threads at once: a lock has one holder at a time, exchanges on one port
// never overlap, and ports come and go while lookups and lock-timer events run. Meant for the
// ThreadSanitizer build as much as for the plain one.
#include "PortsTesting.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace halvex {
namespace {

using testing::FakeDevices;
using testing::LockTimerParams;
using testing::ManualTimers;
using testing::ScopedServerParams;

// The number of client threads in each test.
constexpr int kThreads = 8;

TEST(PortsConcurrencyTest, OneLockHolderAtATime)
{
    FakeDevices devices;
    // Holds port 3 for the whole test, so the port outlives every thread's link and its final
    // state can still be read.
    TPrinterPortLink keep(3, 0);
    std::atomic<int> holders{0};
    std::atomic<int> violations{0};
    std::atomic<int> wins{0};
    std::vector<std::thread> threads;
    for (int t = 1; t <= kThreads; ++t) {
        threads.emplace_back([&, t] {
            TPrinterPortLink link(3, 0);
            TLockerRec me{t, 0, "app", "comp"};
            for (int i = 0; i < 2000; ++i) {
                // Fails while another thread holds the lock; the thread just tries again.
                if (!link.Port().LockPort(me))
                    continue;
                ++wins;
                // A second holder at the same moment would make the previous count nonzero.
                if (holders.fetch_add(1) != 0)
                    ++violations;
                holders.fetch_sub(1);
                // The holder's own unlock must always succeed.
                if (!link.Port().UnlockPort(t).Done)
                    ++violations;
            }
        });
    }
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(violations, 0);
    EXPECT_GT(wins, 0);
    // Each successful lock ended in an unlock, so the port must end free.
    EXPECT_FALSE(keep.Port().State().Locked);
}

TEST(PortsConcurrencyTest, PortsComeAndGoUnderExchangesLookupsAndTimerEvents)
{
    ManualTimers timers;
    // AutoPortClose and AutoRecCancel on with a 5 ms timeout, so lock-timer events keep firing
    // while the threads work.
    ScopedServerParams params(LockTimerParams(true, true, 5));
    FakeDevices devices;
    std::mutex madeMutex;
    std::vector<std::shared_ptr<testing::FakeProtocol>> made;
    // Keeps every protocol ever made, so that devices of ports that were destroyed and made again
    // are checked for overlaps too.
    devices.OnMake([&](std::int32_t, FakeDevices::Device& d) {
        std::lock_guard lock(madeMutex);
        made.push_back(d.protocol);
    });
    TPrinterPortsLink list;
    std::atomic<int> busy{kThreads};
    std::vector<std::thread> threads;
    for (int t = 1; t <= kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 300; ++i) {
                // Thread t, round i uses COM 1 + (t + i) % 3 with protocol type t % 2, so several
                // threads share each port and ask for different protocols.
                TPrinterPortLink link(1 + (t + i) % 3, t % 2);
                TPrinterPort& port = link.Port();
                port.LockPort({t, 0, "app", "comp"});
                port.OpenCheck(t);
                {
                    auto lock = port.Lock();
                    if (!port.Opened(lock))
                        port.OpenPort(lock, t);
                    port.SendData(lock, 1000, std::string(1, static_cast<char>(0x10 + t)));
                }
                if (auto other = list.Ports().ItemByPortNumber(1 + i % 3))
                    other->State();
                list.Ports().Snapshot();
                port.UnlockPort(t);
                // Every seventh round closes the port, so later exchanges must open it again.
                if (i % 7 == 0)
                    port.ClosePort(t);
            }
            --busy;
        });
    }
    // This thread is the main thread: lock-timer events run here meanwhile.
    while (busy > 0)
        timers.Advance(std::chrono::milliseconds(5));
    for (auto& th : threads)
        th.join();
    // Runs what is still posted after the threads end, such as stops for timers of destroyed
    // ports; with every link gone, the list must be empty.
    timers.Advance(std::chrono::milliseconds(50));
    EXPECT_EQ(list.Ports().Count(), 0u);
    std::lock_guard lock(madeMutex);
    for (const auto& protocol : made)
        EXPECT_EQ(protocol->Overlaps(), 0);
}

} // namespace
} // namespace halvex
