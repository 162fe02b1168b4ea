#pragma once
// Protocol 2 as the register speaks it: the synchronisation frame is answered with a frame that
// carries the number of the last command frame answered; a command frame is run and answered
// with its own number. A frame that comes again with the same number and data (its answer was
// lost) gets the same answer without being run again. A spoilt frame is not answered.
#include "DeviceProtocol.h"
#include "ClassicFrame.h"
#include "Frame2.h"

#include <cstdint>

namespace emu {

class Protocol2Device : public DeviceProtocol {
public:
    // firstFrame: the number a synchronisation reports before any command was answered.
    Protocol2Device(DeviceCommands& commands, FaultPlan& faults, std::uint16_t firstFrame = 0x7FF0)
        : commands_(commands), faults_(faults), decoder_(true), lastFrame_(firstFrame)
    {
    }
    void Feed(std::string_view bytes, std::string& out) override;
    void Reset() override;
    bool MidFrame() const override { return decoder_.CurrentPhase() != halvex::Frame2Decoder::Phase::Start; }
    // Protocol 2 ends an exchange with the device's answer: nothing of the host's is left to take.
    void OtherRate(std::string_view) override { Reset(); }

private:
    void Take(std::string& out);
    void Command(std::uint16_t frame, const std::string& data, std::string& out);
    void SendFrame(std::string_view data, std::uint16_t frame, std::string& out);

    DeviceCommands& commands_;
    FaultPlan& faults_;
    halvex::Frame2Decoder decoder_;
    std::uint16_t lastFrame_;
    bool answered_ = false;    // lastCommand_ and lastAnswer_ hold a command and its answer
    std::string lastCommand_;
    std::string lastAnswer_;
};

} // namespace emu
