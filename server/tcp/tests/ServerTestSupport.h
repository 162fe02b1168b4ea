#pragma once
// Helpers for the socket-server tests: environment variables for a scope, bounded waits on a
// condition, and a raw TCP peer that sends whatever bytes a test wants.
#include "ProtocolTestSupport.h"
#include "Socket.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>

namespace halvex::testing {

class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : FName(name)
    {
        if (const char* old = std::getenv(name))
            FOld = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        if (FOld)
            ::setenv(FName, FOld->c_str(), 1);
        else
            ::unsetenv(FName);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* FName;
    std::optional<std::string> FOld;
};

// Polls condition until it holds or the time is up; returns its last value.
inline bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout = std::chrono::seconds(5))
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

inline TDeadline Within(std::chrono::milliseconds ms = std::chrono::seconds(5))
{
    return std::chrono::steady_clock::now() + ms;
}

// A TCP connection to the server from the given local address (any 127.x.y.z works on loopback).
inline TSocket ConnectFrom(const std::string& localAddress, int port);

// Reads until the server closes; returns the blocks it sent before.
inline std::vector<TDataBlock> BlocksUntilClosed(int fd)
{
    TBlockReader reader(fd);
    std::vector<TDataBlock> blocks;
    for (;;) {
        std::optional<TDataBlock> b;
        try {
            b = reader.Receive(Within());
        } catch (const EConnectionError&) {
            return blocks; // a reset counts as closed
        }
        if (!b)
            return blocks;
        blocks.push_back(std::move(*b));
    }
}

} // namespace halvex::testing

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

inline halvex::TSocket halvex::testing::ConnectFrom(const std::string& localAddress, int port)
{
    TSocket s(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in local{};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, localAddress.c_str(), &local.sin_addr);
    EXPECT_EQ(::bind(s.Fd(), reinterpret_cast<sockaddr*>(&local), sizeof local), 0);
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(static_cast<std::uint16_t>(port));
    ::inet_pton(AF_INET, "127.0.0.1", &server.sin_addr);
    EXPECT_EQ(::connect(s.Fd(), reinterpret_cast<sockaddr*>(&server), sizeof server), 0);
    return s;
}
