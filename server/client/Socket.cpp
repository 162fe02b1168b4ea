/*
 * Wraps POSIX sockets for the block protocol. TSocket owns a descriptor, WriteAll and WriteBlock
 * push whole buffers through non-blocking sends, TBlockReader turns received bytes into queued
 * blocks, and ConnectTcp and ConnectUnix open non-blocking client connections. Every wait goes
 * through poll with a timeout that PollTimeout derives from an optional steady-clock deadline, so
 * one deadline bounds a whole write, receive or connect. Failures surface as EConnectionError
 * carrying the system's error text.
 */
#include "Socket.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>

namespace halvex {

namespace {

std::string SystemError(const char* what, int error)
{
    return std::string(what) + ": " + std::strerror(error);
}

} // namespace

TSocket::TSocket(TSocket&& other) noexcept : FFd(std::exchange(other.FFd, -1)) {}

// Closes the descriptor it held before taking the other's, and leaves the source at -1 so the
// source's destructor closes nothing. The self-check keeps self-assignment from closing its own
// descriptor.
TSocket& TSocket::operator=(TSocket&& other) noexcept
{
    if (this != &other) {
        Close();
        FFd = std::exchange(other.FFd, -1);
    }
    return *this;
}

TSocket::~TSocket()
{
    Close();
}

void TSocket::Close()
{
    if (FFd >= 0)
        ::close(std::exchange(FFd, -1));
}

int PollTimeout(std::optional<TDeadline> deadline)
{
    if (!deadline)
        return -1;
    // For example, 1.5 ms left truncates to 1 ms and is returned as 2. A deadline a week away is
    // capped at one day, which keeps the value within int.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0)
        return 0;
    // Rounded up, so a wait never ends just before the deadline.
    return static_cast<int>(std::min<long long>(left.count() + 1, 24LL * 3600 * 1000));
}

void WriteAll(int fd, std::string_view data, std::optional<TDeadline> deadline)
{
    std::size_t done = 0;
    while (done < data.size()) {
        // MSG_NOSIGNAL turns a closed peer into an EPIPE error instead of a SIGPIPE. MSG_DONTWAIT
        // lets a full buffer return EAGAIN, so the poll below can honour the deadline.
        const ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            throw EConnectionError(SystemError("send", errno));
        pollfd p{fd, POLLOUT, 0};
        const int timeout = PollTimeout(deadline);
        const int r = ::poll(&p, 1, timeout);
        // A poll time-out means no room appeared before the deadline; an interrupted poll just
        // retries the send.
        if (r == 0)
            throw EConnectionError("send: time-out");
        if (r < 0 && errno != EINTR)
            throw EConnectionError(SystemError("poll", errno));
    }
}

void WriteBlock(int fd, const TDataBlock& block, std::optional<TDeadline> deadline)
{
    WriteAll(fd, EncodeBlock(block), deadline);
}

TBlockReader::TFill TBlockReader::Fill()
{
    // One read takes at most 64 KiB; any further data stays in the socket for the next Fill.
    char buffer[64 * 1024];
    ssize_t n;
    do {
        n = ::recv(FFd, buffer, sizeof buffer, MSG_DONTWAIT);
    } while (n < 0 && errno == EINTR);
    if (n == 0)
        return TFill::Closed;
    if (n < 0)
        return errno == EAGAIN || errno == EWOULDBLOCK ? TFill::Blocks : TFill::Error;
    std::string_view bytes(buffer, static_cast<std::size_t>(n));
    // Feed may stop after one block, so the loop keeps feeding the rest of the chunk and queues
    // each finished block. On a decoder error the remaining bytes are dropped and the error is
    // kept for BlockError.
    while (!bytes.empty()) {
        const TBlockFeed r = FDecoder.Feed(bytes);
        bytes.remove_prefix(r.consumed);
        if (r.status == TBlockStatus::Error) {
            FError = r.error;
            return TFill::Error;
        }
        if (r.status == TBlockStatus::Block)
            FReady.push_back(FDecoder.Take());
    }
    return TFill::Blocks;
}

TDataBlock TBlockReader::Next()
{
    TDataBlock block = std::move(FReady.front());
    FReady.pop_front();
    return block;
}

std::optional<TDataBlock> TBlockReader::Receive(std::optional<TDeadline> deadline)
{
    // Blocks already queued by an earlier Fill are returned without touching the socket.
    while (!HasBlock()) {
        pollfd p{FFd, POLLIN, 0};
        const int r = ::poll(&p, 1, PollTimeout(deadline));
        if (r == 0)
            throw EConnectionError("receive: time-out");
        if (r < 0) {
            if (errno == EINTR)
                continue;
            throw EConnectionError(SystemError("poll", errno));
        }
        switch (Fill()) {
        case TFill::Blocks: break;
        case TFill::Closed: return std::nullopt;
        case TFill::Error:
            throw EConnectionError(FError != TBlockError::None ? BlockErrorText(FError) : "receive failed");
        }
    }
    return Next();
}

TSocket ConnectTcp(const std::string& host, int port, std::chrono::milliseconds timeout)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (const int e = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found); e != 0)
        throw EConnectionError(host + ": " + ::gai_strerror(e));
    std::string lastError = "no address";
    // One deadline covers every address tried, so the timeout bounds the whole connect rather than
    // each attempt.
    const TDeadline deadline = std::chrono::steady_clock::now() + timeout;
    for (addrinfo* a = found; a; a = a->ai_next) {
        TSocket s(::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol));
        if (!s.Valid())
            continue;
        int r = ::connect(s.Fd(), a->ai_addr, a->ai_addrlen);
        if (r < 0 && errno == EINPROGRESS) {
            pollfd p{s.Fd(), POLLOUT, 0};
            r = ::poll(&p, 1, PollTimeout(deadline));
            // ETIMEDOUT stays the error when poll times out or fails; otherwise SO_ERROR holds the
            // outcome of the pending connect.
            int error = ETIMEDOUT;
            socklen_t len = sizeof error;
            if (r > 0)
                ::getsockopt(s.Fd(), SOL_SOCKET, SO_ERROR, &error, &len);
            if (error != 0) {
                lastError = SystemError("connect", error);
                continue;
            }
        } else if (r < 0) {
            lastError = SystemError("connect", errno);
            continue;
        }
        // Turns off Nagle's delay so small blocks go out at once.
        const int one = 1;
        ::setsockopt(s.Fd(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        ::freeaddrinfo(found);
        return s;
    }
    ::freeaddrinfo(found);
    throw EConnectionError(host + ":" + service + ": " + lastError);
}

TSocket ConnectUnix(const std::string& path)
{
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // Room must remain for the terminating zero, which the copy below includes.
    if (path.size() >= sizeof addr.sun_path)
        throw EConnectionError(path + ": path too long");
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    TSocket s(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!s.Valid())
        throw EConnectionError(SystemError("socket", errno));
    if (::connect(s.Fd(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0)
        throw EConnectionError(SystemError(path.c_str(), errno), errno);
    return s;
}

} // namespace halvex
