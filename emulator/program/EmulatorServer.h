#pragma once
// The emulated register behind a pseudo-terminal: reads what the host writes to the slave end,
// answers in the configured protocol, and keeps quiet while the line is set to another rate than
// its own (the host's baud-rate search sees no answer). Faults come from the plan, which a test
// fills directly or the control file does (docs/kkt-emulator.md).
//
//   emu::EmulatorServer server(emu::OpenVirtualRegister("bench"), {.protocolType = 1});
//   server.Start();                 // serves on a thread of its own until Stop or destruction
//   use(server.SlavePath());        // /dev/pts/N, for TComPort or the port map
#include "DeviceCommands.h"
#include "DeviceProtocol.h"
#include "FaultPlan.h"
#include "PtyEndpoint.h"
#include "Register.h"
#include "UniqueFd.h"

#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace emu {

struct ServerOptions {
    int protocolType = 0;    // 1 = protocol 2, any other value = classic
    int baudIndex = 6;       // the device's rate: 0..9 = 2400..921600
    std::string controlFile; // taken in (and removed) whenever it appears; empty: none
};

// Takes the lines of a control file: a fault ("nak 3"), "clear", "baud <index>", blank lines and
// "#" comments. Returns one message per line it could not take; baudIndex is set by "baud".
std::vector<std::string> ApplyControlText(std::string_view text, FaultPlan& faults, int& baudIndex);

class EmulatorServer {
public:
    // Opens the pseudo-terminal at once. Raises std::runtime_error when it cannot.
    EmulatorServer(std::shared_ptr<vontel::Register> target, const ServerOptions& options);
    ~EmulatorServer();
    EmulatorServer(const EmulatorServer&) = delete;
    EmulatorServer& operator=(const EmulatorServer&) = delete;

    const std::string& SlavePath() const { return pty_.SlavePath(); }
    FaultPlan& Faults() { return faults_; }
    // Changes the device's own rate; safe from any thread.
    void SetBaudIndex(int baudIndex) { requestedBaud_ = baudIndex; }

    // Serves until Stop.
    void Run();
    // Ends Run; safe from any thread and from a signal handler.
    void Stop();
    // Run on a thread of its own, joined by the destructor.
    void Start();

private:
    void Serve(std::string_view bytes);
    void Send(const std::string& bytes);
    void TakeControlFile();
    void ApplyRequestedBaud();

    ServerOptions options_;
    PtyEndpoint pty_;
    FaultPlan faults_;
    DeviceCommands commands_;
    std::unique_ptr<DeviceProtocol> protocol_;
    common::UniqueFd stopRead_;
    common::UniqueFd stopWrite_;
    std::atomic<int> requestedBaud_{-1};
    std::string out_;
    std::thread thread_;
};

} // namespace emu
