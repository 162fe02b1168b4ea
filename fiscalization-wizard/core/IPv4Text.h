#pragma once
// IPv4 addresses as the device tables and the address edits carry them: four octets, or the
// dotted text "a.b.c.d".
#include <QString>

#include <array>
#include <optional>

namespace pellingo {

using Octets = std::array<int, 4>;

// "a.b.c.d" with each part 0..255 in decimal; nothing for any other text.
std::optional<Octets> ParseIPv4(const QString& text);
QString FormatIPv4(const Octets& octets);

} // namespace pellingo
