/*
 * Turns driver quantities, percentages and sums into fixed-point integers and formats amounts and
 * quantities as text. QuantityOf and PercentOf return nullopt for input that cannot be converted
 * or is out of range. ItemSumOf, AmountSum and AmountDifference throw instead. A Quantity keeps
 * its decimal places next to its units, so the product and the text both know the scale.
 */
#include "ReceiptSums.h"

#include "CurrencyText.h"
#include "DecimalText.h"
#include "DeviceState.h"
#include "Money.h"

namespace emu {

namespace {

constexpr int kPercentPlaces = 2;
constexpr std::int64_t kMaxPercent = 9999; // 99.99 %
// A limit in whole units; QuantityOf scales it by the places, so with 3 places up to 1000000000
// units pass.
constexpr std::int64_t kMaxQuantity = 1000000;

std::int64_t PowerOfTen(int places)
{
    std::int64_t p = 1;
    for (int i = 0; i < places; ++i) p *= 10;
    return p;
}

} // namespace

std::optional<Quantity> QuantityOf(double quantity, int places)
{
    const auto units = common::DoubleToFixed(quantity, places);
    // Zero and negative quantities are refused, as is any value that DoubleToFixed cannot convert.
    if (!units || *units <= 0 || *units > kMaxQuantity * PowerOfTen(places)) return std::nullopt;
    return Quantity{*units, places};
}

vontel::Currency ItemSumOf(vontel::Currency price, Quantity quantity)
{
    const auto sum = common::KopecksOfProduct(price, quantity.units, quantity.places);
    if (!sum) throw vontel::CurrencyRangeError("Price times quantity out of range");
    return *sum;
}

std::optional<vontel::Currency> PercentOf(vontel::Currency amount, double percent)
{
    // The percent is held in hundredths: 12.5 gives 1250. Negative values and values above 9999
    // are refused.
    const auto hundredths = common::DoubleToFixed(percent, kPercentPlaces);
    if (!hundredths || *hundredths < 0 || *hundredths > kMaxPercent) return std::nullopt;
    // Hundredths of a per cent are ten-thousandths of the amount.
    return common::KopecksOfProduct(amount, *hundredths, 4);
}

vontel::Currency AmountSum(std::initializer_list<vontel::Currency> amounts)
{
    vontel::Currency sum = 0;
    for (vontel::Currency amount : amounts) {
        // Each addition is checked. The first one that overflows throws CounterOverflow, so no
        // wrapped sum is ever returned.
        if (__builtin_add_overflow(sum, amount, &sum))
            throw CounterOverflow("amount");
    }
    return sum;
}

vontel::Currency AmountDifference(vontel::Currency from, vontel::Currency amount)
{
    vontel::Currency difference = 0;
    if (__builtin_sub_overflow(from, amount, &difference))
        throw CounterOverflow("amount");
    return difference;
}

std::string AmountText(vontel::Currency value) { return common::CurrencyToFixed(value, 2, "."); }

std::string QuantityText(Quantity quantity, bool everyPlace)
{
    return common::FixedToStr(quantity.units, quantity.places, ".", !everyPlace);
}

} // namespace emu
