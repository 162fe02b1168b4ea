#pragma once
// Money as a register computes it: an amount in ten-thousandths times a quantity or a rate held in
// fixed point, in integers, rounded half away from zero to the kopeck once. Every sum of an item, a
// discount or a charge goes through here, so the tape, the documents and the change agree.
#include "Currency.h"

#include <cstdint>
#include <optional>

namespace common {

// Ten-thousandths in a kopeck.
inline constexpr Currency kKopeck = kCurrencyScale / 100;
// A quantity as the fiscal storage keeps it (tag 1023): millionths.
inline constexpr int kQuantityPlaces = 6;

// amount × factor / 10^places in whole kopecks, halves away from zero; nothing when the result
// does not fit the currency type or places is outside 0 to 9.
std::optional<Currency> KopecksOfProduct(Currency amount, std::int64_t factor, int places);

// The amount in whole kopecks, halves away from zero.
Currency RoundToKopeck(Currency amount);

} // namespace common
