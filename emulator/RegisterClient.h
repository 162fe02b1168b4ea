#pragma once
// Who calls a register that several processes share: a driver object's link in one process. The
// process is told by its id and its start time, so an id the system gave again to a new process
// is not taken for the one that ended.
#include <cstdint>
#include <string>

namespace emu {

struct ClientId {
    std::int64_t process = 0;
    std::uint64_t started = 0; // the process's start, in clock ticks since the computer started
    std::uint64_t link = 0;    // the link within the process
    explicit operator bool() const { return process != 0; }
    friend bool operator==(const ClientId&, const ClientId&) = default;
};

// The client of a link of this process; none for no link (a register behind a serial line).
ClientId ClientOf(const void* link);
// False once the client's process has ended.
bool ClientAlive(const ClientId& client);
// The client as the server names the holder of a port: "<computer>.<process id>.'<program>'".
std::string ClientName(const ClientId& client);

} // namespace emu
