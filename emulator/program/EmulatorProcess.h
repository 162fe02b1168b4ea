#pragma once
// Starts the kkt-emulator program as a child process for a test or a benchmark, waits until it
// serves, and ends it (by its process id) when the object goes.
//
//   emu::EmulatorProcess emulator({"--protocol", "2", "--com", "7", "--state-dir", dir});
//   port.Open(emulator.SlavePath());          // or COM7 through the port map
//
// The child gets SIGTERM should the starting thread end first, so no emulator outlives its test.
#include <string>
#include <sys/types.h>
#include <vector>

namespace emu {

class EmulatorProcess {
public:
    // The program's arguments (docs/kkt-emulator.md). Raises std::runtime_error when it cannot be
    // started or does not report its pseudo-terminal within the deadline.
    explicit EmulatorProcess(const std::vector<std::string>& args, int startDeadlineMs = 10000);
    ~EmulatorProcess();
    EmulatorProcess(const EmulatorProcess&) = delete;
    EmulatorProcess& operator=(const EmulatorProcess&) = delete;

    // The path of the slave end, /dev/pts/N.
    const std::string& SlavePath() const { return slavePath_; }
    pid_t Pid() const { return pid_; }
    // Ends the program with SIGTERM (SIGKILL if it has not ended after a while); returns its exit
    // status as waitpid gives it, or -1 when it had already been ended.
    int Stop();

    // The program built with this tree.
    static std::string ProgramPath();

private:
    pid_t pid_ = -1;
    int output_ = -1; // read end of the child's standard output
    std::string slavePath_;
};

} // namespace emu
