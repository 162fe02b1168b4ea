/*
 * Serves the emulated register over TCP on the loopback address, one client at a time, from one
 * thread driven by poll. Run waits on the listener, the stop pipe and the clients in the
 * WaitingClients room. When the room yields a client that has spoken, Serve runs a fresh device
 * protocol on it until the client closes, times out or a stop comes. During that time Serve still
 * accepts newcomers into the room, drops the silent ones and sends the announcement datagram about
 * once a second. Stop writes a byte to a pipe that both loops poll, and each returns on it.
 */
#include "TcpEmulatorServer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace emu {

namespace {

using Clock = std::chrono::steady_clock;

// Both loops cap their poll wait by the time left until the next datagram, so announcements keep
// their period even while a client is served.
constexpr int kAnnounceEveryMs = 1000;
// Connections held while another is served: more than any shop's tills.
constexpr std::size_t kWaitingRoom = 64;
// A frame's bytes come together; a pause this long means the host gave the frame up.
constexpr int kIdleResetMs = 50;

// Reads errno, so it must be called right after the call that failed.
[[noreturn]] void Fail(const char* what) { throw std::runtime_error(std::string(what) + ": " + std::strerror(errno)); }

sockaddr_in Loopback(int port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    // Port 0 lets the kernel pick one; the constructor reads the real port back with getsockname.
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

int MsSince(Clock::time_point t)
{
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count());
}

// Writes everything, waiting for room up to timeoutMs in all; false when the peer has gone or
// does not read.
bool SendAll(int fd, const std::string& bytes, int timeoutMs)
{
    const auto start = Clock::now();
    std::size_t done = 0;
    while (done < bytes.size()) {
        // MSG_NOSIGNAL makes a closed peer give an error instead of a signal; MSG_DONTWAIT leaves
        // the waiting to the poll below, which keeps the overall deadline.
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            // The time left shrinks across retries. When a poll times out, the loop runs once
            // more; send then meets EAGAIN with no time left and the function returns false. A
            // send returning 0 also ends with false.
            const int left = timeoutMs - MsSince(start);
            pollfd p{fd, POLLOUT, 0};
            if (left > 0 && ::poll(&p, 1, left) >= 0) continue;
        }
        return false;
    }
    return true;
}

} // namespace

