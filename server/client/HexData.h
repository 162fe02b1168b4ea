#pragma once
// Device commands and answers as hex text at the automation boundary.
#include <string>
#include <string_view>

namespace halvex {

// Two upper-case digits per byte, no separators.
std::string DataToHex(std::string_view data);
// Each pair of characters is one byte, high digit first; 0-9, A-F and a-f; a trailing odd
// character is ignored. Any other character raises common::EError "Неверный формат данных".
std::string HexToData(std::string_view text);

} // namespace halvex
