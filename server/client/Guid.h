#pragma once
// Class, interface and type-library identifiers: 16 bytes, written as
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}". On the wire the first three groups are little-endian,
// as the platform stores them.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace halvex {

struct TGuid {
    std::array<std::uint8_t, 16> Bytes{}; // wire order

    // Null for text that is not a braced identifier.
    static std::optional<TGuid> Parse(std::string_view text);
    // Upper-case, braced.
    std::string ToString() const;
    bool operator==(const TGuid&) const = default;
};

} // namespace halvex
