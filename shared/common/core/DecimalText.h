#pragma once
// Decimal numbers as text and as whole counts of 10^-places, exactly: the one reader of numbers typed
// or sent as text, and the one writer of fixed-point numbers. Neither floating point nor the
// process locale takes part; the caller names the decimal separator.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace common {

// Decimal places a fixed-point number may have.
inline constexpr int kMaxFixedPlaces = 9;

// How digits past the last place are taken: half away from zero, or up to the next unit (towards
// plus infinity) when any of them is not 0, which tells exactly whether a number is above a bound.
enum class Rounding { HalfAwayFromZero, Ceiling };

// Reads "[sign]digits[point digits][e[sign]digits]", blanks around it allowed, as a count of
// 10^-places (0 to kMaxFixedPlaces); digits past the last place are rounded as asked. False for any
// other text or a value outside 64 bits.
bool StrToFixed(std::string_view text, std::string_view point, int places, std::int64_t& result,
                Rounding rounding = Rounding::HalfAwayFromZero);

// units / 10^places with exactly `places` decimals ("1.500", "-0.05"); trimmed drops trailing zeros
// and then a bare separator ("1.5", "7").
std::string FixedToStr(std::int64_t units, int places, std::string_view point, bool trimmed = false);

// The decimal a double stands for (its shortest text that reads back as the same double, which is
// what was typed for it) as a count of 10^-places, rounded half away from zero. Nothing for a value
// that is not finite or does not fit.
std::optional<std::int64_t> DoubleToFixed(double value, int places);

// "[sign]digits[.digits][e[sign]digits]" and nothing else (no blanks, "inf", "nan" or hex forms)
// as the nearest double. False for any other text or a value beyond the double's range. (Files and
// wire texts, which may hold "inf", are read by NumberText's StrToDouble.)
bool DecimalToDouble(std::string_view text, double& value);

} // namespace common
