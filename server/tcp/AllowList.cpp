/*
 * Parses allow-list entries into address bytes, family and prefix length, and checks a connecting
 * client's address against them bit by bit; it also formats a client address as text. An
 * IPv4-mapped IPv6 client is turned into its IPv4 bytes in both places, so it matches IPv4 entries
 * and is named like an IPv4 client.
 */
#include "AllowList.h"

#include "EError.h"
#include "LangUtils.h"
#include "StringUtils.h"

#include <arpa/inet.h>
#include <charconv>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>

namespace halvex {

TAllowList TAllowList::Loopback()
{
    return Parse({"127.0.0.0/8", "::1"});
}

TAllowList TAllowList::Parse(const std::vector<std::string>& entries)
{
    TAllowList list;
    for (const std::string& entry : entries) {
        Net net;
        const auto slash = entry.find('/');
        // With no slash, substr(0, npos) takes the whole entry, which is then a single address of
        // full prefix length.
        const std::string address = entry.substr(0, slash);
        if (::inet_pton(AF_INET, address.c_str(), net.bytes.data()) == 1) {
            net.family = AF_INET;
            net.prefix = 32;
        } else if (::inet_pton(AF_INET6, address.c_str(), net.bytes.data()) == 1) {
            net.family = AF_INET6;
            net.prefix = 128;
        } else {
            throw common::EError(common::GetRes("Неверный адрес в списке разрешенных") + ": " + common::QuotedInput(entry));
        }
        if (slash != std::string::npos) {
            const std::string bits = entry.substr(slash + 1);
            int value = -1;
            const auto [end, ec] = std::from_chars(bits.data(), bits.data() + bits.size(), value);
            if (ec != std::errc() || end != bits.data() + bits.size() || value < 0 || value > net.prefix)
                throw common::EError(common::GetRes("Неверный адрес в списке разрешенных") + ": " + common::QuotedInput(entry));
            net.prefix = value;
        }
        list.FNets.push_back(net);
        list.FEntries.push_back(entry);
    }
    return list;
}

bool TAllowList::Matches(const Net& net, const std::uint8_t* bytes, int family)
{
    if (net.family != family)
        return false;
    // Example: prefix 20 compares 2 whole bytes, then the top 4 bits of the third under mask F0;
    // prefix 0 compares nothing and matches any address of the family.
    const int whole = net.prefix / 8;
    if (std::memcmp(net.bytes.data(), bytes, static_cast<std::size_t>(whole)) != 0)
        return false;
    const int rest = net.prefix % 8;
    if (rest == 0)
        return true;
    const std::uint8_t mask = static_cast<std::uint8_t>(0xFF << (8 - rest));
    return (net.bytes[whole] & mask) == (bytes[whole] & mask);
}

bool TAllowList::Allows(const sockaddr* address) const
{
    const std::uint8_t* bytes = nullptr;
    int family = address->sa_family;
    if (family == AF_INET) {
        bytes = reinterpret_cast<const std::uint8_t*>(&reinterpret_cast<const sockaddr_in*>(address)->sin_addr);
    } else if (family == AF_INET6) {
        const auto* a6 = &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr;
        bytes = reinterpret_cast<const std::uint8_t*>(a6);
        if (IN6_IS_ADDR_V4MAPPED(a6)) {
            // The last 4 of the 16 bytes hold the IPv4 address.
            bytes += 12;
            family = AF_INET;
        }
    } else {
        return false;
    }
    // Any one matching entry allows the client; an empty list allows nobody.
    for (const Net& net : FNets)
        if (Matches(net, bytes, family))
            return true;
    return false;
}

std::string AddressText(const sockaddr* address)
{
    char text[INET6_ADDRSTRLEN] = {};
    if (address->sa_family == AF_INET) {
        ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text, sizeof text);
        return text;
    }
    if (address->sa_family == AF_INET6) {
        const in6_addr* a6 = &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr;
        // An IPv4 client of an IPv6 listener is named, and counted, by its IPv4 address.
        if (IN6_IS_ADDR_V4MAPPED(a6)) {
            ::inet_ntop(AF_INET, reinterpret_cast<const std::uint8_t*>(a6) + 12, text, sizeof text);
            return text;
        }
        ::inet_ntop(AF_INET6, a6, text, sizeof text);
        return std::string("[") + text + "]";
    }
    // Families other than IPv4 and IPv6, such as Unix sockets, are all named "local".
    return "local";
}

} // namespace halvex
