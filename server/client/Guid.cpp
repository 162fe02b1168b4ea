/*
 * Converts between braced identifier text and the 16 wire bytes. Parse and ToString both walk one
 * table that pairs text positions with wire indices, so the two directions agree on byte order.
 */
#include "Guid.h"

namespace halvex {

namespace {

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Text position of each byte's two digits, in text order, and the wire index of that byte (the
// first three groups are little-endian).
struct Place {
    int text;
    int wire;
};
// For example, the digits at text positions 1 and 2 go to wire byte 3 and those at 7 and 8 go to
// byte 0, which reverses the first group. The last two groups keep their order.
constexpr Place kPlaces[16] = {{1, 3},   {3, 2},   {5, 1},   {7, 0},   {10, 5},  {12, 4},  {15, 7},  {17, 6},
                               {20, 8},  {22, 9},  {25, 10}, {27, 11}, {29, 12}, {31, 13}, {33, 14}, {35, 15}};
constexpr int kDashes[] = {9, 14, 19, 24};

} // namespace

std::optional<TGuid> TGuid::Parse(std::string_view text)
{
    // 38 characters are 32 digits, 4 dashes and 2 braces.
    if (text.size() != 38 || text.front() != '{' || text.back() != '}')
        return std::nullopt;
    for (int d : kDashes)
        if (text[d] != '-')
            return std::nullopt;
    TGuid g;
    for (const Place& p : kPlaces) {
        const int hi = HexDigit(text[p.text]);
        const int lo = HexDigit(text[p.text + 1]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        g.Bytes[p.wire] = static_cast<std::uint8_t>(hi << 4 | lo);
    }
    return g;
}

std::string TGuid::ToString() const
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    // The text starts as all dashes; braces and digits overwrite everything except positions 9,
    // 14, 19 and 24.
    std::string text(38, '-');
    text.front() = '{';
    text.back() = '}';
    for (const Place& p : kPlaces) {
        text[p.text] = kDigits[Bytes[p.wire] >> 4];
        text[p.text + 1] = kDigits[Bytes[p.wire] & 0x0F];
    }
    return text;
}

} // namespace halvex
