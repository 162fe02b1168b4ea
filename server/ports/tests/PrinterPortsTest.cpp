// Shared ports: one object per COM number, client locks, the exchange, the lock timer with its
// receipt cancel, and the change events, on fake devices and a manual clock.
#include "ChangeQueue.h"
#include "PortsTesting.h"
#include "WaitHook.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace halvex {
namespace {

using namespace std::chrono_literals;
using testing::FakeDevices;
using testing::FakeProtocol;
using testing::FakeSerial;
using testing::LockTimerParams;
using testing::ManualTimers;
using testing::ScopedServerParams;

// Each value is cast to char, so bytes above 0x7F such as 0xFF fit.
std::string Bytes(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values)
        s.push_back(static_cast<char>(v));
    return s;
}

TLockerRec Locker(std::int32_t id)
{
    // The PID is 1000 + id, so Locker(7) has AppPID 1007, as the snapshot test expects.
    return {id, static_cast<std::uint32_t>(1000 + id), "app" + std::to_string(id), "comp" + std::to_string(id)};
}

TEST(AnswerResultCodeTest, CodeByteWhereTheAnswerCarriesOne)
{
    // The rule traced by the rows: with three or more bytes, the third byte is the code only if
    // the first byte is 0xFF; with two bytes, the second byte is the code unless the first byte is
    // 0xFF; shorter answers give 0.
    struct Case {
        const char* name;
        std::string answer;
        std::int32_t code;
    } cases[] = {
        {"long answer with 0xFF: third byte", Bytes({0xFF, 0x01, 0x33, 0x00}), 0x33},
        {"long answer without 0xFF: 0 whatever the second byte", Bytes({0x11, 0x45, 0x00}), 0},
        {"two bytes: second byte", Bytes({0x11, 0x45}), 0x45},
        {"two bytes beginning 0xFF", Bytes({0xFF, 0x45}), 0},
        {"one byte", Bytes({0x45}), 0},
        {"empty", "", 0},
    };
    for (const Case& c : cases) {
        // Labels any failure with the case's name.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AnswerResultCode(c.answer), c.code);
    }
}

class PrinterPortsTest : public ::testing::Test {
protected:
    // Members are built in the declared order and destroyed in reverse, so the manual timer host
    // is installed before any port exists and outlives the list link.
    ManualTimers timers;
    FakeDevices devices;
    TPrinterPortsLink listLink;
    TChangeQueue changes;

    // Routes the list's change events into `changes` for Drain. TearDown unhooks them because
    // `changes` is destroyed before `listLink`.
    void SetUp() override { listLink.Ports().SetOnChange(changes.PortHandler()); }
    void TearDown() override { listLink.Ports().SetOnChange({}); }

    // Opens the serial port under the exchange lock only when it is closed, with password 0, then
    // sends with the given timeout.
    static TExchangeResult Send(TPrinterPort& port, std::string_view data, std::uint32_t timeout = 5000)
    {
        auto lock = port.Lock();
        if (!port.Opened(lock))
            port.OpenPort(lock, 0);
        return port.SendData(lock, timeout, data);
    }
};

TEST_F(PrinterPortsTest, OneObjectPerComNumberWithTheFirstClientsProtocol)
{
    // The second link's protocol type 1 is ignored: the shared port and its only device keep type
    // 0 from the first link.
    TPrinterPortLink first(3, 0);
    TPrinterPortLink second(3, 1);
    EXPECT_EQ(&first.Port(), &second.Port());
    EXPECT_EQ(devices.Made(), 1);
    EXPECT_EQ(devices.Get(3).protocolType, 0);
    EXPECT_EQ(second.Port().ProtocolType(), 0);
    // COM 4 gets its own port and device, with type 1 from its first link.
    TPrinterPortLink other(4, 1);
    EXPECT_NE(&other.Port(), &first.Port());
    EXPECT_EQ(listLink.Ports().Count(), 2u);
    EXPECT_EQ(listLink.Ports().ItemByPortNumber(4)->ProtocolType(), 1);
    EXPECT_EQ(listLink.Ports().ItemByID(first.Port().ID()).get(), &first.Port());
    EXPECT_EQ(listLink.Ports().ItemByPortNumber(5), nullptr);
}

