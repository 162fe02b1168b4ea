/*
 * Builds the property and method tables at compile time from members.def, expanding the same list
 * with different macro definitions so that each table's order matches its enum's values. Lookup by
 * name uses sorted indexes of lower-cased names, built on first use.
 */
#include "Members.h"

#include <algorithm>
#include <array>
#include <string>

namespace vontel {

namespace {

// One input list per method; the trailing sentinel lets a method have no inputs.
namespace inputs {
using enum PropertyId;
#define VONTEL_PROPERTY(Type, Name)
// Each method's list ends with ResultCode as a sentinel, so a method with no inputs still forms a
// valid array; inputs A and B, for example, give {A, B, ResultCode}.
#define VONTEL_METHOD(Name, ...) constexpr PropertyId in_##Name[] = {__VA_ARGS__ __VA_OPT__(, ) ResultCode};
#include "members.def"
#undef VONTEL_PROPERTY
#undef VONTEL_METHOD
} // namespace inputs

constexpr std::array<PropertyInfo, kPropertyCount> kProperties = {{
#define VONTEL_PROPERTY(Type, Name) {#Name, Kind::Type},
#define VONTEL_METHOD(Name, ...)
#include "members.def"
#undef VONTEL_PROPERTY
#undef VONTEL_METHOD
}};

constexpr std::array<MethodInfo, kMethodCount> kMethods = {{
#define VONTEL_PROPERTY(Type, Name)
#define VONTEL_METHOD(Name, ...) {#Name, std::span<const PropertyId>(inputs::in_##Name, std::size(inputs::in_##Name) - 1), false},
#define VONTEL_TEXT_METHOD(Name) {#Name, {}, true},
#include "members.def"
#undef VONTEL_PROPERTY
#undef VONTEL_METHOD
#undef VONTEL_TEXT_METHOD
}};

char Lower(char c)
{
    // Only ASCII letters are folded; any other byte, UTF-8 ones included, passes unchanged.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string Folded(std::string_view s)
{
    std::string r(s);
    std::transform(r.begin(), r.end(), r.begin(), Lower);
    return r;
}

// Sorted folded names for lookup by name.
template <class Id, std::size_t N, class Table>
std::array<std::pair<std::string, Id>, N> MakeIndex(const Table& table)
{
    std::array<std::pair<std::string, Id>, N> index;
    for (std::size_t i = 0; i < N; ++i)
        index[i] = {Folded(table[i].name), static_cast<Id>(i)};
    // Sorting by folded name lets Lookup use a binary search.
    std::sort(index.begin(), index.end());
    return index;
}

template <class Id, std::size_t N>
std::optional<Id> Lookup(const std::array<std::pair<std::string, Id>, N>& index, std::string_view name)
{
    std::string key = Folded(name);
    auto it = std::lower_bound(index.begin(), index.end(), key,
                               [](const auto& entry, const std::string& k) { return entry.first < k; });
    // lower_bound finds the first name not less than the key, and only an exact folded match
    // counts.
    if (it == index.end() || it->first != key)
        return std::nullopt;
    return it->second;
}

} // namespace

const PropertyInfo& Info(PropertyId id)
{
    // The enum counts from 0 in members.def order, the same order kProperties uses, so the value
    // is the table index.
    return kProperties[static_cast<std::size_t>(id)];
}

const MethodInfo& Info(MethodId id)
{
    return kMethods[static_cast<std::size_t>(id)];
}

std::optional<PropertyId> FindProperty(std::string_view name)
{
    // The index is built once, on the first call; initialisation of a static local is thread-safe
    // in C++.
    static const auto index = MakeIndex<PropertyId, kPropertyCount>(kProperties);
    return Lookup(index, name);
}

std::optional<MethodId> FindMethod(std::string_view name)
{
    static const auto index = MakeIndex<MethodId, kMethodCount>(kMethods);
    return Lookup(index, name);
}

} // namespace vontel
