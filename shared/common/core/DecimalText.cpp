/*
 * Parses and prints decimal numbers as exact counts of 10^-places, using only integer arithmetic
 * and checks on each character. StrToFixed splits the text into a sign, one digit string and an
 * exponent, then shifts and rounds into an unsigned count bounded by the int64 range. FixedToStr
 * pads the magnitude's digits and places the separator. DoubleToFixed reaches StrToFixed through
 * the shortest to_chars text, and DecimalToDouble checks the layout with IsPlainDecimal before
 * from_chars.
 */
#include "DecimalText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace common {

namespace {

bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }
bool IsSpaceOrTab(char c) { return c == ' ' || c == '\t'; }

std::string_view WithoutSpaces(std::string_view s)
{
    while (!s.empty() && IsSpaceOrTab(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsSpaceOrTab(s.back())) s.remove_suffix(1);
    return s;
}

std::uint64_t UnsignedMagnitude(std::int64_t value)
{
    // Negating through unsigned keeps INT64_MIN defined: its magnitude 2^63 fits uint64 but not
    // int64.
    return value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
}

// "[sign]digits[.digits][e[sign]digits]" with at least one digit before the exponent.
bool IsPlainDecimal(std::string_view s)
{
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    // Digits are counted on both sides of the '.', so "5." and ".5" pass while "." and "+e3" do
    // not.
    std::size_t digits = 0;
    while (i < s.size() && IsDecimalDigit(s[i])) ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && IsDecimalDigit(s[i])) ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        std::size_t exponentDigits = 0;
        while (i < s.size() && IsDecimalDigit(s[i])) ++i, ++exponentDigits;
        if (exponentDigits == 0) return false;
    }
    return i == s.size();
}

} // namespace

bool StrToFixed(std::string_view text, std::string_view point, int places, std::int64_t& result, Rounding rounding)
{
    if (places < 0 || places > kMaxFixedPlaces) return false;
    std::string_view s = WithoutSpaces(text);
    bool negative = false;
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    std::string digits;
    int fractionDigits = 0;
    while (!s.empty() && IsDecimalDigit(s.front())) {
        digits += s.front();
        s.remove_prefix(1);
    }
    // An empty point never matches. The text then stops at the integer digits, and any separator
    // is left over, so the check for remaining text fails.
    if (!point.empty() && s.starts_with(point)) {
        s.remove_prefix(point.size());
        for (; !s.empty() && IsDecimalDigit(s.front()); s.remove_prefix(1), ++fractionDigits) digits += s.front();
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
        if (s.empty() || !IsDecimalDigit(s.front())) return false;
        for (; !s.empty() && IsDecimalDigit(s.front()); s.remove_prefix(1))
            exponent = std::min(exponent * 10 + (s.front() - '0'), 100000);
        if (negativeExponent) exponent = -exponent;
    }
    if (!s.empty()) return false;

    // The digits are the number in units of 10^-places shifted by this many places.
    const long shift = static_cast<long>(exponent) - fractionDigits + places;
    // Largest magnitude allowed: 2^63-1, or 2^63 for a negative number, so INT64_MIN can be read.
    const std::uint64_t limit =
        static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + (negative ? 1 : 0);
    // kept is how many leading digits become whole units; a negative shift drops that many digits
    // from the end. Example: "1.23456" at 4 places gives digits 123456, fractionDigits 5, shift
    // -1, kept 5 and units 12345, and the dropped 6 rounds the result up to 12346.
    const long kept = static_cast<long>(digits.size()) + std::min(shift, 0L);
    std::uint64_t units = 0;
    for (long i = 0; i < kept; ++i) {
        const unsigned digit = static_cast<unsigned>(digits[static_cast<std::size_t>(i)] - '0');
        // Checks before multiplying that units * 10 + digit stays within limit.
        if (units > (limit - digit) / 10) return false;
        units = units * 10 + digit;
    }
    // A positive shift appends zeros. Zero never grows, so "0e99999" reads without overflow.
    for (long i = 0; i < shift && units != 0; ++i) {
        if (units > limit / 10) return false;
        units *= 10;
    }
    // When kept is negative, every digit lies more than one place below the last unit. Example:
    // "5e-6" at 4 places gives shift -2, kept -1 and units 0. Half-away rounding then gives 0,
    // while Ceiling sees a non-zero dropped digit and gives 1.
    bool up = false;
    if (rounding == Rounding::HalfAwayFromZero) {
        // The first digit dropped decides: half a unit or more goes away from zero.
        up = shift < 0 && kept >= 0 && kept < static_cast<long>(digits.size()) &&
             digits[static_cast<std::size_t>(kept)] >= '5';
    } else if (!negative && kept < static_cast<long>(digits.size())) {
        // Up by any digit dropped that is not 0; a negative number's magnitude is only cut.
        const std::string_view dropped = std::string_view(digits).substr(static_cast<std::size_t>(std::max(kept, 0L)));
        up = dropped.find_first_not_of('0') != std::string_view::npos;
    }
    if (up) {
        // Rounding up past the limit is refused as out of range.
        if (units == limit) return false;
        ++units;
    }
    result = negative ? static_cast<std::int64_t>(0 - units) : static_cast<std::int64_t>(units);
    return true;
}

std::string FixedToStr(std::int64_t units, int places, std::string_view point, bool trimmed)
{
    places = std::clamp(places, 0, kMaxFixedPlaces);
    const auto count = static_cast<std::size_t>(places);
    std::string digits = std::to_string(UnsignedMagnitude(units));
    // Pads so that at least one digit comes before the fraction: 5 at 3 places becomes "0005",
    // which splits into "0" and "005".
    if (digits.size() <= count) digits.insert(0, count + 1 - digits.size(), '0');
    std::string fraction = digits.substr(digits.size() - count);
    if (trimmed) {
        while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    }
    std::string text = units < 0 ? "-" : "";
    text += digits.substr(0, digits.size() - count);
    if (!fraction.empty()) {
        text.append(point);
        text += fraction;
    }
    return text;
}

std::optional<std::int64_t> DoubleToFixed(double value, int places)
{
    if (!std::isfinite(value)) return std::nullopt;
    char buf[64];
    // Without a format, to_chars writes the shortest text that reads back as the same double. That
    // text may carry an exponent such as "1e+25", which StrToFixed accepts.
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    if (ec != std::errc()) return std::nullopt;
    std::int64_t units = 0;
    if (!StrToFixed(std::string_view(buf, static_cast<std::size_t>(end - buf)), ".", places, units)) return std::nullopt;
    return units;
}

bool DecimalToDouble(std::string_view text, double& value)
{
    if (!IsPlainDecimal(text)) return false;
    // from_chars takes no leading '+'.
    if (text.front() == '+') text.remove_prefix(1);
    double parsed = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(parsed)) return false;
    value = parsed;
    return true;
}

} // namespace common