TEST_F(PrinterPortsTest, AnotherClientsLockFailsButItsExchangeGoesThrough)
{
    TPrinterPortLink a(3, 0);
    TPrinterPortLink b(3, 0);
    TPrinterPort& port = a.Port();
    ASSERT_TRUE(port.LockPort(Locker(1)));

    TLockerRec holder;
    // The failed lock reports the current holder through the out parameter.
    EXPECT_FALSE(port.LockPort(Locker(2), &holder));
    EXPECT_EQ(holder.ID, 1);
    EXPECT_EQ(holder.CompName, "comp1");
    // The fake's default answer is the command code followed by a zero byte, so 0xFC comes back as
    // FC 00.
    EXPECT_EQ(Send(b.Port(), Bytes({0xFC})).Answer, Bytes({0xFC, 0x00}));

    EXPECT_TRUE(port.LockPort(Locker(1))) << "the holder may lock again";
    EXPECT_TRUE(port.UnlockPort(1).Done);
    EXPECT_TRUE(port.LockPort(Locker(2)));
    EXPECT_EQ(port.State().Locker.ID, 2);
}

TEST_F(PrinterPortsTest, UnlockByAnotherClientFailsAndForcedUnlockAlwaysWorks)
{
    TPrinterPortLink link(3, 0);
    TPrinterPort& port = link.Port();
    ASSERT_TRUE(port.LockPort(Locker(1)));

    // Unlocking by a client that is not the holder changes nothing and reports the holder.
    const TUnlockResult refused = port.UnlockPort(2);
    EXPECT_FALSE(refused.Done);
    EXPECT_TRUE(refused.WasLocked);
    EXPECT_EQ(refused.Holder.AppName, "app1");
    EXPECT_TRUE(port.State().Locked);

    // Client id 0 is the forced unlock.
    EXPECT_TRUE(port.UnlockPort(0).Done);
    EXPECT_FALSE(port.State().Locked);
    EXPECT_EQ(port.State().Locker.AppName, "app1") << "the holder's data stays stored";
    EXPECT_FALSE(port.UnlockPort(2).Done) << "a free port is not the caller's to unlock";
    EXPECT_FALSE(port.UnlockPort(2).WasLocked);
    EXPECT_TRUE(port.UnlockPort(0).Done);
}

TEST_F(PrinterPortsTest, ExchangeSendsTheCommandUnchangedAndCopiesTheResult)
{
    TPrinterPortLink link(3, 0);
    // FF 01 7E has 0xFF first and three bytes, so the result code is its third byte, 0x7E.
    devices.Get(3).protocol->SetAnswer([](const std::string&) { return Bytes({0xFF, 0x01, 0x7E}); });
    const TExchangeResult r = Send(link.Port(), Bytes({0xFF, 0x01, 0x02}), 7000);
    EXPECT_EQ(devices.Get(3).protocol->Commands(), std::vector<std::string>{Bytes({0xFF, 0x01, 0x02})});
    EXPECT_EQ(devices.Get(3).protocol->Timeouts(), std::vector<std::int32_t>{7000});
    EXPECT_EQ(r.ResultCode, 0x7E);
    // The raw fields carry the fake's "tx:" and "rx:" prefixes.
    EXPECT_EQ(r.RawTxData, "tx:" + Bytes({0xFF, 0x01, 0x02}));
    EXPECT_EQ(r.RawAnswer, "rx:" + Bytes({0xFF, 0x01, 0x7E}));
}

