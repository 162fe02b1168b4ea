// Many clients at once over TCP and the local socket on one shared port: every client gets its own
// answers, a lock has one holder at a time, and every object is released when its client goes.
// Meant for the ThreadSanitizer build as much as for the plain one.
#include "ServerTestSupport.h"

#include "HalvexClient.h"
#include "HexData.h"
#include "LiveServers.h"
#include "PortsTesting.h"
#include "HalvexResultCodes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace halvex {
namespace {

TEST(ServerConcurrencyTest, ClientsShareAPortWithoutMixingAnswersOrLocks)
{
    testing::TempFolder runtime;
    testing::ScopedEnv env("XDG_RUNTIME_DIR", runtime.Path().string());
    testing::FakeDevices devices;
    // The device answers with the command itself, so an answer shows whose command it was. A
    // port may be made more than once: it goes whenever its clients happen to be all gone.
    std::mutex madeMutex;
    std::vector<std::shared_ptr<testing::FakeProtocol>> made;
    devices.OnMake([&](std::int32_t, testing::FakeDevices::Device& d) {
        d.protocol->SetAnswer([](const std::string& command) { return command; });
        std::lock_guard lock(madeMutex);
        made.push_back(d.protocol);
    });
    testing::LiveServers servers;

    constexpr int kClients = 8;
    constexpr int kCommands = 150;
    std::atomic<int> holders{0};
    std::atomic<int> violations{0};
    std::atomic<int> wrongAnswers{0};
    std::atomic<int> locks{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kClients; ++t) {
        threads.emplace_back([&, t] {
            const std::string where = t % 4 == 3 ? "" : servers.Tcp();
            auto client = THalvexClient::Connect(where);
            client->Connect(t, "client" + std::to_string(t), "comp");
            client->OpenPort(3, 6, 100);
            for (int i = 0; i < kCommands; ++i) {
                const std::string command = DataToHex(std::string{static_cast<char>(0xC0 + t), static_cast<char>(i)});
                std::int32_t code = -1;
                if (client->SendData(5000, command, code) != command)
                    ++wrongAnswers;
                if (i % 5 != 0 || client->LockPort(3) != kResultOk)
                    continue;
                ++locks;
                if (holders.fetch_add(1) != 0)
                    ++violations;
                holders.fetch_sub(1);
                if (client->UnlockPort() != kResultOk)
                    ++violations;
            }
        });
    }
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(wrongAnswers, 0);
    EXPECT_EQ(violations, 0);
    EXPECT_GT(locks, 0);
    std::size_t commands = 0;
    for (const auto& protocol : made) {
        EXPECT_EQ(protocol->Overlaps(), 0);
        commands += protocol->Commands().size();
    }
    EXPECT_EQ(commands, static_cast<std::size_t>(kClients * kCommands)) << "nothing lost";
    EXPECT_TRUE(testing::WaitFor([] { return ComObjects::Count() == 0; }));
}

} // namespace
} // namespace halvex
