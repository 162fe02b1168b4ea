/*
 * Runs TCheckLANWorkTask against two scripted registers: one behind the wizard's shared driver,
 * whose table reads give the address and port, and one behind each driver the task makes to test
 * the link. Each test queues the table answers, runs the task until its Completed signal on a fake
 * or the system clock, then compares the state text, the pauses, the calls each register saw and
 * the shared driver's last call. The cases cover a DHCP wait that ends, a static address, an RNDIS
 * target, a DHCP wait that runs out, failures, a cancel and destroying a running task.
 */
#include "CheckLANWorkTask.h"
#include "FakeClock.h"
#include "QtPrinters.h"
#include "ScriptedDevice.h"
#include "Wait.h"

#include <Journal.h>

#include <QSignalSpy>
#include <gmock/gmock.h>

namespace pellingo {
namespace {

using ::testing::ElementsAre;
using testing::WaitUntil;
using vontel::Integer;

// The wizard's driver over a scripted register, and the connection's own driver over another.
class LinkCheck : public ::testing::Test {
protected:
    // Both drivers write to journals, so the tests can read the calls and the property sets each
    // one made.
    LinkCheck()
    {
        shared.setLink(std::make_shared<vontel::DirectLink>(sharedDevice));
        shared.setJournal(sharedJournal);
    }

    std::unique_ptr<TCheckLANWorkTask> MakeTask(Clock& clock)
    {
        // The first function gives the shared driver; the second makes a new driver over the
        // network register each time it is called, every one writing to the same journal.
        return std::make_unique<TCheckLANWorkTask>(
            [this]() -> vontel::Vontel& { return shared; },
            [this] {
                auto drv = std::make_unique<vontel::Vontel>();
                drv->setLink(std::make_shared<vontel::DirectLink>(network));
                drv->setJournal(networkJournal);
                return drv;
            },
            clock);
    }
    // Table reads in the order the check makes them.
    void Reads(std::initializer_list<Integer> values)
    {
        // Each value is queued as one ReadTable answer with code 0, taken in the order given.
        for (Integer v : values) sharedDevice->Answer("ReadTable", 0, {{"ValueOfFieldInteger", v}});
    }
    void RunToEnd(TCheckLANWorkTask& task)
    {
        // The spy is made before Execute so a Completed emitted at once is still counted.
        QSignalSpy completed(&task, &TWorkThread::Completed);
        task.Execute();
        ASSERT_TRUE(WaitUntil([&] { return completed.count() == 1; }));
    }
    std::vector<std::string> NetworkSets() const
    {
        std::vector<std::string> lines;
        // rfind at position 0 matches only lines that begin with "set ", keeping the property sets
        // and dropping the calls.
        for (const std::string& line : networkJournal->lines())
            if (line.rfind("set ", 0) == 0) lines.push_back(line);
        return lines;
    }

