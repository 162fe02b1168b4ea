// Price times quantity and a percentage of an amount, computed in integers and rounded to the
// kopeck once, halves away from zero, as the register rounds them.
#include "Money.h"

#include <gtest/gtest.h>

#include <limits>

namespace common {
namespace {

// The extreme amounts, for reaching overflow in both directions.
constexpr Currency kLargest = std::numeric_limits<Currency>::max();
constexpr Currency kSmallest = std::numeric_limits<Currency>::min();

TEST(Money, ProductsRoundedToTheKopeckOnce)
{
    // Amounts count ten-thousandths (649900 is 64.99), so a kopeck is 100 units, and factor has
    // places decimals. First case: 649900 x 1500000 / 10^6 = 974850, half a kopeck, rounded up to
    // 974900. In the 0.499999 case, 100 x 499999 / 10^6 = 49.9999 rounds to 0: the exact quotient
    // is rounded once. nullopt marks an out-of-range result or a refused places value.
    struct Case {
        const char* name;
        Currency amount;
        std::int64_t factor;
        int places;
        std::optional<Currency> kopecks;
    } cases[] = {
        {"64.99 x 1.5 = 97.485 goes up", 649900, 1500000, 6, 974900},
        {"100.25 x 1.5 = 150.375 goes up", 1002500, 1500, 3, 1503800},
        {"0.01 x 0.5 is half a kopeck", 100, 500000, 6, 100},
        {"0.01 x 0.499999 is less", 100, 499999, 6, 0},
        {"99 999.99 x 999.999", 999999900, 999999000, 6, 999998900000},
        {"a negative half goes away from zero", -649900, 1500000, 6, -974900},
        {"a sub-kopeck price", 1, 1000, 3, 0},
        {"10% of 97.49", 974900, 1000, 4, 97500},
        {"12.5% of 0.04 is half a kopeck", 400, 1250, 4, 100},
        {"past an amount", kLargest, 2, 0, std::nullopt},
        {"below an amount", kSmallest, 2, 0, std::nullopt},
        {"the largest amount whole", kLargest, 1, 0, 922337203685477'5800},
        {"more places than there are", 1, 1, 10, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(KopecksOfProduct(c.amount, c.factor, c.places), c.kopecks);
    }
}

TEST(Money, WholeKopecks)
{
    // 974850 is exactly half and goes up; 974849 goes down; the smallest amount ends in 5808,
    // below half, so it rounds toward zero without overflow.
    EXPECT_EQ(RoundToKopeck(974850), 974900);
    EXPECT_EQ(RoundToKopeck(974849), 974800);
    EXPECT_EQ(RoundToKopeck(-974850), -974900);
    EXPECT_EQ(RoundToKopeck(kSmallest), -922337203685477'5800);
}

} // namespace
} // namespace common
