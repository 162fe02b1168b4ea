#pragma once
// Where the add-in writes its log, and the switch the host's method-name calls turn on.
#include <string>

namespace pindrel {

// The environment variable that names the log file outright.
inline constexpr const char* kLogFileVariable = "PINDREL_LOG_FILE";

// $PINDREL_LOG_FILE, else $XDG_STATE_HOME/Lorvik/pindrel.log, else ~/.local/state/Lorvik/pindrel.log;
// empty when no per-user place is known (then nothing is logged).
std::string AddInLogFileName();

// Enables the process log with the per-user file; the folder is created (owner only) the first time.
void SwitchLogOn();

} // namespace pindrel