TEST_F(PrinterPortsTest, QueuedExchangesRunOneAtATimeInOrderAndTheirErrorsReachTheirCallers)
{
    TPrinterPortLink link(3, 0);
    TPrinterPort& port = link.Port();
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    std::vector<std::thread> clients;
    // Four clients make 50 exchanges each; every command is two bytes: 0x20 + k for the client,
    // then the round i.
    for (int k = 0; k < 4; ++k) {
        clients.emplace_back([&, k] {
            for (int i = 0; i < 50; ++i) {
                port.RunExchange([&](const TPrinterPort::TExchangeLock& lock) {
                    EXPECT_TRUE(lock.owns_lock());
                    // Two exchanges inside at once would make the count nonzero.
                    if (inside.fetch_add(1) != 0)
                        ++overlaps;
                    if (!port.Opened(lock))
                        port.OpenPort(lock, 0);
                    port.SendData(lock, 5000, Bytes({0x20 + k, i}));
                    inside.fetch_sub(1);
                });
            }
        });
    }
    for (auto& c : clients)
        c.join();
    EXPECT_EQ(overlaps.load(), 0);
    // Each client's commands reach the device in the order it sent them.
    std::vector<int> next(4, 0);
    for (const std::string& command : devices.Get(3).protocol->Commands()) {
        // The first byte gives the client; its second byte must run 0, 1, 2 … 49 in turn.
        const int k = command[0] - 0x20;
        ASSERT_TRUE(k >= 0 && k < 4);
        EXPECT_EQ(command[1], next[k]++);
    }
    EXPECT_EQ(next, std::vector<int>(4, 50));

    // An exception inside the exchange reaches the caller of RunExchange.
    EXPECT_THROW(port.RunExchange([](const TPrinterPort::TExchangeLock&) { throw std::runtime_error("device"); }),
                 std::runtime_error);
    EXPECT_NO_THROW(Send(port, Bytes({0x11}))); // the lock was given back
    bool ran = false;
    port.RunExchange([&](const TPrinterPort::TExchangeLock&) { ran = true; });
    EXPECT_TRUE(ran) << "and the port to the next caller";
}

// A lone client pays no hand-off: on an idle port the exchange runs on the caller's thread.
// Exchanges that come while one runs go to the port's worker in the order they came, and once
// none is left the next caller runs its own again.
TEST_F(PrinterPortsTest, AnIdlePortRunsTheExchangeOnTheCallersThreadABusyOneOnTheWorker)
{
    TPrinterPortLink link(3, 0);
    TPrinterPort& port = link.Port();
    const std::thread::id caller = std::this_thread::get_id();
    // Runs an empty exchange and returns the thread it ran on.
    auto ranOn = [&port] {
        std::thread::id id;
        port.RunExchange([&](const TPrinterPort::TExchangeLock& lock) {
            EXPECT_TRUE(lock.owns_lock());
            id = std::this_thread::get_id();
        });
        return id;
    };
    EXPECT_EQ(ranOn(), caller);

    std::thread queued[2];
    std::thread::id clientIds[2], workIds[2];
    std::vector<int> order;
    // This thread holds the port inside an exchange while two more threads queue behind it.
    port.RunExchange([&](const TPrinterPort::TExchangeLock&) {
        for (int k = 0; k < 2; ++k) {
            queued[k] = std::thread([&, k] {
                port.RunExchange([&, k](const TPrinterPort::TExchangeLock& lock) {
                    EXPECT_TRUE(lock.owns_lock());
                    workIds[k] = std::this_thread::get_id();
                    order.push_back(k);
                });
            });
            // The id is read here, on this thread, for the later comparisons.
            clientIds[k] = queued[k].get_id();
            // Waits until thread k is queued before starting k + 1, so the queue order is 0, then
            // 1.
            while (port.QueuedExchanges() != static_cast<std::size_t>(k) + 1)
                std::this_thread::yield();
        }
    });
    // The queued exchanges can run only after the outer one has returned.
    for (auto& t : queued)
        t.join();
    EXPECT_EQ(order, (std::vector<int>{0, 1}));
    EXPECT_EQ(workIds[0], workIds[1]) << "both on the worker";
    for (int k = 0; k < 2; ++k) {
        EXPECT_NE(workIds[k], clientIds[k]);
        EXPECT_NE(workIds[k], caller);
    }
    EXPECT_EQ(ranOn(), caller) << "the worker gave the port back";
}

