// kkt-emulator: the virtual cash register behind a pseudo-terminal (docs/kkt-emulator.md).
#include "EmulatorOptions.h"
#include "EmulatorServer.h"
#include "PortMap.h"
#include "PortRegistration.h"
#include "Registry.h"
#include "StateDirectory.h"
#include "TcpEmulatorServer.h"
#include "VirtualRegister.h"

#include <csignal>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>

namespace {

// Read by the signal handler; each is set only while its server runs and is cleared after Run
// returns.
emu::EmulatorServer* gServer = nullptr;
emu::TcpEmulatorServer* gTcpServer = nullptr;

extern "C" void OnStopSignal(int)
{
    // The handler only asks each server to stop; the servers' Run calls return afterwards.
    if (gServer)
        gServer->Stop();
    if (gTcpServer)
        gTcpServer->Stop();
}

void InstallSignals()
{
    struct sigaction stop {};
    stop.sa_handler = OnStopSignal;
    // An empty mask blocks no other signals while the handler runs.
    sigemptyset(&stop.sa_mask);
    // SIGHUP is handled like the others, so closing the controlling terminal also ends the run
    // normally.
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signal, &stop, nullptr);
    // A write to a host that went away then fails with an error instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);
}

// The register as a network register: TCP at 127.0.0.1, announced by datagram.
void RunTcp(const emu::ProgramOptions& options)
{
    // reg is also captured by the lambda, so the serial number is read from the register for each
    // datagram.
    auto reg = emu::OpenVirtualRegister(options.name);
    emu::TcpEmulatorServer server(reg, [reg] { return reg->SerialNumber(); },
                                  {options.protocolType, options.tcpPort, options.announcePort});
    for (const emu::Fault& fault : options.faults)
        server.Faults().Add(fault);
    gTcpServer = &server;
    InstallSignals();
    // Only the address goes to stdout, flushed at once, so a process reading it gets it before Run
    // starts; the description goes to stderr.
    std::printf("127.0.0.1:%d\n", server.Port());
    std::fflush(stdout);
    std::fprintf(stderr, "kkt-emulator: register \"%s\", %s, on TCP 127.0.0.1:%d%s\n", options.name.c_str(),
                 options.protocolType == 1 ? "protocol 2" : "classic protocol", server.Port(),
                 options.announcePort > 0 ? (", announced to UDP " + std::to_string(options.announcePort)).c_str() : "");
    server.Run();
    gTcpServer = nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    emu::ProgramOptions options;
    std::string error;
    if (!emu::ParseProgramOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
        std::fprintf(stderr, "kkt-emulator: %s\n%s", error.c_str(), emu::ProgramUsage());
        // Status 2 is for bad options; a failure while running gives status 1.
        return 2;
    }
    if (options.help) {
        std::fputs(emu::ProgramUsage(), stdout);
        return 0;
    }
    try {
        if (!options.stateDir.empty())
            emu::SetStateDirectory(options.stateDir);
        // Any tcpPort of 0 or more selects TCP mode; 0 then means any free port.
        if (options.tcpPort >= 0) {
            RunTcp(options);
            return 0;
        }
        auto server = std::make_unique<emu::EmulatorServer>(emu::OpenVirtualRegister(options.name),
                                   emu::ServerOptions{options.protocolType, options.baudIndex, options.controlFile});
        for (const emu::Fault& fault : options.faults)
            server->Faults().Add(fault);
        // A stop signal from here on ends the run normally, so the port map is put back.
        gServer = server.get();
        // Installed only after gServer is set, so a stop signal always finds the server to stop.
        InstallSignals();
        std::optional<emu::PortRegistration> registration;
        // The port map is touched only when a COM number was given; without a file name, the
        // default map file is used.
        if (options.comNumber > 0)
            registration.emplace(options.portMapFile.empty() ? common::PortMap::DefaultFileName() : options.portMapFile,
                                 options.comNumber, server->SlavePath());
        const std::string slavePath = server->SlavePath();
        std::printf("%s\n", slavePath.c_str());
        std::fflush(stdout);
        std::fprintf(stderr, "kkt-emulator: register \"%s\", %s, baud index %d, on %s%s\n",
                     options.name.c_str(), options.protocolType == 1 ? "protocol 2" : "classic protocol", options.baudIndex,
                     slavePath.c_str(),
                     options.comNumber > 0 ? (" (COM" + std::to_string(options.comNumber) + ")").c_str() : "");
        server->Run();
        gServer = nullptr;
        // The terminal goes before the map entry is put back: another emulator ending meanwhile
        // then sees it gone and does not put back an entry naming it.
        server.reset();
        registration.reset();
    } catch (const std::exception& e) {
        // Failures such as openpty, bind or tcsetattr raising std::runtime_error end here with
        // status 1.
        std::fprintf(stderr, "kkt-emulator: %s\n", e.what());
        return 1;
    }
    return 0;
}
