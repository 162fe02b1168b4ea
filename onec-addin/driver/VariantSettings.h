#pragma once
// What differs between the two builds of the add-in: the object name and three format versions.
#include <cstdint>
#include <string_view>

namespace pindrel {

struct TVariantSettings {
    // Registered both as the extension name and as the class name.
    std::u16string_view ObjectName;
    // lo_FormatVersion set by GetInterfaceRevision.
    int32_t RevisionFormatVersion;
    // lo_FormatVersion set by GetDescription before it asks for the description.
    int32_t DescriptionFormatVersion;
    // lo_FormatVersion set by TDriver30::GetDescription.
    int32_t DriverDescriptionFormatVersion;
};

inline constexpr TVariantSettings kPindrel34{u"Pindrel34", 34, 34, 34};
inline constexpr TVariantSettings kPindrel3{u"Pindrel3", 30, 30, 32};
// ProcessCheck sets this version in both builds.
inline constexpr int32_t kCheckFormatVersion = 30;

} // namespace pindrel
