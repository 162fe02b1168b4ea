#pragma once
// Check digits of a register's registration number (РНМ): the 10-digit number followed by the
// 6-digit CRC-16/CCITT-FALSE of number, INN and serial number padded to 10, 12 and 20 characters.
#include <cstdint>
#include <string>
#include <string_view>

namespace common {

// Two rules exist in the field and must both be reproduced. They agree on inputs made of digits
// that fit their widths.
enum class RnmRule {
    CutToWidth, // the test program's: longer inputs are cut to the width; characters as Windows-1251 bytes
    KeepWhole,  // the fiscalization wizard's: longer inputs enter whole; each character's low 8 bits
};

// CRC-16, most significant bit first, no reflection, no final XOR.
std::uint16_t CRCCITT16(std::string_view data, std::uint16_t poly, std::uint16_t init);
// One byte of the same CRC, for callers that run it over a stream.
std::uint16_t UpdateCRCCITT16(std::uint16_t crc, std::uint8_t byte, std::uint16_t poly);

// Texts are UTF-8; the result is the padded number followed by the 6 check digits.
std::string GenerateRNM(std::string_view number, std::string_view inn, std::string_view serial,
                        RnmRule rule = RnmRule::CutToWidth);
// True when the first 10 characters of rnm, put through GenerateRNM, give rnm again.
bool CheckRNM(std::string_view rnm, std::string_view inn, std::string_view serial, RnmRule rule = RnmRule::CutToWidth);

} // namespace common
