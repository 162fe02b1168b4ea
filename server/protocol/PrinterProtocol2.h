#pragma once
// Protocol 2: framed packets with byte stuffing, frame numbers and a CRC, no ENQ handshake.
// Not thread-safe: the shared port's lock serialises Send.
#include "ConnectionParams.h"
#include "Frame2.h"
#include "IPrinterProtocol.h"
#include "ISerialPort.h"
#include "Logger.h"

#include <memory>

namespace halvex {

class TPrinterProtocol2 : public IPrinterProtocol {
public:
    // params belongs to the shared port and outlives the protocol.
    TPrinterProtocol2(std::shared_ptr<ISerialPort> port, TConnectionParams& params);

    void Send(TCommandRec& command) override;
    std::string Encode(std::string_view data) override;
    void Sync() override;

    // The number the next command frame carries.
    std::uint16_t FrameNumber() const { return static_cast<std::uint16_t>(FFrameNumber); }
    bool Synchronized() const { return FSynchronized; }

private:
    void Synchronize();
    void AdvanceFrameNumber();
    void WriteFrame(std::string_view data);
    // Returns the frame number of the frame read; fails with EDriverError -1 or EPacketFormatError.
    std::uint16_t ReadFrame();
    // One raw byte through the port's ReadChar, kept and logged, fed to the decoder.
    void ReadRawByte();
    [[noreturn]] void Fail() const;

    common::TLogger FLogger{"TPrinterProtocol2"};
    std::shared_ptr<ISerialPort> FPort;
    std::int32_t FFrameNumber = 0;
    bool FSynchronized = false;
    TConnectionParams& FParams;
    std::string FOutput;
    std::string FRawInput;
    std::string FRawOutput;
    Frame2Decoder FDecoder;
    DecodeResult FLast;
};

} // namespace halvex
