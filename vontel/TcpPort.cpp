/*
 * Puts a TCP connection to a network register behind the serial-port interface. Open resolves the
 * host and tries each address in turn until one connects, all within one connect deadline. Write
 * and ReadSome loop over non-blocking send and recv and wait in poll on both the socket and the
 * cancel's descriptor, so a cancel that is set ends any wait with kErrNoConnection. A failed write
 * or a connection the peer closed drops the socket, and the next Open connects again. FTimeout,
 * which SetCmdTimeout changes, bounds each read, and each write gets one more second.
 */
#include "TcpPort.h"

#include "DriverError.h"
#include "WaitCancel.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vontel {

namespace {

using Clock = std::chrono::steady_clock;

// Clamps to 0 once the deadline has passed, so poll never gets a negative time-out (which would
// wait without end) and returns at once instead.
int MsLeft(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Whether the socket's own address and port are its peer's.
bool ConnectedToItself(int fd)
{
    sockaddr_storage self{};
    sockaddr_storage peer{};
    socklen_t selfSize = sizeof self;
    socklen_t peerSize = sizeof peer;
    // A connection whose addresses cannot be read, or whose two ends differ in family, is not
    // counted as connected to itself, so it is kept.
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&self), &selfSize) != 0
        || ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) != 0 || self.ss_family != peer.ss_family)
        return false;
    // Both ports and addresses are in network byte order on each side, so they compare directly
    // without conversion.
    if (self.ss_family == AF_INET) {
        const auto& a = reinterpret_cast<const sockaddr_in&>(self);
        const auto& b = reinterpret_cast<const sockaddr_in&>(peer);
        return a.sin_port == b.sin_port && a.sin_addr.s_addr == b.sin_addr.s_addr;
    }
    if (self.ss_family == AF_INET6) {
        const auto& a = reinterpret_cast<const sockaddr_in6&>(self);
        const auto& b = reinterpret_cast<const sockaddr_in6&>(peer);
        return a.sin6_port == b.sin6_port && std::memcmp(&a.sin6_addr, &b.sin6_addr, sizeof a.sin6_addr) == 0;
    }
    // Any other address family never counts as a self-connection.
    return false;
}

// Without a cancel the descriptor is -1, and poll ignores an entry with a negative descriptor, so
// only the socket is watched.
int CancelFd(const std::shared_ptr<const common::WaitCancel>& cancel) { return cancel ? cancel->Fd() : -1; }

