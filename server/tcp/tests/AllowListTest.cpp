// Which client addresses the allow-list admits.
#include "AllowList.h"

#include "EError.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>

namespace halvex {
namespace {

// A ':' anywhere picks IPv6, otherwise IPv4. The port stays zero, and a text that does not parse
// is reported through EXPECT while a zeroed address is still returned.
sockaddr_storage Address(const char* text)
{
    sockaddr_storage s{};
    if (std::string(text).find(':') != std::string::npos) {
        auto* a = reinterpret_cast<sockaddr_in6*>(&s);
        a->sin6_family = AF_INET6;
        EXPECT_EQ(::inet_pton(AF_INET6, text, &a->sin6_addr), 1) << text;
    } else {
        auto* a = reinterpret_cast<sockaddr_in*>(&s);
        a->sin_family = AF_INET;
        EXPECT_EQ(::inet_pton(AF_INET, text, &a->sin_addr), 1) << text;
    }
    return s;
}

TEST(AllowListTest, AddressesAndNetworks)
{
    const TAllowList loopback = TAllowList::Loopback();
    const TAllowList office = TAllowList::Parse({"192.168.10.0/23", "10.1.2.3", "fd00::/8"});
    struct Case {
        const char* address;
        bool loopback;
        bool office;
    } cases[] = {
        {"127.0.0.1", true, false},
        {"127.255.0.9", true, false},
        {"::1", true, false},
        {"::ffff:127.0.0.1", true, false}, // IPv4 client of an IPv6 listener
        {"128.0.0.1", false, false},
        {"192.168.11.200", false, true},
        {"192.168.12.1", false, false},
        {"10.1.2.3", false, true},
        {"10.1.2.4", false, false},
        {"fd12::5", false, true},
        {"fe80::1", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        const sockaddr_storage a = Address(c.address);
        EXPECT_EQ(loopback.Allows(reinterpret_cast<const sockaddr*>(&a)), c.loopback);
        EXPECT_EQ(office.Allows(reinterpret_cast<const sockaddr*>(&a)), c.office);
    }
    const sockaddr_storage any = Address("127.0.0.1");
    // Any address would do: an empty list refuses every one.
    EXPECT_FALSE(TAllowList::Parse({}).Allows(reinterpret_cast<const sockaddr*>(&any))) << "an empty list admits nobody";
}

TEST(AllowListTest, BadEntriesAreNamed)
{
    // Each bad entry comes after a valid one, and the error must name the bad entry. A prefix of
    // 33 or 129 is longer than the address, and 300 does not fit an IPv4 byte.
    for (const char* bad : {"localhost", "10.0.0.0/33", "::1/129", "10.0.0.0/", "10.0.0.0/x", "300.1.1.1"}) {
        SCOPED_TRACE(bad);
        try {
            TAllowList::Parse({"127.0.0.1", bad});
            ADD_FAILURE() << "accepted";
        } catch (const common::EError& e) {
            EXPECT_NE(std::string(e.what()).find(bad), std::string::npos);
        }
    }
}

} // namespace
} // namespace halvex
