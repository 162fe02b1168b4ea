#pragma once
#include <string>

namespace common {

// The per-user data folder: $XDG_DATA_HOME/LORVIK/Vontel, or ~/.local/share/LORVIK/Vontel when
// XDG_DATA_HOME is unset, empty or relative. Missing levels are created; no trailing '/'.
std::string GetUserLorvikPath();

} // namespace common
