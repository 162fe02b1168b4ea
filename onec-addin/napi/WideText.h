#pragma once
// Numbers in the host's wide texts.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pindrel {

std::u16string FromAscii(std::string_view text);

// Decimal integer with optional blanks around and an optional sign; nothing else, within 32 bits.
std::optional<int32_t> ParseInt32(std::u16string_view text);
// A float with '.' or the C locale's decimal separator; blanks around allowed.
std::optional<double> ParseDouble(std::u16string_view text);
// Shortest decimal form that reads back to the same value ("115200", "1.5").
std::string FormatDouble(double value);

} // namespace pindrel
