#pragma once
// Typed reads and writes of the state's named values (DeviceState::values), with a default for a
// value never written or written with another kind.
#include "DeviceState.h"

#include <string>

namespace emu {

inline vontel::Integer IntValue(const DeviceState& s, const std::string& name, vontel::Integer fallback = 0)
{
    auto it = s.values.find(name);
    return it != s.values.end() && std::holds_alternative<vontel::Integer>(it->second) ? std::get<vontel::Integer>(it->second)
                                                                                       : fallback;
}

inline bool BoolValue(const DeviceState& s, const std::string& name, bool fallback = false)
{
    auto it = s.values.find(name);
    return it != s.values.end() && std::holds_alternative<bool>(it->second) ? std::get<bool>(it->second) : fallback;
}

inline vontel::Text TextValue(const DeviceState& s, const std::string& name, const vontel::Text& fallback = {})
{
    auto it = s.values.find(name);
    return it != s.values.end() && std::holds_alternative<vontel::Text>(it->second) ? std::get<vontel::Text>(it->second)
                                                                                    : fallback;
}

// Presenter state, shared by the presenter's commands and the status flags.
inline constexpr char kPresenterIn[] = "presenter.in";   // paper at the presenter's input
inline constexpr char kPresenterOut[] = "presenter.out"; // paper at its output
// Amounts with two decimals (the default) or whole units.
inline constexpr char kPointPosition[] = "point.position";

} // namespace emu
