#pragma once
// The command line of kkt-emulator (docs/kkt-emulator.md).
#include "FaultPlan.h"

#include <string>
#include <vector>

namespace emu {

struct ProgramOptions {
    int protocolType = 0;      // --protocol classic|2 (also 0|1)
    int baudIndex = 6;         // --baud 0..9
    int comNumber = 0;         // --com N: the port map's COM<N> leads to the slave; 0: none
    std::string portMapFile;   // --port-map FILE; empty: the user's port map
    std::string name;          // --name NAME: the virtual register served; default COM<N> or "emulator"
    std::string stateDir;      // --state-dir DIR; empty: the emulator's state folder
    std::string controlFile;   // --control FILE
    std::vector<Fault> faults; // --fault KIND[:N], repeatable
    int tcpPort = -1;          // --tcp PORT: serve on TCP at 127.0.0.1 instead of a pseudo-terminal; 0: any port
    int announcePort = 16327;  // --announce PORT: UDP port of 127.0.0.1 announced to in TCP mode; 0: none
    bool help = false;         // --help
};

// False, with the reason in error, for anything it does not take.
bool ParseProgramOptions(const std::vector<std::string>& args, ProgramOptions& options, std::string& error);
const char* ProgramUsage();

} // namespace emu