// The worker wakes the client of one exchange while the next one waits for the device (the serial
// port runs RunBeforeWait before it blocks); an exchange that fails before it waits still lets the
// client before it go, and gets its own error.
TEST_F(PrinterPortsTest, AClientIsToldItsExchangeEndedByTheTimeTheNextOneWaits)
{
    struct Case {
        const char* name;
        bool nextFails;
    } cases[] = {{"the next exchange waits for the device", false}, {"the next exchange fails first", true}};
    // Both cases use the same port.
    TPrinterPortLink link(3, 0);
    TPrinterPort& port = link.Port();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<bool> firstReturned{false};
        bool firstReturnedDuringWait = false;
        std::thread first, next;
        // A caller holds the port while both queue, so that both run on the worker.
        port.RunExchange([&](const TPrinterPort::TExchangeLock&) {
            first = std::thread([&] {
                port.RunExchange([](const TPrinterPort::TExchangeLock&) {});
                firstReturned = true;
            });
            // Waits until `first` is queued, so that `next` queues behind it.
            while (port.QueuedExchanges() == 0)
                std::this_thread::yield();
            next = std::thread([&] {
                auto work = [&](const TPrinterPort::TExchangeLock&) {
                    if (c.nextFails)
                        throw std::runtime_error("device");
                    // The point by which the worker must already have let the first exchange's
                    // caller return.
                    RunBeforeWait(); // where the serial port would block for the answer
                    // Polls for up to 5000 ms, so a failure ends the test instead of hanging it.
                    for (int i = 0; i < 5000 && !firstReturned; ++i)
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    firstReturnedDuringWait = firstReturned;
                };
                if (c.nextFails) {
                    EXPECT_THROW(port.RunExchange(work), std::runtime_error);
                } else {
                    port.RunExchange(work);
                }
            });
            // Keeps the outer exchange until both are queued.
            while (port.QueuedExchanges() < 2)
                std::this_thread::yield();
        });
        first.join();
        next.join();
        EXPECT_TRUE(firstReturned);
        // Only the waiting case has a wait to look at; in the failing case, `first` must still
        // have returned, and `next` gets its own error.
        if (!c.nextFails) {
            EXPECT_TRUE(firstReturnedDuringWait);
        }
    }
}

TEST_F(PrinterPortsTest, ChangeEventsCarryIdsAndTheLastLinkRemovesAndClosesThePort)
{
    std::int32_t id = 0;
    // Held outside the port, so the device can still be checked after the last link has destroyed
    // the port.
    std::shared_ptr<FakeSerial> serial;
    {
        TPrinterPortLink a(3, 0);
        id = a.Port().ID();
        serial = devices.Get(3).serial;
        {
            TPrinterPortLink b(3, 0);
            // The exchange opens the serial port; b's link then goes while a still holds the port.
            Send(b.Port(), Bytes({0x10}));
        }
        EXPECT_EQ(listLink.Ports().Count(), 1u) << "a's link keeps the port";
        EXPECT_TRUE(serial->GetOpened());
        a.Port().LockPort(Locker(1));
        a.Port().UnlockPort(1);
    }
    EXPECT_EQ(listLink.Ports().Count(), 0u);
    EXPECT_FALSE(serial->GetOpened());
    // Four events, all with the port's id: an insert when the first link makes the port, two
    // changes, and a remove when the last link goes.
    const std::vector<TChangeMessage> expected = {
        {TChangeSource::Port, id, TChangeType::ctInsert},
        {TChangeSource::Port, id, TChangeType::ctChange},
        {TChangeSource::Port, id, TChangeType::ctChange},
        {TChangeSource::Port, id, TChangeType::ctRemove},
    };
    EXPECT_EQ(changes.Drain(), expected);
}

TEST_F(PrinterPortsTest, ListLivesWhileAnyLinkHoldsIt)
{
    TearDown();
    std::weak_ptr<TPrinterPorts> weak = listLink.Shared();
    {
        TPrinterPortsLink second;
        // A second list link gets the same list object.
        EXPECT_EQ(&second.Ports(), &listLink.Ports());
    }
    // listLink still holds the list, so it stays alive.
    EXPECT_FALSE(weak.expired());
    EXPECT_EQ(TPrinterPorts::Instance(), listLink.Shared());
}

