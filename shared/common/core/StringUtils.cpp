#include "StringUtils.h"

namespace common {

std::string AddLeadingZeros(std::string_view s, std::size_t len)
{
    if (s.size() > len) return std::string(s.substr(0, len));
    return std::string(len - s.size(), '0') + std::string(s);
}

std::string QuotedInput(std::string_view value)
{
    std::size_t characters = 0;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // A character starts at every byte that is not a continuation byte.
        if ((static_cast<unsigned char>(value[i]) & 0xC0) == 0x80) continue;
        if (characters++ == kMaxQuotedInput) return std::string(value.substr(0, i)) + "\u2026";
    }
    return std::string(value);
}

} // namespace common
