#pragma once
#include <string>

namespace common {

// The resource text "[да]" or "[нет]".
std::string BoolToYesNo(bool value);

} // namespace common
