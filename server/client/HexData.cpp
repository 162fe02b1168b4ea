/*
 * Converts between raw bytes and the hex text used for device data. Each byte becomes two
 * upper-case digits, and decoding takes the text two characters at a time, rejecting any non-hex
 * character with an EError.
 */
#include "HexData.h"

#include "EError.h"
#include "LangUtils.h"

namespace halvex {

namespace {

// Gives the value of one hex digit, or -1 for any other character, which HexToData turns into an
// error.
int Digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

std::string DataToHex(std::string_view data)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    hex.reserve(data.size() * 2);
    for (char c : data) {
        const auto b = static_cast<unsigned char>(c);
        hex.push_back(kDigits[b >> 4]);
        hex.push_back(kDigits[b & 0x0F]);
    }
    return hex;
}

std::string HexToData(std::string_view text)
{
    std::string data;
    data.reserve(text.size() / 2);
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
        const int hi = Digit(text[i]);
        const int lo = Digit(text[i + 1]);
        if (hi < 0 || lo < 0)
            throw common::EError(common::GetRes("Неверный формат данных"));
        data.push_back(static_cast<char>(hi << 4 | lo));
    }
    return data;
}

} // namespace halvex
