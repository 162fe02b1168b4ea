// Floating-point texts for files, logs and wire: the same in every process locale.
#include "NumberText.h"

#include "ScopedCLocale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>

namespace common {
namespace {

using lorvik::testing::kRussianLocale;
using lorvik::testing::ScopedCLocale;

// Negative zero, a subnormal, the largest finite double and values whose shortest form needs 17
// digits.
constexpr double kValues[] = {0.0, -0.0, 2.5, -1.5, 0.1, 1.0 / 3, 1e-7, 46370.597858796296, 123456789012345678.0,
                              1e300, -4.9e-324, std::numeric_limits<double>::max()};

// What the C library writes in the C locale: the form earlier files and logs were written in.
std::string CFormat(const char* format, int precision, double value)
{
    char buffer[400];
    // The precision goes through the * in the format.
    std::snprintf(buffer, sizeof buffer, format, precision, value);
    return buffer;
}

TEST(NumberText, WritesAsTheCLocaleDoesUnderADecimalCommaLocale)
{
    std::vector<std::string> expectedG;
    {
        // Expected texts are made under the C locale, then compared under a decimal-comma locale,
        // where the C library would itself write 2,5.
        const ScopedCLocale c("C");
        for (double v : kValues)
            expectedG.push_back(CFormat("%.*g", 15, v));
    }
    const ScopedCLocale russian(kRussianLocale);
    ASSERT_TRUE(russian.Active()) << kRussianLocale << " is missing (scripts/install-deps generates it)";
    ASSERT_EQ(CFormat("%.*f", 1, 2.5), "2,5") << "the locale has no decimal comma: the test shows nothing";
    for (std::size_t i = 0; i < std::size(kValues); ++i) {
        SCOPED_TRACE(expectedG[i]);
        EXPECT_EQ(DoubleToStr(kValues[i], 15), expectedG[i]);
        // The shortest form reads back to the very same bits.
        double back = 1;
        ASSERT_TRUE(StrToDouble(DoubleToStr(kValues[i]), back)) << DoubleToStr(kValues[i]);
        EXPECT_EQ(std::signbit(back), std::signbit(kValues[i]));
        EXPECT_EQ(back, kValues[i]);
    }
    EXPECT_EQ(DoubleToStr(2.5), "2.5");
    EXPECT_EQ(DoubleToStr(46370.597858796296), "46370.597858796296");
    EXPECT_EQ(DoubleToStr(0.1 + 0.2), "0.30000000000000004");
    // Fifteen significant digits hide the error in 0.1 + 0.2 that the shortest round-trip form
    // keeps.
    EXPECT_EQ(DoubleToStr(0.1 + 0.2, 15), "0.3");
}

TEST(NumberText, ReadsOnlyTheWholeTextInThatForm)
{
    const ScopedCLocale russian(kRussianLocale);
    // Only the exact C form is read: a decimal comma, blanks, a plus sign, empty text, trailing
    // characters, an unfinished exponent and the out-of-range 1e999 are refused.
    struct Case {
        const char* text;
        bool reads;
        double value;
    } cases[] = {
        {"2.5", true, 2.5},   {"-0.001", true, -0.001}, {"1e3", true, 1000}, {"46370.597858796296", true, 46370.597858796296},
        {"2,5", false, 0},    {" 2.5", false, 0},       {"2.5 ", false, 0},  {"+1", false, 0},
        {"", false, 0},       {"1.5x", false, 0},       {"1e", false, 0},    {"1e999", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        double value = 0;
        EXPECT_EQ(StrToDouble(c.text, value), c.reads);
        // value is checked only when reading succeeded.
        if (c.reads)
            EXPECT_EQ(value, c.value);
    }
}

} // namespace
} // namespace common
