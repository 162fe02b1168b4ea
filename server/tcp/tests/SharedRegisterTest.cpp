// End to end: two clients over TCP and one over the local socket share one register on a
// pseudo-terminal (a small device played by the test), in each protocol, through the port map,
// the shared port, the automation object and the wire protocol.
#include "ServerTestSupport.h"

#include "HalvexClient.h"
#include "HexData.h"
#include "LiveServers.h"
#include "PortMap.h"
#include "PtyDevice.h"
#include "PtySupport.h"
#include "HalvexResultCodes.h"

#include <gtest/gtest.h>

#include <thread>

namespace halvex {
namespace {

using testing::PtyDevice;

constexpr int kCom = 5;

struct ProtocolCase {
    const char* name;
    PtyDevice::Protocol protocol;
    std::int32_t protocolType;
    const char* frameStart; // the first bytes of the command frame written
};

class SharedRegisterTest : public ::testing::TestWithParam<ProtocolCase> {
protected:
    testing::TempFolder folder;
    testing::ScopedEnv runtime{"XDG_RUNTIME_DIR", folder.Path().string()};
    testing::ScopedEnv config{"XDG_CONFIG_HOME", folder.Path().string()};
    testing::Pty pty;
    std::unique_ptr<PtyDevice> device;
    std::unique_ptr<testing::LiveServers> servers;

    void SetUp() override
    {
        common::PortMap().SetTarget(kCom, pty.SlavePath());
        // The device answers a command with its code, error 0 and the rest of the command.
        device = std::make_unique<PtyDevice>(pty.TakeMaster(), GetParam().protocol, [](const std::string& command) {
            return command.substr(0, 1) + std::string(1, '\0') + command.substr(1);
        });
        servers = std::make_unique<testing::LiveServers>();
    }
    void TearDown() override
    {
        servers.reset();
        device.reset();
    }

    std::unique_ptr<THalvexClient> Client(const std::string& where, const std::string& name)
    {
        auto c = THalvexClient::Connect(where);
        c->SetProtocolType(GetParam().protocolType);
        EXPECT_EQ(c->Connect(static_cast<std::int32_t>(::getpid()), name, "comp"), kResultOk);
        EXPECT_EQ(c->OpenPort(kCom, 6, 500), kResultOk) << c->ResultDescription();
        return c;
    }
    std::string Tcp() const { return servers->Tcp(); }
};

TEST_P(SharedRegisterTest, ThreeClientsShareOneRegister)
{
    auto a = Client(Tcp(), "a");
    auto b = Client(Tcp(), "b");
    auto c = Client("", "c");

    std::int32_t code = -1;
    EXPECT_EQ(a->SendData(3000, "FC", code), "FC00");
    EXPECT_EQ(code, 0);
    EXPECT_EQ(a->RawTxData().rfind(GetParam().frameStart, 0), 0u) << a->RawTxData();

    // Each client's commands and answers, at the same time.
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    int n = 0;
    for (THalvexClient* client : {a.get(), b.get(), c.get()}) {
        threads.emplace_back([&, client, tag = n++] {
            for (int i = 0; i < 40; ++i) {
                const std::string command = DataToHex(std::string{'\x30', static_cast<char>(tag), static_cast<char>(i)});
                std::int32_t rc = -1;
                const std::string answer = client->SendData(3000, command, rc);
                if (rc != 0 || answer != command.substr(0, 2) + "00" + command.substr(2))
                    ++wrong;
            }
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(wrong, 0);

    // Lock rules across the transports.
    ASSERT_EQ(a->LockPort(kCom), kResultOk);
    EXPECT_EQ(b->LockPort(kCom), kResultPortLocked);
    EXPECT_EQ(c->LockPort(kCom), kResultPortLocked);
    EXPECT_EQ(c->SendData(3000, "FC", code), "FC00") << "a lock does not gate exchanges";
    EXPECT_EQ(a->UnlockPort(), kResultOk);
    EXPECT_EQ(c->LockPort(kCom), kResultOk);

    // The local client goes while holding the lock; the lock goes with it.
    c.reset();
    EXPECT_TRUE(testing::WaitFor([&] { return b->LockPort(kCom) == kResultOk; }));
    EXPECT_EQ(b->SendData(3000, "FC", code), "FC00") << "the port opens again after the leaver closed it";
}

INSTANTIATE_TEST_SUITE_P(Protocols, SharedRegisterTest,
                         ::testing::Values(ProtocolCase{"Classic", PtyDevice::Protocol::Classic, 0, "0201FCFD"},
                                           ProtocolCase{"Protocol2", PtyDevice::Protocol::Protocol2, 1, "8F"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace halvex
