#pragma once
// What the register counts a receipt in: amounts in ten-thousandths that are whole kopecks, and
// quantities and percentages in the fixed point it keeps them in. The driver hands quantities and
// percentages over as doubles; each is turned into the register's fixed point once, here, and the
// sums and the tape's texts are made from the integers (the arithmetic is common's Money.h).
#include "Value.h"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>

namespace emu {

// The fiscal storage keeps a quantity in millionths (tag 1023); the older receipt commands and the
// slip in thousandths, as a register without the higher quantity precision does.
inline constexpr int kFNQuantityPlaces = 6;
inline constexpr int kLegacyQuantityPlaces = 3;

// A quantity in units of 10^-places.
struct Quantity {
    std::int64_t units = 0;
    int places = 0;
};

// The driver's quantity as the register keeps it: the decimal typed, rounded half up to places.
// Nothing for a quantity that is not above zero or is above a million.
std::optional<Quantity> QuantityOf(double quantity, int places);

// Price times quantity in whole kopecks, halves away from zero, as the register rounds an item's
// sum. Raises vontel::CurrencyRangeError when it does not fit an amount (the register's
// multiplication overflow).
vontel::Currency ItemSumOf(vontel::Currency price, Quantity quantity);

// A discount of percent (in hundredths of a per cent, as the register keeps it) of amount, in whole
// kopecks. Nothing for a percentage below 0 or above 99.99.
std::optional<vontel::Currency> PercentOf(vontel::Currency amount, double percent);

// Sums and differences of amounts as the register forms them from what it is sent: one that does
// not fit an amount raises CounterOverflow, so the operation is answered with the money overflow
// (0x20) and changes nothing.
vontel::Currency AmountSum(std::initializer_list<vontel::Currency> amounts);
vontel::Currency AmountDifference(vontel::Currency from, vontel::Currency amount);

// An amount as the tape shows it, in whole kopecks: "12.34", "-0.50".
std::string AmountText(vontel::Currency value);
// A quantity as the tape shows it: "1.5", "2"; with every place, "1.500".
std::string QuantityText(Quantity quantity, bool everyPlace = false);

} // namespace emu
