// The network register serves one client at a time: a client that says nothing gives it up.
#include "ScriptedRegister.h"
#include "TcpEmulatorServer.h"
#include "UniqueFd.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>

namespace emu::testing {
namespace {

using Clock = std::chrono::steady_clock;

common::UniqueFd Connect(int port)
{
    common::UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::connect(fd.Get(), reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    return fd;
}

// What comes within timeoutMs: the bytes, "closed" when the server hung up, "" on silence.
std::string Receive(int fd, int timeoutMs)
{
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0)
        return {};
    char buffer[64];
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    return n <= 0 ? "closed" : std::string(buffer, static_cast<std::size_t>(n));
}

long MsSince(Clock::time_point t)
{
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count());
}

TEST(TcpEmulatorServer, ASilentClientGivesTheRegisterUpToTheNext)
{
    TcpServerOptions options;
    options.announcePort = 0;
    options.firstRequestTimeoutMs = 200;
    options.idleTimeoutMs = 400;
    TcpEmulatorServer server(std::make_shared<vontel::ScriptedRegister>(), [] { return std::string("1"); }, options);
    std::thread serving([&] { server.Run(); });

    const auto start = Clock::now();
    common::UniqueFd silent = Connect(server.Port());
    common::UniqueFd next = Connect(server.Port());
    ASSERT_EQ(::send(next.Get(), "\x05", 1, 0), 1); // ENQ: the classic device answers NAK when idle
    EXPECT_EQ(Receive(next.Get(), 3000), "\x15");
    EXPECT_GE(MsSince(start), 150) << "served after the silent one's first-request time";
    EXPECT_EQ(Receive(silent.Get(), 0), "closed");

    // A client heard once is dropped after the idle time, not before.
    const auto heard = Clock::now();
    EXPECT_EQ(Receive(next.Get(), 3000), "closed");
    EXPECT_GE(MsSince(heard), 300);

    server.Stop();
    serving.join();
}

} // namespace
} // namespace emu::testing
