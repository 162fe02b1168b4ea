#pragma once
// Amounts as text with a given decimal separator, exact (no floating point) and never grouped: the
// one place where a currency value becomes text and back.
#include "Currency.h"

#include <string>
#include <string_view>

namespace common {

// "%.Nf" of the amount: `decimals` (0 to 4) decimals, the rest rounded half away from zero; a
// value that rounds to zero has no sign.
std::string CurrencyToFixed(Currency amount, int decimals, std::string_view point);
// The amount as the currency type writes itself: up to four decimals, trailing zeros dropped, no
// separator for a whole amount.
std::string CurrencyToStr(Currency amount, std::string_view point);
// Reads "[sign]digits[point digits][e[sign]digits]", blanks around it allowed; decimals past the
// fourth round half away from zero. False for any other text or a value outside the type's range.
bool StrToCurrency(std::string_view text, std::string_view point, Currency& result);

} // namespace common
