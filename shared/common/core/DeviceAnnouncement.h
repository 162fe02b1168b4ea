#pragma once
// The UDP datagram by which a network-connected register announces itself:
//   KKT<text>SN<c><serial>; IP<c><a.b.c.d>; port<c><port>[blanks, CR, LF, NUL]
// where <c> is any one character but ';'. Datagrams come from anyone on the network, so every
// field is checked and anything off the layout is refused with a reason.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace common {

inline constexpr std::uint16_t kAnnouncementUdpPort = 16327;
// Far above any real announcement; larger datagrams are refused unread.
inline constexpr std::size_t kMaxAnnouncementSize = 512;
// The registration-number rule gives a serial number 20 characters.
inline constexpr std::size_t kMaxAnnouncedSerialSize = 20;

struct DeviceAnnouncement {
    std::string serial;     // printable ASCII, no blank and no ';'
    std::string address;    // dotted decimal, as announced
    std::uint32_t ipv4 = 0; // the same address, host byte order
    std::uint16_t port = 0; // 1..65535
};

enum class AnnouncementError {
    None,
    TooLong,      // over kMaxAnnouncementSize bytes
    NoPrefix,     // does not begin with "KKT"
    BadHeader,    // the text between "KKT" and "SN" holds a label
    NoSerial,     // no "SN" before the first ';'
    BadSerial,    // no separator, empty, too long or not printable ASCII
    NoAddress,    // no "; IP" after the serial number
    BadAddress,   // no separator or not a dotted-decimal IPv4 address
    NoPort,       // no "; port" after the address
    BadPort,      // no separator, not decimal digits, or outside 1..65535
    TrailingData, // a further ';' after the port
};

struct AnnouncementParse {
    AnnouncementError error = AnnouncementError::None;
    DeviceAnnouncement announcement; // meaningful only when error is None

    explicit operator bool() const { return error == AnnouncementError::None; }
};

// The datagram's bytes as received.
AnnouncementParse ParseDeviceAnnouncement(std::string_view datagram);
// A short English reason, for the log.
const char* AnnouncementErrorText(AnnouncementError error);

// Strict dotted decimal: four numbers 0..255 without leading zeros; host byte order.
std::optional<std::uint32_t> ParseIPv4(std::string_view text);
// An announcement counts only when it names the host that sent it. The sender may be given in the
// IPv4-mapped IPv6 form ("::ffff:192.168.0.5") that dual-stack sockets report.
bool IsAnnouncedBySender(const DeviceAnnouncement& announcement, std::uint32_t senderIPv4);
bool IsAnnouncedBySender(const DeviceAnnouncement& announcement, std::string_view senderAddress);

} // namespace common
