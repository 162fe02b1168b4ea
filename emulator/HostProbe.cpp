/*
 * Checks whether a host answers. The text must first be an IP address or a well-formed host name;
 * getaddrinfo then resolves it, and only the first address found is probed. An IPv4 address gets
 * an ICMP echo on a datagram socket. When the system gives no such socket, or the address is not
 * IPv4, a non-blocking TCP connect to port 80 is tried instead. The result records the method
 * used, the elapsed milliseconds and whether an answer came.
 */
#include "HostProbe.h"

#include "UniqueFd.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>

namespace emu {

namespace {

constexpr std::size_t kMaxHostName = 253;
constexpr std::size_t kMaxLabel = 63;
constexpr int kTcpProbePort = 80;

using Clock = std::chrono::steady_clock;

// Labels are 1 to 63 letters, digits or hyphens, separated by single dots, and a label never
// starts or ends with a hyphen. For example, "a-b.c" passes, while "-a", "a..b" and "a-" fail. A
// trailing dot passes, since the last check only looks for a hyphen.
bool IsHostName(std::string_view text)
{
    if (text.empty() || text.size() > kMaxHostName)
        return false;
    std::size_t label = 0;
    char previous = '.';
    for (char ch : text) {
        const bool alnum = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9');
        if (ch == '.') {
            if (label == 0 || previous == '-')
                return false;
            label = 0;
        } else if (alnum || (ch == '-' && label > 0)) {
            if (++label > kMaxLabel)
                return false;
        } else {
            return false;
        }
        previous = ch;
    }
    return previous != '-';
}

int Elapsed(Clock::time_point start)
{
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

bool WaitFor(int fd, short events, int timeoutMs)
{
    pollfd p{fd, events, 0};
    int r;
    // Retried on EINTR so that a signal does not count as a timeout; each retry waits the full
    // timeout again.
    do {
        r = ::poll(&p, 1, timeoutMs);
    } while (r < 0 && errno == EINTR);
    return r > 0;
}

// -1: the system gives no such socket; 0: no answer; 1: answered.
int IcmpEcho(const sockaddr_in& address, int timeoutMs)
{
    common::UniqueFd s(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP));
    if (s.Get() < 0)
        return -1;
    icmphdr echo{};
    echo.type = ICMP_ECHO;
    echo.un.echo.sequence = htons(1);
    if (::sendto(s.Get(), &echo, sizeof echo, 0, reinterpret_cast<const sockaddr*>(&address), sizeof address) < 0)
        return 0;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    // Other ICMP packets may reach the socket, so it keeps reading until an echo reply comes or
    // the deadline passes. Each wait gets the time still left, at least 1 ms.
    while (Clock::now() < deadline) {
        if (!WaitFor(s.Get(), POLLIN, std::max(1, static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                     deadline - Clock::now()).count()))))
            return 0;
        icmphdr reply{};
        if (::recv(s.Get(), &reply, sizeof reply, 0) >= static_cast<ssize_t>(sizeof reply) && reply.type == ICMP_ECHOREPLY)
            return 1;
    }
    return 0;
}

bool TcpConnect(const addrinfo& a, int timeoutMs)
{
    common::UniqueFd s(::socket(a.ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (s.Get() < 0)
        return false;
    sockaddr_storage address{};
    std::memcpy(&address, a.ai_addr, a.ai_addrlen);
    if (a.ai_family == AF_INET)
        reinterpret_cast<sockaddr_in&>(address).sin_port = htons(kTcpProbePort);
    else
        reinterpret_cast<sockaddr_in6&>(address).sin6_port = htons(kTcpProbePort);
    if (::connect(s.Get(), reinterpret_cast<sockaddr*>(&address), a.ai_addrlen) == 0)
        return true;
    // A refused connection still means the host answered, so it counts as success.
    if (errno == ECONNREFUSED)
        return true;
    // A non-blocking connect normally returns EINPROGRESS; its outcome is then read from SO_ERROR
    // once the socket turns writable.
    if (errno != EINPROGRESS || !WaitFor(s.Get(), POLLOUT, timeoutMs))
        return false;
    int error = 0;
    socklen_t length = sizeof error;
    ::getsockopt(s.Get(), SOL_SOCKET, SO_ERROR, &error, &length);
    return error == 0 || error == ECONNREFUSED;
}

} // namespace

bool IsIpAddress(const std::string& text)
{
    in6_addr buffer{};
    return inet_pton(AF_INET, text.c_str(), &buffer) == 1 || inet_pton(AF_INET6, text.c_str(), &buffer) == 1;
}

bool IsHostAddress(std::string_view text)
{
    return IsIpAddress(std::string(text)) || IsHostName(text);
}

HostProbeResult ProbeHost(const std::string& text, int timeoutMs)
{
    HostProbeResult result;
    if (!IsHostAddress(text)) {
        result.status = HostProbeResult::Status::NoAddress;
        return result;
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    // A name that does not resolve is reported like malformed text, as no address.
    if (::getaddrinfo(text.c_str(), nullptr, &hints, &found) != 0 || !found) {
        result.status = HostProbeResult::Status::NoAddress;
        return result;
    }
    std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> owner(found, &::freeaddrinfo);
    const auto start = Clock::now();
    // It stays -1 for a first address that is not IPv4, which sends the probe to TCP.
    int icmp = -1;
    if (found->ai_family == AF_INET)
        icmp = IcmpEcho(*reinterpret_cast<const sockaddr_in*>(found->ai_addr), timeoutMs);
    bool answered;
    if (icmp >= 0) {
        result.method = HostProbeResult::Method::IcmpEcho;
        answered = icmp == 1;
    } else {
        result.method = HostProbeResult::Method::TcpConnect;
        answered = TcpConnect(*found, timeoutMs);
    }
    result.timeMs = Elapsed(start);
    result.status = answered ? HostProbeResult::Status::Answered : HostProbeResult::Status::NoAnswer;
    return result;
}

} // namespace emu
