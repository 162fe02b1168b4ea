#include "StringUtils.h"

namespace common {

std::string AddLeadingZeros(std::string_view s, std::size_t len)
{
    if (s.size() > len) return std::string(s.substr(0, len));
    return std::string(len - s.size(), '0') + std::string(s);
}

} // namespace common
