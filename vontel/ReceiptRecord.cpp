/*
 * Converts receipt records to and from a text line of nine semicolon-separated fields tagged R1.
 * The receipt text is hex-encoded so it cannot contain separators or line breaks. Parsing accepts
 * only what formatting writes and rejects values out of range.
 */
#include "ReceiptRecord.h"

#include "NumberText.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace vontel {

namespace {

// Empty strings and strings longer than maxLength are rejected, so a valid string has 1 to
// maxLength digits.
bool AllDigits(std::string_view s, std::size_t maxLength)
{
    if (s.empty() || s.size() > maxLength)
        return false;
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// The whole field as FormatRecord writes it: no blanks, no '+', no decimal comma.
template <class T>
bool ParseExact(std::string_view s, T& value)
{
    // from_chars must consume the whole field; "12x" and " 12" both fail.
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    return ec == std::errc() && end == s.data() + s.size();
}

std::string Hex(std::string_view bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char b : bytes) {
        // The high nibble comes first, in upper case; byte 0x3A gives "3A".
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

bool Unhex(std::string_view hex, std::string& out)
{
    // An odd length cannot form whole bytes. Hex digits of either case are accepted.
    if (hex.size() % 2 != 0)
        return false;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    out.clear();
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        int hi = nibble(hex[i]), lo = nibble(hex[i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        out += static_cast<char>(hi * 16 + lo);
    }
    return true;
}

} // namespace

bool ValidFNSerial(std::string_view serial) { return AllDigits(serial, 20); }

std::string FormatRecord(const ReceiptRecord& r)
{
    return "R1;" + r.fnSerial + ";" + std::to_string(r.documentNumber) + ";" + std::to_string(r.sessionNumber) + ";" +
           std::to_string(r.docType) + ";" + std::to_string(r.total) + ";" + common::DoubleToStr(r.dateTime.value) + ";" +
           r.fiscalSign + ";" + Hex(r.text);
}

std::optional<ReceiptRecord> ParseRecord(std::string_view line)
{
    // The length cap (twice the text limit for the hex, plus room for the other fields) rejects an
    // oversized line before it is split.
    if (line.size() > 2 * kMaxRecordText + 256)
        return std::nullopt;
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    // The line splits into at most nine parts, and the ninth takes the rest of the line; a line
    // with fewer separators ends short and is rejected below.
    while (parts.size() < 9) {
        if (parts.size() == 8) {
            parts.push_back(line.substr(start));
            break;
        }
        std::size_t pos = line.find(';', start);
        parts.push_back(line.substr(start, pos == std::string_view::npos ? std::string_view::npos : pos - start));
        if (pos == std::string_view::npos)
            break;
        start = pos + 1;
    }
    // A ';' in the ninth part means the line had more than nine fields.
    if (parts.size() != 9 || parts[0] != "R1" || parts[8].find(';') != std::string_view::npos)
        return std::nullopt;
    ReceiptRecord r;
    if (!ValidFNSerial(parts[1]) || !ParseExact(parts[2], r.documentNumber) || !ParseExact(parts[3], r.sessionNumber)
        || !ParseExact(parts[4], r.docType) || !ParseExact(parts[5], r.total) || !ParseExact(parts[6], r.dateTime.value)
        || !(parts[7].empty() || AllDigits(parts[7], 20)) || !Unhex(parts[8], r.text))
        return std::nullopt;
    // The document number must be at least 1, docType must fit one byte, and dateTime must be
    // finite and between 0 and 2958465.
    if (r.documentNumber < 1 || r.sessionNumber < 0 || r.docType < 0 || r.docType > 255 || !std::isfinite(r.dateTime.value)
        || r.dateTime.value < 0 || r.dateTime.value > 2958465 || r.text.size() > kMaxRecordText)
        return std::nullopt;
    // The strings are copied only after every check passes, because parts are views into the
    // caller's line.
    r.fnSerial = std::string(parts[1]);
    r.fiscalSign = std::string(parts[7]);
    return r;
}

} // namespace vontel
