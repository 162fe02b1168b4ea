// Quorbin's first window as the operator meets it: the program run as a process on an X server of
// the bench's own (Xvfb), timed from just before exec to its main window mapped, so the dynamic
// loader, Qt's platform plug-in, fonts and the window's own making are all in the figure. Each run
// closes the window as a window manager would (WM_DELETE_WINDOW), so every run after the first
// starts on the settings the one before saved. Target: median < 150 ms; the exit status is 1 when
// it is missed.
//
//   quorbin-x-bench [--runs N] [--program PATH] [--compare PATH]
//
// The program is the quorbin beside the bench unless given. With --compare a second program runs in
// turn with the first (interleaved, so the machine's load falls on both alike) and gets its own
// figures; the target is checked on the first. One unmeasured run of each comes first: it makes the
// settings and brings the files into the page cache.
#include "BenchArgs.h"
#include "CPrintf.h"

#include <xcb/xcb.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

using bench::CPrintf;
using Clock = std::chrono::steady_clock;

namespace {

constexpr double kTargetMs = 150;
constexpr auto kWindowTimeout = std::chrono::seconds(30);
constexpr auto kExitTimeout = std::chrono::seconds(30);

struct Options {
    int runs = 15;
    std::string program;
    std::string compare;
};

Options Parse(int argc, char** argv)
{
    bench::Args args(argc, argv,
                     "quorbin-x-bench [--runs N] [--program PATH] [--compare PATH]\n"
                     "  quorbin started N times (default 15) on an Xvfb of the bench's own, timed from\n"
                     "  exec to its main window mapped, then closed as by a window manager; the program\n"
                     "  is the quorbin beside the bench unless given; --compare runs a second program in\n"
                     "  turn with it. Target: median < 150 ms; exits with 1 when it is missed");
    Options o;
    o.runs = static_cast<int>(args.OptionNumber("runs", o.runs, 1, 10000));
    if (const char* program = args.OptionText("program")) o.program = program;
    if (const char* compare = args.OptionText("compare")) o.compare = compare;
    args.Done();
    if (o.program.empty()) {
        std::error_code ec;
        const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
        o.program = (self.parent_path() / "quorbin").string();
    }
    return o;
}

[[noreturn]] void Fail(const std::string& what)
{
    std::fprintf(stderr, "quorbin-x-bench: %s\n", what.c_str());
    std::exit(2);
}

int Remaining(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::max<long long>(left, 0));
}

// Output goes nowhere; descriptors opened without O_CLOEXEC are inherited.
pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env)
{
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (error) Fail("cannot start " + args[0] + ": " + std::strerror(error));
    return pid;
}

// Waits for the process to end; kills it when it has not by the deadline. True when it ended by itself.
bool Reap(pid_t pid, Clock::time_point deadline)
{
    const int fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    bool ended = true;
    if (fd >= 0) {
        pollfd p{fd, POLLIN, 0};
        ended = poll(&p, 1, Remaining(deadline)) == 1;
        close(fd);
    }
    if (!ended) kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    return ended;
}

std::vector<std::string> Environment()
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    return env;
}

std::vector<std::string> With(std::vector<std::string> env, const std::string& name, const std::string& value)
{
    const std::string prefix = name + "=";
    std::erase_if(env, [&](const std::string& e) { return e.rfind(prefix, 0) == 0; });
    env.push_back(prefix + value);
    return env;
}

// An X server of the bench's own, on a display number it chooses itself.
class XServer {
public:
    XServer()
    {
        int fds[2];
        if (pipe(fds) != 0) Fail("pipe");
        FPid = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x800x24", "-nolisten", "tcp"},
                     Environment());
        close(fds[1]);
        std::string number;
        const auto deadline = Clock::now() + std::chrono::seconds(20);
        for (char c = 0; number.empty() || number.back() != '\n';) {
            pollfd p{fds[0], POLLIN, 0};
            if (poll(&p, 1, Remaining(deadline)) != 1 || read(fds[0], &c, 1) != 1) Fail("Xvfb did not start");
            number += c;
        }
        close(fds[0]);
        number.pop_back();
        FDisplay = ":" + number;
    }
    ~XServer()
    {
        kill(FPid, SIGTERM);
        Reap(FPid, Clock::now() + std::chrono::seconds(10));
    }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    const std::string& Display() const { return FDisplay; }

private:
    pid_t FPid = -1;
    std::string FDisplay;
};

