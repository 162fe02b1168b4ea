/*
 * Byte-string helpers: rounding to a step, setting and testing bits, hex text in both directions,
 * and little-endian integers at 1-based positions. The functions do not depend on each other; the
 * hex reader relies on the digit, blank and trim helpers in the unnamed namespace.
 */
#include "BinUtils.h"

#include <cmath>

namespace common {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Delphi's Trim and blank test: every control character counts as a blank.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

// Either case is accepted; -1 for any other character is how ConvertGroup rejects a whole group.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string_view TrimBlanks(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// One or two hex digits to a byte; -1 when the group is not valid.
int ConvertGroup(std::string_view group)
{
    int value = 0;
    for (char c : group) {
        const int d = HexDigit(c);
        if (d < 0) return -1;
        value = value * 16 + d;
    }
    return value;
}

} // namespace

double ExRound(double value, double step)
{
    if (step == 0) return value;
    // Example: 1234.565 with step 0.01 gives (1234.565 + 0.00001) / 0.01 = 123456.501, truncated
    // to q = 123456; f is about 0.5, over 0.49999, so u = 1 and the result is 1234.57.
    const double q = std::trunc(value >= 0 ? (value + 0.00001) / step : (value - 0.00001) / step);
    const double f = std::fabs(value / step - q);
    // The 0.49999 threshold counts a fraction stored just under one half, such as 0.4999999, as a
    // half.
    const double u = f > 0.49999 ? 1 : 0;
    return value >= 0 ? (q + u) * step : (q - u) * step;
}

int Min(int a, int b) { return a < b ? a : b; }

void SetBit(std::uint8_t& value, int bit)
{
    if (bit >= 0 && bit < 8) value = static_cast<std::uint8_t>(value | (1u << bit));
}

bool TestBit(std::uint64_t value, int bit)
{
    return bit >= 0 && bit < 64 && ((value >> bit) & 1u) != 0;
}

std::string StrToHex(std::string_view data)
{
    std::string out;
    // Two digits and one blank per byte, with one blank to spare at the end.
    out.reserve(data.size() * 3);
    for (std::size_t i = 0; i < data.size(); ++i) {
        if (i > 0) out += ' ';
        const auto b = static_cast<unsigned char>(data[i]);
        out += kHexDigits[b >> 4];
        out += kHexDigits[b & 0x0F];
    }
    return out;
}

std::string HexToStr(std::string_view text)
{
    std::string out;
    std::string group;
    for (char c : text) {
        group += c;
        // The group is trimmed after each character, so leading blanks vanish; it closes at two
        // digits, or at one digit followed by a blank. For "01 2 0a": "01" gives 0x01, the blank
        // trims to nothing, "2 " trims to "2" and closes, and "0a" gives 0x0A.
        group = std::string(TrimBlanks(group));
        if (!group.empty() && (group.size() == 2 || IsBlank(c))) {
            const int value = ConvertGroup(group);
            // Stops at the first bad group and returns the bytes before it: "01 zz 02" gives only
            // 0x01.
            if (value < 0) return out;
            out += static_cast<char>(value);
            group.clear();
        }
    }
    // A lone digit at the end ("0102 3") still makes a byte; an invalid leftover is dropped
    // without a sign.
    if (!group.empty()) {
        const int value = ConvertGroup(group);
        if (value >= 0) out += static_cast<char>(value);
    }
    return out;
}

std::int64_t BinToInt(std::string_view data, int index, int count)
{
    if (index <= 0 || data.size() < static_cast<std::size_t>(index) || count <= 0) return 0;
    // Example: five bytes from index 2 leave 4 available, so a count of 4 is read and a count of 5
    // gives 0.
    const std::size_t available = data.size() - static_cast<std::size_t>(index) + 1;
    if (static_cast<std::size_t>(count) > (available < 8 ? available : 8)) return 0;
    std::uint64_t value = 0;
    // Reads from the highest byte down, so the first byte lands lowest: bytes 01 02 at index 1,
    // count 2, give 0x0201 = 513.
    for (int i = count - 1; i >= 0; --i) {
        value = (value << 8) | static_cast<unsigned char>(data[static_cast<std::size_t>(index - 1 + i)]);
    }
    // A count of 8 whose last byte has its top bit set comes back negative.
    return static_cast<std::int64_t>(value);
}

std::string IntToBin(std::int64_t value, int count)
{
    if (count < 1 || count > 8) return {};
    std::string out(static_cast<std::size_t>(count), '\0');
    auto v = static_cast<std::uint64_t>(value);
    for (auto& c : out) {
        // Lowest byte first, and bytes above Count are dropped: 513 with count 2 gives 01 02, and
        // with count 1 gives 01.
        c = static_cast<char>(v & 0xFF);
        v >>= 8;
    }
    return out;
}

} // namespace common
