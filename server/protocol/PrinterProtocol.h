#pragma once
// The classic STX/ENQ/ACK protocol. Not thread-safe: the shared port's lock serialises Send.
#include "ClassicFrame.h"
#include "ConnectionParams.h"
#include "IPrinterProtocol.h"
#include "ISerialPort.h"
#include "Logger.h"

#include <memory>

namespace halvex {

class TPrinterProtocol : public IPrinterProtocol {
public:
    // params belongs to the shared port and outlives the protocol.
    TPrinterProtocol(std::shared_ptr<ISerialPort> port, TConnectionParams& params);

    void Send(TCommandRec& command) override;
    std::string Encode(std::string_view data) override;
    void Sync() override {}

private:
    enum class EnqMode { BeforeCommand, AfterCommand };

    void SendENQ(EnqMode mode);
    void SendCommand(const std::string& frame);
    bool ReadAnswerData();
    void ReadBadAnswer();

    // The one write step and the one read step: every byte on the wire is logged here.
    void WriteBytes(std::string_view data);
    bool ReadByte(char& c);
    bool ReadAckChar(char& c) { return ReadByte(c); }
    void SetCmdTimeout(std::int32_t value);
    [[noreturn]] void Fail() const;

    std::string FOutput;    // answer data of the current exchange
    std::string FRawInput;  // the frame written
    std::string FRawOutput; // answer frames read
    common::TLogger FLogger{"TPrinterProtocol"};
    std::shared_ptr<ISerialPort> FPort;
    TConnectionParams& FParams;
    ClassicFrameDecoder FDecoder;
};

} // namespace halvex
