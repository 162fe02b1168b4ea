#pragma once
// The parameter block of one shared port. The protocols and the serial port read it; the shared
// port owns it.
#include <cstdint>
#include <string>

namespace halvex {

// A time-out of 0 (or below) would let a read on a silent device wait forever while the port's
// exchange lock is held: the device layer uses this value instead.
inline constexpr std::uint32_t kDefaultTimeout = 1000;

inline std::uint32_t EffectiveTimeout(std::int64_t ms)
{
    return ms > 0 ? static_cast<std::uint32_t>(ms) : kDefaultTimeout;
}

class TConnectionParams {
public:
    std::int32_t Timeout = 0;       // general time-out in ms: byte time-out and handshake reads
    bool ReconnectPort = false;     // opening the port tries up to three times
    bool AdjustRITimeout = false;   // the byte-interval time-out follows the command time-out
    bool DoNotSendENQ = false;      // skip the ENQ handshake once ENQSent is set
    std::int32_t MaxCmdCount = 5;   // how often a command frame is written
    std::int32_t MaxAnsCount = 3;   // bound for answer attempts
    std::int32_t MaxENQCount = 3;   // bound for ENQ attempts
    bool ENQSent = false;           // an ENQ handshake has completed since the last failure
    std::int32_t NakCount = 0;      // NAKs received for written frames
    std::int32_t ProtocolType = 0;  // 1 = protocol 2, any other value = classic protocol
    std::int32_t BaudRate = 0;      // baud-rate index
    std::int32_t ComNumber = 0;     // COM port number
    std::string ComputerName;       // network connection data, not read by the server
    std::int32_t TCPPort = 0;
    std::int32_t BufferingType = 0;
    bool UseIPAddress = false;
    std::string IPAddress;
    std::int32_t TCPConnectionTimeout = 0;
    std::int32_t SyncTimeout = 0;   // pause in ms after a protocol-2 synchronisation
    bool UseTCP = false;

    // Copies every field.
    void Assign(const TConnectionParams& source) { *this = source; }
};

} // namespace halvex
