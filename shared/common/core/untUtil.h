#pragma once
// Operator input checks, amounts, the CP866 table, the device's TCP-port code and bit texts.
// Errors are EError with the translated field message.
#include "BinUtils.h"
#include "Currency.h"
#include "EError.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace common {

// Each byte as two upper-case hex digits; with spaces a blank follows every byte, the last included.
std::string StrToHex(std::string_view data, bool spaces);

// Value, or "не задан" when empty.
std::string GetINN(std::string_view value);
std::string GetRNM(std::string_view value);
// Value, or "не введен" when empty.
std::string GetSerialNumber(std::string_view value);

// Throws EError "Некорректное значение в поле \"<fieldName>\"" for a text over 1024 characters.
void CheckIntStr(std::string_view text, std::string_view fieldName);

// CP866 to Windows-1251; the characters the latter lacks become '?'.
std::uint8_t Char866To1251(std::uint8_t c);
std::string Str866To1251(std::string_view s);

// The device's one-byte code of its TCP port: code 0x21 is port 0x2031 (8241).
std::uint16_t DecodeTCPPort(std::uint8_t code);
std::uint8_t EncodeTCPPort(std::uint16_t port);

// BoolToYesNo(TestBit(value, bit)).
std::string GetBitStr(std::uint64_t value, int bit);

// The refusal of a value typed into a field: "Некорректное значение в поле\r\n\"<fieldName>\"".
EError BadFieldValue(std::string_view fieldName);

// An amount typed by the operator: "," or "." as decimal point, blanks ignored, at most
// 10995116277, the decimal typed rounded half away from zero to 0.01. Throws BadFieldValue.
Currency GetSumm(std::string_view text, std::string_view fieldName);

} // namespace common
