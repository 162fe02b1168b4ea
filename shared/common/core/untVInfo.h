#pragma once
// The program's file version: the suite's own version, set once in the top-level CMakeLists.txt.
#include <cstdint>
#include <string>

namespace common {

struct TFileVersion {
    std::uint16_t Major = 0;
    std::uint16_t Minor = 0;
    std::uint16_t Release = 0;
    std::uint16_t Build = 0;
};

TFileVersion GetFileVersionInfo();
// "Major.Minor.Release.Build".
std::string GetFileVersionInfoStr();
// The same as GetFileVersionInfoStr.
std::string GetModuleVersion();

} // namespace common
