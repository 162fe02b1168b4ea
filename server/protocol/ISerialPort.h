#pragma once
// The seam between the device protocols and the serial line. Every failure is an EDriverError.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace common {
class WaitCancel;
}

namespace halvex {

class ISerialPort {
public:
    virtual ~ISerialPort() = default;

    // Opens the port if it is not open.
    virtual void Open() = 0;
    // Closes the port if it is open.
    virtual void Close() = 0;
    // Drops received bytes and ends pending transfers; bytes already written still reach the device.
    virtual void Purge() = 0;
    // Writes all bytes.
    virtual void Write(std::string_view data) = 0;
    // Time-outs of the next reads and writes, in ms.
    virtual void SetCmdTimeout(std::uint32_t value) = 0;
    virtual bool GetOpened() const = 0;
    // Exactly count bytes, or EDriverError -1.
    virtual std::string Read(std::uint32_t count) = 0;
    // One byte; false when none arrived in time.
    virtual bool ReadChar(char& c) = 0;
    // One byte; false when none arrived or the read failed. Reports nothing.
    virtual bool ReadChar2(char& c) = 0;
    // While cancel is set, every wait of the port (connecting, writing, reading) ends at once with
    // EDriverError -1, and ReadChar2 with false. Null: none. A port that never waits ignores it.
    virtual void SetCancel(std::shared_ptr<const common::WaitCancel> cancel) { (void)cancel; }
};

} // namespace halvex
