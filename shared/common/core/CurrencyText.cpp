/*
 * Converts currency amounts, which are counts of ten-thousandths, to and from text through the
 * fixed-point helpers in DecimalText. Only CurrencyToFixed does work of its own: it drops places
 * by rounding the magnitude, then hands the smaller whole count to FixedToStr.
 */
#include "CurrencyText.h"

#include "DecimalText.h"

#include <algorithm>
#include <cstdint>

namespace common {

namespace {

constexpr int kCurrencyPlaces = 4;
constexpr std::uint64_t kPowers[] = {1, 10, 100, 1000, 10000};

std::uint64_t Magnitude(Currency amount)
{
    return amount < 0 ? 0 - static_cast<std::uint64_t>(amount) : static_cast<std::uint64_t>(amount);
}

} // namespace

std::string CurrencyToFixed(Currency amount, int decimals, std::string_view point)
{
    decimals = std::clamp(decimals, 0, kCurrencyPlaces);
    if (decimals == kCurrencyPlaces) return FixedToStr(amount, decimals, point);
    const std::uint64_t step = kPowers[kCurrencyPlaces - decimals];
    // Example: 12345 (1.2345) at 2 decimals gives step 100. 12345 / 100 = 123 with remainder 45,
    // below 50, so the result is "1.23". -12350 leaves remainder 50, so it gives 124 and "-1.24".
    const std::uint64_t u = Magnitude(amount);
    // Fewer decimals than the type's: the magnitude fits the signed type.
    const auto units = static_cast<std::int64_t>(u / step + (u % step >= step / 2 ? 1 : 0));
    return FixedToStr(amount < 0 ? -units : units, decimals, point);
}

std::string CurrencyToStr(Currency amount, std::string_view point)
{
    return FixedToStr(amount, kCurrencyPlaces, point, true);
}

bool StrToCurrency(std::string_view text, std::string_view point, Currency& result)
{
    return StrToFixed(text, point, kCurrencyPlaces, result);
}

} // namespace common
