#include "PacedLine.h"

#include "ComPort.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <pty.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <termios.h>
#include <unistd.h>

namespace bench {

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kBitsPerByte = 10; // start bit, 8 data bits, stop bit
constexpr std::size_t kFifoBytes = 16;

[[noreturn]] void Fail(const std::string& what)
{
    throw std::runtime_error("paced line: " + what + ": " + std::strerror(errno));
}

void MakeRaw(int fd, int bitsPerSecond)
{
    termios t {};
    if (::tcgetattr(fd, &t) != 0)
        Fail("tcgetattr");
    if (!halvex::MakeRawTermios(t, bitsPerSecond)) {
        errno = EINVAL;
        Fail("rate " + std::to_string(bitsPerSecond));
    }
    if (::tcsetattr(fd, TCSANOW, &t) != 0)
        Fail("tcsetattr");
}

// One direction of the line: the pieces on their way and when the line is free again.
struct Direction {
    struct Piece {
        std::string bytes;
        Clock::time_point due; // when its last byte arrives
    };
    int from = -1, to = -1;
    bool open = true; // the sending end has not hung up
    std::deque<Piece> pieces;
    Clock::time_point lineFree{};
    std::size_t pieceBytes = 1;
    std::chrono::nanoseconds byteTime{};

    // Puts bytes read at now on the line behind those still crossing it.
    void Take(const char* data, std::size_t size, Clock::time_point now)
    {
        lineFree = std::max(lineFree, now);
        for (std::size_t i = 0; i < size; i += pieceBytes) {
            const std::size_t n = std::min(pieceBytes, size - i);
            lineFree += byteTime * static_cast<long>(n);
            pieces.push_back({std::string(data + i, n), lineFree});
        }
    }

    // Hands on the pieces that have arrived; false when the receiver takes no more for now.
    bool Deliver(Clock::time_point now, std::atomic<std::uint64_t>& count)
    {
        while (!pieces.empty() && pieces.front().due <= now) {
            std::string& bytes = pieces.front().bytes;
            const ssize_t n = ::write(to, bytes.data(), bytes.size());
            if (n < 0) {
                if (errno == EAGAIN)
                    return false; // full: waited for until it has room
                if (errno != EINTR)
                    pieces.clear(); // the receiver is gone: what crosses the line is lost
                return true;
            }
            count += static_cast<std::uint64_t>(n);
            bytes.erase(0, static_cast<std::size_t>(n));
            if (!bytes.empty())
                return false;
            pieces.pop_front();
        }
        return true;
    }
};

} // namespace

PacedLine::PacedLine(const std::string& devicePath, int bitsPerSecond)
    : bitsPerSecond_(bitsPerSecond),
      byteTime_(std::chrono::nanoseconds(std::chrono::seconds(kBitsPerByte)) / std::max(bitsPerSecond, 1))
{
    device_.Reset(::open(devicePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!device_)
        Fail(devicePath);
    MakeRaw(device_.Get(), bitsPerSecond);

    int master = -1, slave = -1;
    char name[256] = {};
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0)
        Fail("openpty");
    hostMaster_.Reset(master);
    hostSlave_.Reset(slave); // kept open, so the host may close and reopen its end
    hostPath_ = name;
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave, F_SETFD, FD_CLOEXEC);
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    // Raw before the host comes: an echoing terminal would send the device's bytes back.
    MakeRaw(slave, bitsPerSecond);

    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        Fail("pipe");
    stopRead_.Reset(fds[0]);
    stopWrite_.Reset(fds[1]);
    thread_ = std::thread([this] { Run(); });
}

PacedLine::~PacedLine()
{
    const char stop = 0;
    (void)!::write(stopWrite_.Get(), &stop, 1);
    thread_.join();
}

void PacedLine::Run()
{
    // A line keeps its time however busy the computer is: where the system allows it the relay
    // runs at a real-time priority (it sleeps between pieces), and its timers fire within a
    // microsecond, not the default 50.
    sched_param priority {};
    priority.sched_priority = 1;
    ::pthread_setschedparam(::pthread_self(), SCHED_FIFO, &priority);
    ::prctl(PR_SET_TIMERSLACK, 1000UL);
    const std::size_t perMs = static_cast<std::size_t>(bitsPerSecond_ / kBitsPerByte / 1000);
    Direction directions[2];
    directions[0].from = hostMaster_.Get();
    directions[0].to = device_.Get();
    directions[1].from = device_.Get();
    directions[1].to = hostMaster_.Get();
    for (Direction& d : directions) {
        d.pieceBytes = std::clamp<std::size_t>(perMs, 1, kFifoBytes);
        d.byteTime = byteTime_;
    }
    char buffer[4096];
    for (;;) {
        const auto now = Clock::now();
        bool blocked[2] = {false, false};
        auto next = Clock::time_point::max();
        for (int k = 0; k < 2; ++k) {
            blocked[k] = !directions[k].Deliver(now, bytes_);
            if (!blocked[k] && !directions[k].pieces.empty())
                next = std::min(next, directions[k].pieces.front().due);
        }
        pollfd p[4] = {
            {directions[0].from, static_cast<short>(directions[0].open ? POLLIN : 0), 0},
            {directions[1].from, static_cast<short>(directions[1].open ? POLLIN : 0), 0},
            {stopRead_.Get(), POLLIN, 0},
            {-1, POLLOUT, 0},
        };
        // A receiver that took less than a piece is waited for; the other direction meanwhile
        // goes on by its time.
        for (int k = 0; k < 2; ++k) {
            if (blocked[k])
                p[3].fd = directions[k].to;
        }
        timespec wait {};
        timespec* timeout = nullptr;
        if (next != Clock::time_point::max()) {
            const auto left = std::max(next - Clock::now(), Clock::duration::zero());
            const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
            wait = {static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
            timeout = &wait;
        }
        if (::ppoll(p, 4, timeout, nullptr) < 0 && errno != EINTR)
            return;
        if (p[2].revents)
            return;
        const auto readAt = Clock::now();
        for (int k = 0; k < 2; ++k) {
            if (!(p[k].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const ssize_t n = ::read(directions[k].from, buffer, sizeof buffer);
            if (n > 0)
                directions[k].Take(buffer, static_cast<std::size_t>(n), readAt);
            else if (n == 0 || (errno != EAGAIN && errno != EINTR))
                directions[k].open = false; // the device went away: no busy loop on its hang-up
        }
    }
}

} // namespace bench