TEST_F(PrinterPortsTest, SnapshotShowsHoldersOfLockedPortsOnly)
{
    TPrinterPortLink a(3, 0);
    TPrinterPortLink b(5, 0);
    a.Port().LockPort(Locker(7));
    const std::vector<TPortInfo> rows = listLink.Ports().Snapshot();
    // One row per port, in port-number order: COM 3, then COM 5.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].PortNumber, 3);
    EXPECT_TRUE(rows[0].Locked);
    // Locker(7) carries PID 1000 + 7.
    EXPECT_EQ(rows[0].Locker.AppPID, 1007u);
    EXPECT_EQ(rows[1].PortNumber, 5);
    EXPECT_FALSE(rows[1].Locked);
}

TEST_F(PrinterPortsTest, CloseClosesTheSharedSerialPortUntilTheNextExchange)
{
    TPrinterPortLink a(3, 0);
    TPrinterPortLink b(3, 0);
    Send(a.Port(), Bytes({0x10}));
    // b's close closes the serial port it shares with a.
    b.Port().ClosePort(2);
    EXPECT_FALSE(devices.Get(3).serial->GetOpened());
    Send(a.Port(), Bytes({0x10}));
    // The second Send had to open the serial port again.
    EXPECT_EQ(devices.Get(3).serial->Opens(), 2);
}

TEST_F(PrinterPortsTest, CloseWaitsForAnExchangeUnderWay)
{
    TPrinterPortLink a(3, 0);
    TPrinterPortLink b(3, 0);
    std::mutex gate;
    std::condition_variable changed;
    bool inside = false, release = false;
    // The answer blocks inside the fake until `release`, so the exchange stays under way.
    devices.Get(3).protocol->SetAnswer([&](const std::string& command) {
        std::unique_lock lock(gate);
        inside = true;
        changed.notify_all();
        changed.wait(lock, [&] { return release; });
        return FakeProtocol::DefaultAnswer(command);
    });
    std::thread exchange([&] { Send(a.Port(), Bytes({0x10})); });
    {
        std::unique_lock lock(gate);
        changed.wait(lock, [&] { return inside; });
    }
    std::atomic<bool> closing{false}, closed{false};
    std::thread close([&] {
        closing = true;
        b.Port().ClosePort(2);
        closed = true;
    });
    while (!closing)
        std::this_thread::yield();
    // The close cannot pass the exchange: it would pull the serial port from under it. Give it a
    // bounded chance to (wrongly) get through.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
    while (!closed && std::chrono::steady_clock::now() < until)
        std::this_thread::yield();
    // After 50 ms, the close has still not returned and the serial port is still open.
    EXPECT_FALSE(closed);
    EXPECT_TRUE(devices.Get(3).serial->GetOpened());
    {
        std::lock_guard lock(gate);
        release = true;
    }
    changed.notify_all();
    exchange.join();
    close.join();
    // Once the exchange ends, the close goes through.
    EXPECT_TRUE(closed);
    EXPECT_FALSE(devices.Get(3).serial->GetOpened());
    EXPECT_EQ(devices.Get(3).protocol->Overlaps(), 0);
}

// The lock timer with AutoPortClose and a 10 s interval.
class LockTimerTest : public PrinterPortsTest {
protected:
    // AutoPortClose on, AutoRecCancel off, CloseTimeout 10000 ms as the lock-timer interval.
    ScopedServerParams params{LockTimerParams(true, false, 10000)};
};

TEST_F(LockTimerTest, IdleLockIsReleasedAfterTheInterval)
{
    TPrinterPortLink link(3, 0);
    TPrinterPort& port = link.Port();
    port.LockPort(Locker(1));
    // The manual clock stops at each due time, so the timer fires exactly 10000 ms after the lock:
    // at 9999 ms the port is still locked, and one more ms frees it.
    timers.Advance(9999ms);
    EXPECT_TRUE(port.State().Locked);
    timers.Advance(1ms);
    EXPECT_FALSE(port.State().Locked);
}

