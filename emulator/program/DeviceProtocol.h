#pragma once
// The device's side of a serial protocol: fed the bytes that came over the line, it appends what
// the device sends back. It never touches the line itself, so it runs as well in-process.
#include "DeviceCommands.h"
#include "FaultPlan.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace emu {

// The byte a garbage fault sends.
inline constexpr char kGarbageByte = static_cast<char>(0xFE);

class DeviceProtocol {
public:
    virtual ~DeviceProtocol() = default;
    virtual void Feed(std::string_view bytes, std::string& out) = 0;
    // The line fell quiet: a frame begun is dropped.
    virtual void Reset() = 0;
    // A frame is begun and not yet whole: only then does the line's falling quiet matter.
    virtual bool MidFrame() const = 0;
    // Bytes read while the line is set to another rate: noise to the device, and a frame begun is
    // dropped. On a pseudo-terminal, though, the host may finish an exchange and change its rate
    // before the device has read the host's last byte, which on a wire went out at the old rate.
    virtual void OtherRate(std::string_view bytes) = 0;

    // The exchanges the host finished: the device's answer given and, where the protocol has the
    // host acknowledge it, acknowledged.
    std::uint64_t Exchanges() const { return exchanges_; }
    // Bytes came since the last exchange finished: the host is in the middle of one, or sends
    // what begins none.
    bool Pending() const { return pending_; }

protected:
    void Began() { pending_ = true; }
    void Ended()
    {
        ++exchanges_;
        pending_ = false;
    }

private:
    std::uint64_t exchanges_ = 0;
    bool pending_ = false;
};

// Protocol 2 for type 1, the classic protocol for any other value (as the host's factory picks).
std::unique_ptr<DeviceProtocol> MakeDeviceProtocol(int protocolType, DeviceCommands& commands, FaultPlan& faults);

} // namespace emu
