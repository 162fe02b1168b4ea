#pragma once
// Rounding, bits, hexadecimal text and little-endian integers over byte strings.
#include <cstdint>
#include <string>
#include <string_view>

namespace common {

// Value rounded to a multiple of Step, halves away from zero (with a 1e-5 tolerance for binary
// fractions such as 1234.565). A Step of 0 returns Value.
double ExRound(double value, double step);
int Min(int a, int b);

// Bits outside the value are ignored by SetBit and read as 0 by TestBit.
void SetBit(std::uint8_t& value, int bit);
bool TestBit(std::uint64_t value, int bit);

// Each byte as two upper-case hex digits, separated by one blank, none at the end: "01 A2 FF".
std::string StrToHex(std::string_view data);
// Bytes from hex text: pairs of digits, or single digits ended by a blank ("01 2 0a", "0102").
// Conversion stops at the first invalid group and keeps what came before it.
std::string HexToStr(std::string_view text);

// Count bytes from the 1-based position Index, little-endian; 0 unless Index > 0, the data holds
// position Index and Count <= min(bytes from Index to the end, 8).
std::int64_t BinToInt(std::string_view data, int index, int count);
// The low Count bytes of Value, little-endian; empty unless Count is 1..8.
std::string IntToBin(std::int64_t value, int count);

} // namespace common
