/*
 * Generates and checks registration numbers. Both rules pad the number, INN and serial with
 * leading zeros, feed the bytes to CRCCITT16 and append the CRC as six decimal digits to the
 * padded number. The rules differ in whether long inputs are cut and in how characters become
 * bytes.
 */
#include "RegistrationNumber.h"

#include "Cp1251.h"
#include "Utf8.h"

#include <cstdio>

namespace common {

namespace {

constexpr std::size_t kNumberWidth = 10;
constexpr std::size_t kInnWidth = 12;
constexpr std::size_t kSerialWidth = 20;
constexpr std::uint16_t kPoly = 0x1021;
constexpr std::uint16_t kInit = 0xFFFF;

template <typename String>
String PadLeftZeros(String text, std::size_t width, bool cut)
{
    // A text that is too long is cut only when cut is set; a short one is padded, e.g. "123" at
    // width 10 becomes "0000000123".
    if (text.size() > width) {
        if (cut) text.resize(width);
        return text;
    }
    text.insert(text.begin(), width - text.size(), '0');
    return text;
}

std::string CheckDigits(std::string_view data)
{
    char digits[8];
    // A 16-bit CRC has at most five digits, so %06u always gives six: 4660 becomes "004660".
    std::snprintf(digits, sizeof digits, "%06u", static_cast<unsigned>(CRCCITT16(data, kPoly, kInit)));
    return digits;
}

std::string GenerateCut(std::string_view number, std::string_view inn, std::string_view serial)
{
    const std::string n = PadLeftZeros(Utf8ToCp1251(number), kNumberWidth, true);
    const std::string data = n + PadLeftZeros(Utf8ToCp1251(inn), kInnWidth, true) +
                             PadLeftZeros(Utf8ToCp1251(serial), kSerialWidth, true);
    return Cp1251ToUtf8(n) + CheckDigits(data);
}

std::string GenerateKeep(std::string_view number, std::string_view inn, std::string_view serial)
{
    const std::u16string n = PadLeftZeros(Utf8ToUtf16(number), kNumberWidth, false);
    const std::u16string text = n + PadLeftZeros(Utf8ToUtf16(inn), kInnWidth, false) +
                                PadLeftZeros(Utf8ToUtf16(serial), kSerialWidth, false);
    std::string data;
    data.reserve(text.size());
    // A UTF-16 unit above 0xFF loses its high byte here.
    for (char16_t c : text) data += static_cast<char>(c & 0xFF);
    return Utf16ToUtf8(n) + CheckDigits(data);
}

} // namespace

std::uint16_t UpdateCRCCITT16(std::uint16_t crc, std::uint8_t byte, std::uint16_t poly)
{
    // The byte enters the top of the register, and eight shifts follow, XORing the polynomial
    // whenever the bit shifted out was set.
    crc ^= static_cast<std::uint16_t>(byte << 8);
    for (int i = 0; i < 8; ++i) {
        crc = (crc & 0x8000) ? static_cast<std::uint16_t>((crc << 1) ^ poly) : static_cast<std::uint16_t>(crc << 1);
    }
    return crc;
}

std::uint16_t CRCCITT16(std::string_view data, std::uint16_t poly, std::uint16_t init)
{
    std::uint16_t crc = init;
    for (char c : data) crc = UpdateCRCCITT16(crc, static_cast<std::uint8_t>(c), poly);
    return crc;
}

std::string GenerateRNM(std::string_view number, std::string_view inn, std::string_view serial, RnmRule rule)
{
    return rule == RnmRule::CutToWidth ? GenerateCut(number, inn, serial) : GenerateKeep(number, inn, serial);
}

bool CheckRNM(std::string_view rnm, std::string_view inn, std::string_view serial, RnmRule rule)
{
    // Only the first 10 code points are regenerated, so rnm must also end exactly after its six
    // check digits.
    return GenerateRNM(Utf8Left(rnm, kNumberWidth), inn, serial, rule) == rnm;
}

} // namespace common
