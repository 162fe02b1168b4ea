#pragma once
// The emulated register as a network register: serves its device protocol on a TCP port of the
// loopback address, one connection at a time (with time-outs, so no client holds it for long; the
// others wait in WaitingClients, where a silent one holds nobody up), and announces itself once a
// second by datagram ("KKT SN:<serial>; IP:127.0.0.1; port:<port>") to a UDP port of the loopback
// address, as a register on a network announces itself to port 16327.
#include "DeviceCommands.h"
#include "DeviceProtocol.h"
#include "FaultPlan.h"
#include "Register.h"
#include "UniqueFd.h"
#include "WaitingClients.h"

#include <functional>
#include <memory>
#include <string>

namespace emu {

struct TcpServerOptions {
    int protocolType = 0;  // 1 = protocol 2, any other value = classic
    int port = 0;          // 0: any free port
    int announcePort = 16327; // 0: no announcements
    // As the server's own connections: a client must send its first bytes within the first
    // time-out, is dropped after the idle one between exchanges, and when a write waits longer
    // than the write one (a client that never reads). An exchange begun (an ENQ, a frame's first
    // byte, even noise) must end within the message time-out, so a client that stops in the
    // middle or drips its bytes cannot hold the register while others wait. 0: no limit.
    int firstRequestTimeoutMs = 10000;
    int idleTimeoutMs = 100 * 60 * 1000;
    int messageTimeoutMs = 10000;
    int writeTimeoutMs = 30000;
};

class TcpEmulatorServer {
public:
    // Listens at once; raises std::runtime_error when it cannot. serial gives the serial number to
    // announce (read anew for each datagram).
    TcpEmulatorServer(std::shared_ptr<vontel::Register> target, std::function<std::string()> serial,
                      const TcpServerOptions& options);
    ~TcpEmulatorServer();
    TcpEmulatorServer(const TcpEmulatorServer&) = delete;
    TcpEmulatorServer& operator=(const TcpEmulatorServer&) = delete;

    int Port() const { return port_; }
    FaultPlan& Faults() { return faults_; }
    // The datagram sent to announce the register.
    std::string Announcement() const;

    // Serves until Stop.
    void Run();
    // Ends Run; safe from any thread and from a signal handler.
    void Stop();

private:
    void Announce();
    void Serve(int client);
    // The poll entry of the listener, or one that waits for nothing while the room is full.
    pollfd ListenerPoll() const;

    TcpServerOptions options_;
    std::function<std::string()> serial_;
    FaultPlan faults_;
    DeviceCommands commands_;
    WaitingClients room_;
    common::UniqueFd listen_;
    common::UniqueFd udp_;
    common::UniqueFd stopRead_;
    common::UniqueFd stopWrite_;
    int port_ = 0;
};

} // namespace emu
