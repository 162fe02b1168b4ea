#pragma once
// Ids and metadata of the member table (members.def).
#include "Value.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace vontel {

enum class PropertyId : std::uint16_t {
#define VONTEL_PROPERTY(Type, Name) Name,
#define VONTEL_METHOD(Name, ...)
#include "members.def"
#undef VONTEL_PROPERTY
#undef VONTEL_METHOD
};

enum class MethodId : std::uint16_t {
#define VONTEL_PROPERTY(Type, Name)
#define VONTEL_METHOD(Name, ...) Name,
#include "members.def"
#undef VONTEL_PROPERTY
#undef VONTEL_METHOD
};

inline constexpr std::size_t kPropertyCount = 0
#define VONTEL_PROPERTY(Type, Name) +1
#define VONTEL_METHOD(Name, ...)
#include "members.def"
#undef VONTEL_PROPERTY
#undef VONTEL_METHOD
    ;

inline constexpr std::size_t kMethodCount = 0
#define VONTEL_PROPERTY(Type, Name)
#define VONTEL_METHOD(Name, ...) +1
#include "members.def"
#undef VONTEL_PROPERTY
#undef VONTEL_METHOD
    ;

struct PropertyInfo {
    std::string_view name;
    Kind kind;
};

struct MethodInfo {
    std::string_view name;
    std::span<const PropertyId> inputs; // what the request carries, in row order
    bool returnsText;                   // GetPortNames
};

const PropertyInfo& Info(PropertyId id);
const MethodInfo& Info(MethodId id);
// Names compare without regard to ASCII case, as automation names do.
std::optional<PropertyId> FindProperty(std::string_view name);
std::optional<MethodId> FindMethod(std::string_view name);
inline std::string_view Name(PropertyId id) { return Info(id).name; }
inline std::string_view Name(MethodId id) { return Info(id).name; }

} // namespace vontel
