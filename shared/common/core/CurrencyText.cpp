#include "CurrencyText.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace common {

namespace {

constexpr std::uint64_t kPowers[] = {1, 10, 100, 1000, 10000};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trimmed(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

std::uint64_t Magnitude(Currency amount)
{
    return amount < 0 ? 0 - static_cast<std::uint64_t>(amount) : static_cast<std::uint64_t>(amount);
}

} // namespace

std::string CurrencyToFixed(Currency amount, int decimals, std::string_view point)
{
    decimals = std::clamp(decimals, 0, 4);
    const std::uint64_t u = Magnitude(amount);
    const std::uint64_t step = kPowers[4 - decimals];
    const std::uint64_t units = u / step + (step > 1 && u % step >= step / 2 ? 1 : 0);
    std::string text = amount < 0 && units != 0 ? "-" : "";
    text += std::to_string(units / kPowers[decimals]);
    if (decimals > 0) {
        const std::string fraction = std::to_string(units % kPowers[decimals]);
        text.append(point);
        text.append(static_cast<std::size_t>(decimals) - fraction.size(), '0');
        text += fraction;
    }
    return text;
}

std::string CurrencyToStr(Currency amount, std::string_view point)
{
    int decimals = 4;
    while (decimals > 0 && Magnitude(amount) % kPowers[5 - decimals] == 0) --decimals;
    return CurrencyToFixed(amount, decimals, point);
}

bool StrToCurrency(std::string_view text, std::string_view point, Currency& result)
{
    std::string_view s = Trimmed(text);
    bool negative = false;
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    std::string digits;
    int fractionDigits = 0;
    while (!s.empty() && IsDigit(s.front())) {
        digits += s.front();
        s.remove_prefix(1);
    }
    if (!point.empty() && s.starts_with(point)) {
        s.remove_prefix(point.size());
        for (; !s.empty() && IsDigit(s.front()); s.remove_prefix(1), ++fractionDigits) digits += s.front();
    }
    if (digits.empty()) return false;
    int exponent = 0;
    if (!s.empty() && (s.front() == 'e' || s.front() == 'E')) {
        s.remove_prefix(1);
        bool negativeExponent = false;
        if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
            negativeExponent = s.front() == '-';
            s.remove_prefix(1);
        }
        if (s.empty() || !IsDigit(s.front())) return false;
        for (; !s.empty() && IsDigit(s.front()); s.remove_prefix(1))
            exponent = std::min(exponent * 10 + (s.front() - '0'), 100000);
        if (negativeExponent) exponent = -exponent;
    }
    if (!s.empty()) return false;

    // The digits are the amount in units of 10^-4 shifted by this many places.
    const long shift = static_cast<long>(exponent) - fractionDigits + 4;
    const std::uint64_t limit = static_cast<std::uint64_t>(std::numeric_limits<Currency>::max()) + (negative ? 1 : 0);
    const long kept = static_cast<long>(digits.size()) + std::min(shift, 0L);
    std::uint64_t units = 0;
    for (long i = 0; i < kept; ++i) {
        const unsigned digit = static_cast<unsigned>(digits[static_cast<std::size_t>(i)] - '0');
        if (units > (limit - digit) / 10) return false;
        units = units * 10 + digit;
    }
    for (long i = 0; i < shift && units != 0; ++i) {
        if (units > limit / 10) return false;
        units *= 10;
    }
    if (shift < 0 && kept >= 0 && kept < static_cast<long>(digits.size()) && digits[static_cast<std::size_t>(kept)] >= '5') {
        if (units == limit) return false;
        ++units;
    }
    result = negative ? static_cast<Currency>(0 - units) : static_cast<Currency>(units);
    return true;
}

} // namespace common
