#include "Money.h"

#include "DecimalText.h"

#include <limits>

namespace common {

std::optional<Currency> KopecksOfProduct(Currency amount, std::int64_t factor, int places)
{
    if (places < 0 || places > kMaxFixedPlaces) return std::nullopt;
    __int128 divisor = kKopeck;
    for (int i = 0; i < places; ++i) divisor *= 10;
    // At most 2^126 in magnitude: the product of two 64-bit numbers always fits.
    const __int128 product = static_cast<__int128>(amount) * factor;
    __int128 kopecks = product / divisor;
    const __int128 rest = product % divisor;
    if (2 * (rest < 0 ? -rest : rest) >= divisor) kopecks += product < 0 ? -1 : 1;
    const __int128 result = kopecks * kKopeck;
    if (result > std::numeric_limits<Currency>::max() || result < std::numeric_limits<Currency>::min())
        return std::nullopt;
    return static_cast<Currency>(result);
}

Currency RoundToKopeck(Currency amount)
{
    // Rounding the largest and the smallest amounts moves them toward zero, so it always fits.
    return *KopecksOfProduct(amount, 1, 0);
}

} // namespace common
