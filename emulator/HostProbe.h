#pragma once
// Whether a host answers, as the register's ping finds out. The address is outside input: only a
// host name (letters, digits, '-' and '.') or an IP address is accepted, and it is resolved and
// probed by socket calls alone, never handed to a program. The probe is an ICMP echo over an
// unprivileged datagram socket where the system allows one (net.ipv4.ping_group_range), else a
// TCP connect to port 80, where a refusal counts as an answer: the host is there.
#include <string>
#include <string_view>

namespace emu {

bool IsHostAddress(std::string_view text);
bool IsIpAddress(const std::string& text);

struct HostProbeResult {
    enum class Status { Answered, NoAddress, NoAnswer } status = Status::NoAnswer;
    enum class Method { None, IcmpEcho, TcpConnect } method = Method::None;
    int timeMs = 0;
};

// text must pass IsHostAddress.
HostProbeResult ProbeHost(const std::string& text, int timeoutMs);

} // namespace emu