TcpEmulatorServer::TcpEmulatorServer(std::shared_ptr<vontel::Register> target, std::function<std::string()> serial,
                                     const TcpServerOptions& options)
    : options_(options), serial_(std::move(serial)), commands_(std::move(target)),
      room_(options.firstRequestTimeoutMs, kWaitingRoom)
{
    // The listener is non-blocking, so the accept loop in WaitingClients ends when accept finds
    // the queue empty.
    listen_.Reset(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!listen_.Valid()) Fail("socket");
    const int one = 1;
    ::setsockopt(listen_.Get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address = Loopback(options.port);
    if (::bind(listen_.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) Fail("bind");
    // The backlog equals the room's capacity; connections beyond it wait in the kernel queue while
    // the room is full.
    if (::listen(listen_.Get(), static_cast<int>(kWaitingRoom)) != 0) Fail("listen");
    socklen_t size = sizeof address;
    // Needed when options.port is 0, to learn the port the kernel chose.
    if (::getsockname(listen_.Get(), reinterpret_cast<sockaddr*>(&address), &size) != 0) Fail("getsockname");
    port_ = ntohs(address.sin_port);
    // Without a UDP socket, Announce does nothing and neither loop wakes for announcements.
    if (options.announcePort > 0) {
        udp_.Reset(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
        if (!udp_.Valid()) Fail("socket");
    }
    int fds[2];
    // The write end is non-blocking, so Stop never blocks, even on a full pipe. The stop byte is
    // never read here, so the read end stays readable and every later poll returns at once.
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) Fail("pipe");
    stopRead_.Reset(fds[0]);
    stopWrite_.Reset(fds[1]);
}

TcpEmulatorServer::~TcpEmulatorServer() = default;

std::string TcpEmulatorServer::Announcement() const
{
    // serial_ is called for each datagram, so a changed serial number shows in the next
    // announcement.
    return "KKT SN:" + serial_() + "; IP:127.0.0.1; port:" + std::to_string(port_);
}

void TcpEmulatorServer::Announce()
{
    if (!udp_.Valid()) return;
    const std::string datagram = Announcement();
    const sockaddr_in to = Loopback(options_.announcePort);
    (void)::sendto(udp_.Get(), datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
}

void TcpEmulatorServer::Stop()
{
    const char byte = 0;
    (void)!::write(stopWrite_.Get(), &byte, 1);
}

pollfd TcpEmulatorServer::ListenerPoll() const
{
    // poll skips entries with fd -1, so while every waiting client has spoken and the room is
    // full, newcomers stay in the kernel queue.
    return {room_.Full() ? -1 : listen_.Get(), POLLIN, 0};
}

void TcpEmulatorServer::Run()
{
    auto lastAnnouncement = Clock::now();
    Announce();
    std::vector<pollfd> fds;
    for (;;) {
        // The order is fixed: fds[0] is the listener, fds[1] the stop pipe, and the waiting
        // clients follow from index 2. The revents checks below rely on it.
        fds.assign({ListenerPoll(), {stopRead_.Get(), POLLIN, 0}});
        room_.AddPollFds(fds);
        // -1 waits without limit. The wait is then narrowed to the soonest silent client's
        // deadline: with 400 ms since the last announcement and a silent client 250 ms from its
        // limit, poll waits 250 ms.
        int wait = udp_.Valid() ? std::max(kAnnounceEveryMs - MsSince(lastAnnouncement), 0) : -1;
        if (const int left = room_.DropSilent(); left >= 0) wait = wait < 0 ? left : std::min(wait, left);
        const int ready = ::poll(fds.data(), fds.size(), wait);
        if (ready < 0 && errno != EINTR) Fail("poll");
        // Checked first, so a stop ends the loop before anything else is done.
        if (fds[1].revents) return;
        if (MsSince(lastAnnouncement) >= kAnnounceEveryMs) {
            Announce();
            lastAnnouncement = Clock::now();
        }
        if (ready > 0 && (fds[0].revents & POLLIN)) room_.AcceptFrom(listen_.Get());
        // TakeHeard polls the room again, so a client whose bytes arrived after this poll is still
        // taken.
        if (const common::UniqueFd client = room_.TakeHeard()) {
            Serve(client.Get());
            // Backdated, so the next pass of the loop announces at once.
            lastAnnouncement = Clock::now() - std::chrono::milliseconds(kAnnounceEveryMs);
        }
    }
}

void TcpEmulatorServer::Serve(int client)
{
    // Each connection starts a fresh line.
    std::unique_ptr<DeviceProtocol> protocol = MakeDeviceProtocol(options_.protocolType, commands_, faults_);
    char buffer[4096];
    std::string out;
    // frameOpen marks bytes fed since the last reset; after kIdleResetMs without more bytes, the
    // protocol is reset.
    bool frameOpen = false;
    bool heard = false; // an exchange was finished
    auto lastByte = Clock::now();
    // Between exchanges the client is quiet since the last one (or the connection); once it begins
    // one, the message it is in must end within the message time-out, however it drips its bytes.
    auto quietSince = Clock::now();
    // Set while the protocol holds an unfinished message; the message time-out then counts from
    // it.
    std::optional<Clock::time_point> messageStart;
    std::uint64_t exchanges = 0;
    auto lastAnnouncement = Clock::now();
    for (;;) {
        // The limit is the message time-out inside a message, the idle time-out once an exchange
        // has finished, and before that the first-request time-out. For example, a client that
        // connects and sends nothing is dropped after 10000 ms with the defaults.
        const int limit = messageStart ? options_.messageTimeoutMs
                                       : heard ? options_.idleTimeoutMs : options_.firstRequestTimeoutMs;
        const Clock::time_point since = messageStart ? *messageStart : quietSince;
        // A limit of 0 means no time-out for that phase.
        if (limit > 0 && MsSince(since) >= limit) return;
        int wait = udp_.Valid() ? std::max(kAnnounceEveryMs - MsSince(lastAnnouncement), 0) : -1;
        auto within = [&wait](int left) { wait = wait < 0 ? left : std::min(wait, left); };
        if (frameOpen) within(std::max(kIdleResetMs - MsSince(lastByte), 0));
        if (limit > 0) within(std::max(limit - MsSince(since), 0));
        // Meanwhile others come in and wait, and the silent ones among them go.
        if (const int left = room_.DropSilent(); left >= 0) within(left);
        // The listener stays polled here too, so newcomers can enter the room while this client is
        // served.
        pollfd fds[3] = {{client, POLLIN, 0}, {stopRead_.Get(), POLLIN, 0}, ListenerPoll()};
        const int ready = ::poll(fds, 3, wait);
        if (ready < 0 && errno != EINTR) Fail("poll");
        if (fds[1].revents) return; // Run sees the stop as well
        if (MsSince(lastAnnouncement) >= kAnnounceEveryMs) {
            Announce();
            lastAnnouncement = Clock::now();
        }
        if (ready > 0 && (fds[2].revents & POLLIN)) room_.AcceptFrom(listen_.Get());
        // After 50 ms without bytes, a half-sent frame is dropped, so its bytes are not joined to
        // the host's next frame.
        if (frameOpen && MsSince(lastByte) >= kIdleResetMs) {
            protocol->Reset();
            frameOpen = false;
        }
        // POLLHUP and POLLERR go on to recv, which then returns 0 or an error and ends the
        // serving.
        if (ready <= 0 || !(fds[0].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        const ssize_t n = ::recv(client, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        // Also ends on any recv error other than EAGAIN and EINTR.
        if (n <= 0) return; // the host closed the connection
        frameOpen = true;
        lastByte = Clock::now();
        out.clear();
        protocol->Feed(std::string_view(buffer, static_cast<std::size_t>(n)), out);
        const auto fed = Clock::now();
        // Exchanges grows when the protocol finishes an exchange. A new count switches the limit
        // to the idle time-out and restarts the quiet time.
        if (protocol->Exchanges() != exchanges) {
            exchanges = protocol->Exchanges();
            heard = true;
            quietSince = fed;
            messageStart.reset();
        }
        if (!protocol->Pending())
            messageStart.reset();
        else if (!messageStart)
            messageStart = lastByte;
        else
            *messageStart += fed - lastByte; // the register's own time is not the client's
        // The answer goes out after the timing is updated; a client that does not take it within
        // writeTimeoutMs is dropped.
        if (!out.empty() && !SendAll(client, out, options_.writeTimeoutMs)) return;
    }
}

} // namespace emu
