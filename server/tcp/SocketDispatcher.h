#pragma once
// A listening socket that gives every accepted connection its own thread. The thread runs the
// block interpreter for its client and drops the connection when it stays idle too long; the
// objects a client created are released on that thread when its connection ends.
//
// A client is admitted in one place, its checks in order: the address is allowed (TCP), the peer
// is this user (local socket), its address holds less than its share of the connections (TCP), a
// connection slot is free. A refused client is closed before a byte of it is read.
#include "AllowList.h"
#include "DispatchObject.h"
#include "Logger.h"
#include "Socket.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace halvex {

struct TDispatcherOptions {
    // Idle time-out of a connection; zero: none. Tested every IdleCheckInterval.
    std::chrono::milliseconds IdleTimeout{100 * 60 * 1000};
    std::chrono::milliseconds IdleCheckInterval{60 * 1000};
    // A connection must bring its first whole block within this time, so that silent connections
    // cannot hold the slots; zero: no such limit.
    std::chrono::milliseconds FirstBlockTimeout{10000};
    std::size_t MaxConnections = 64;
    // Connections one client address may hold at once (TCP); loopback clients all come from one
    // address, so the share leaves room for many local programs.
    std::size_t MaxConnectionsPerAddress = 32;
    std::size_t MaxObjectsPerConnection = 16;
    // How long a write to a client that does not read may take before the connection is dropped.
    std::chrono::milliseconds WriteTimeout{30000};
};

class TSocketDispatcher {
public:
    // TCP on address:port (port 0: any free port). Raises common::EError when it cannot listen.
    static std::unique_ptr<TSocketDispatcher> ListenTcp(const std::string& address, int port, TAllowList allowList,
                                                        IObjectFactory& factory, const TDispatcherOptions& options);
    // A Unix-domain socket of mode 0600 at path; a stale socket file is replaced, a live server's
    // is not. Raises common::EError.
    static std::unique_ptr<TSocketDispatcher> ListenLocal(const std::string& path, IObjectFactory& factory,
                                                          const TDispatcherOptions& options);
    // Stops listening, closes every connection and waits for their threads.
    ~TSocketDispatcher();
    TSocketDispatcher(const TSocketDispatcher&) = delete;
    TSocketDispatcher& operator=(const TSocketDispatcher&) = delete;

    // The port listened on (TCP), 0 for the local socket.
    int Port() const { return FPort; }
    std::size_t ActiveConnections() const;
    // Closes every connection; their threads end on their own (after a running call).
    void CloseConnections();
    // TCP: the allow-list in force for the next client.
    void SetAllowList(TAllowList allowList);
    // Clients refused since the start (for the log and tests).
    std::size_t Refused() const { return FRefused; }

private:
    struct Connection;
    TSocketDispatcher(TSocket listener, bool local, int port, std::optional<TAllowList> allowList,
                      IObjectFactory& factory, const TDispatcherOptions& options);
    void AcceptLoop();
    // Admission: the reason a client is refused, empty when it is served.
    std::string Refusal(int fd, const sockaddr* address, const std::string& peer);
    void Serve(Connection& connection);
    void ReapFinished();

    common::TLogger FLogger{"TSocketDispatcher"};
    TSocket FListener;
    const bool FLocal;
    const int FPort;
    std::string FPath; // local socket file, removed at the end
    IObjectFactory& FFactory;
    const TDispatcherOptions FOptions;
    TSocket FWakeRead, FWakeWrite; // ends the accept loop

    mutable std::mutex FCS; // the connection list and the allow-list
    std::optional<TAllowList> FAllowList;
    std::list<std::unique_ptr<Connection>> FConnections;
    std::atomic<std::size_t> FRefused{0};
    std::thread FAcceptThread;
};

} // namespace halvex
