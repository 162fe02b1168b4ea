#pragma once
// Padding and hexadecimal text on 8-bit strings, as the test program's pages use them.
#include "BinUtils.h"

#include <string>
#include <string_view>

namespace common {

// The first len characters of s when it is longer; otherwise s after len - |s| characters "0".
std::string AddLeadingZeros(std::string_view s, std::size_t len);

} // namespace common