    std::shared_ptr<vontel::ScriptedRegister> sharedDevice = std::make_shared<vontel::ScriptedRegister>();
    std::shared_ptr<vontel::ScriptedRegister> network = std::make_shared<vontel::ScriptedRegister>();
    std::shared_ptr<vontel::MemoryJournal> sharedJournal = std::make_shared<vontel::MemoryJournal>();
    std::shared_ptr<vontel::MemoryJournal> networkJournal = std::make_shared<vontel::MemoryJournal>();
    vontel::Vontel shared;
    testing::FakeClock clock;
};

TEST_F(LinkCheck, WaitsForDhcpThenConnects)
{
    Reads({0, 3, 3, 10, 192, 168, 0, 5, 7778});
    auto task = MakeTask(clock);
    RunToEnd(*task);
    EXPECT_TRUE(task->State().Succeeded());
    EXPECT_EQ(task->State().Text(), QString::fromUtf8("Связь успешно установлена: 192.168.0.5:7778\r\nНажмите \"Далее\""));
    EXPECT_EQ(task->State().ItemNumber(), 2);
    EXPECT_EQ(clock.Sleeps(), 2) << "a pause after each read that is not yet 10";
    EXPECT_THAT(testing::CallLog(*sharedDevice),
                ElementsAre("read 16.1.1", "read 16.1.2", "read 16.1.2", "read 16.1.2", "read 16.1.3", "read 16.1.4",
                            "read 16.1.5", "read 16.1.6", "read 21.1.4"));
    EXPECT_THAT(NetworkSets(), ElementsAre("set ConnectionType=6", "set ComputerName=192.168.0.5", "set TCPPort=7778",
                                           "set TCPConnectionTimeout=10000"));
    EXPECT_EQ(networkJournal->calls(), (std::vector<std::string>{"GetECRStatus", "Disconnect"}));
    EXPECT_EQ(sharedJournal->calls().back(), "Disconnect");
}

TEST_F(LinkCheck, StaticAddressNeedsNoWaitAndRNDISNoTables)
{
    Reads({1, 10, 0, 0, 7, 7779});
    auto task = MakeTask(clock);
    RunToEnd(*task);
    EXPECT_EQ(task->State().Text(), QString::fromUtf8("Связь успешно установлена: 10.0.0.7:7779\r\nНажмите \"Далее\""));
    EXPECT_EQ(clock.Sleeps(), 0);

    sharedDevice->Reset();
    task->SetTarget({true, "172.16.0.2", 5555});
    RunToEnd(*task);
    EXPECT_TRUE(task->State().Succeeded());
    EXPECT_TRUE(sharedDevice->Calls().empty()) << "RNDIS takes the address entered";
    // The network journal still holds the first run's sets, so only membership is checked.
    EXPECT_THAT(NetworkSets(), ::testing::Contains("set ComputerName=172.16.0.2"));
}

TEST_F(LinkCheck, DhcpWaitGivesUpAfterAMinute)
{
    // Field 2 never reaches 10; the failure text ends with the last value read, 7, and the network
    // register gets no call at all.
    Reads({0, 7});
    auto task = MakeTask(clock);
    RunToEnd(*task);
    EXPECT_FALSE(task->State().Succeeded());
    EXPECT_EQ(task->State().Text(), QString::fromUtf8("Не удается получить IP по DHCP 7"));
    EXPECT_EQ(clock.Sleeps(), TCheckLANWorkTask::kDhcpWaitMs / TCheckLANWorkTask::kDhcpPollMs + 1);
    EXPECT_TRUE(network->Calls().empty());
}

TEST_F(LinkCheck, FailuresBecomeTheStateText)
{
    struct Case {
        const char* name;
        std::function<void()> script;
        const char* text;
    };
    const std::vector<Case> cases = {
        {"no connection",
         [this] {
             // The static address reads succeed, but the network register's status call fails with
             // -1, and its description goes into the text.
             Reads({1, 10, 0, 0, 1, 7778});
             network->Answer("GetECRStatus", -1, {{"ResultCodeDescription", vontel::FromUtf8("Нет связи")}});
         },
         "Ошибка подключения к : 10.0.0.1:7778, Нет связи \r\nПроверьте настройки сети"},
        {"table read error",
         [this] {
             // The first table read fails with 51, so the text is only the code and the
             // description.
             sharedDevice->Answer("ReadTable", 51, {{"ResultCodeDescription", vontel::FromUtf8("Неверный параметр")}});
         },
         "Ошибка 51, Неверный параметр"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both registers are reset so answers left by the previous case cannot leak into the next.
        sharedDevice->Reset();
        network->Reset();
        c.script();
        auto task = MakeTask(clock);
        RunToEnd(*task);
        EXPECT_FALSE(task->State().Succeeded());
        EXPECT_EQ(task->State().Text(), QString::fromUtf8(c.text));
        EXPECT_EQ(sharedJournal->calls().back(), "Disconnect");
    }
}

TEST_F(LinkCheck, CancelDuringTheDhcpWait)
{
    Reads({0, 0});
    // The system clock makes the DHCP wait real, so the task is still waiting when Cancel is
    // called.
    auto task = MakeTask(SystemClock());
    QSignalSpy completed(task.get(), &TWorkThread::Completed);
    task->Execute();
    ASSERT_TRUE(WaitUntil([&] { return task->State().Text() == QString::fromUtf8("Ожидание получения IP адреса..."); }));
    // Cancel returns with the task stopped and the cancel state already set; Completed still comes
    // once afterwards.
    task->Cancel();
    EXPECT_FALSE(task->Running());
    EXPECT_EQ(task->State().Text(), QString::fromUtf8("Операция отменена"));
    EXPECT_TRUE(task->State().UserCancelled());
    ASSERT_TRUE(WaitUntil([&] { return completed.count() == 1; }));
}

TEST_F(LinkCheck, DestroyingARunningCheckStopsIt)
{
    Reads({0, 0});
    auto task = MakeTask(SystemClock());
    task->Execute();
    ASSERT_TRUE(WaitUntil([&] { return task->State().Text() == QString::fromUtf8("Ожидание получения IP адреса..."); }));
    // Resetting the pointer destroys the task during the DHCP poll, with no Cancel call first.
    task.reset();
    EXPECT_EQ(sharedJournal->calls().back(), "Disconnect") << "the shared driver is left disconnected, not in use";
}

} // namespace
} // namespace pellingo
