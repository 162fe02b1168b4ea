/*
 * Checks a UDP announcement datagram against a fixed layout, field by field. It returns either the
 * serial, address and port, or the first reason the datagram fails. ParseDeviceAnnouncement caps
 * the size, drops trailing filler, then cuts the text at each ';' and hands the pieces to
 * IsValidSerial, ParseIPv4 and ParsePort. IsAnnouncedBySender compares the announced address with
 * the sender's, which may arrive as IPv4-mapped IPv6 text.
 */
#include "DeviceAnnouncement.h"


namespace common {

namespace {

constexpr std::string_view kPrefix = "KKT";
constexpr std::string_view kSerialLabel = "SN";
constexpr std::string_view kAddressLabel = " IP";
constexpr std::string_view kPortLabel = " port";

bool IsTrailingFiller(char c) { return c == ' ' || c == '\r' || c == '\n' || c == '\0'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Lowers only the text's letters, so prefix must already be lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

bool IsValidSerial(std::string_view serial)
{
    if (serial.empty() || serial.size() > kMaxAnnouncedSerialSize) return false;
    for (char c : serial) {
        if (c <= ' ' || c > '~') return false; // the ';' never reaches here
    }
    return true;
}

// After a label comes exactly one separator character other than ';', then the value. Returns
// false when the separator is missing.
bool SkipSeparator(std::string_view& text)
{
    // The separator may be any character but ';', so "SN:AB12" and "SN AB12" both leave "AB12".
    if (text.empty() || text.front() == ';') return false;
    text.remove_prefix(1);
    return true;
}

std::optional<std::uint16_t> ParsePort(std::string_view text)
{
    // Refusing more than five characters keeps value within uint32: it is at most 99999.
    if (text.empty() || text.size() > 5) return std::nullopt;
    std::uint32_t value = 0;
    for (char c : text) {
        if (!IsDigit(c)) return std::nullopt;
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
    }
    if (value == 0 || value > 0xFFFF) return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

// Every failure carries an empty announcement.
AnnouncementParse Fail(AnnouncementError error) { return {error, {}}; }

} // namespace

std::optional<std::uint32_t> ParseIPv4(std::string_view text)
{
    std::uint32_t result = 0;
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (text.empty() || text.front() != '.') return std::nullopt;
            text.remove_prefix(1);
        }
        // Reading up to a fourth digit lets "1234" be refused here by n > 3.
        std::size_t n = 0;
        std::uint32_t value = 0;
        while (n < text.size() && n < 4 && IsDigit(text[n])) value = value * 10 + static_cast<std::uint32_t>(text[n++] - '0');
        if (n == 0 || n > 3 || value > 255 || (n > 1 && text.front() == '0')) return std::nullopt;
        text.remove_prefix(n);
        result = (result << 8) | value;
    }
    if (!text.empty()) return std::nullopt;
    return result;
}

AnnouncementParse ParseDeviceAnnouncement(std::string_view datagram)
{
    // The size is checked first, so an oversized datagram is never scanned.
    if (datagram.size() > kMaxAnnouncementSize) return Fail(AnnouncementError::TooLong);
    if (!datagram.starts_with(kPrefix)) return Fail(AnnouncementError::NoPrefix);
    while (!datagram.empty() && IsTrailingFiller(datagram.back())) datagram.remove_suffix(1);
    std::string_view rest = datagram.substr(kPrefix.size());

    // KKT <header> SN <c> <serial> ;
    const std::size_t firstSemicolon = rest.find(';');
    // With no ';' at all, head is all of rest. A missing SN, a bad serial and then a missing
    // address are still reported, in that order.
    const std::string_view head = rest.substr(0, firstSemicolon);
    const std::size_t serialLabel = head.find(kSerialLabel);
    if (serialLabel == std::string_view::npos) return Fail(AnnouncementError::NoSerial);
    const std::string_view header = head.substr(0, serialLabel);
    // Searches only the text before SN, case-sensitively, for the other two labels.
    if (header.find("IP") != std::string_view::npos || header.find("port") != std::string_view::npos) {
        return Fail(AnnouncementError::BadHeader);
    }
    std::string_view serial = head.substr(serialLabel + kSerialLabel.size());
    // Example: head " DEV SN:AB12" gives header " DEV ", and once the ':' is skipped the serial is
    // "AB12".
    if (!SkipSeparator(serial) || !IsValidSerial(serial)) return Fail(AnnouncementError::BadSerial);
    if (firstSemicolon == std::string_view::npos) return Fail(AnnouncementError::NoAddress);
    rest.remove_prefix(firstSemicolon + 1);

    // " IP" <c> <address> ;
    if (!rest.starts_with(kAddressLabel)) return Fail(AnnouncementError::NoAddress);
    rest.remove_prefix(kAddressLabel.size());
    if (!SkipSeparator(rest)) return Fail(AnnouncementError::BadAddress);
    const std::size_t secondSemicolon = rest.find(';');
    // The address ends at the next ';', or at the datagram's end when there is none. It is checked
    // before a missing port is reported.
    const std::string_view address = rest.substr(0, secondSemicolon);
    const std::optional<std::uint32_t> ipv4 = ParseIPv4(address);
    if (!ipv4) return Fail(AnnouncementError::BadAddress);
    if (secondSemicolon == std::string_view::npos) return Fail(AnnouncementError::NoPort);
    rest.remove_prefix(secondSemicolon + 1);

    // " port" <c> <port> and nothing but the trailing filler already removed
    if (!rest.starts_with(kPortLabel)) return Fail(AnnouncementError::NoPort);
    rest.remove_prefix(kPortLabel.size());
    if (!SkipSeparator(rest)) return Fail(AnnouncementError::BadPort);
    // Any ';' after the port separator counts as TrailingData, whatever surrounds it.
    if (rest.find(';') != std::string_view::npos) return Fail(AnnouncementError::TrailingData);
    const std::optional<std::uint16_t> port = ParsePort(rest);
    if (!port) return Fail(AnnouncementError::BadPort);

    // address keeps the announced text as it was, which ParseIPv4 has just accepted in its strict
    // form.
    return {AnnouncementError::None, {std::string(serial), std::string(address), *ipv4, *port}};
}

const char* AnnouncementErrorText(AnnouncementError error)
{
    // The switch names every enumerator; the final return covers a value cast from outside the
    // enum.
    switch (error) {
    case AnnouncementError::None: return "valid announcement";
    case AnnouncementError::TooLong: return "datagram too long";
    case AnnouncementError::NoPrefix: return "datagram does not begin with KKT";
    case AnnouncementError::BadHeader: return "label between KKT and SN";
    case AnnouncementError::NoSerial: return "no SN label";
    case AnnouncementError::BadSerial: return "invalid serial number";
    case AnnouncementError::NoAddress: return "no IP label";
    case AnnouncementError::BadAddress: return "invalid IP address";
    case AnnouncementError::NoPort: return "no port label";
    case AnnouncementError::BadPort: return "invalid port";
    case AnnouncementError::TrailingData: return "data after the port";
    }
    return "unknown error";
}

bool IsAnnouncedBySender(const DeviceAnnouncement& announcement, std::uint32_t senderIPv4)
{
    return announcement.ipv4 == senderIPv4;
}

bool IsAnnouncedBySender(const DeviceAnnouncement& announcement, std::string_view senderAddress)
{
    // The prefix is matched without regard to case, so "::FFFF:" is stripped too. Any other IPv6
    // text fails ParseIPv4 and so never counts as the sender.
    constexpr std::string_view kMappedPrefix = "::ffff:";
    if (StartsWithNoCase(senderAddress, kMappedPrefix)) senderAddress.remove_prefix(kMappedPrefix.size());
    const std::optional<std::uint32_t> sender = ParseIPv4(senderAddress);
    return sender && IsAnnouncedBySender(announcement, *sender);
}

} // namespace common
