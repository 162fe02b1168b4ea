/*
 * Tests for the parser of device announcement datagrams. A datagram is the prefix "KKT", a serial,
 * an IPv4 address and a port. The valid cases also accept trailing CR, LF, blanks and zero bytes.
 * Each malformed case must be refused with the error of the stage it fails at. A fuzz-style test
 * feeds truncated and byte-mutated datagrams, and further tests cover the strict dotted-decimal
 * reader and the check that a datagram's sender is the address it announces.
 */
#include "DeviceAnnouncement.h"

#include <gtest/gtest.h>

#include <string>

namespace common {
namespace {

using E = AnnouncementError;

// Base datagram; most valid and malformed cases append to it, so the stage each case breaks is
// known.
const std::string kValid = "KKT SN:0001234; IP:192.168.0.5; port:7778";

TEST(DeviceAnnouncement, ValidDatagrams)
{
    struct Case {
        const char* name;
        std::string datagram;
        const char* serial;
        const char* address;
        std::uint16_t port;
    };
    // The zero-byte case builds its string with an explicit length of 6, because a plain literal
    // would end at the first zero byte and the test would never see the two zero bytes.
    const Case cases[] = {
        {"documented example", kValid, "0001234", "192.168.0.5", 7778},
        {"trailing CR LF", kValid + "\r\n", "0001234", "192.168.0.5", 7778},
        {"trailing blanks and zero bytes", kValid + std::string("  \r\n\0\0", 6), "0001234", "192.168.0.5", 7778},
        {"no text before SN, other separators", "KKTSN=1; IP#10.0.0.1; port 1", "1", "10.0.0.1", 1},
        {"free text before SN", "KKT model 5 SN:AB-12; IP:0.0.0.0; port:65535", "AB-12", "0.0.0.0", 65535},
        {"labels inside the serial", "KKT SN:IPport; IP:1.2.3.4; port:80", "IPport", "1.2.3.4", 80},
        {"serial of 20 characters", "KKT SN:12345678901234567890; IP:1.2.3.4; port:80", "12345678901234567890",
         "1.2.3.4", 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AnnouncementParse r = ParseDeviceAnnouncement(c.datagram);
        // ASSERT returns from the whole test, so a failed case also skips the cases after it; the
        // message names the error the parser gave.
        ASSERT_TRUE(r) << AnnouncementErrorText(r.error);
        EXPECT_EQ(r.announcement.serial, c.serial);
        EXPECT_EQ(r.announcement.address, c.address);
        EXPECT_EQ(r.announcement.port, c.port);
    }
    // The address packs with the first octet in the top byte: 192, 168, 0, 5 become 0xC0, 0xA8,
    // 0x00, 0x05, giving 0xC0A80005.
    EXPECT_EQ(ParseDeviceAnnouncement(kValid).announcement.ipv4, 0xC0A80005u);
}

TEST(DeviceAnnouncement, MalformedDatagramsAreRefusedWithAReason)
{
    struct Case {
        const char* name;
        std::string datagram;
        AnnouncementError error;
    };
    // Each case is refused at the first check it fails. For example, "text after the line break"
    // passes the serial and address checks and then fails as BadPort. The size case is the valid
    // datagram plus kMaxAnnouncementSize blanks; trailing blanks alone are accepted, so only the
    // length check refuses it.
    const Case cases[] = {
        {"empty", "", E::NoPrefix},
        {"lower-case prefix", "kkt SN:1; IP:1.2.3.4; port:1", E::NoPrefix},
        {"blank before the prefix", " " + kValid, E::NoPrefix},
        {"over the size limit", kValid + std::string(kMaxAnnouncementSize, ' '), E::TooLong},
        {"label IP before SN", "KKT IP SN:1; IP:1.2.3.4; port:1", E::BadHeader},
        {"label port before SN", "KKT port SN:1; IP:1.2.3.4; port:1", E::BadHeader},
        {"prefix only", "KKT", E::NoSerial},
        {"';' before SN", "KKT; SN:1; IP:1.2.3.4; port:1", E::NoSerial},
        {"no separator after SN", "KKT SN; IP:1.2.3.4; port:1", E::BadSerial},
        {"empty serial", "KKT SN:; IP:1.2.3.4; port:1", E::BadSerial},
        {"blank in the serial", "KKT SN:12 34; IP:1.2.3.4; port:1", E::BadSerial},
        {"control character in the serial", "KKT SN:12\x01; IP:1.2.3.4; port:1", E::BadSerial},
        {"non-ASCII serial", "KKT SN:12\xC0; IP:1.2.3.4; port:1", E::BadSerial},
        {"serial of 21 characters", "KKT SN:123456789012345678901; IP:1.2.3.4; port:1", E::BadSerial},
        {"nothing after the serial", "KKT SN:1", E::NoAddress},
        {"no blank before IP", "KKT SN:1;IP:1.2.3.4; port:1", E::NoAddress},
        {"lower-case ip", "KKT SN:1; ip:1.2.3.4; port:1", E::NoAddress},
        {"IP label at the end", "KKT SN:1; IP", E::BadAddress},
        {"no separator after IP", "KKT SN:1; IP;1.2.3.4; port:1", E::BadAddress},
        {"octet over 255", "KKT SN:1; IP:256.1.1.1; port:1", E::BadAddress},
        {"three octets", "KKT SN:1; IP:1.2.3; port:1", E::BadAddress},
        {"five octets", "KKT SN:1; IP:1.2.3.4.5; port:1", E::BadAddress},
        {"leading zero", "KKT SN:1; IP:01.2.3.4; port:1", E::BadAddress},
        {"blank after the address", "KKT SN:1; IP:1.2.3.4 ; port:1", E::BadAddress},
        {"empty address", "KKT SN:1; IP:; port:1", E::BadAddress},
        {"host name", "KKT SN:1; IP:register.local; port:1", E::BadAddress},
        {"nothing after the address", "KKT SN:1; IP:1.2.3.4", E::NoPort},
        {"capital Port", "KKT SN:1; IP:1.2.3.4; Port:1", E::NoPort},
        {"no blank before port", "KKT SN:1; IP:1.2.3.4;port:1", E::NoPort},
        {"port label at the end", "KKT SN:1; IP:1.2.3.4; port", E::BadPort},
        {"empty port", "KKT SN:1; IP:1.2.3.4; port:", E::BadPort},
        {"port 0", "KKT SN:1; IP:1.2.3.4; port:0", E::BadPort},
        {"port 65536", "KKT SN:1; IP:1.2.3.4; port:65536", E::BadPort},
        {"six digits", "KKT SN:1; IP:1.2.3.4; port:000080", E::BadPort},
        {"letters in the port", "KKT SN:1; IP:1.2.3.4; port:77a", E::BadPort},
        {"negative port", "KKT SN:1; IP:1.2.3.4; port:-1", E::BadPort},
        {"blank before the port", "KKT SN:1; IP:1.2.3.4; port: 7778", E::BadPort},
        {"text after the line break", kValid + "\r\nX", E::BadPort},
        {"further ';' after the port", kValid + ";", E::TrailingData},
        {"further piece after the port", kValid + "; extra", E::TrailingData},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AnnouncementParse r = ParseDeviceAnnouncement(c.datagram);
        EXPECT_EQ(r.error, c.error) << AnnouncementErrorText(r.error);
        // An AnnouncementParse converts to false when parsing failed, so the error value and the
        // false result are checked together.
        EXPECT_FALSE(r);
    }
}

// Every prefix of a valid datagram and every single-byte change of it: no crash, and a result
// that is either an error or a complete, valid record.
TEST(DeviceAnnouncement, TruncatedAndMutatedDatagramsNeverBreakTheParser)
{
    const std::string valid = kValid + "\r\n";
    // Up to the port's first digit: a shorter port is still a port.
    for (std::size_t n = 0; n <= kValid.find("port:") + 5; ++n) {
        SCOPED_TRACE(n);
        EXPECT_FALSE(ParseDeviceAnnouncement(valid.substr(0, n)));
    }
    // Many of these mutations still parse, such as a changed serial digit. Accepted records are
    // therefore checked only against invariants: a non-empty serial, a non-zero port, and an ipv4
    // equal to a fresh parse of the address text.
    for (std::size_t pos = 0; pos < valid.size(); ++pos) {
        for (int b = 0; b < 256; ++b) {
            std::string d = valid;
            d[pos] = static_cast<char>(b);
            const AnnouncementParse r = ParseDeviceAnnouncement(d);
            if (r) {
                EXPECT_FALSE(r.announcement.serial.empty());
                EXPECT_NE(r.announcement.port, 0);
                EXPECT_EQ(ParseIPv4(r.announcement.address), r.announcement.ipv4);
            }
        }
    }
}

// Each rejected input breaks one rule: a leading zero, trailing or leading characters, an octet of
// four digits, an empty octet, a sign, or a missing or extra dot.
TEST(ParseIPv4, StrictDottedDecimal)
{
    EXPECT_EQ(ParseIPv4("0.0.0.0"), 0u);
    EXPECT_EQ(ParseIPv4("255.255.255.255"), 0xFFFFFFFFu);
    EXPECT_EQ(ParseIPv4("10.0.0.1"), 0x0A000001u);
    for (const char* bad : {"", "1.2.3.04", "1.2.3.4x", "1.2.3.1000", "1..2.3", ".1.2.3", "1.2.3.", "+1.2.3.4",
                            "1.2.3.4.", " 1.2.3.4"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(ParseIPv4(bad));
    }
}

// A textual sender matches when it is the announced address, bare or in IPv4-mapped IPv6 form with
// the prefix in either letter case. Other IPv6 addresses and an empty string never match. The
// numeric overload compares against the packed ipv4 value.
TEST(DeviceAnnouncement, SenderMustBeTheAnnouncedAddress)
{
    const DeviceAnnouncement a = ParseDeviceAnnouncement(kValid).announcement;
    EXPECT_TRUE(IsAnnouncedBySender(a, "192.168.0.5"));
    EXPECT_TRUE(IsAnnouncedBySender(a, "::ffff:192.168.0.5"));
    EXPECT_TRUE(IsAnnouncedBySender(a, "::FFFF:192.168.0.5"));
    EXPECT_FALSE(IsAnnouncedBySender(a, "192.168.0.6"));
    EXPECT_FALSE(IsAnnouncedBySender(a, "fe80::1"));
    EXPECT_FALSE(IsAnnouncedBySender(a, ""));
    EXPECT_TRUE(IsAnnouncedBySender(a, 0xC0A80005u));
    EXPECT_FALSE(IsAnnouncedBySender(a, 0x0A000001u));
}

} // namespace
} // namespace common
