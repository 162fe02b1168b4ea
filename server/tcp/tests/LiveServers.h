#pragma once
// The TCP listener on a free loopback port and the local listener, for the length of a test.
#include "TCPServer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace halvex::testing {

class LiveServers {
public:
    LiveServers()
    {
        tcp.SetPort(0);
        tcp.SetEnabled(true);
        EXPECT_TRUE(tcp.Update());
        local = std::make_unique<TLocalServer>();
    }
    ~LiveServers()
    {
        tcp.SetEnabled(false);
        try {
            tcp.Update();
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
    }
    LiveServers(const LiveServers&) = delete;
    LiveServers& operator=(const LiveServers&) = delete;

    // The computer name a client gives for the TCP listener.
    std::string Tcp() const { return "127.0.0.1:" + std::to_string(tcp.ActivePort()); }

    TTCPServer tcp;
    std::unique_ptr<TLocalServer> local;
};

} // namespace halvex::testing
