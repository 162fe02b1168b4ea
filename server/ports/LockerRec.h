#pragma once
// Who holds a port lock.
#include <cstdint>
#include <string>

namespace halvex {

struct TLockerRec {
    std::int32_t ID = 0;      // the client's number
    std::uint32_t AppPID = 0; // the client's process id
    std::string AppName;
    std::string CompName;     // the client's computer
};

} // namespace halvex
