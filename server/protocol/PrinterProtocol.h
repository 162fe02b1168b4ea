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
    // Writes the frame until the device acknowledges it. True when its answer was read meanwhile.
    bool SendCommand(const std::string& frame, std::int32_t commandTimeout);
    // After a NAK that may be a late reply to an earlier request: asks the device, once the line is
    // quiet, whether it took the frame. True with its answer read, false when it holds none.
    bool FrameTaken(std::int32_t commandTimeout);
    bool ReadAnswerData();
    void ReadBadAnswer();
    // Reads and drops bytes until none comes within quietMs.
    void Drain(std::int32_t quietMs);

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
    // Each request of the line so far had its reply read in turn, so a NAK after the frame is the
    // frame's own. Not so on a line just opened, after a failed exchange, or after an ENQ that went
    // unanswered or was answered with noise: the device may still answer what the host gave up on.
    bool FInStep = false;
};

} // namespace halvex