TEST_F(LockTimerTest, AnyExchangeRestartsTheCountdown)
{
    TPrinterPortLink a(3, 0);
    TPrinterPortLink b(3, 0);
    a.Port().LockPort(Locker(1));
    timers.Advance(9000ms);
    // The exchange at 9000 ms restarts the count. At 18000 ms only 9000 ms have passed since it,
    // so the port stays locked; at 19000 ms a full 10000 ms have passed.
    Send(b.Port(), Bytes({0x10})); // another client's exchange counts too
    timers.Advance(9000ms);
    EXPECT_TRUE(a.Port().State().Locked);
    timers.Advance(1000ms);
    EXPECT_FALSE(a.Port().State().Locked);
}

TEST_F(LockTimerTest, NoTimeoutWithoutAutoPortCloseOrWithIntervalZero)
{
    struct Case {
        const char* name;
        TServerParams params;
    } cases[] = {
        {"AutoPortClose off", LockTimerParams(false, false, 10000)},
        {"CloseTimeout 0", LockTimerParams(true, false, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case's settings override the fixture's for this iteration only; two hours of manual
        // time pass with no unlock.
        ScopedServerParams p(c.params);
        TPrinterPortLink link(3, 0);
        link.Port().LockPort(Locker(1));
        timers.Advance(std::chrono::hours(2));
        EXPECT_TRUE(link.Port().State().Locked);
    }
}

TEST_F(LockTimerTest, UpdateTimersAppliesChangedSettings)
{
    TPrinterPortLink link(3, 0);
    link.Port().LockPort(Locker(1));
    {
        ScopedServerParams off(LockTimerParams(false, false, 10000));
        // The timer stops under the new settings although the port stays locked.
        listLink.Ports().UpdateTimers();
        timers.Advance(20000ms);
        EXPECT_TRUE(link.Port().State().Locked);
    }
    // The fixture's settings are back; UpdateTimers restarts a full 10000 ms countdown.
    listLink.Ports().UpdateTimers();
    timers.Advance(10000ms);
    EXPECT_FALSE(link.Port().State().Locked);
}

TEST_F(LockTimerTest, CloseStopsTheTimerUntilTheNextUse)
{
    TPrinterPortLink link(3, 0);
    TPrinterPort& port = link.Port();
    port.LockPort(Locker(1));
    // Closing by the holder turns the lock timer off; the next lock turns it on again.
    port.ClosePort(1);
    EXPECT_FALSE(port.TimerEnabled());
    port.LockPort(Locker(1));
    EXPECT_TRUE(port.TimerEnabled());
}

// Receipt cancel by the lock timer.
class ReceiptCancelTest : public PrinterPortsTest {
protected:
    // Same interval as LockTimerTest, with AutoRecCancel also on.
    ScopedServerParams params{LockTimerParams(true, true, 10000)};
    // The password follows the command code low byte first: 04 03 02 01.
    static constexpr std::int32_t kPassword = 0x01020304;

    // The status answer: code, error byte, 50 bytes of data with the mode byte at offset 15.
    static std::string StatusAnswer(std::uint8_t mode)
    {
        std::string a = Bytes({0x11, 0x00});
        a.append(50, '\0');
        // After the two header bytes, offset 15 of the data is index 17 of the answer.
        a[2 + 15] = static_cast<char>(mode);
        return a;
    }
};

TEST_F(ReceiptCancelTest, CancelsAnOpenReceiptWithTheClientsPassword)
{
    TPrinterPortLink link(3, 0);
    TPrinterPort& port = link.Port();
    // Opens the serial port; this 0x10 is the first recorded command.
    Send(port, Bytes({0x10}));
    devices.Get(3).protocol->SetAnswer([](const std::string& cmd) {
        return cmd[0] == 0x11 ? StatusAnswer(0x38) : FakeProtocol::DefaultAnswer(cmd);
    });
    port.OpenCheck(kPassword);
    timers.Advance(10000ms);

    const std::vector<std::string> commands = devices.Get(3).protocol->Commands();
    // Send's 0x10, then the timer's status request and its cancel, each carrying the password.
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_EQ(commands[1], Bytes({0x11, 0x04, 0x03, 0x02, 0x01}));
    EXPECT_EQ(commands[2], Bytes({0x88, 0x04, 0x03, 0x02, 0x01}));
    // The status request uses the lock-timer interval as its timeout.
    EXPECT_EQ(devices.Get(3).protocol->Timeouts()[1], 10000);
    EXPECT_FALSE(port.State().CheckOpened);
}

TEST_F(ReceiptCancelTest, WhatTheTimerDoesByStatusAndOutcome)
{
    struct Case {
        const char* name;
        std::function<std::string(const std::string&)> answer;
        bool open;        // the serial port is open
        bool checkOpened; // OpenCheck was called
        std::vector<std::uint8_t> codes; // commands the timer sends
        bool stillOpened; // the receipt flag afterwards
    } cases[] = {
        {"mode without a receipt: status only", [](const std::string&) { return StatusAnswer(0x04); }, true, true,
         {0x11}, true},
        {"status fails: no cancel, flag stays",
         [](const std::string& c) { return Bytes({c[0], 0x4F}); }, true, true, {0x11}, true},
        {"cancel refused by the device: flag stays",
         [](const std::string& c) { return c[0] == 0x11 ? StatusAnswer(0x08) : Bytes({c[0], 0x50}); }, true, true,
         {0x11, 0x88}, true},
        {"short answer fails", [](const std::string&) { return Bytes({0x11}); }, true, true, {0x11}, true},
        {"no receipt reported: nothing sent", [](const std::string&) { return StatusAnswer(0x08); }, true, false, {},
         false},
        {"serial port closed: nothing sent", [](const std::string&) { return StatusAnswer(0x08); }, false, true, {},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // When the previous link goes, its port and device go with it, so each case starts on a
        // new device with an empty command list.
        TPrinterPortLink link(3, 0);
        TPrinterPort& port = link.Port();
        auto protocol = devices.Get(3).protocol;
        if (c.open) {
            // Opens the serial port without sending, so only the timer's own commands get
            // recorded.
            auto lock = port.Lock();
            port.OpenPort(lock, 0);
        }
        protocol->SetAnswer(c.answer);
        if (c.checkOpened)
            port.OpenCheck(kPassword);
        timers.Advance(10000ms);
        std::vector<std::uint8_t> codes;
        // The first byte of each command is its code.
        for (const std::string& cmd : protocol->Commands())
            codes.push_back(static_cast<std::uint8_t>(cmd[0]));
        EXPECT_EQ(codes, c.codes);
        EXPECT_EQ(port.State().CheckOpened, c.stillOpened);
    }
}

TEST_F(ReceiptCancelTest, DeviceErrorIsSwallowedAndTheCancelTriedAgain)
{
    TPrinterPortLink link(3, 0);
    TPrinterPort& port = link.Port();
    auto protocol = devices.Get(3).protocol;
    Send(port, Bytes({0x10}));
    int calls = 0;
    // Set after Send, so `calls` counts only the timer's commands; the first one, the status
    // request, throws.
    protocol->SetAnswer([&](const std::string& cmd) -> std::string {
        if (++calls == 1)
            throw EDriverError(kErrNoConnection);
        return cmd[0] == 0x11 ? StatusAnswer(0x08) : FakeProtocol::DefaultAnswer(cmd);
    });
    port.OpenCheck(kPassword);
    port.LockPort(Locker(1));
    timers.Advance(10000ms);
    // The error is swallowed, no cancel is sent and the flag stays.
    EXPECT_TRUE(port.State().CheckOpened);
    EXPECT_FALSE(port.State().Locked) << "the unlock follows a failed cancel";
    timers.Advance(10000ms);
    // On the next interval, the status answer and the default zero-error cancel answer clear the
    // flag.
    EXPECT_FALSE(port.State().CheckOpened);
}

TEST_F(ReceiptCancelTest, CloseCheckClearsTheFlag)
{
    TPrinterPortLink link(3, 0);
    link.Port().OpenCheck(kPassword);
    // Clears the flag directly, with no interval passing.
    link.Port().CloseCheck();
    EXPECT_FALSE(link.Port().State().CheckOpened);
}

} // namespace
} // namespace halvex
