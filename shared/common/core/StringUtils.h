#pragma once
// Padding and hexadecimal text on 8-bit strings, as the test program's pages use them, and input
// values cut for error texts.
#include "BinUtils.h"

#include <string>
#include <string_view>

namespace common {

// The first len characters of s when it is longer; otherwise s after len - |s| characters "0".
std::string AddLeadingZeros(std::string_view s, std::size_t len);

// How much of an input value an error text quotes.
inline constexpr std::size_t kMaxQuotedInput = 100;
// The first kMaxQuotedInput characters of a UTF-8 value, followed by "…" when it was longer: a
// huge value must not make a message box lay out megabytes of text.
std::string QuotedInput(std::string_view value);

} // namespace common
