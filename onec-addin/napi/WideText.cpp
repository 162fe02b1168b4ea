/*
 * Converts between the host's wide texts and numbers: plain widening of 8-bit text, strict decimal
 * parsing of integers and floats, and float formatting through common::DoubleToStr. Both parsers
 * first strip spaces and tabs from either end with Trim. ParseInt32 then accepts only a sign and
 * digits. ParseDouble maps the C locale's decimal point to '.' and accepts only what
 * std::from_chars reads from the whole text.
 */
#include "WideText.h"

#include "NumberText.h"

#include <charconv>
#include <clocale>
#include <cstdint>

namespace pindrel {

namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

std::u16string_view Trim(std::u16string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

} // namespace

std::u16string FromAscii(std::string_view text)
{
    return std::u16string(text.begin(), text.end());
}

std::optional<int32_t> ParseInt32(std::u16string_view text)
{
    text = Trim(text);
    bool negative = false;
    if (!text.empty() && (text.front() == u'-' || text.front() == u'+')) {
        negative = text.front() == u'-';
        text.remove_prefix(1);
    }
    // At most ten digits, so the 64-bit accumulator cannot overflow: 9999999999 still fits, and
    // the range check below rejects it. "-2147483648" becomes INT32_MIN, while "2147483648" is
    // refused.
    if (text.empty() || text.size() > 10)
        return std::nullopt;
    int64_t value = 0;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c - u'0');
    }
    if (negative)
        value = -value;
    if (value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return static_cast<int32_t>(value);
}

std::optional<double> ParseDouble(std::u16string_view text)
{
    text = Trim(text);
    // The 64-character cap bounds the ASCII copy built below.
    if (text.empty() || text.size() > 64)
        return std::nullopt;
    const lconv* conv = std::localeconv();
    // Only the first character of the locale's separator counts; '.' is used when the locale gives
    // none.
    const char localPoint = conv && conv->decimal_point && conv->decimal_point[0] ? conv->decimal_point[0] : '.';
    std::string ascii;
    for (char16_t c : text) {
        if (c >= 0x80)
            return std::nullopt;
        char a = static_cast<char>(c);
        // Under a locale with ',' the text "1,5" becomes "1.5". A '.' is kept as it is, so both
        // forms parse.
        ascii += a == localPoint ? '.' : a;
    }
    const char* first = ascii.data();
    // std::from_chars takes a leading '-' but not a '+', so a '+' is skipped here.
    if (*first == '+')
        ++first;
    double value = 0;
    const auto [end, ec] = std::from_chars(first, ascii.data() + ascii.size(), value);
    // The whole text must be consumed, so "1.5x" is refused. A value out of range sets ec and is
    // refused too.
    if (ec != std::errc() || end != ascii.data() + ascii.size())
        return std::nullopt;
    return value;
}

std::string FormatDouble(double value)
{
    return common::DoubleToStr(value);
}

} // namespace pindrel
