// Amounts to text and back, exactly, with the caller's decimal separator.
#include "CurrencyText.h"

#include <gtest/gtest.h>

#include <limits>

namespace common {
namespace {

// As "1,2345" for 12345 shows, Currency counts ten-thousandths. These limits print as
// 922337203685477,5807 and -922337203685477,5808.
constexpr Currency kMax = std::numeric_limits<Currency>::max();
constexpr Currency kMin = std::numeric_limits<Currency>::min();

TEST(CurrencyText, FixedDecimalsRoundHalfAwayFromZeroWithoutGrouping)
{
    struct Case {
        const char* name;
        Currency amount;
        int decimals;
        const char* text;
    } cases[] = {
        {"thousands are not grouped", 123456789, 2, "12345,68"},
        {"half a cent rounds up", 150, 2, "0,02"},
        {"just under half rounds down", 149, 2, "0,01"},
        {"negative half rounds away from zero", -150, 2, "-0,02"},
        {"a negative that rounds to zero has no sign", -49, 2, "0,00"},
        {"all four decimals", 12345, 4, "1,2345"},
        {"no decimals, no separator", 125000, 0, "13"},
        {"the largest amount", kMax, 4, "922337203685477,5807"},
        {"the smallest amount", kMin, 2, "-922337203685477,58"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CurrencyToFixed(c.amount, c.decimals, ","), c.text);
    }
    EXPECT_EQ(CurrencyToFixed(123456789, 2, "."), "12345.68");
}

TEST(CurrencyText, OwnTextDropsTrailingZeros)
{
    struct Case {
        Currency amount;
        const char* text;
    } cases[] = {{125000, "12,5"}, {70000, "7"}, {1, "0,0001"}, {-12345000, "-1234,5"}, {0, "0"}, {12345, "1,2345"}};
    for (const Case& c : cases) EXPECT_EQ(CurrencyToStr(c.amount, ","), c.text) << c.amount;
}

TEST(CurrencyText, ReadsTheSeparatorGivenAndKeepsFourDecimals)
{
    struct Case {
        const char* text;
        const char* point;
        Currency amount;
    } cases[] = {
        {"1,2345", ",", 12345},     {"1.2345", ".", 12345},          {" 12345,68 ", ",", 123456800},
        {"-7", ",", -70000},        {"+0,5", ",", 5000},             {",5", ",", 5000},
        {"5,", ",", 50000},         {"1,23455", ",", 12346},         {"1,23454", ",", 12345},
        {"-1,23455", ",", -12346},  {"1e3", ",", 10000000},          {"12,5E-1", ",", 12500},
        {"0,00004", ",", 0},        {"922337203685477,5807", ",", kMax}, {"-922337203685477,5808", ",", kMin},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Currency amount = 42;
        ASSERT_TRUE(StrToCurrency(c.text, c.point, amount));
        EXPECT_EQ(amount, c.amount);
    }
}

TEST(CurrencyText, RejectsOtherSeparatorsGroupingAndOverflow)
{
    // Each text is refused and amount stays 42. "1.5" uses a separator other than the one given,
    // "12 345,6" groups its digits, "922337203685477,5808" is one past the largest amount, and
    // "1e15" is above it.
    for (const char* text : {"", " ", "-", ",", "1.5", "12 345,6", "1,2,3", "1e", "1e+", "12x", "0x10", "nan", "inf",
                             "922337203685477,5808", "1e15", "99999999999999999999", "1e99999999"}) {
        SCOPED_TRACE(text);
        Currency amount = 42;
        EXPECT_FALSE(StrToCurrency(text, ",", amount));
        EXPECT_EQ(amount, 42);
    }
}

} // namespace
} // namespace common