// A non-blocking connection to one address, within the deadline; an invalid owner when it fails
// or the cancel is set.
common::UniqueFd ConnectTo(const addrinfo& a, Clock::time_point deadline, int cancelFd)
{
    // Non-blocking from the start, so connect returns EINPROGRESS instead of blocking past the
    // deadline, and poll below bounds the wait.
    common::UniqueFd fd(::socket(a.ai_family, a.ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a.ai_protocol));
    if (!fd.Valid()) return {};
    if (::connect(fd.Get(), a.ai_addr, a.ai_addrlen) != 0) {
        if (errno != EINPROGRESS) return {};
        pollfd p[2] = {{fd.Get(), POLLOUT, 0}, {cancelFd, POLLIN, 0}};
        // A poll time-out (0), a poll error, or a readable cancel descriptor all give up on this
        // address.
        if (::poll(p, 2, MsLeft(deadline)) <= 0 || p[1].revents) return {};
        int error = 0;
        socklen_t size = sizeof error;
        // Writability alone does not mean success; SO_ERROR holds the outcome, for example a
        // refused connection.
        if (::getsockopt(fd.Get(), SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) return {};
    }
    // Retried on a local port without a listener, a connection may get that very port as its own and
    // meet itself (TCP's simultaneous open): no register answers there, and the port stays taken for
    // the register that starts on it. That is no connection, and it is reset rather than closed, so
    // the port is not held for the time a closed connection waits either.
    if (ConnectedToItself(fd.Get())) {
        const linger reset{1, 0};
        ::setsockopt(fd.Get(), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        return {};
    }
    // Disables Nagle's delay so a short frame goes out at once; a failure here is ignored.
    const int one = 1;
    ::setsockopt(fd.Get(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

} // namespace

// A connect time-out of 0 or less becomes 10000 ms, so the connect deadline is always positive.
TcpPort::TcpPort(std::string host, int port, int connectTimeout, std::uint32_t readTimeout)
    : FHost(std::move(host)), FPort(port), FConnectTimeout(connectTimeout > 0 ? connectTimeout : 10000),
      FTimeout(readTimeout)
{
}

void TcpPort::Open()
{
    // Already connected: Open is a no-op, so it can be called before every exchange.
    if (FSocket.Valid()) return;
    // An empty host or a port outside 1..65535 fails before any name lookup.
    if (FHost.empty() || FPort <= 0 || FPort > 65535) throw halvex::EDriverError(halvex::kErrPortUnavailable);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    // AF_UNSPEC lets the lookup return both IPv4 and IPv6 addresses, and the port is passed as a
    // decimal service string.
    if (::getaddrinfo(FHost.c_str(), std::to_string(FPort).c_str(), &hints, &found) != 0 || !found)
        throw halvex::EDriverError(halvex::kErrPortUnavailable);
    // One deadline for all addresses: a slow first address leaves less time for the rest, and
    // MsLeft gives 0 to those tried after it runs out.
    const auto deadline = Clock::now() + std::chrono::milliseconds(FConnectTimeout);
    // Stops at the first address that connects, or as soon as the cancel is set.
    for (const addrinfo* a = found; a && !FSocket.Valid() && !(FCancel && FCancel->IsSet()); a = a->ai_next)
        FSocket = ConnectTo(*a, deadline, CancelFd(FCancel));
    ::freeaddrinfo(found);
    // A cancel reports kErrNoConnection, so it is told apart from an unreachable register
    // (kErrPortUnavailable).
    if (!FSocket.Valid() && FCancel && FCancel->IsSet()) throw halvex::EDriverError(halvex::kErrNoConnection);
    if (!FSocket.Valid()) throw halvex::EDriverError(halvex::kErrPortUnavailable);
}

void TcpPort::Close() { FSocket.Reset(); }

// Discards bytes already received without waiting, so a stale answer is not read as the next one;
// it stops at the first empty, would-block or failed recv.
void TcpPort::Purge()
{
    if (!FSocket.Valid()) return;
    char buffer[512];
    while (::recv(FSocket.Get(), buffer, sizeof buffer, MSG_DONTWAIT) > 0) {
    }
}

int TcpPort::Wait(short events, int ms)
{
    pollfd p[2] = {{FSocket.Get(), events, 0}, {CancelFd(FCancel), POLLIN, 0}};
    const int ready = ::poll(p, 2, ms);
    // A set cancel wins even when the socket is ready too; otherwise the result is poll's own: 0
    // at the time-out, negative on error.
    if (ready > 0 && p[1].revents) throw halvex::EDriverError(halvex::kErrNoConnection);
    return ready;
}

void TcpPort::Write(std::string_view data)
{
    if (!FSocket.Valid() || (FCancel && FCancel->IsSet())) throw halvex::EDriverError(halvex::kErrNoConnection);
    // One deadline for the whole write, FTimeout plus 1000 ms, however many partial sends it
    // takes.
    const auto deadline = Clock::now() + std::chrono::milliseconds(FTimeout + 1000);
    while (!data.empty()) {
        const ssize_t n = ::send(FSocket.Get(), data.data(), data.size(), MSG_NOSIGNAL);
        if (n > 0) {
            data.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        // A full send buffer or an interrupt waits for room until the deadline; a time-out falls
        // through to the failure below.
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            if (Wait(POLLOUT, MsLeft(deadline)) > 0) continue;
        }
        // Any other failure, a zero-byte send or the deadline closes the socket, so the next Open
        // connects again.
        Close();
        throw halvex::EDriverError(halvex::kErrNoConnection);
    }
}

std::size_t TcpPort::ReadSome(char* buffer, std::size_t count)
{
    if (FCancel && FCancel->IsSet()) throw halvex::EDriverError(halvex::kErrNoConnection);
    if (!FSocket.Valid()) return 0;
    // The time-out covers the whole count, not each byte: with FTimeout 100 and 3 of 5 bytes
    // arriving, the result is 3 after about 100 ms.
    const auto deadline = Clock::now() + std::chrono::milliseconds(FTimeout);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::recv(FSocket.Get(), buffer + done, count - done, MSG_DONTWAIT);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        // recv returning 0 means the peer closed the connection; other errors except EAGAIN and
        // EINTR end the read the same way.
        if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
            // The register closed the connection: the next Open connects again.
            Close();
            break;
        }
        // Waits for more data only while time is left; at the deadline the bytes read so far are
        // returned.
        if (Wait(POLLIN, MsLeft(deadline)) <= 0) break;
    }
    return done;
}

std::string TcpPort::Read(std::uint32_t count)
{
    std::string data(count, '\0');
    // The buffer shrinks to what arrived, and a short count is a lost connection: asking for 5 and
    // getting 3 raises kErrNoConnection.
    data.resize(ReadSome(data.data(), count));
    if (data.size() < count) throw halvex::EDriverError(halvex::kErrNoConnection);
    return data;
}

// False at the time-out; a set cancel still raises.
bool TcpPort::ReadChar(char& c) { return ReadSome(&c, 1) == 1; }

bool TcpPort::ReadChar2(char& c)
{
    try {
        // Unlike ReadChar, a cancel (or any EDriverError) also just gives false.
        return ReadSome(&c, 1) == 1;
    } catch (const halvex::EDriverError&) {
        return false;
    }
}

} // namespace vontel
