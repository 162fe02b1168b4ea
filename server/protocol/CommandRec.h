#pragma once
// One device exchange: the command going through a protocol and what came back.
#include <cstdint>
#include <string>

namespace halvex {

struct TCommandRec {
    std::uint16_t Code = 0;   // command code of the last answer, set by the shared port's own commands
    std::string Name;         // not used by the server
    std::string Command;      // command bytes, without framing
    std::string Answer;       // out: answer bytes, without framing and check bytes
    std::int32_t Timeout = 0; // ms to wait for the answer to this command
    std::string TxData;       // out: the command frame as written
    std::string RxData;       // out: the answer frames as read
};

} // namespace halvex
