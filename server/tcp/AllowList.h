#pragma once
// The addresses whose clients the server serves: single addresses and networks ("10.0.0.0/8",
// "fd00::/8"), IPv4 and IPv6. An IPv4 client reaching an IPv6 listener (::ffff:a.b.c.d) counts as
// its IPv4 address.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct sockaddr;

namespace halvex {

class TAllowList {
public:
    // Loopback only: 127.0.0.0/8 and ::1.
    static TAllowList Loopback();
    // Raises common::EError naming the first entry that is no address or network.
    static TAllowList Parse(const std::vector<std::string>& entries);

    bool Allows(const sockaddr* address) const;
    const std::vector<std::string>& Entries() const { return FEntries; }

private:
    struct Net {
        std::array<std::uint8_t, 16> bytes{}; // IPv4 in the first 4
        int family = 0;
        int prefix = 0; // bits
    };
    static bool Matches(const Net& net, const std::uint8_t* bytes, int family);

    std::vector<Net> FNets;
    std::vector<std::string> FEntries;
};

// "a.b.c.d" or "[v6]" of an address (an IPv4-mapped one as IPv4), for the log and for counting
// the connections of one client address.
std::string AddressText(const sockaddr* address);

} // namespace halvex