// The bench's own connection, told of every top-level window mapped.
class Watcher {
public:
    explicit Watcher(const std::string& display)
    {
        FConnection = xcb_connect(display.c_str(), nullptr);
        if (xcb_connection_has_error(FConnection)) Fail("cannot connect to " + display);
        FRoot = xcb_setup_roots_iterator(xcb_get_setup(FConnection)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(FConnection, FRoot, XCB_CW_EVENT_MASK, &mask);
        FProtocols = Atom("WM_PROTOCOLS");
        FDelete = Atom("WM_DELETE_WINDOW");
        xcb_flush(FConnection);
    }
    ~Watcher() { xcb_disconnect(FConnection); }
    Watcher(const Watcher&) = delete;
    Watcher& operator=(const Watcher&) = delete;

    // The first window mapped at the top level that is not a pop-up, and when; none by the deadline.
    std::optional<std::pair<xcb_window_t, Clock::time_point>> WaitMapped(Clock::time_point deadline)
    {
        while (true) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(FConnection)) {
                const auto now = Clock::now();
                std::optional<xcb_window_t> mapped;
                if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
                    const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
                    if (map->event == FRoot && !map->override_redirect) mapped = map->window;
                }
                std::free(event);
                if (mapped) return std::make_pair(*mapped, now);
            }
            if (xcb_connection_has_error(FConnection)) Fail("X connection lost");
            pollfd p{xcb_get_file_descriptor(FConnection), POLLIN, 0};
            if (poll(&p, 1, Remaining(deadline)) != 1) return std::nullopt;
        }
    }

    // Asks the window to close, as a window manager's close button does.
    void Close(xcb_window_t window)
    {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = FProtocols;
        message.data.data32[0] = FDelete;
        message.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(FConnection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
        xcb_flush(FConnection);
    }

    // Drops the events of the run before.
    void Drain()
    {
        while (xcb_generic_event_t* event = xcb_poll_for_event(FConnection)) std::free(event);
    }

private:
    xcb_atom_t Atom(const char* name)
    {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            FConnection, xcb_intern_atom(FConnection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
        if (!reply) Fail(std::string("no atom ") + name);
        const xcb_atom_t atom = reply->atom;
        std::free(reply);
        return atom;
    }

    xcb_connection_t* FConnection = nullptr;
    xcb_window_t FRoot = 0;
    xcb_atom_t FProtocols = 0;
    xcb_atom_t FDelete = 0;
};

struct Program {
    std::string path;
    std::vector<std::string> env;
    std::vector<double> ms;
    int unclosed = 0;
};

// One run: exec to mapped, in ms; then the window closed and the process reaped.
double Run(Program& program, Watcher& watcher)
{
    watcher.Drain();
    const auto start = Clock::now();
    const pid_t pid = Spawn({program.path}, program.env);
    const auto mapped = watcher.WaitMapped(start + kWindowTimeout);
    if (!mapped) {
        Reap(pid, Clock::now());
        Fail(program.path + " showed no window within 30 s");
    }
    const double ms = std::chrono::duration<double, std::milli>(mapped->second - start).count();
    watcher.Close(mapped->first);
    if (!Reap(pid, Clock::now() + kExitTimeout)) ++program.unclosed;
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    const Options options = Parse(argc, argv);
    const std::filesystem::path home = std::filesystem::temp_directory_path() /
                                       ("quorbin-x-bench-" + std::to_string(getpid()));
    std::vector<Program> programs;
    for (const std::string& path : {options.program, options.compare}) {
        if (path.empty()) continue;
        if (access(path.c_str(), X_OK) != 0) Fail("no program " + path);
        // Each its own settings, so one does not start on the other's.
        const std::filesystem::path own = home / std::to_string(programs.size());
        std::filesystem::create_directories(own / "config");
        std::filesystem::create_directories(own / "data");
        Program program{path, Environment(), {}, 0};
        program.env = With(program.env, "XDG_CONFIG_HOME", (own / "config").string());
        program.env = With(program.env, "XDG_DATA_HOME", (own / "data").string());
        program.env = With(program.env, "QT_QPA_PLATFORM", "xcb");
        programs.push_back(std::move(program));
    }
    double median = 0;
    {
        XServer server;
        Watcher watcher(server.Display());
        for (Program& program : programs) {
            program.env = With(program.env, "DISPLAY", server.Display());
            Run(program, watcher);
            program.unclosed = 0;
        }
        for (int run = 0; run < options.runs; ++run) {
            for (Program& program : programs) program.ms.push_back(Run(program, watcher));
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(home, ec);

    CPrintf("quorbin first window on X (Xvfb), exec to mapped, %d runs each%s:\n", options.runs,
            programs.size() > 1 ? ", interleaved" : "");
    for (std::size_t i = 0; i < programs.size(); ++i) {
        std::vector<double> ms = programs[i].ms;
        std::sort(ms.begin(), ms.end());
        const double mid = ms[ms.size() / 2];
        if (i == 0) median = mid;
        CPrintf("  %-44s min %6.1f  median %6.1f  max %6.1f ms%s\n", programs[i].path.c_str(), ms.front(), mid, ms.back(),
                i == 0 ? "   target median < 150 ms" : "");
        if (programs[i].unclosed)
            CPrintf("    %d runs did not end within 30 s of the close and were killed\n", programs[i].unclosed);
    }
    const bool met = median < kTargetMs;
    CPrintf("  %s\n", met ? "target met" : "TARGET MISSED");
    return met ? 0 : 1;
}
