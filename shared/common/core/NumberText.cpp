/*
 * Formats and parses doubles with std::to_chars and std::from_chars, which ignore the locale; both
 * DoubleToStr overloads share ToChars, which passes the format arguments on.
 */
#include "NumberText.h"

#include <algorithm>
#include <charconv>

namespace common {

namespace {

// Wide enough for any double in the forms below ("-2.2250738585072014e-308" and the like).
constexpr std::size_t kBufferSize = 64;

template <class... Format>
std::string ToChars(double value, Format... format)
{
    char buffer[kBufferSize];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, format...);
    // When the conversion fails, the result is an empty text rather than a partial one.
    return ec == std::errc() ? std::string(buffer, end) : std::string();
}

} // namespace

std::string DoubleToStr(double value) { return ToChars(value); }

std::string DoubleToStr(double value, int significant)
{
    return ToChars(value, std::chars_format::general, std::clamp(significant, 1, 17));
}

bool StrToDouble(std::string_view text, double& value)
{
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // end must reach the end of the text, so "2.5x" or "2,5" is refused even though from_chars
    // read "2.5" or "2".
    return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

} // namespace common
