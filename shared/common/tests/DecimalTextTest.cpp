// Decimal text to fixed point and back, and a double to the decimal it was typed as: exact, with
// one rounding, half away from zero.
#include "DecimalText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace common {
namespace {

TEST(DecimalText, ReadsToTheGivenPlacesRoundingOnce)
{
    struct Case {
        const char* name;
        const char* text;
        int places;
        std::int64_t units;
    } cases[] = {
        {"a quantity in millionths", "1.5", 6, 1500000},
        {"the largest quantity's decimals", "999.999", 6, 999999000},
        {"kopecks, half up", "1234.565", 2, 123457},
        {"kopecks, just under half", "1234.5649999", 2, 123456},
        {"one rounding, not two", "0.00495", 2, 0},
        {"negative half away from zero", "-0.005", 2, -1},
        {"thousandths", "0.0015", 3, 2},
        {"whole units", "2.5", 0, 3},
        {"exponent", "12.5e-1", 2, 125},
        {"blanks around", " 7 ", 3, 7000},
        {"nine places", "0.000000001", 9, 1},
        {"the largest", "9223372036854775807", 0, std::numeric_limits<std::int64_t>::max()},
        {"the smallest", "-9223372036854775808", 0, std::numeric_limits<std::int64_t>::min()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::int64_t units = 42;
        ASSERT_TRUE(StrToFixed(c.text, ".", c.places, units));
        EXPECT_EQ(units, c.units);
    }
    std::int64_t units = 42;
    // These fail: a comma when "." is given, a second point, an exponent with no digits or with no
    // number before it, hex, inf, nan, a value one past the int64 maximum, and 1e30.
    for (const char* text : {"", "1,5", "1.5.", "e5", "1e", "0x10", "inf", "nan", "9223372036854775808", "1e30"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(StrToFixed(text, ".", 2, units));
    }
    // The places are limited to kMaxFixedPlaces, so one more is refused. After every failure in
    // this test, units still holds 42.
    EXPECT_FALSE(StrToFixed("1", ".", kMaxFixedPlaces + 1, units));
    EXPECT_EQ(units, 42);
}

TEST(DecimalText, CeilingTellsANumberAboveABound)
{
    struct Case {
        const char* text;
        int places;
        std::int64_t units;
    } cases[] = {
        {"10995116277", 0, 10995116277},
        {"10995116277.004", 0, 10995116278},
        {"10995116277.0000000000001", 0, 10995116278}, // past every place a fixed number has
        {"10995116277.000", 0, 10995116277},
        {"1.001", 2, 101},
        {"1e-30", 2, 1},
        {"-2.9", 0, -2},
        {"-0.5", 0, 0},
        {"0", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::int64_t units = 42;
        ASSERT_TRUE(StrToFixed(c.text, ".", c.places, units, Rounding::Ceiling));
        EXPECT_EQ(units, c.units);
    }
    std::int64_t units = 42;
    // The int64 maximum plus a fraction would need one more unit, so the read fails and units
    // keeps 42.
    EXPECT_FALSE(StrToFixed("9223372036854775807.1", ".", 0, units, Rounding::Ceiling));
    EXPECT_EQ(units, 42);
}

TEST(DecimalText, WritesEveryPlaceOrTrimmed)
{
    struct Case {
        std::int64_t units;
        int places;
        bool trimmed;
        const char* text;
    } cases[] = {
        {1500, 3, false, "1.500"}, {1500, 3, true, "1.5"},  {7000, 3, true, "7"},     {-5, 2, false, "-0.05"},
        {0, 2, false, "0.00"},     {0, 6, true, "0"},       {42, 0, false, "42"},
        {std::numeric_limits<std::int64_t>::min(), 4, false, "-922337203685477.5808"},
    };
    for (const Case& c : cases) EXPECT_EQ(FixedToStr(c.units, c.places, ".", c.trimmed), c.text) << c.units;
    // The separator passed replaces the point.
    EXPECT_EQ(FixedToStr(125, 2, ","), "1,25");
}

// The doubles nearest to these decimals lie below them (0.0015 is 0.00149999...): a product or
// a scaled llround would round them down.
TEST(DecimalText, ADoubleStandsForTheDecimalTypedForIt)
{
    struct Case {
        double value;
        int places;
        std::optional<std::int64_t> units;
    } cases[] = {
        {1.5, 6, 1500000},  {0.0015, 3, 2},     {1.005, 2, 101},      {999.999, 6, 999999000},
        {0.1 + 0.2, 1, 3},  {-2.675, 2, -268},  {1e-7, 6, 0},         {1e300, 0, std::nullopt},
        {std::nan(""), 2, std::nullopt},        {HUGE_VAL, 2, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(DoubleToFixed(c.value, c.places), c.units) << c.value;
}

TEST(DecimalText, PlainDecimalsAsDoubles)
{
    double value = 0;
    ASSERT_TRUE(DecimalToDouble("+1.25e2", value));
    EXPECT_EQ(value, 125);
    ASSERT_TRUE(DecimalToDouble("-.5", value));
    EXPECT_EQ(value, -0.5);
    // Unlike StrToFixed, a leading blank is refused and "." is the only separator. "1e999"
    // overflows a double and fails, and value keeps 42 after each failure.
    for (const char* text : {"", " 1", "1,5", ".", "1e", "inf", "nan", "0x10", "1e999"}) {
        SCOPED_TRACE(text);
        value = 42;
        EXPECT_FALSE(DecimalToDouble(text, value));
        EXPECT_EQ(value, 42);
    }
}

} // namespace
} // namespace common
