/*
 * Builds the program's four-part version from the LORVIK_VERSION_* macros given at compile time
 * and formats it as dotted text. Both text functions derive from GetFileVersionInfo.
 */
#include "untVInfo.h"

namespace common {

// "+ 0" keeps a missing part of the version (an empty definition) at 0.
#ifndef LORVIK_VERSION_MAJOR
#define LORVIK_VERSION_MAJOR
#endif
#ifndef LORVIK_VERSION_MINOR
#define LORVIK_VERSION_MINOR
#endif
#ifndef LORVIK_VERSION_RELEASE
#define LORVIK_VERSION_RELEASE
#endif
#ifndef LORVIK_VERSION_BUILD
#define LORVIK_VERSION_BUILD
#endif

TFileVersion GetFileVersionInfo()
{
    // Each part is converted to std::uint16_t, so a macro value above 65535 wraps modulo 65536.
    return {static_cast<std::uint16_t>(LORVIK_VERSION_MAJOR + 0), static_cast<std::uint16_t>(LORVIK_VERSION_MINOR + 0),
            static_cast<std::uint16_t>(LORVIK_VERSION_RELEASE + 0), static_cast<std::uint16_t>(LORVIK_VERSION_BUILD + 0)};
}

std::string GetFileVersionInfoStr()
{
    const TFileVersion v = GetFileVersionInfo();
    return std::to_string(v.Major) + '.' + std::to_string(v.Minor) + '.' + std::to_string(v.Release) + '.' +
           std::to_string(v.Build);
}

std::string GetModuleVersion() { return GetFileVersionInfoStr(); }

} // namespace common
