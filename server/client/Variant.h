#pragma once
// The tagged values that cross the wire as arguments and results of dispatch calls: empty, 32-bit
// integer, text (UTF-8) and Boolean, each possibly marked by-reference (an out parameter).
#include <cstdint>
#include <string>
#include <variant>

namespace halvex {

enum class TVarType : std::uint16_t {
    Empty = 0,
    Int32 = 3,
    Text = 8,
    Bool = 11,
};
// Tag bit of a by-reference argument: the callee hands its final value back.
inline constexpr std::uint16_t kVarByRef = 0x4000;

struct TVariant {
    std::variant<std::monostate, std::int32_t, std::string, bool> Value;
    bool ByRef = false;

    TVariant() = default;
    TVariant(std::int32_t v) : Value(v) {}
    TVariant(std::string v) : Value(std::move(v)) {}
    TVariant(const char* v) : Value(std::string(v)) {}
    TVariant(bool v) : Value(v) {}

    TVarType Type() const;
    bool IsInt() const { return std::holds_alternative<std::int32_t>(Value); }
    bool IsText() const { return std::holds_alternative<std::string>(Value); }
    std::int32_t Int() const { return std::get<std::int32_t>(Value); }
    const std::string& Text() const { return std::get<std::string>(Value); }
    bool operator==(const TVariant&) const = default;
};

// An out parameter with its initial value.
inline TVariant ByRef(TVariant v)
{
    v.ByRef = true;
    return v;
}

} // namespace halvex
