#pragma once
// A serial line at a set rate between a host and a device that serves a pseudo-terminal: a relay
// that hands each byte on no sooner than the line would have carried it, 10 bits a byte (8N1),
// each direction on its own as on a real line. A pseudo-terminal alone has no line rate, so
// without it the bytes cross as fast as the two processes run.
//
// The host opens HostPath() as it would open the device. Bytes are handed on in pieces of what
// the line carries in a millisecond (16 at most, as a UART's receive FIFO holds), each piece when
// its last byte would have arrived. Where the system allows it, the relay runs at a real-time
// priority, so that the line keeps its time on a busy computer as hardware would.
#include "UniqueFd.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

namespace bench {

class PacedLine {
public:
    // Opens the device's terminal at devicePath, raw at bitsPerSecond, and a pseudo-terminal for
    // the host. Raises std::runtime_error when either fails.
    PacedLine(const std::string& devicePath, int bitsPerSecond);
    ~PacedLine();
    PacedLine(const PacedLine&) = delete;
    PacedLine& operator=(const PacedLine&) = delete;

    const std::string& HostPath() const { return hostPath_; }
    int BitsPerSecond() const { return bitsPerSecond_; }
    // Bytes handed on so far, both directions together.
    std::uint64_t Bytes() const { return bytes_; }
    // The line's time for one byte.
    std::chrono::nanoseconds ByteTime() const { return byteTime_; }

private:
    void Run();

    const int bitsPerSecond_;
    const std::chrono::nanoseconds byteTime_;
    std::string hostPath_;
    common::UniqueFd hostMaster_, hostSlave_, device_;
    common::UniqueFd stopRead_, stopWrite_;
    std::atomic<std::uint64_t> bytes_{0};
    std::thread thread_;
};

} // namespace bench
