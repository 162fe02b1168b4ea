#pragma once
// The classic protocol as the register speaks it: ENQ is answered with NAK when idle, or with ACK
// and the answer it holds; a command frame is acknowledged, run and answered; the answer is held
// until the host's ACK. A frame with a bad check byte is refused with NAK.
#include "ClassicFrame.h"
#include "DeviceProtocol.h"

namespace emu {

class ClassicDevice : public DeviceProtocol {
public:
    ClassicDevice(DeviceCommands& commands, FaultPlan& faults) : commands_(commands), faults_(faults) {}
    void Feed(std::string_view bytes, std::string& out) override;
    void Reset() override;
    bool MidFrame() const override { return inFrame_; }
    // The host's ACK of the answer held is taken: the exchange ended before the rate changed.
    void OtherRate(std::string_view bytes) override;

private:
    void TakeAck();
    void Enq(std::string& out);
    void Command(std::string& out);
    // The held answer, spoilt when a bad-check fault is due.
    void SendHeld(std::string& out);

    DeviceCommands& commands_;
    FaultPlan& faults_;
    halvex::ClassicFrameDecoder decoder_;
    bool inFrame_ = false;
    std::string held_;       // the answer frame waiting for the host's ACK
    std::string lastAnswer_; // the last answer frame, what a stale answer repeats
    std::string answer_;
};

} // namespace emu
