/*
 * Launches kkt-emulator as a child process with its standard output on a pipe. It takes the first
 * output line as the pseudo-terminal path and ends the child on Stop or destruction. The
 * constructor forks and execs, then polls the pipe until a newline arrives or the start deadline
 * passes; on failure it stops the child and throws. Stop sends SIGTERM, waits, escalates to
 * SIGKILL, and closes the pipe, so a second call returns -1.
 */
#include "EmulatorProcess.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#ifndef KKT_EMULATOR_PATH
#error KKT_EMULATOR_PATH must name the kkt-emulator program
#endif

namespace emu {

namespace {

using Clock = std::chrono::steady_clock;

// Time allowed for each of the two waits in Stop, the one after SIGTERM and the one after SIGKILL.
constexpr int kStopWaitMs = 5000;

int LeftMs(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // Clamped to 0, so poll never receives a negative, endless timeout once the deadline has
    // passed.
    return left > 0 ? static_cast<int>(left) : 0;
}

// waitpid with a deadline; true when the child was reaped.
bool WaitFor(pid_t pid, int& status, int ms)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        // A waitpid error other than EINTR, such as ECHILD, also counts as reaped, so the loop
        // cannot spin on a child that is already gone.
        if (r == pid || (r < 0 && errno != EINTR))
            return true;
        if (LeftMs(deadline) == 0)
            return false;
        ::usleep(2000);
    }
}

} // namespace

std::string EmulatorProcess::ProgramPath()
{
    return KKT_EMULATOR_PATH;
}

EmulatorProcess::EmulatorProcess(const std::vector<std::string>& args, int startDeadlineMs)
{
    const std::string program = ProgramPath();
    // argv[0] is the program path. The char* pointers point into all, which has to stay alive
    // until execv.
    std::vector<std::string> all{program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    int out[2];
    // O_CLOEXEC keeps the pipe out of other programs; dup2 gives the child a stdout copy without
    // that flag.
    if (::pipe2(out, O_CLOEXEC) != 0)
        throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    const pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ < 0) {
        ::close(out[0]);
        ::close(out[1]);
        throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
    }
    if (pid_ == 0) {
        // Only async-signal-safe calls from here to exec.
        ::dup2(out[1], STDOUT_FILENO);
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent died before prctl ran, the death signal would never come, so the child
        // leaves with exit status 126 instead.
        if (::getppid() != parent)
            ::_exit(126);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    output_ = out[0];

    // The first line is the pseudo-terminal's path.
    const auto deadline = Clock::now() + std::chrono::milliseconds(startDeadlineMs);
    std::string line;
    while (line.find('\n') == std::string::npos) {
        pollfd p {output_, POLLIN, 0};
        const int ready = ::poll(&p, 1, LeftMs(deadline));
        char buffer[256];
        // A poll timeout (0) or error (-1) leaves n at 0 without reading. A read of 0 means the
        // child closed its output.
        const ssize_t n = ready > 0 ? ::read(output_, buffer, sizeof buffer) : 0;
        if (n <= 0) {
            Stop();
            throw std::runtime_error(ready == 0 ? "kkt-emulator did not report its pseudo-terminal in time"
                                                : "kkt-emulator ended before it served (see its error output)");
        }
        line.append(buffer, static_cast<std::size_t>(n));
    }
    // Only the text before the first newline is kept, and any bytes after it in the same read are
    // discarded.
    slavePath_ = line.substr(0, line.find('\n'));
}

EmulatorProcess::~EmulatorProcess()
{
    Stop();
}

int EmulatorProcess::Stop()
{
    if (pid_ <= 0)
        return -1;
    int status = -1;
    ::kill(pid_, SIGTERM);
    if (!WaitFor(pid_, status, kStopWaitMs)) {
        ::kill(pid_, SIGKILL);
        WaitFor(pid_, status, kStopWaitMs);
    }
    pid_ = -1;
    if (output_ >= 0) {
        ::close(output_);
        output_ = -1;
    }
    return status;
}

} // namespace emu
