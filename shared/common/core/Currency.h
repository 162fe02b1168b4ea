#pragma once
// Amounts as the driver keeps them: a 64-bit count of ten-thousandths.
#include <cstdint>

namespace common {

using Currency = std::int64_t;
inline constexpr Currency kCurrencyScale = 10000;

} // namespace common
